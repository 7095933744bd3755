#include "app/NaPluginCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "app/NaMessageBox.h"
#include "resources/NaCommandIds.h"

NaPluginCommands::NaPluginCommands() = default;
NaPluginCommands::~NaPluginCommands() {
    for (auto& m : modules_)
        if (m) m->unload();
}

unsigned NaPluginCommands::add(const QString& libraryPath, const QString& prompt, bool preload) {
    paths_.push_back(libraryPath);
    prompts_.push_back(prompt);
    std::unique_ptr<QLibrary> module;
    if (preload) {
        module = std::make_unique<QLibrary>(libraryPath);
        if (!module->load()) module.reset();
    }
    modules_.push_back(std::move(module));
    return NaCmd::PluginFirst + static_cast<unsigned>(paths_.size() - 1);
}

int NaPluginCommands::addFolder(const QString& folder) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    int added = 0;
    for (const QFileInfo& f : files) {
        if (NaCmd::PluginFirst + paths_.size() > NaCmd::PluginLast) break;
        add(f.absoluteFilePath(), f.completeBaseName());
        ++added;
    }
    return added;
}

QString NaPluginCommands::prompt(unsigned id) const {
    if (id < NaCmd::PluginFirst) return {};
    const std::size_t i = id - NaCmd::PluginFirst;
    return i < prompts_.size() ? prompts_[i] : QString();
}

NaPluginCommands::RunResult NaPluginCommands::execute(unsigned id) {
    if (id < NaCmd::PluginFirst) return RunResult::NotInList;
    const std::size_t i = id - NaCmd::PluginFirst;
    if (i >= paths_.size()) return RunResult::NotInList;

    QLibrary* lib = modules_[i].get();
    QLibrary transient(paths_[i]);
    const bool loadedHere = lib == nullptr;
    if (loadedHere) {
        if (!transient.load()) {
            naMessage(QStringLiteral("プラグインが見つかりませんでした。"));
            return RunResult::NotFound;
        }
        lib = &transient;
    }
    using Entry = void (*)();
    auto entry = reinterpret_cast<Entry>(lib->resolve("nfc_execute"));
    RunResult result = RunResult::Ran;
    if (entry)
        entry();
    else {
        naMessage(QStringLiteral("不正なプラグインファイルです。"));
        result = RunResult::NoEntryPoint;
    }
    if (loadedHere) transient.unload();
    return result;
}
