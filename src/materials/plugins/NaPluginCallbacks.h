#pragma once

#include <cstddef>

class NaBqmManager;

// The functions the executable exports by name to the functional plug-ins, which resolve them
// from the host module handle they receive in vfm_link / vfb_link. C calling convention.
extern "C" {
float vfm_signedNoise(float x, float y, float z);
float vfb_signedNoise(float x, float y, float z);
float vfm_signedCellNoise(int i, int j, int k);
float vfb_signedCellNoise(int i, int j, int k);
void vfm_colorSpline(float out[3], float t, const float* knots, unsigned count);
void vfb_colorSpline(float out[3], float t, const float* knots, unsigned count);
// The lights of the running render seen from pos: returns their number n (also in count) and
// four new arrays (3n colour floats, 3n floats towards each light, 3n unit directions, n flags),
// which the plug-in hands back to vfm_releaseLightData. With no render running, or no light
// reaching the point, the answer is 0 with all four pointers null.
int vfm_getLight(const float pos[3], float** colours, float** toLight, float** directions,
                 char** flags, int* count);
void vfm_releaseLightData(void* colours, void* toLight, void* directions, void* flags);
float vfm_spotSize(const float pos[3], const float other[3]);
float vfb_spotAngle();
void* vfm_getBuffer(int size);
void* vfb_getBuffer(int size);
void vfm_releaseBuffer(void* buffer);
void vfb_releaseBuffer(void* buffer);
// Shows the open material editor's effect preview with these settings in effect number index,
// without taking or copying them; nothing when no editor is open or the index is out of range.
void vfm_updatePreview(void* settings, int settingsSize, unsigned index);
// The same for the background page of the render settings.
void vfb_updatePreview(void* settings, int settingsSize, unsigned index);
void kv_tdcursor_getWidth(float* x, float* y, float* z);
void kv_tdcursor_getCenter(float* x, float* y, float* z);
void kv_tdcursor_getAngle(float* x, float* y, float* z);
void kv_tdcursor_getTransfer(double* rows[3]);
}

// The addresses of the twenty exports; the loader asks for it so that the linker keeps them.
struct NaPluginCallbackTable {
    const void* const* entries;
    size_t count;
};
NaPluginCallbackTable naPluginCallbackTable();

// The open material editor as the preview export sees it (null when none is open).
class NaEffectPreviewTarget {
public:
    virtual ~NaEffectPreviewTarget() = default;
    virtual int effectCount() const = 0;
    virtual NaBqmManager* effect(int index) = 0;
    // Renders the effect preview again and shows it at once.
    virtual void renderEffectPreview() = 0;
    virtual void paintEffectPreview() = 0;

    static void setCurrent(NaEffectPreviewTarget* target);
    static NaEffectPreviewTarget* current();
};
