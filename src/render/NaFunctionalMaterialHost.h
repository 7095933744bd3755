#pragma once

class NaBqmManager;
struct NaFunctionalMaterialBlock;

// The five per-hit entries of a functional-material plug-in.
enum NaFunctionalEntry : int {
    kFmGetCrossMaterial = 0,     // vfm_getCrossMaterial, from a part's intersect
    kFmGetLightCrossParams = 1,  // vfm_getLightCrossParams, from intersectShadowRay
    kFmBrdf = 2,                 // vfm_brdf, from addDirectLight
    kFmGetVolumeEffect = 3,      // vfm_getVolumeEffect, from applyVolumeEffect
    kFmGetVolumeShadow = 4,      // vfm_getVolumeShadow, from applyVolumeShadow
    kFmEntryCount = 5
};

// How the renderer reaches the functional-material plug-ins: the materials layer, which loads
// them, installs its implementation once at start-up. While none is installed no instance
// provides any entry, so every part takes its default path and no plug-in effect runs.
//
// The entries are called from every render worker at once with the same settings; the host
// holds no lock around them.
class NaFunctionalMaterialHost {
public:
    virtual ~NaFunctionalMaterialHost() = default;

    // Whether the instance's plug-in exports the entry.
    virtual bool provides(const NaBqmManager& instance, NaFunctionalEntry entry) const = 0;
    // Writes the instance's settings pointer and size into the block's header and calls the
    // entry with the block when the plug-in exports it; otherwise nothing.
    virtual void call(const NaBqmManager& instance, NaFunctionalEntry entry,
                      NaFunctionalMaterialBlock* block) const = 0;
    // The render's start and end for one instance (vfm_init / vfm_cleanUp when exported).
    virtual void callInit(const NaBqmManager& instance) const = 0;
    virtual void callCleanUp(const NaBqmManager& instance) const = 0;

    // The installed host (null for none). Install before a render starts, never during one.
    static void install(const NaFunctionalMaterialHost* host);
    static const NaFunctionalMaterialHost* installed();
};
