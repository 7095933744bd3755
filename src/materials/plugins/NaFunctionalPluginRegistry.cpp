/*
 * Finds the plug-in libraries of two families, checks them and keeps the accepted ones loaded
 * under their keys. A lookup or listing on an unloaded registry runs `load`, which passes the
 * paths from `collect` through `accept` to `acceptOne`; later lookups read the map that this
 * filled. The document side reaches the registries through two adapters, one for finding libraries
 * and their entry points and one for binding effects by key. `naInstallFunctionalPluginLibraries`
 * puts both adapters in place and registers the exit handler that withdraws them before the
 * libraries are unloaded.
 */
#include "materials/plugins/NaFunctionalPluginRegistry.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QCursor>
#include <QGuiApplication>
#include <QLibrary>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "document/NaBqdManager.h"
#include "document/NaBqmManager.h"
#include "document/NaFunctionalEntryPoints.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeSettings.h"
#include "foundation/NaUtf16.h"
#include "materials/plugins/NaPluginCallbacks.h"

namespace {

// Longest display name or key a library may report, in UTF-16 units.
constexpr size_t kMaxNameUnits = 65536;

// One mutex serves both families, so the two folders are scanned one after the other, never at
// once.
std::mutex& scanMutex() {
    static std::mutex m;
    return m;
}

// Works before a Qt application object exists: the folder then comes from the process's own link
// under /proc, or is the current directory if that link can't be read.
QString executableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? QDir::currentPath() : QString::fromStdString(exe.parent_path().string());
}

// The wait cursor while libraries load, on the user-interface thread only.
class WaitCursor {
public:
    WaitCursor() {
        // The cast gives null without an application object and also for a console application, so
        // the cursor is touched only where a GUI exists.
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        m_shown = app && QThread::currentThread() == app->thread();
        if (m_shown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    // Override cursors form a stack in Qt: `m_shown` ensures that one is popped only if the
    // constructor pushed one.
    ~WaitCursor() {
        if (m_shown) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_shown = false;
};

// The document's view of the process-wide registries.
class RegistryLibraries : public NaFunctionalPluginLibraries {
public:
    // The handle given out is the registry's own `QLibrary` pointer, which `resolve` casts back.
    // The registry keeps ownership, so the handle is valid until that family is unloaded. On a
    // miss the caller's `module` keeps its value, as only the local pointer is nulled.
    bool find(Family family, const std::wstring& key, void*& module,
              std::wstring& displayName) override {
        NaFunctionalPluginRegistry& r = family == kMaterials
                                            ? NaFunctionalPluginRegistry::materials()
                                            : NaFunctionalPluginRegistry::backgrounds();
        QLibrary* lib = nullptr;
        if (!r.find(key, lib, displayName)) return false;
        module = lib;
        return true;
    }
    // `name` must be the full symbol name including the family prefix; nothing is added here.
    void* resolve(void* module, const char* name) override {
        if (!module) return nullptr;
        return reinterpret_cast<void*>(static_cast<QLibrary*>(module)->resolve(name));
    }
    void list(Family family, std::vector<std::wstring>& displayNames,
              std::vector<std::wstring>& keys) override {
        NaFunctionalPluginRegistry& r = family == kMaterials
                                            ? NaFunctionalPluginRegistry::materials()
                                            : NaFunctionalPluginRegistry::backgrounds();
        r.list(displayNames, keys);
    }
};

// Binds the effects a document brings to the loaded plug-ins by their keys. An effect whose key
// no plug-in reports stays unbound and keeps its key and settings bytes.
class RegistryKeyBinder : public NaPluginKeyBinder {
public:
    bool bindMaterialEffect(NaBqmManager& effect) override {
        return effect.attachByKey(std::wstring(effect.key()));
    }
    // A temporary manager tests whether the key can be attached. The background itself isn't
    // changed, and the probe is gone on return; only the answer is kept.
    bool bindBackground(NaNativeBackgroundEffect& background) override {
        NaBqdManager probe;
        return probe.attachByKey(background.key);
    }
};

}  // namespace

NaFunctionalPluginRegistry::NaFunctionalPluginRegistry(Family family) : m_family(family) {}

// Deleting a `QLibrary` doesn't unload its library, so the entries need this explicit pass. After
// the exit handler has run, the map is empty and it does nothing.
NaFunctionalPluginRegistry::~NaFunctionalPluginRegistry() {
    unload();
}

NaFunctionalPluginRegistry& NaFunctionalPluginRegistry::materials() {
    static NaFunctionalPluginRegistry registry(NaFunctionalPluginLibraries::kMaterials);
    return registry;
}

NaFunctionalPluginRegistry& NaFunctionalPluginRegistry::backgrounds() {
    static NaFunctionalPluginRegistry registry(NaFunctionalPluginLibraries::kBackgrounds);
    return registry;
}

const char* NaFunctionalPluginRegistry::prefix() const {
    return m_family == NaFunctionalPluginLibraries::kMaterials ? "vfm_" : "vfb_";
}

QString NaFunctionalPluginRegistry::folder() const {
    return executableFolder() + (m_family == NaFunctionalPluginLibraries::kMaterials
                                     ? QStringLiteral("/FunctionalMaterials/")
                                     : QStringLiteral("/FunctionalBackgrounds/"));
}

QStringList NaFunctionalPluginRegistry::collect(const QString& folder) const {
    QStringList paths;
    QDir dir(folder);
    if (!dir.exists()) return paths;
    const QString pattern = m_family == NaFunctionalPluginLibraries::kMaterials
                                ? QStringLiteral("*.vfm")
                                : QStringLiteral("*.vfb");
    const QStringList names =
        dir.entryList(QStringList{pattern}, QDir::Files | QDir::Readable, QDir::Unsorted);
    // Absolute paths make loading independent of the current directory and of the system's library
    // search path.
    for (const QString& n : names) paths.append(dir.absoluteFilePath(n));
    return paths;
}

// `lib` belongs to this function until the entry takes it over at the end; each earlier return has
// to release it.
bool NaFunctionalPluginRegistry::acceptOne(const QString& path) {
    auto* lib = new QLibrary(path);
    if (!lib->load()) {
        delete lib;
        return false;
    }
    const std::string p = prefix();
    // Unloads before deleting, because a deleted `QLibrary` would leave the library in memory with
    // no handle to it. Returns false so that a check can end with `return reject()`.
    auto reject = [lib] {
        lib->unload();
        delete lib;
        return false;
    };
    auto version = reinterpret_cast<NaPluginGetVersionFn>(lib->resolve((p + "getVersion").c_str()));
    if (!version) return reject();
    // Starting at -1 makes a library that writes nothing fail the test. The match is exact: 1.1 is
    // refused just like 2.0.
    int32_t major = -1, minor = -1;
    version(&major, &minor);
    if (major != 1 || minor != 0) return reject();

    auto getName = reinterpret_cast<NaPluginGetNameFn>(lib->resolve((p + "getName").c_str()));
    if (!getName) return reject();
    const char16_t* name = nullptr;
    const char16_t* key = nullptr;
    getName(&name, &key);
    if (!name || !key) return reject();
    const size_t nameLength = naUtf16Length(name, kMaxNameUnits);
    const size_t keyLength = naUtf16Length(key, kMaxNameUnits);
    if (nameLength > kMaxNameUnits || keyLength > kMaxNameUnits) return reject();
    std::u16string keyUnits(key, keyLength);
    // Tested before `link`, so a library with a duplicate key is dropped without ever receiving
    // the host handle. An empty key passes the checks and counts as a key like others.
    if (m_entries.count(keyUnits)) return reject();

    auto link = reinterpret_cast<NaPluginLinkFn>(lib->resolve((p + "link").c_str()));
    if (!link) return reject();
    // The last step that involves the library: with all checks passed, nothing after this rejects
    // it.
    link(naPluginHostModule());

    FunctionalPluginEntry entry;
    entry.module = lib;
    // The name is read from the library's memory after `link` has run, so the library must keep
    // that string valid until then. The key was copied earlier.
    entry.displayName = naWideFromUtf16(name, nameLength);
    entry.key = naWideFromUtf16(keyUnits);
    // `keyUnits` is moved from here, so `entry.key` has to be converted before this line.
    m_entries.emplace(std::move(keyUnits), std::move(entry));
    return true;
}

void NaFunctionalPluginRegistry::accept(const QStringList& paths) {
    // A registry given its libraries counts as loaded: lookups do not scan the folder then.
    m_loaded = true;
    // A rejected library doesn't stop the rest. The order of `paths` matters: of two libraries
    // with the same key, the earlier is kept.
    for (const QString& path : paths) acceptOne(path);
}

void NaFunctionalPluginRegistry::load() {
    std::lock_guard<std::mutex> lock(scanMutex());
    // Tested under the lock, so a thread that waited for another's scan returns without scanning
    // again. A missing folder yields no paths but still sets the flag through `accept`.
    if (m_loaded) return;
    WaitCursor wait;
    accept(collect(folder()));
}

// Module pointers from `find` and entry points resolved from them are dangling after this, so
// their users must have let go of them first.
void NaFunctionalPluginRegistry::unload() {
    for (auto& [key, entry] : m_entries) {
        (void)key;
        entry.module->unload();
        delete entry.module;
    }
    m_entries.clear();
    m_loaded = false;
}

bool NaFunctionalPluginRegistry::find(const std::wstring& key, QLibrary*& module,
                                      std::wstring& displayName) {
    if (!m_loaded) load();
    module = nullptr;
    const auto it = m_entries.find(naUtf16FromWide(key));
    if (it == m_entries.end()) return false;
    module = it->second.module;
    displayName = it->second.displayName;
    return true;
}

void NaFunctionalPluginRegistry::list(std::vector<std::wstring>& displayNames,
                                      std::vector<std::wstring>& keys) {
    if (!m_loaded) load();
    displayNames.clear();
    keys.clear();
    // The map's order is by code unit, not alphabetical for a reader: key "B" (0x42) comes before
    // "a" (0x61). Both lists are filled in the same pass, so equal indexes belong to the same
    // library.
    for (const auto& [k, entry] : m_entries) {
        (void)k;
        displayNames.push_back(entry.displayName);
        keys.push_back(entry.key);
    }
}

void loadFunctionalMaterialPlugins() {
    NaFunctionalPluginRegistry::materials().load();
}

bool findFunctionalMaterialPlugin(const std::wstring& key, QLibrary*& module,
                                  std::wstring& displayName) {
    return NaFunctionalPluginRegistry::materials().find(key, module, displayName);
}

void listFunctionalMaterialPlugins(std::vector<std::wstring>& displayNames,
                                   std::vector<std::wstring>& keys) {
    NaFunctionalPluginRegistry::materials().list(displayNames, keys);
}

void unloadFunctionalMaterialPlugins() {
    NaFunctionalPluginRegistry::materials().unload();
}

void loadFunctionalBackgroundPlugins() {
    NaFunctionalPluginRegistry::backgrounds().load();
}

bool findFunctionalBackgroundPlugin(const std::wstring& key, QLibrary*& module,
                                    std::wstring& displayName) {
    return NaFunctionalPluginRegistry::backgrounds().find(key, module, displayName);
}

void listFunctionalBackgroundPlugins(std::vector<std::wstring>& displayNames,
                                     std::vector<std::wstring>& keys) {
    NaFunctionalPluginRegistry::backgrounds().list(displayNames, keys);
}

void unloadFunctionalBackgroundPlugins() {
    NaFunctionalPluginRegistry::backgrounds().unload();
}

void naInstallFunctionalPluginLibraries() {
    static RegistryLibraries libraries;
    static RegistryKeyBinder binder;
    static bool installed = false;
    // Repeated calls return here, so the exit handler is registered once.
    if (installed) return;
    installed = true;
    // Make sure the registries exist before the exit handler is registered, so that the
    // handler runs before they are destroyed.
    (void)NaFunctionalPluginRegistry::materials();
    (void)NaFunctionalPluginRegistry::backgrounds();
    NaFunctionalPluginLibraries::install(&libraries);
    NaPluginKeyBinder::install(&binder);
    std::atexit([] {
        // Both adapters are withdrawn first: unloading clears the loaded flag, and a lookup
        // arriving through them afterwards would scan the folder and load the libraries again.
        NaPluginKeyBinder::install(nullptr);
        NaFunctionalPluginLibraries::install(nullptr);
        unloadFunctionalMaterialPlugins();
        unloadFunctionalBackgroundPlugins();
    });
}

void* naPluginHostModule() {
    // The exported callbacks are only reachable by name when their object file is part of the
    // executable: asking for the table keeps it linked in.
    (void)naPluginCallbackTable();
    // A null path opens the running program itself. The handle is obtained once and never closed,
    // so all plug-ins of both families get the same one.
    static void* host = dlopen(nullptr, RTLD_NOW);
    return host;
}
