/* The sample material effect: gradient noise varies the diffuse colour over the surface.
 * Settings bytes: two floats, the noise scale (noise cells per world unit) and the amount of the
 * variation (0 none, 1 the colour swings from black to twice its value). Without settings the
 * effect uses 0.1 and 0.6.
 *
 * Its setup has no dialog of its own here: it takes the new scale from the environment variable
 * VELMORA_NOISE_SETUP ("keep" leaves the settings as they were), shows it in the editor's
 * preview through the host and keeps it. */
#include <stdlib.h>
#include <string.h>

#include "common.h"

#ifndef SAMPLE_KEY
#define SAMPLE_KEY u"velmora.noise"
#define SAMPLE_NAME u"ノイズ"
#endif

static VfSignedNoiseFn signedNoise;
static VfGetBufferFn getBuffer;
static VfReleaseBufferFn releaseBuffer;
static VfUpdatePreviewFn updatePreview;
static int initCount, cleanUpCount;

typedef struct Settings {
    float scale;
    float amount;
} Settings;

static Settings settingsOf(const void* bytes, int size) {
    Settings s = {0.1f, 0.6f};
    if (bytes && size >= (int)sizeof s) memcpy(&s, bytes, sizeof s);
    return s;
}

VF_EXPORT void vfm_getVersion(int* major, int* minor) {
    *major = 1;
    *minor = 0;
}

VF_EXPORT void vfm_getName(const char16_t** name, const char16_t** key) {
    *name = SAMPLE_NAME;
    *key = SAMPLE_KEY;
}

VF_EXPORT void vfm_link(void* host) {
    signedNoise = (VfSignedNoiseFn)vfHost(host, "vfm_signedNoise");
    getBuffer = (VfGetBufferFn)vfHost(host, "vfm_getBuffer");
    releaseBuffer = (VfReleaseBufferFn)vfHost(host, "vfm_releaseBuffer");
    updatePreview = (VfUpdatePreviewFn)vfHost(host, "vfm_updatePreview");
}

VF_EXPORT unsigned char vfm_setup(void** settings, int* size, int index, int left, int top,
                                  int width, int height) {
    (void)left, (void)top, (void)width, (void)height;
    const char* wanted = getenv("VELMORA_NOISE_SETUP");
    if (!getBuffer || (wanted && strcmp(wanted, "keep") == 0)) return 0;
    Settings s = settingsOf(*settings, *size);
    s.scale = wanted ? (float)atof(wanted) : s.scale * 2.0f;
    void* fresh = getBuffer((int)sizeof s);
    memcpy(fresh, &s, sizeof s);
    if (updatePreview) updatePreview(fresh, (int)sizeof s, (unsigned)index);
    if (releaseBuffer) releaseBuffer(*settings);
    *settings = fresh;
    *size = (int)sizeof s;
    return 1;
}

VF_EXPORT void vfm_init(void* settings, int size) {
    (void)settings, (void)size;
    ++initCount;
}

VF_EXPORT void vfm_cleanUp(void* settings, int size) {
    (void)settings, (void)size;
    ++cleanUpCount;
}

VF_EXPORT void vfm_getCrossMaterial(void* record) {
    VfCrossMaterial* r = (VfCrossMaterial*)record;
    if (!signedNoise) return;
    const Settings s = settingsOf(r->head.settings, r->head.settingsSize);
    const float n = signedNoise((float)(r->hitPoint[0] * s.scale),
                                (float)(r->hitPoint[1] * s.scale),
                                (float)(r->hitPoint[2] * s.scale));
    const float f = 1.0f + s.amount * n;
    for (int k = 0; k < 3; ++k) r->diffuse[k] = vfClamp01(r->diffuse[k] * f);
}

VF_EXPORT void vfm_brdf(void* record) {
    VfBrdf* r = (VfBrdf*)record;
    vfLocalLighting(r, r->diffuse);
}

/* For the tests: how often the render start and end were called. */
VF_EXPORT void vfm_sampleCounters(int* init, int* cleanUp) {
    *init = initCount;
    *cleanUp = cleanUpCount;
}
