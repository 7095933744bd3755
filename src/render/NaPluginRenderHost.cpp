/*
 * Routes material entry points, chosen by an enum value, to the matching functions of the material
 * manager passed in, and background colour requests to the background's own manager. The provides
 * and call switches cover the same five entries, so a new entry has to be added to both. One
 * shared host object serves all materials, since the manager comes in with each call.
 */
#include "render/NaPluginRenderHost.h"

#include "document/NaBqdManager.h"
#include "document/NaBqmManager.h"
#include "render/NaFunctionalMaterialBlock.h"

bool NaPluginRenderHost::provides(const NaBqmManager& m, NaFunctionalEntry entry) const {
    switch (entry) {
        case kFmGetCrossMaterial: return m.hasCrossMaterial();
        case kFmGetLightCrossParams: return m.hasLightCrossParams();
        case kFmBrdf: return m.hasBrdf();
        case kFmGetVolumeEffect: return m.hasVolumeEffect();
        case kFmGetVolumeShadow: return m.hasVolumeShadow();
        default: return false;
    }
}

// Doesn't consult provides itself; an entry outside the five leaves the block untouched.
void NaPluginRenderHost::call(const NaBqmManager& m, NaFunctionalEntry entry,
                              NaFunctionalMaterialBlock* block) const {
    switch (entry) {
        case kFmGetCrossMaterial: m.callGetCrossMaterial(block); break;
        case kFmGetLightCrossParams: m.callGetLightCrossParams(block); break;
        case kFmBrdf: m.callBrdf(block); break;
        case kFmGetVolumeEffect: m.callGetVolumeEffect(block); break;
        case kFmGetVolumeShadow: m.callGetVolumeShadow(block); break;
        default: break;
    }
}

void NaPluginRenderHost::callInit(const NaBqmManager& m) const {
    m.callInit();
}

void NaPluginRenderHost::callCleanUp(const NaBqmManager& m) const {
    m.callCleanUp();
}

void NaPluginRenderHost::installOnce() {
    // Static because install receives its address: the object must outlive this function. Later
    // calls return before installing again.
    static const NaPluginRenderHost host;
    static bool installed = false;
    if (installed) return;
    installed = true;
    NaFunctionalMaterialHost::install(&host);
}

void NaBqdBackgroundEffect::callGetColor(NaBackgroundColorBlock* record) const {
    m_background.callGetColor(record);
}
