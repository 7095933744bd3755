#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

#include "document/NaFunctionalPluginLibraries.h"

class QLibrary;

// One accepted plug-in library: loaded, linked to the host, and listed under its key.
struct FunctionalPluginEntry {
    QLibrary* module = nullptr;
    std::wstring displayName;
    std::wstring key;
};

// The accepted plug-in libraries of one family ("FunctionalMaterials/*.vfm" with "vfm_" entry
// points, or "FunctionalBackgrounds/*.vfb" with "vfb_"), ordered by key (UTF-16 code units).
//
// The process-wide registries (materials(), backgrounds()) are filled by the first thread that
// looks a key up or lists them, from the folder beside the executable, and never scanned again:
// a library added while the program runs is seen after a restart. They are unloaded at process
// exit. After the scan they are only read, from any thread.
//
// Acceptance, in this order; a library failing a step is unloaded without a message:
//   1. `<prefix>getVersion` is exported and reports 1.0;
//   2. `<prefix>getName` is exported and gives two non-null strings of at most 65536 units;
//   3. no library accepted before it has the same key (the first one in folder order wins);
//   4. `<prefix>link` is exported; it is called with the host's module handle.
class NaFunctionalPluginRegistry {
public:
    using Family = NaFunctionalPluginLibraries::Family;

    explicit NaFunctionalPluginRegistry(Family family);
    ~NaFunctionalPluginRegistry();
    NaFunctionalPluginRegistry(const NaFunctionalPluginRegistry&) = delete;
    NaFunctionalPluginRegistry& operator=(const NaFunctionalPluginRegistry&) = delete;

    static NaFunctionalPluginRegistry& materials();
    static NaFunctionalPluginRegistry& backgrounds();

    // The folder beside the executable and the file pattern of the family.
    QString folder() const;
    // The paths of the family's libraries in `folder`, in the order the file system gives them;
    // empty when the folder cannot be read.
    QStringList collect(const QString& folder) const;
    // Loads and checks each path in order and registers the accepted ones; the registry counts
    // as loaded from then on.
    void accept(const QStringList& paths);
    // The first-use scan of folder(); later calls return at once.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Unloads every library and forgets them; the next lookup scans again.
    void unload();

    // Scans on first use. False, outputs untouched except the module (set to null), when no
    // entry has the key.
    bool find(const std::wstring& key, QLibrary*& module, std::wstring& displayName);
    // Scans on first use; both lists in key order.
    void list(std::vector<std::wstring>& displayNames, std::vector<std::wstring>& keys);
    size_t size() const { return m_entries.size(); }

    // The prefix of the family's entry points ("vfm_" or "vfb_").
    const char* prefix() const;

private:
    bool acceptOne(const QString& path);

    Family m_family;
    bool m_loaded = false;
    std::map<std::u16string, FunctionalPluginEntry> m_entries;
};

// The operations of the two families over the process-wide registries.
void loadFunctionalMaterialPlugins();
bool findFunctionalMaterialPlugin(const std::wstring& key, QLibrary*& module,
                                  std::wstring& displayName);
void listFunctionalMaterialPlugins(std::vector<std::wstring>& displayNames,
                                   std::vector<std::wstring>& keys);
void unloadFunctionalMaterialPlugins();
void loadFunctionalBackgroundPlugins();
bool findFunctionalBackgroundPlugin(const std::wstring& key, QLibrary*& module,
                                    std::wstring& displayName);
void listFunctionalBackgroundPlugins(std::vector<std::wstring>& displayNames,
                                     std::vector<std::wstring>& keys);
void unloadFunctionalBackgroundPlugins();

// Installs the process-wide registries as the document's plug-in libraries and as the native
// format's key binder (effects read from a document bind to their loaded plug-ins), and arranges
// their unloading at process exit. Called once by the materials registration.
void naInstallFunctionalPluginLibraries();

// The host module handle handed to every plug-in's link entry: the executable, from which the
// plug-ins resolve the exported callbacks by name.
void* naPluginHostModule();
