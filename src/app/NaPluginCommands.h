#pragma once

#include <QString>
#include <vector>

// Command plug-ins: shared libraries exporting `void nfc_execute()`. Entry i of the lists belongs
// to command 20000 + i. A plug-in added without preloading is loaded and unloaded for every run.
class NaPluginCommands {
public:
    NaPluginCommands();
    ~NaPluginCommands();

    // Adds a plug-in and returns its command id. With `preload` the library is loaded now and
    // stays loaded (a library that fails to load is then kept for loading at each run).
    unsigned add(const QString& libraryPath, const QString& prompt, bool preload = false);

    // Adds every "*.so" file of a folder, sorted by name, with the file's base name as prompt.
    // Returns how many were added.
    int addFolder(const QString& folder);

    int count() const { return static_cast<int>(paths_.size()); }
    QString path(int index) const { return paths_[index]; }

    // The status-bar prompt of a plug-in command, or an empty string for an id outside the list.
    QString prompt(unsigned id) const;

    enum class RunResult { Ran, NotInList, NotFound, NoEntryPoint };

    // Runs plug-in command id. A library that cannot be loaded reports "プラグインが見つかりません
    // でした。", one without the entry point "不正なプラグインファイルです。" (through naMessage).
    RunResult execute(unsigned id);

private:
    std::vector<QString> paths_;
    std::vector<QString> prompts_;
    // dlopen handles; null when the library is loaded only for each run. Every dlopen counts, so
    // a transient load and unload never affects a preloaded copy of the same library.
    std::vector<void*> modules_;
};
