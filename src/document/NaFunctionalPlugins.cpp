// The plug-in instances of materials (NaBqmManager) and backgrounds (NaBqdManager), the host's
// plug-in heap and the installed library loader.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

#include "document/NaBackgroundEffectList.h"
#include "document/NaBqdManager.h"
#include "document/NaBqmManager.h"
#include "document/NaFunctionalPluginLibraries.h"
#include "foundation/NaUtf16.h"

namespace {

// Borrowed pointer: nothing here deletes it, so the installed object has to outlive the attach
// calls that go through it. While it is null, attachByKey and attachModule return false.
std::atomic<NaFunctionalPluginLibraries*> g_libraries{nullptr};

// Names from vfm_getName / vfb_getName, both set to null before the call and copied at once.
bool readNames(NaFunctionalPluginLibraries* libraries, void* module, const char* getName,
               std::wstring& displayName, std::wstring& key) {
    auto fn = reinterpret_cast<NaPluginGetNameFn>(libraries->resolve(module, getName));
    // A missing getName leaves both outputs untouched. Once the call is made both are overwritten,
    // with an empty string where the plug-in left its pointer null.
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
    // The release store pairs with the acquire load in installed(): a thread that sees the pointer
    // also sees everything written to the object before it was installed.
    g_libraries.store(libraries, std::memory_order_release);
}

NaFunctionalPluginLibraries* NaFunctionalPluginLibraries::installed() {
    return g_libraries.load(std::memory_order_acquire);
}

// The caller's record is an opaque address, so the fields are copied bytewise at the offsets of
// NaPluginRecordHead. With 8-byte pointers that is bytes 0 to 7 for the settings address and 8 to
// 11 for the size; the rest of the record is left alone. Only the address is stored, not the
// settings bytes.
void naWritePluginRecordHead(void* record, const void* settings, int32_t settingsSize) {
    auto* bytes = static_cast<unsigned char*>(record);
    std::memcpy(bytes + offsetof(NaPluginRecordHead, settings), &settings, sizeof settings);
    std::memcpy(bytes + offsetof(NaPluginRecordHead, settingsSize), &settingsSize,
                sizeof settingsSize);
}

void* naAllocPluginBuffer(int32_t size) {
    // Zero and negative sizes give null, which the instances read as having no settings; a
    // negative size must not reach the cast to size_t, where it would become huge. The bytes
    // returned are uninitialised.
    if (size < 1) return nullptr;
    return new unsigned char[static_cast<size_t>(size)];
}

void naFreePluginBuffer(void* buffer) {
    // The cast has to match the unsigned char array made by naAllocPluginBuffer, since delete[] on
    // a void pointer is undefined. Null is accepted and does nothing.
    delete[] static_cast<unsigned char*>(buffer);
}

void* naCopyPluginBuffer(const void* bytes, int32_t size) {
    if (!bytes || size < 1) return nullptr;
    void* copy = naAllocPluginBuffer(size);
    std::memcpy(copy, bytes, static_cast<size_t>(size));
    return copy;
}

// ---- NaFunctionalPluginInstance -----------------------------------------------------------------

NaFunctionalPluginInstance::NaFunctionalPluginInstance(const NaFunctionalPluginInstance& other)
    : m_family(other.m_family), m_prefix(other.m_prefix) {
    *this = other;
}

NaFunctionalPluginInstance::~NaFunctionalPluginInstance() {
    naFreePluginBuffer(m_settings);
}

NaFunctionalPluginInstance& NaFunctionalPluginInstance::operator=(
    const NaFunctionalPluginInstance& other) {
    if (this == &other) return *this;
    m_init = other.m_init;
    m_cleanUp = other.m_cleanUp;
    m_setup = other.m_setup;
    m_displayName = other.m_displayName;
    m_key = other.m_key;
    // The copy is made before the old bytes are freed, so a failed allocation leaves m_settings
    // pointing at a live buffer.
    void* copy = naCopyPluginBuffer(other.m_settings, other.m_settingsSize);
    naFreePluginBuffer(m_settings);
    m_settings = copy;
    // The size follows the copy rather than the source: a source with null bytes or a size below 1
    // yields null and 0 here.
    m_settingsSize = copy ? other.m_settingsSize : 0;
    m_module = other.m_module;
    return *this;
}

void* NaFunctionalPluginInstance::entry(NaFunctionalPluginLibraries* libraries, void* module,
                                        const char* name) const {
    // Joins prefix and name, so "vfm_" with "brdf" asks for "vfm_brdf". The temporary string lives
    // until resolve returns, so resolve must not keep the pointer.
    return libraries->resolve(module, (std::string(m_prefix) + name).c_str());
}

// Runs only after the caller has found setup, the one entry whose absence refuses the binding
// here. The entries looked up from here on may be null, and the calling methods test for that.
void NaFunctionalPluginInstance::resolveEntries(NaFunctionalPluginLibraries* libraries,
                                                void* module) {
    m_init = reinterpret_cast<NaPluginSettingsFn>(entry(libraries, module, "init"));
    m_cleanUp = reinterpret_cast<NaPluginSettingsFn>(entry(libraries, module, "cleanUp"));
    resolveFamilyEntries(libraries, module);
}

bool NaFunctionalPluginInstance::attachByKey(const std::wstring& key) {
    // Stored before any lookup, so an instance whose plug-in is absent still carries the key it
    // was asked for.
    m_key = key;
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    void* module = nullptr;
    std::wstring name;
    if (!libs || !libs->find(m_family, key, module, name)) return false;
    m_displayName = name;
    auto setup = reinterpret_cast<NaPluginSetupFn>(entry(libs, module, "setup"));
    if (!setup) return false;
    // Entry points and module change only from here on, after both refusals, so a failed attach
    // cannot leave a mix of two plug-ins' functions.
    m_setup = setup;
    resolveEntries(libs, module);
    m_module = module;
    return true;
}

bool NaFunctionalPluginInstance::attachModule(void* module) {
    NaFunctionalPluginLibraries* libs = NaFunctionalPluginLibraries::installed();
    if (!libs || !module) return false;
    // Names go straight into the members, so they are already the new plug-in's when the setup
    // test below returns false.
    if (!readNames(libs, module, (std::string(m_prefix) + "getName").c_str(), m_displayName, m_key))
        return false;
    auto setup = reinterpret_cast<NaPluginSetupFn>(entry(libs, module, "setup"));
    if (!setup) return false;
    m_setup = setup;
    resolveEntries(libs, module);
    m_module = nullptr;
    return true;
}

void NaFunctionalPluginInstance::setSettings(void* buffer, int32_t size) {
    // Passing the buffer already held changes only its size; without this test it would be freed
    // and then kept.
    if (buffer != m_settings) naFreePluginBuffer(m_settings);
    m_settings = buffer;
    m_settingsSize = buffer ? size : 0;
}

// The caller has to take the held pointer with getSettings first and swap it back afterwards.
// Otherwise those bytes have no owner and the destructor frees the temporary ones instead.
void NaFunctionalPluginInstance::swapInSettings(void* buffer, int32_t size) {
    m_settings = buffer;
    m_settingsSize = size;
}

void NaFunctionalPluginInstance::callInit() const {
    if (m_init) m_init(m_settings, m_settingsSize);
}

void NaFunctionalPluginInstance::callCleanUp() const {
    if (m_cleanUp) m_cleanUp(m_settings, m_settingsSize);
}

bool NaFunctionalPluginInstance::callSetup(int32_t index, int32_t left, int32_t top, int32_t width,
                                           int32_t height) {
    if (!m_setup) return false;
    // The addresses of the members are passed so that the plug-in can put another buffer and size
    // in place. Pointers taken from settings() before the call may therefore be stale after it,
    // and the destructor later frees whatever buffer is left here.
    return m_setup(&m_settings, &m_settingsSize, index, left, top, width, height) != 0;
}

void NaFunctionalPluginInstance::callRecord(NaPluginRecordFn fn, void* record) const {
    if (!fn) return;
    // Written at every call because setSettings, swapInSettings or callSetup may have changed the
    // buffer since the record was last used.
    naWritePluginRecordHead(record, m_settings, m_settingsSize);
    fn(record);
}

// ---- NaBqmManager -------------------------------------------------------------------------------

NaBqmManager& NaBqmManager::operator=(const NaBqmManager& other) {
    if (this == &other) return *this;
    // The base copies the bytes and shared entry points; the family's own pointers follow so that
    // both sets come from the same module.
    NaFunctionalPluginInstance::operator=(other);
    m_getCrossMaterial = other.m_getCrossMaterial;
    m_getLightCrossParams = other.m_getLightCrossParams;
    m_brdf = other.m_brdf;
    m_getVolumeEffect = other.m_getVolumeEffect;
    m_getVolumeShadow = other.m_getVolumeShadow;
    return *this;
}

bool NaBqmManager::operator==(const NaBqmManager& other) const {
    // Compares module handle and settings; key and display name take no part.
    if (module() != other.module() || settingsSize() != other.settingsSize()) return false;
    // With no bytes, or one shared buffer, there is nothing to compare. The null test that follows
    // covers a positive size set with a null buffer, which swapInSettings permits and memcmp must
    // not receive.
    if (settingsSize() <= 0 || settings() == other.settings()) return true;
    if (!settings() || !other.settings()) return false;
    return std::memcmp(settings(), other.settings(), static_cast<size_t>(settingsSize())) == 0;
}

// Called from resolveEntries at each successful attach, so every pointer is replaced, by null
// where the new plug-in lacks the entry, and none survives from an earlier binding.
void NaBqmManager::resolveFamilyEntries(NaFunctionalPluginLibraries* libs, void* module) {
    m_getCrossMaterial =
        reinterpret_cast<NaPluginRecordFn>(entry(libs, module, "getCrossMaterial"));
    m_getLightCrossParams =
        reinterpret_cast<NaPluginRecordFn>(entry(libs, module, "getLightCrossParams"));
    m_brdf = reinterpret_cast<NaPluginRecordFn>(entry(libs, module, "brdf"));
    m_getVolumeEffect = reinterpret_cast<NaPluginRecordFn>(entry(libs, module, "getVolumeEffect"));
    m_getVolumeShadow = reinterpret_cast<NaPluginRecordFn>(entry(libs, module, "getVolumeShadow"));
}

// ---- NaBqdManager -------------------------------------------------------------------------------

NaBqdManager& NaBqdManager::operator=(const NaBqdManager& other) {
    if (this == &other) return *this;
    NaFunctionalPluginInstance::operator=(other);
    m_getColor = other.m_getColor;
    return *this;
}

void NaBqdManager::resolveFamilyEntries(NaFunctionalPluginLibraries* libs, void* module) {
    // May be null; callRecord then leaves the caller's record as it was.
    m_getColor = reinterpret_cast<NaPluginRecordFn>(entry(libs, module, "getColor"));
}

// ---- NaBackgroundEffectList ---------------------------------------------------------------------

bool NaBackgroundEffectList::operator==(const NaBackgroundEffectList& other) const {
    if (effects.size() != other.effects.size()) return false;
    for (size_t i = 0; i < effects.size(); ++i) {
        const NaBqdManager& a = effects[i];
        const NaBqdManager& b = other.effects[i];
        // Effects are matched by position and by key, not by module, so lists with unbound effects
        // can still be told apart. Two effects with different keys in swapped order make the lists
        // unequal.
        if (a.key() != b.key() || a.settingsSize() != b.settingsSize()) return false;
        if (a.settingsSize() > 0 && a.settings() != b.settings() &&
            (!a.settings() || !b.settings() ||
             std::memcmp(a.settings(), b.settings(), static_cast<size_t>(a.settingsSize())) != 0))
            return false;
    }
    return true;
}
