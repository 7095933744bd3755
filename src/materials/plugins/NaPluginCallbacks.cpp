// The functions the executable exports to the functional plug-ins.
#include "materials/plugins/NaPluginCallbacks.h"

#include <vector>

#include "document/NaBqdManager.h"
#include "document/NaBqmManager.h"
#include "document/NaPluginHostState.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaNoise.h"
#include "materials/plugins/NaPluginMediator.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

// Default visibility keeps these symbols in the executable's export table even when the build
// hides symbols, and used stops the compiler from discarding a function that nothing here calls.
// Plug-ins look the functions up by name, so both are needed.
#define NA_PLUGIN_EXPORT __attribute__((visibility("default"), used))

namespace {

// Borrowed, not owned. Whoever registers a target has to register null before destroying it, or
// the next vfm_updatePreview would call through a dangling pointer.
NaEffectPreviewTarget* g_previewTarget = nullptr;

// Walks from the mediator to its view manager to the cursor and gives null as soon as one link is
// absent. Callers must handle null, since a plug-in may ask while no view manager exists.
const Na3DCursorDObject* cursor() {
    NaPluginMediator* m = NaPluginMediator::instance();
    Na3DViewManager* manager = m ? m->viewManager() : nullptr;
    return manager ? manager->get3DCursor() : nullptr;
}

// Narrows to float and skips null destinations, so a plug-in may ask for a single coordinate and
// pass null for the others.
void put3(float* x, float* y, float* z, double a, double b, double c) {
    if (x) *x = static_cast<float>(a);
    if (y) *y = static_cast<float>(b);
    if (z) *z = static_cast<float>(c);
}

}  // namespace

// Simply replaces the previous target. Nothing is stacked, so passing null does not bring back an
// earlier one.
void NaEffectPreviewTarget::setCurrent(NaEffectPreviewTarget* target) {
    g_previewTarget = target;
}

NaEffectPreviewTarget* NaEffectPreviewTarget::current() {
    return g_previewTarget;
}

extern "C" {

// The vfm_ and vfb_ names are separate entry points to the same noise function. Both have to exist
// because plug-ins resolve them by name.
NA_PLUGIN_EXPORT float vfm_signedNoise(float x, float y, float z) {
    return signedNoise3D(x, y, z);
}

NA_PLUGIN_EXPORT float vfb_signedNoise(float x, float y, float z) {
    return signedNoise3D(x, y, z);
}

NA_PLUGIN_EXPORT float vfm_signedCellNoise(int i, int j, int k) {
    return signedCellNoise(i, j, k);
}

NA_PLUGIN_EXPORT float vfb_signedCellNoise(int i, int j, int k) {
    return vfm_signedCellNoise(i, j, k);
}

NA_PLUGIN_EXPORT void vfm_colorSpline(float out[3], float t, const float* knots, unsigned count) {
    colorSpline(out, t, knots, count);
}

NA_PLUGIN_EXPORT void vfb_colorSpline(float out[3], float t, const float* knots, unsigned count) {
    vfm_colorSpline(out, t, knots, count);
}

NA_PLUGIN_EXPORT int vfm_getLight(const float pos[3], float** colours, float** toLight,
                                  float** directions, char** flags, int* count) {
    *colours = nullptr;
    *toLight = nullptr;
    *directions = nullptr;
    *flags = nullptr;
    *count = 0;
    // During a material preview, or any time no render runs, there is no light to report.
    const NaPluginLightSource* source = NaPluginHostState::lightSource();
    // Leaving before the allocations keeps the four pointers null, and since delete[] ignores
    // null, a plug-in may call vfm_releaseLightData whatever the answer was.
    if (!source) return 0;
    std::vector<NaPluginLight> lights;
    source->sampleLights(Na3DPoint(pos[0], pos[1], pos[2]), lights);
    const int n = static_cast<int>(lights.size());
    if (n == 0) return 0;
    *colours = new float[3 * static_cast<size_t>(n)];
    *toLight = new float[3 * static_cast<size_t>(n)];
    *directions = new float[3 * static_cast<size_t>(n)];
    *flags = new char[static_cast<size_t>(n)];
    // Light i fills floats 3i to 3i+2 of the three float arrays and one flag. Light 2, for
    // instance, takes elements 6, 7 and 8 and flag 2.
    for (int i = 0; i < n; ++i) {
        const NaPluginLight& l = lights[static_cast<size_t>(i)];
        copyFloatColor(*colours + 3 * i, l.color);
        (*toLight)[3 * i] = static_cast<float>(l.toLight.x);
        (*toLight)[3 * i + 1] = static_cast<float>(l.toLight.y);
        (*toLight)[3 * i + 2] = static_cast<float>(l.toLight.z);
        (*directions)[3 * i] = static_cast<float>(l.direction.x);
        (*directions)[3 * i + 1] = static_cast<float>(l.direction.y);
        (*directions)[3 * i + 2] = static_cast<float>(l.direction.z);
        (*flags)[i] = l.positional ? 1 : 0;
    }
    *count = n;
    return n;
}

// The casts must name the element types used by new[] in vfm_getLight: float for the first three
// arrays, char for the flags. The argument order therefore matters, as void pointers give the
// compiler nothing to check.
NA_PLUGIN_EXPORT void vfm_releaseLightData(void* colours, void* toLight, void* directions,
                                           void* flags) {
    delete[] static_cast<float*>(colours);
    delete[] static_cast<float*>(toLight);
    delete[] static_cast<float*>(directions);
    delete[] static_cast<char*>(flags);
}

// The second point has no influence on the result; it stays in the parameter list because plug-ins
// call with this signature.
NA_PLUGIN_EXPORT float vfm_spotSize(const float pos[3], const float other[3]) {
    (void)other;
    return static_cast<float>(NaPluginHostState::spotSizeAt(Na3DPoint(pos[0], pos[1], pos[2])));
}

NA_PLUGIN_EXPORT float vfb_spotAngle() {
    return static_cast<float>(NaPluginHostState::spotAngle());
}

// Both prefixes share one allocator and one release function, so the host allocates and frees the
// memory itself and the plug-in's own runtime never has to.
NA_PLUGIN_EXPORT void* vfm_getBuffer(int size) {
    return naAllocPluginBuffer(size);
}

NA_PLUGIN_EXPORT void* vfb_getBuffer(int size) {
    return naAllocPluginBuffer(size);
}

NA_PLUGIN_EXPORT void vfm_releaseBuffer(void* buffer) {
    naFreePluginBuffer(buffer);
}

NA_PLUGIN_EXPORT void vfb_releaseBuffer(void* buffer) {
    naFreePluginBuffer(buffer);
}

// Lends the plug-in's block to the effect for one preview: the current block and its size are
// noted, the new one is swapped in, the preview is rendered and painted, and the old one is
// swapped back.
NA_PLUGIN_EXPORT void vfm_updatePreview(void* settings, int settingsSize, unsigned index) {
    NaEffectPreviewTarget* editor = NaEffectPreviewTarget::current();
    // The comparison is unsigned, so an index of -1 from a plug-in arrives as 4294967295 and is
    // rejected as too large.
    if (!editor || index >= static_cast<unsigned>(editor->effectCount())) return;
    NaBqmManager* effect = editor->effect(static_cast<int>(index));
    if (!effect) return;
    void* kept = nullptr;
    int32_t keptSize = 0;
    effect->getSettings(kept, keptSize);
    effect->swapInSettings(settings, settingsSize);
    editor->renderEffectPreview();
    editor->paintEffectPreview();
    // Must come after both rendering and painting. The block still belongs to the plug-in, so the
    // effect may not go on pointing at it once this call returns.
    effect->swapInSettings(kept, keptSize);
}

// Same borrowing scheme as vfm_updatePreview, but the page has a single render call and no
// separate paint step.
NA_PLUGIN_EXPORT void vfb_updatePreview(void* settings, int settingsSize, unsigned index) {
    NaBackgroundPreviewTarget* page = NaPluginHostState::backgroundPreviewTarget();
    if (!page || index >= static_cast<unsigned>(page->backgroundCount())) return;
    NaBqdManager* background = page->background(static_cast<int>(index));
    if (!background) return;
    void* kept = nullptr;
    int32_t keptSize = 0;
    background->getSettings(kept, keptSize);
    background->swapInSettings(settings, settingsSize);
    page->renderBackgroundPreview();
    background->swapInSettings(kept, keptSize);
}

NA_PLUGIN_EXPORT void kv_tdcursor_getWidth(float* x, float* y, float* z) {
    const Na3DCursorDObject* c = cursor();
    if (!c) return put3(x, y, z, 0, 0, 0);
    put3(x, y, z, c->m_sizeX, c->m_sizeY, c->m_sizeZ);
}

NA_PLUGIN_EXPORT void kv_tdcursor_getCenter(float* x, float* y, float* z) {
    const Na3DCursorDObject* c = cursor();
    if (!c) return put3(x, y, z, 0, 0, 0);
    put3(x, y, z, c->m_center.x, c->m_center.y, c->m_center.z);
}

// Reports degrees, unlike the matrix of kv_tdcursor_getTransfer, which is built from radians.
NA_PLUGIN_EXPORT void kv_tdcursor_getAngle(float* x, float* y, float* z) {
    const Na3DCursorDObject* c = cursor();
    if (!c) return put3(x, y, z, 0, 0, 0);
    double ax = 0, ay = 0, az = 0;
    c->getAnglesDeg(ax, ay, az);
    put3(x, y, z, ax, ay, az);
}

// Writes the upper three rows of the cursor's placement matrix, or of the identity when there is
// no cursor.
NA_PLUGIN_EXPORT void kv_tdcursor_getTransfer(double* rows[3]) {
    const Na3DCursorDObject* c = cursor();
    Na3DTMatrix m;
    if (c) {
        double ax = 0, ay = 0, az = 0;
        c->getAnglesDeg(ax, ay, az);
        // Degrees to radians, pi / 180: an angle of 90 becomes about 1.5708.
        const double k = 0.0174532925199433;
        Na3DTMatrix t, r;
        setTranslateMatrix(t, c->m_center.x, c->m_center.y, c->m_center.z);
        setRotateXYZMatrix(r, ax * k, ay * k, az * k);
        // Translation and rotation do not commute, so swapping the factors would give a different
        // placement whenever the centre is off the origin and an angle is not zero.
        m = t * r;
    } else {
        setIdentityMatrix(m);
    }
    // A row pointer may be null to skip that row; any other must have room for four doubles.
    for (int row = 0; row < 3; ++row)
        if (rows[row])
            for (int col = 0; col < 4; ++col) rows[row][col] = m.get(row, col);
}

}  // extern "C"

NaPluginCallbackTable naPluginCallbackTable() {
    // Static, so the pointer handed out in the table stays valid after the function returns. A new
    // export has to be added here as well.
    static const void* const entries[] = {
        reinterpret_cast<const void*>(&vfm_signedNoise),
        reinterpret_cast<const void*>(&vfb_signedNoise),
        reinterpret_cast<const void*>(&vfm_signedCellNoise),
        reinterpret_cast<const void*>(&vfb_signedCellNoise),
        reinterpret_cast<const void*>(&vfm_colorSpline),
        reinterpret_cast<const void*>(&vfb_colorSpline),
        reinterpret_cast<const void*>(&vfm_getLight),
        reinterpret_cast<const void*>(&vfm_releaseLightData),
        reinterpret_cast<const void*>(&vfm_spotSize),
        reinterpret_cast<const void*>(&vfb_spotAngle),
        reinterpret_cast<const void*>(&vfm_getBuffer),
        reinterpret_cast<const void*>(&vfb_getBuffer),
        reinterpret_cast<const void*>(&vfm_releaseBuffer),
        reinterpret_cast<const void*>(&vfb_releaseBuffer),
        reinterpret_cast<const void*>(&vfm_updatePreview),
        reinterpret_cast<const void*>(&vfb_updatePreview),
        reinterpret_cast<const void*>(&kv_tdcursor_getWidth),
        reinterpret_cast<const void*>(&kv_tdcursor_getCenter),
        reinterpret_cast<const void*>(&kv_tdcursor_getAngle),
        reinterpret_cast<const void*>(&kv_tdcursor_getTransfer),
    };
    return {entries, sizeof entries / sizeof entries[0]};
}
