#pragma once

#include <cstdint>
#include <string>

#include "document/NaFunctionalEntryPoints.h"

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
// through vfm_getBuffer / vfm_releaseBuffer when they replace them in their setup.
//
// Threads: the per-hit calls run on every render worker at once with their own records and the
// same settings (the plug-in must be reentrant); everything else runs on one thread at a time.
class NaBqmManager {
public:
    NaBqmManager() = default;
    NaBqmManager(const NaBqmManager& other);
    virtual ~NaBqmManager();

    // Deep copy: entry points, names, module and an own copy of the settings bytes.
    NaBqmManager& operator=(const NaBqmManager& other);
    // Same module, same settings size and identical settings bytes; names and keys do not count.
    bool operator==(const NaBqmManager& other) const;
    bool operator!=(const NaBqmManager& other) const { return !(*this == other); }

    // Stores the key even when no loaded plug-in has it. False when the key is unknown (the
    // other fields stay as they were) or when the plug-in lacks vfm_setup (the display name is
    // then the plug-in's, module and entry points stay).
    bool attachByKey(const std::wstring& key);
    // Binds to a module found by key, for the previews of the add-effect dialogs: names from the
    // plug-in, entry points resolved, module left null. False without vfm_getName or vfm_setup.
    bool attachModule(void* module);

    // Names the effect without binding it: for an effect read from a file, which keeps its key
    // (and settings) when no loaded plug-in reports the key, so that it is written back as read.
    void setKey(const std::wstring& key) { m_key = key; }

    // Releases the held bytes and takes `buffer` (from naAllocPluginBuffer; null for none).
    void setSettings(void* buffer, int32_t size);
    // Puts `buffer` in place of the held bytes without releasing or taking either; used in pairs
    // to show temporary settings.
    void swapInSettings(void* buffer, int32_t size);
    void getSettings(void*& buffer, int32_t& size) const {
        buffer = m_settings;
        size = m_settingsSize;
    }

    // vfm_init / vfm_cleanUp with the settings, when exported.
    void callInit() const;
    void callCleanUp() const;
    // The plug-in's own settings dialog; false when it does not export vfm_setup, else its
    // answer (whether the settings changed).
    bool callSetup(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height);
    // The per-hit entries: when exported, write the record's head and call; otherwise nothing
    // and the record keeps what the caller put there.
    void callGetCrossMaterial(void* record) const { callRecord(m_getCrossMaterial, record); }
    void callGetLightCrossParams(void* record) const { callRecord(m_getLightCrossParams, record); }
    void callBrdf(void* record) const { callRecord(m_brdf, record); }
    void callGetVolumeEffect(void* record) const { callRecord(m_getVolumeEffect, record); }
    void callGetVolumeShadow(void* record) const { callRecord(m_getVolumeShadow, record); }

    bool isBound() const { return m_setup != nullptr; }
    bool hasCrossMaterial() const { return m_getCrossMaterial != nullptr; }
    bool hasLightCrossParams() const { return m_getLightCrossParams != nullptr; }
    bool hasBrdf() const { return m_brdf != nullptr; }
    bool hasVolumeEffect() const { return m_getVolumeEffect != nullptr; }
    bool hasVolumeShadow() const { return m_getVolumeShadow != nullptr; }
    void* module() const { return m_module; }
    const std::wstring& displayName() const { return m_displayName; }
    const std::wstring& key() const { return m_key; }
    const void* settings() const { return m_settings; }
    int32_t settingsSize() const { return m_settingsSize; }

private:
    void callRecord(NaPluginRecordFn fn, void* record) const;
    void resolveEntries(void* module);

    void* m_module = nullptr;
    NaPluginSettingsFn m_init = nullptr;
    NaPluginSettingsFn m_cleanUp = nullptr;
    NaPluginSetupFn m_setup = nullptr;
    NaPluginRecordFn m_getCrossMaterial = nullptr;
    NaPluginRecordFn m_getLightCrossParams = nullptr;
    NaPluginRecordFn m_brdf = nullptr;
    NaPluginRecordFn m_getVolumeEffect = nullptr;
    NaPluginRecordFn m_getVolumeShadow = nullptr;
    std::wstring m_displayName;
    std::wstring m_key;
    void* m_settings = nullptr;
    int32_t m_settingsSize = 0;
};

// The host's plug-in heap: settings buffers of every instance and every buffer a plug-in asks
// for. Allocation fails as the array allocator fails; a size below 1 gives null. Releasing null
// is allowed.
void* naAllocPluginBuffer(int32_t size);
void naFreePluginBuffer(void* buffer);
// A new buffer holding a copy of `size` bytes (null for size below 1).
void* naCopyPluginBuffer(const void* bytes, int32_t size);
