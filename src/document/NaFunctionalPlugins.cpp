// The plug-in instances of materials (NaBqmManager) and backgrounds (NaBqdManager), the host's
// plug-in heap and the installed library loader.
#include <atomic>
#include <cstddef>
#include <cstring>

#include "document/NaBackgroundEffectList.h"
#include "document/NaBqdManager.h"
#include "document/NaBqmManager.h"
#include "document/NaFunctionalPluginLibraries.h"
#include "foundation/NaUtf16.h"

namespace {

std::atomic<NaFunctionalPluginLibraries*> g_libraries{nullptr};

template <typename Fn>
Fn entry(NaFunctionalPluginLibraries* libraries, void* module, const char* name) {
    return reinterpret_cast<Fn>(libraries->resolve(module, name));
}

// Names from vfm_getName / vfb_getName, both set to null before the call and copied at once.
bool readNames(NaFunctionalPluginLibraries* libraries, void* module, const char* getName,
               std::wstring& displayName, std::wstring& key) {
    auto fn = entry<NaPluginGetNameFn>(libraries, module, getName);
    if (!fn) return false;
    const char16_t* name = nullptr;
    const char16_t* k = nullptr;
    fn(&name, &k);
    displayName = name ? naWideFromUtf16(name, naUtf16Length(name, SIZE_MAX - 1)) : L"";
    key = k ? naWideFromUtf16(k, naUtf16Length(k, SIZE_MAX - 1)) : L"";
    return true;
}

}  // namespace

void NaFunctionalPluginLibraries::install(NaFunctionalPluginLibraries* libraries) {
    g_libraries.store(libraries, std::memory_order_release);
}

NaFunctionalPluginLibraries* NaFunctionalPluginLibraries::installed() {
    return g_libraries.load(std::memory_order_acquire);
}

void naWritePluginRecordHead(void* record, const void* settings, int32_t settingsSize) {
    auto* bytes = static_cast<unsigned char*>(record);
    std::memcpy(bytes + offsetof(NaPluginRecordHead, settings), &settings, sizeof settings);
    std::memcpy(bytes + offsetof(NaPluginRecordHead, settingsSize), &settingsSize,
                sizeof settingsSize);
}

void* naAllocPluginBuffer(int32_t size) {
    if (size < 1) return nullptr;
    return new unsigned char[static_cast<size_t>(size)];
}

void naFreePluginBuffer(void* buffer) {
    delete[] static_cast<unsigned char*>(buffer);
}

void* naCopyPluginBuffer(const void* bytes, int32_t size) {
    if (!bytes || size < 1) return nullptr;
    void* copy = naAllocPluginBuffer(size);
    std::memcpy(copy, bytes, static_cast<size_t>(size));
    return copy;
}

// ---- NaBqmManager -------------------------------------------------------------------------------

NaBqmManager::NaBqmManager(const NaBqmManager& other) {
    *this = other;
}

NaBqmManager::~NaBqmManager() {
    naFreePluginBuffer(m_settings);
}

NaBqmManager& NaBqmManager::operator=(const NaBqmManager& other) {
    if (this == &other) return *this;
    m_init = other.m_init;
    m_cleanUp = other.m_cleanUp;
    m_setup = other.m_setup;
    m_getCrossMaterial = other.m_getCrossMaterial;
    m_getLightCrossParams = other.m_getLightCrossParams;
    m_brdf = other.m_brdf;
    m_getVolumeEffect = other.m_getVolumeEffect;
    m_getVolumeShadow = other.m_getVolumeShadow;
    m_displayName = other.m_displayName;
    m_key = other.m_key;
    void* copy = naCopyPluginBuffer(other.m_settings, other.m_settingsSize);
    naFreePluginBuffer(m_settings);
    m_settings = copy;
    m_settingsSize = copy ? other.m_settingsSize : 0;
    m_module = other.m_module;
    return *this;
}

bool NaBqmManager::operator==(const NaBqmManager& other) const {
    if (m_module != other.m_module || m_settingsSize != other.m_settingsSize) return false;
    if (m_settingsSize <= 0 || m_settings == other.m_settings) return true;
    if (!m_settings || !other.m_settings) return false;
    return std::memcmp(m_settings, other.m_settings, static_cast<size_t>(m_settingsSize)) == 0;
}

void NaBqmManager::resolveEntries(void* module) {
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    m_init = entry<NaPluginSettingsFn>(libs, module, "vfm_init");
    m_cleanUp = entry<NaPluginSettingsFn>(libs, module, "vfm_cleanUp");
    m_getCrossMaterial = entry<NaPluginRecordFn>(libs, module, "vfm_getCrossMaterial");
    m_getLightCrossParams = entry<NaPluginRecordFn>(libs, module, "vfm_getLightCrossParams");
    m_brdf = entry<NaPluginRecordFn>(libs, module, "vfm_brdf");
    m_getVolumeEffect = entry<NaPluginRecordFn>(libs, module, "vfm_getVolumeEffect");
    m_getVolumeShadow = entry<NaPluginRecordFn>(libs, module, "vfm_getVolumeShadow");
}

bool NaBqmManager::attachByKey(const std::wstring& key) {
    m_key = key;
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    void* module = nullptr;
    std::wstring name;
    if (!libs || !libs->find(NaFunctionalPluginLibraries::kMaterials, key, module, name))
        return false;
    m_displayName = name;
    auto setup = entry<NaPluginSetupFn>(libs, module, "vfm_setup");
    if (!setup) return false;
    m_setup = setup;
    resolveEntries(module);
    m_module = module;
    return true;
}

bool NaBqmManager::attachModule(void* module) {
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    if (!libs || !module) return false;
    if (!readNames(libs, module, "vfm_getName", m_displayName, m_key)) return false;
    auto setup = entry<NaPluginSetupFn>(libs, module, "vfm_setup");
    if (!setup) return false;
    m_setup = setup;
    resolveEntries(module);
    m_module = nullptr;
    return true;
}

void NaBqmManager::setSettings(void* buffer, int32_t size) {
    if (buffer != m_settings) naFreePluginBuffer(m_settings);
    m_settings = buffer;
    m_settingsSize = buffer ? size : 0;
}

void NaBqmManager::swapInSettings(void* buffer, int32_t size) {
    m_settings = buffer;
    m_settingsSize = size;
}

void NaBqmManager::callInit() const {
    if (m_init) m_init(m_settings, m_settingsSize);
}

void NaBqmManager::callCleanUp() const {
    if (m_cleanUp) m_cleanUp(m_settings, m_settingsSize);
}

bool NaBqmManager::callSetup(int32_t index, int32_t left, int32_t top, int32_t width,
                             int32_t height) {
    if (!m_setup) return false;
    return m_setup(&m_settings, &m_settingsSize, index, left, top, width, height) != 0;
}

void NaBqmManager::callRecord(NaPluginRecordFn fn, void* record) const {
    if (!fn) return;
    naWritePluginRecordHead(record, m_settings, m_settingsSize);
    fn(record);
}

// ---- NaBqdManager -------------------------------------------------------------------------------

NaBqdManager::NaBqdManager(const NaBqdManager& other) {
    *this = other;
}

NaBqdManager::~NaBqdManager() {
    naFreePluginBuffer(m_settings);
}

NaBqdManager& NaBqdManager::operator=(const NaBqdManager& other) {
    if (this == &other) return *this;
    m_init = other.m_init;
    m_cleanUp = other.m_cleanUp;
    m_setup = other.m_setup;
    m_getColor = other.m_getColor;
    m_displayName = other.m_displayName;
    m_key = other.m_key;
    void* copy = naCopyPluginBuffer(other.m_settings, other.m_settingsSize);
    naFreePluginBuffer(m_settings);
    m_settings = copy;
    m_settingsSize = copy ? other.m_settingsSize : 0;
    m_module = other.m_module;
    return *this;
}

void NaBqdManager::resolveEntries(void* module) {
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    m_init = entry<NaPluginSettingsFn>(libs, module, "vfb_init");
    m_cleanUp = entry<NaPluginSettingsFn>(libs, module, "vfb_cleanUp");
    m_getColor = entry<NaPluginRecordFn>(libs, module, "vfb_getColor");
}

bool NaBqdManager::attachByKey(const std::wstring& key) {
    m_key = key;
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    void* module = nullptr;
    std::wstring name;
    if (!libs || !libs->find(NaFunctionalPluginLibraries::kBackgrounds, key, module, name))
        return false;
    m_displayName = name;
    auto setup = entry<NaPluginSetupFn>(libs, module, "vfb_setup");
    if (!setup) return false;
    m_setup = setup;
    resolveEntries(module);
    m_module = module;
    return true;
}

bool NaBqdManager::attachModule(void* module) {
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    if (!libs || !module) return false;
    if (!readNames(libs, module, "vfb_getName", m_displayName, m_key)) return false;
    auto setup = entry<NaPluginSetupFn>(libs, module, "vfb_setup");
    if (!setup) return false;
    m_setup = setup;
    resolveEntries(module);
    m_module = nullptr;
    return true;
}

void NaBqdManager::setSettings(void* buffer, int32_t size) {
    if (buffer != m_settings) naFreePluginBuffer(m_settings);
    m_settings = buffer;
    m_settingsSize = buffer ? size : 0;
}

void NaBqdManager::swapInSettings(void* buffer, int32_t size) {
    m_settings = buffer;
    m_settingsSize = size;
}

void NaBqdManager::callInit() const {
    if (m_init) m_init(m_settings, m_settingsSize);
}

void NaBqdManager::callCleanUp() const {
    if (m_cleanUp) m_cleanUp(m_settings, m_settingsSize);
}

bool NaBqdManager::callSetup(int32_t index, int32_t left, int32_t top, int32_t width,
                             int32_t height) {
    if (!m_setup) return false;
    return m_setup(&m_settings, &m_settingsSize, index, left, top, width, height) != 0;
}

void NaBqdManager::callGetColor(void* record) const {
    if (!m_getColor) return;
    naWritePluginRecordHead(record, m_settings, m_settingsSize);
    m_getColor(record);
}

// ---- NaBackgroundEffectList ---------------------------------------------------------------------

bool NaBackgroundEffectList::operator==(const NaBackgroundEffectList& other) const {
    if (effects.size() != other.effects.size()) return false;
    for (size_t i = 0; i < effects.size(); ++i) {
        const NaBqdManager& a = effects[i];
        const NaBqdManager& b = other.effects[i];
        if (a.key() != b.key() || a.settingsSize() != b.settingsSize()) return false;
        if (a.settingsSize() > 0 && a.settings() != b.settings() &&
            (!a.settings() || !b.settings() ||
             std::memcmp(a.settings(), b.settings(), static_cast<size_t>(a.settingsSize())) != 0))
            return false;
    }
    return true;
}
