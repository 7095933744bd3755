#pragma once

#include <cstdint>
#include <string>

#include "document/NaFunctionalEntryPoints.h"
#include "document/NaFunctionalPluginInstance.h"

// One functional-material effect of a material: the plug-in it is bound to (by key), that
// plug-in's entry points and the effect's settings bytes.
//
// States: unbound (no module, no entry points: made empty, or read from a file whose key no
// loaded plug-in has; it keeps key and settings so that writing it again reproduces them), bound
// by key (attachByKey: module and entry points set), or bound by module for a preview
// (attachModule: entry points set, module null, so it never equals a bound instance).
//
// Settings bytes belong to the instance and are never interpreted by the host. They live in the
// host's plug-in heap (naAllocPluginBuffer / naFreePluginBuffer), which the plug-ins reach
// through vfm_getBuffer / vfm_releaseBuffer when they replace them in their setup. Binding,
// settings and the calls every family has: NaFunctionalPluginInstance.
//
// Threads: the per-hit calls run on every render worker at once with their own records and the
// same settings (the plug-in must be reentrant); everything else runs on one thread at a time.
class NaBqmManager : public NaFunctionalPluginInstance {
public:
    NaBqmManager() : NaFunctionalPluginInstance(NaFunctionalPluginLibraries::kMaterials, "vfm_") {}
    NaBqmManager(const NaBqmManager& other) : NaBqmManager() { *this = other; }
    ~NaBqmManager() override = default;

    // Deep copy: entry points, names, module and an own copy of the settings bytes.
    NaBqmManager& operator=(const NaBqmManager& other);
    // Same module, same settings size and identical settings bytes; names and keys do not count.
    bool operator==(const NaBqmManager& other) const;
    bool operator!=(const NaBqmManager& other) const { return !(*this == other); }

    // Names the effect without binding it: for an effect read from a file, which keeps its key
    // (and settings) when no loaded plug-in reports the key, so that it is written back as read.
    void setKey(const std::wstring& key) { m_key = key; }

    // The per-hit entries: when exported, write the record's head and call; otherwise nothing
    // and the record keeps what the caller put there.
    void callGetCrossMaterial(void* record) const { callRecord(m_getCrossMaterial, record); }
    void callGetLightCrossParams(void* record) const { callRecord(m_getLightCrossParams, record); }
    void callBrdf(void* record) const { callRecord(m_brdf, record); }
    void callGetVolumeEffect(void* record) const { callRecord(m_getVolumeEffect, record); }
    void callGetVolumeShadow(void* record) const { callRecord(m_getVolumeShadow, record); }

    bool hasCrossMaterial() const { return m_getCrossMaterial != nullptr; }
    bool hasLightCrossParams() const { return m_getLightCrossParams != nullptr; }
    bool hasBrdf() const { return m_brdf != nullptr; }
    bool hasVolumeEffect() const { return m_getVolumeEffect != nullptr; }
    bool hasVolumeShadow() const { return m_getVolumeShadow != nullptr; }

private:
    void resolveFamilyEntries(NaFunctionalPluginLibraries* libraries, void* module) override;

    NaPluginRecordFn m_getCrossMaterial = nullptr;
    NaPluginRecordFn m_getLightCrossParams = nullptr;
    NaPluginRecordFn m_brdf = nullptr;
    NaPluginRecordFn m_getVolumeEffect = nullptr;
    NaPluginRecordFn m_getVolumeShadow = nullptr;
};

// The host's plug-in heap: settings buffers of every instance and every buffer a plug-in asks
// for. Allocation fails as the array allocator fails; a size below 1 gives null. Releasing null
// is allowed.
void* naAllocPluginBuffer(int32_t size);
void naFreePluginBuffer(void* buffer);
// A new buffer holding a copy of `size` bytes (null for size below 1).
void* naCopyPluginBuffer(const void* bytes, int32_t size);
