#pragma once

#include <string>
#include <vector>

// One functional-material effect attached to a material: which plug-in effect it is and the
// settings bytes it was configured with. Copies are independent (own settings bytes). The
// materials layer loads and runs the plug-in; the document only stores, copies and deletes.
//
// `m_key` is how documents and material files name the effect. An effect read from a file whose
// key no loaded plug-in reports keeps its key and settings bytes untouched, so that saving the
// document again writes them back as they came.
class NaZ3iManager {
public:
    NaZ3iManager() = default;
    NaZ3iManager(std::wstring pluginPath, std::wstring effectName,
                 std::vector<unsigned char> settings)
        : m_pluginPath(std::move(pluginPath)),
          m_effectName(std::move(effectName)),
          m_settings(std::move(settings)) {}
    NaZ3iManager(const NaZ3iManager&) = default;
    NaZ3iManager& operator=(const NaZ3iManager&) = default;
    virtual ~NaZ3iManager() = default;

    std::wstring m_key;
    std::wstring m_pluginPath;
    std::wstring m_effectName;
    std::vector<unsigned char> m_settings;
};
