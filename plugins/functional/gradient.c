/* The sample background: a vertical gradient from the bottom colour (rays going down) to the top
 * colour (rays going up), by the z component of the ray direction. Settings bytes: six floats,
 * bottom red, green, blue and top red, green, blue; without settings dark blue to white.
 * VELMORA_GRADIENT_SETUP="keep" makes the setup leave the settings; otherwise it swaps the two
 * colours. */
#include <stdlib.h>
#include <string.h>

#include "common.h"

static VfGetBufferFn getBuffer;
static VfReleaseBufferFn releaseBuffer;
static VfUpdatePreviewFn updatePreview;

typedef struct Settings {
    float bottom[3];
    float top[3];
} Settings;

static Settings settingsOf(const void* bytes, int size) {
    Settings s = {{0.1f, 0.2f, 0.5f}, {1.0f, 1.0f, 1.0f}};
    if (bytes && size >= (int)sizeof s) memcpy(&s, bytes, sizeof s);
    return s;
}

VF_EXPORT void vfb_getVersion(int* major, int* minor) {
    *major = 1;
    *minor = 0;
}

VF_EXPORT void vfb_getName(const char16_t** name, const char16_t** key) {
    *name = u"グラデーション";
    *key = u"velmora.gradient";
}

VF_EXPORT void vfb_link(void* host) {
    getBuffer = (VfGetBufferFn)vfHost(host, "vfb_getBuffer");
    releaseBuffer = (VfReleaseBufferFn)vfHost(host, "vfb_releaseBuffer");
    updatePreview = (VfUpdatePreviewFn)vfHost(host, "vfb_updatePreview");
}

VF_EXPORT unsigned char vfb_setup(void** settings, int* size, int index, int left, int top,
                                  int width, int height) {
    (void)left, (void)top, (void)width, (void)height;
    const char* wanted = getenv("VELMORA_GRADIENT_SETUP");
    if (!getBuffer || (wanted && strcmp(wanted, "keep") == 0)) return 0;
    Settings s = settingsOf(*settings, *size);
    Settings swapped;
    memcpy(swapped.bottom, s.top, sizeof s.top);
    memcpy(swapped.top, s.bottom, sizeof s.bottom);
    void* fresh = getBuffer((int)sizeof swapped);
    memcpy(fresh, &swapped, sizeof swapped);
    if (updatePreview) updatePreview(fresh, (int)sizeof swapped, (unsigned)index);
    if (releaseBuffer) releaseBuffer(*settings);
    *settings = fresh;
    *size = (int)sizeof swapped;
    return 1;
}

VF_EXPORT void vfb_getColor(void* record) {
    VfBackground* r = (VfBackground*)record;
    const Settings s = settingsOf(r->settings, r->settingsSize);
    const double* d = r->rayDirection;
    const double length = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float t = length > 0 ? vfClamp01((float)(0.5 * (d[2] / length + 1.0))) : 0.5f;
    for (int k = 0; k < 3; ++k) r->color[k] = (1.0f - t) * s.bottom[k] + t * s.top[k];
}
