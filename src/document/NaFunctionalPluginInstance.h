#pragma once

#include <cstdint>
#include <string>

#include "document/NaFunctionalEntryPoints.h"
#include "document/NaFunctionalPluginLibraries.h"

// What a material effect (NaBqmManager) and a background (NaBqdManager) share: the plug-in they
// are bound to by key, the entry points every family exports (<prefix>init, cleanUp, setup and
// getName) and the instance's settings bytes. See NaBqmManager for the states, the ownership of
// the settings and the threads.
class NaFunctionalPluginInstance {
public:
    virtual ~NaFunctionalPluginInstance();

    // Stores the key even when no loaded plug-in has it. False when the key is unknown (the
    // other fields stay as they were) or when the plug-in lacks <prefix>setup (the display name
    // is then the plug-in's, module and entry points stay).
    bool attachByKey(const std::wstring& key);
    // Binds to a module found by key, for the previews of the add-effect dialogs: names from the
    // plug-in, entry points resolved, module left null. False without getName or setup.
    bool attachModule(void* module);

    // Releases the held bytes and takes `buffer` (from naAllocPluginBuffer; null for none).
    void setSettings(void* buffer, int32_t size);
    // Puts `buffer` in place of the held bytes without releasing or taking either; used in pairs
    // to show temporary settings.
    void swapInSettings(void* buffer, int32_t size);
    void getSettings(void*& buffer, int32_t& size) const {
        buffer = m_settings;
        size = m_settingsSize;
    }

    // <prefix>init / cleanUp with the settings, when exported.
    void callInit() const;
    void callCleanUp() const;
    // The plug-in's own settings dialog; false when it does not export setup, else its answer
    // (whether the settings changed).
    bool callSetup(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height);

    bool isBound() const { return m_setup != nullptr; }
    void* module() const { return m_module; }
    const std::wstring& displayName() const { return m_displayName; }
    const std::wstring& key() const { return m_key; }
    const void* settings() const { return m_settings; }
    int32_t settingsSize() const { return m_settingsSize; }

protected:
    // prefix: the family's entry-point prefix ("vfm_", "vfb_").
    NaFunctionalPluginInstance(NaFunctionalPluginLibraries::Family family, const char* prefix)
        : m_family(family), m_prefix(prefix) {}
    // Deep copy: entry points, names, module and an own copy of the settings bytes.
    NaFunctionalPluginInstance(const NaFunctionalPluginInstance& other);
    NaFunctionalPluginInstance& operator=(const NaFunctionalPluginInstance& other);

    // The family's entry point `name` (without the prefix) of the module.
    void* entry(NaFunctionalPluginLibraries* libraries, void* module, const char* name) const;
    // Resolves the family's own entries besides init, cleanUp and setup.
    virtual void resolveFamilyEntries(NaFunctionalPluginLibraries* libraries, void* module) = 0;
    // When exported: writes the record's head (the settings) and calls fn with the record;
    // otherwise nothing, and the record keeps what the caller put there.
    void callRecord(NaPluginRecordFn fn, void* record) const;

    void* m_module = nullptr;
    std::wstring m_key;

private:
    void resolveEntries(NaFunctionalPluginLibraries* libraries, void* module);

    NaFunctionalPluginLibraries::Family m_family;
    const char* m_prefix;
    NaPluginSettingsFn m_init = nullptr;
    NaPluginSettingsFn m_cleanUp = nullptr;
    NaPluginSetupFn m_setup = nullptr;
    std::wstring m_displayName;
    void* m_settings = nullptr;
    int32_t m_settingsSize = 0;
};
