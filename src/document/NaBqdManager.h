#pragma once

#include <cstdint>
#include <string>

#include "document/NaFunctionalEntryPoints.h"

// One functional background of the render settings: the plug-in it is bound to (by key), its
// entry points and the background's settings bytes. Same states, ownership and threading as
// NaBqmManager, with the background entries and without the comparison.
class NaBqdManager {
public:
    NaBqdManager() = default;
    NaBqdManager(const NaBqdManager& other);
    virtual ~NaBqdManager();

    NaBqdManager& operator=(const NaBqdManager& other);

    bool attachByKey(const std::wstring& key);
    bool attachModule(void* module);

    void setSettings(void* buffer, int32_t size);
    void swapInSettings(void* buffer, int32_t size);
    void getSettings(void*& buffer, int32_t& size) const {
        buffer = m_settings;
        size = m_settingsSize;
    }

    void callInit() const;
    void callCleanUp() const;
    bool callSetup(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height);
    // vfb_getColor with the record (settings head written first), when exported.
    void callGetColor(void* record) const;

    bool isBound() const { return m_setup != nullptr; }
    bool hasGetColor() const { return m_getColor != nullptr; }
    void* module() const { return m_module; }
    const std::wstring& displayName() const { return m_displayName; }
    const std::wstring& key() const { return m_key; }
    const void* settings() const { return m_settings; }
    int32_t settingsSize() const { return m_settingsSize; }

private:
    void resolveEntries(void* module);

    void* m_module = nullptr;
    NaPluginSettingsFn m_init = nullptr;
    NaPluginSettingsFn m_cleanUp = nullptr;
    NaPluginSetupFn m_setup = nullptr;
    NaPluginRecordFn m_getColor = nullptr;
    std::wstring m_displayName;
    std::wstring m_key;
    void* m_settings = nullptr;
    int32_t m_settingsSize = 0;
};
