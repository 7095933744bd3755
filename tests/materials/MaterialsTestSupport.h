#pragma once

// Helpers shared by the materials tests: the sample plug-ins beside the test executable, and
// reading what they report through their test entry points.

#include <QCoreApplication>
#include <QLibrary>
#include <QString>
#include <string>
#include <vector>

#include "document/NaBqmManager.h"
#include "materials/plugins/NaFunctionalPluginRegistry.h"

inline QString naTestPluginPath(const QString& folder, const QString& file) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + folder + QLatin1Char('/') +
           file;
}

// An effect bound by key to a plug-in of the process-wide registry, with optional settings.
inline NaBqmManager* naBoundEffect(const std::wstring& key, std::vector<unsigned char> bytes = {}) {
    auto* e = new NaBqmManager();
    e->attachByKey(key);
    if (!bytes.empty())
        e->setSettings(naCopyPluginBuffer(bytes.data(), static_cast<int32_t>(bytes.size())),
                       static_cast<int32_t>(bytes.size()));
    return e;
}

// A function a loaded sample library exports for the tests.
template <typename Fn>
Fn naPluginFunction(const std::wstring& key, const char* name) {
    QLibrary* module = nullptr;
    std::wstring display;
    if (!findFunctionalMaterialPlugin(key, module, display)) return nullptr;
    return reinterpret_cast<Fn>(module->resolve(name));
}

struct NaTestEffectCounters {
    int init = 0, cleanUp = 0, hits = 0, setups = 0;
};

inline NaTestEffectCounters naTestEffectCounters(const std::wstring& key) {
    NaTestEffectCounters c;
    if (auto fn = naPluginFunction<void (*)(int*, int*, int*, int*)>(key, "vfm_testCounters"))
        fn(&c.init, &c.cleanUp, &c.hits, &c.setups);
    return c;
}

inline void naResetTestEffect(const std::wstring& key) {
    if (auto fn = naPluginFunction<void (*)()>(key, "vfm_testReset")) fn();
}
