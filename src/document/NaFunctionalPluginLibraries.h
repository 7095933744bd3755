#pragma once

#include <string>
#include <vector>

// The plug-in libraries as the effect instances see them. The materials layer finds, accepts and
// loads the libraries and installs this interface once at start-up; the document only binds its
// instances to a library by key and calls what the library exports. While nothing is installed
// (the document's own tests, file readers run on their own) no key is known and every instance
// stays unbound, keeping its key and settings bytes.
//
// A module is the loader's opaque handle of one accepted library; it stays valid until the
// libraries are unloaded at process exit.
class NaFunctionalPluginLibraries {
public:
    enum Family { kMaterials = 0, kBackgrounds = 1 };

    virtual ~NaFunctionalPluginLibraries() = default;

    // Loads the family's libraries on first use. False, outputs untouched, when no accepted
    // library has the key; otherwise the module and its display name.
    virtual bool find(Family family, const std::wstring& key, void*& module,
                      std::wstring& displayName) = 0;
    // The address of an exported entry point, null when the library does not export it.
    virtual void* resolve(void* module, const char* name) = 0;
    // Loads the family's libraries on first use; the display names and keys of every accepted
    // library, in key order (both lists emptied first).
    virtual void list(Family family, std::vector<std::wstring>& displayNames,
                      std::vector<std::wstring>& keys) = 0;

    static void install(NaFunctionalPluginLibraries* libraries);
    static NaFunctionalPluginLibraries* installed();
};
