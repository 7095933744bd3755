/* Effects for the tests, built twice:
 * - TEST_PASS ("velmora.test.pass"): vfm_getCrossMaterial lets every ray pass;
 * - TEST_GREY ("velmora.test.grey"): vfm_brdf gives a constant colour, the first float of the
 *   settings bytes or 0.5 without them.
 * Both count their calls, note what the host's spot size and light query answered during the
 * last hit (and how many hits it answered no light), and have a setup that shows the preview
 * with temporary settings (one float 0.25) and then leaves the effect's own settings as they
 * were. */
#include <string.h>

#include "common.h"

static VfSpotSizeFn spotSize;
static VfUpdatePreviewFn updatePreview;
static int (*getLight)(const float*, float**, float**, float**, char**, int*);
static void (*releaseLightData)(void*, void*, void*, void*);
static int initCount, cleanUpCount, hitCount, setupCount;
static float lastSpotSize = -1.0f;
static int lastLightCount = -1, lastLightPointersNull = 0;
static int unlitHits; /* hits whose light query answered no light */

VF_EXPORT void vfm_getVersion(int* major, int* minor) {
    *major = 1;
    *minor = 0;
}

VF_EXPORT void vfm_getName(const char16_t** name, const char16_t** key) {
#ifdef TEST_PASS
    *name = u"通過テスト";
    *key = u"velmora.test.pass";
#else
    *name = u"灰色テスト";
    *key = u"velmora.test.grey";
#endif
}

VF_EXPORT void vfm_link(void* host) {
    spotSize = (VfSpotSizeFn)vfHost(host, "vfm_spotSize");
    updatePreview = (VfUpdatePreviewFn)vfHost(host, "vfm_updatePreview");
    getLight = (int (*)(const float*, float**, float**, float**, char**, int*))vfHost(
        host, "vfm_getLight");
    releaseLightData = (void (*)(void*, void*, void*, void*))vfHost(host, "vfm_releaseLightData");
}

VF_EXPORT unsigned char vfm_setup(void** settings, int* size, int index, int left, int top,
                                  int width, int height) {
    (void)settings, (void)size, (void)left, (void)top, (void)width, (void)height;
    ++setupCount;
    float temporary = 0.25f;
    if (updatePreview) updatePreview(&temporary, (int)sizeof temporary, (unsigned)index);
    return 0;
}

VF_EXPORT void vfm_init(void* settings, int size) {
    (void)settings, (void)size;
    ++initCount;
}

VF_EXPORT void vfm_cleanUp(void* settings, int size) {
    (void)settings, (void)size;
    ++cleanUpCount;
}

static void noteHost(const double* point) {
    const float p[3] = {(float)point[0], (float)point[1], (float)point[2]};
    if (spotSize) lastSpotSize = spotSize(p, p);
    if (getLight) {
        float *c = 0, *t = 0, *d = 0;
        char* f = 0;
        int n = -1;
        lastLightCount = getLight(p, &c, &t, &d, &f, &n);
        if (lastLightCount == 0) ++unlitHits;
        lastLightPointersNull = !c && !t && !d && !f && n == lastLightCount;
        if (releaseLightData) releaseLightData(c, t, d, f);
    }
}

#ifdef TEST_PASS
VF_EXPORT void vfm_getCrossMaterial(void* record) {
    VfCrossMaterial* r = (VfCrossMaterial*)record;
    ++hitCount;
    noteHost(r->hitPoint);
    r->passThrough = 1;
}
#else
VF_EXPORT void vfm_brdf(void* record) {
    VfBrdf* r = (VfBrdf*)record;
    ++hitCount;
    noteHost(r->hitPoint);
    float grey = 0.5f;
    if (r->head.settings && r->head.settingsSize >= (int)sizeof grey)
        memcpy(&grey, r->head.settings, sizeof grey);
    for (int k = 0; k < 3; ++k) r->color[k] = grey;
}
#endif

VF_EXPORT void vfm_testCounters(int* init, int* cleanUp, int* hits, int* setups) {
    *init = initCount;
    *cleanUp = cleanUpCount;
    *hits = hitCount;
    *setups = setupCount;
}

VF_EXPORT void vfm_testReset(void) {
    initCount = cleanUpCount = hitCount = setupCount = 0;
    lastSpotSize = -1.0f;
    lastLightCount = -1;
    lastLightPointersNull = 0;
    unlitHits = 0;
}

VF_EXPORT int vfm_testUnlitHits(void) {
    return unlitHits;
}

VF_EXPORT void vfm_testHostAnswers(float* spot, int* lights, int* pointersNull) {
    *spot = lastSpotSize;
    *lights = lastLightCount;
    *pointersNull = lastLightPointersNull;
}
