/*
 * Maps a contiguous range of command ids to plug-in libraries. Paths, prompts and handles sit in
 * three parallel vectors, so an entry's index plus the first id is its command; entries are only
 * appended, which keeps issued ids valid.
 */
#include "app/NaPluginCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

#include "app/NaMessageBox.h"
#include "resources/NaCommandIds.h"

NaPluginCommands::NaPluginCommands() = default;
NaPluginCommands::~NaPluginCommands() {
    for (void* m : modules_)
        if (m) dlclose(m);
}

unsigned NaPluginCommands::add(const QString& libraryPath, const QString& prompt, bool preload) {
    paths_.push_back(libraryPath);
    prompts_.push_back(prompt);
    // RTLD_NOW resolves the library's functions at load, so a missing one fails here rather than
    // during a run.
    void* module = preload
                       ? dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL)
                       : nullptr;
    modules_.push_back(module);
    return NaCmd::PluginFirst + static_cast<unsigned>(paths_.size() - 1);
}

int NaPluginCommands::addFolder(const QString& folder) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    int added = 0;
    for (const QFileInfo& f : files) {
        // Tests the id the next entry would get, so the last id of the range can still be used.
        if (NaCmd::PluginFirst + paths_.size() > NaCmd::PluginLast) break;
        add(f.absoluteFilePath(), f.completeBaseName());
        ++added;
    }
    return added;
}

QString NaPluginCommands::prompt(unsigned id) const {
    // Tested first, because the unsigned subtraction below would wrap for smaller ids.
    if (id < NaCmd::PluginFirst) return {};
    const std::size_t i = id - NaCmd::PluginFirst;
    return i < prompts_.size() ? prompts_[i] : QString();
}

NaPluginCommands::RunResult NaPluginCommands::execute(unsigned id) {
    if (id < NaCmd::PluginFirst) return RunResult::NotInList;
    const std::size_t i = id - NaCmd::PluginFirst;
    if (i >= paths_.size()) return RunResult::NotInList;

    void* lib = modules_[i];
    // Records whether this call opened the library, so that a preloaded handle is left for the
    // destructor to close.
    const bool loadedHere = lib == nullptr;
    if (loadedHere) {
        lib = dlopen(QFile::encodeName(paths_[i]).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            naMessage(QStringLiteral("プラグインが見つかりませんでした。"));
            return RunResult::NotFound;
        }
    }
    using Entry = void (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "nfc_execute"));
    RunResult result = RunResult::Ran;
    if (entry)
        entry();
    else {
        naMessage(QStringLiteral("不正なプラグインファイルです。"));
        result = RunResult::NoEntryPoint;
    }
    // Closed only after the entry point has returned, since this may unmap its code.
    if (loadedHere) dlclose(lib);
    return result;
}
