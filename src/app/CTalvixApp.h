#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/NaAppSettings.h"
#include "app/NaCommandMap.h"
#include "app/NaRecentFiles.h"

class CMainFrame;
class Na3DViewManager;
class NaAppWorkspace;
class NaDocumentLink;
class NaSettingsOwner;

// The application object: start-up and exit, the application-wide state and the preferences the
// application holds itself. Exactly one exists while the program runs (instance()). It is a plain
// object beside the QApplication, which main() creates first.
class CTalvixApp {
public:
    CTalvixApp();
    ~CTalvixApp();
    CTalvixApp(const CTalvixApp&) = delete;
    CTalvixApp& operator=(const CTalvixApp&) = delete;

    static CTalvixApp* instance();

    // Start-up: platform check, registry version check, the main frame, the settings, the first
    // show and the command-line files. False ends the program. `args` are the command-line
    // arguments after the program name, each one file path.
    bool InitInstance(const QStringList& args);
    // Exit: after the main frame has closed.
    int ExitInstance();

    CMainFrame* mainFrame() const { return frame_.get(); }
    // The document with its view manager, created by start-up with the main frame.
    NaAppWorkspace* workspace() const { return workspace_.get(); }
    // The document's view manager (its workspace registers it).
    Na3DViewManager* GetViewManager() const { return viewManager_; }
    void setViewManager(Na3DViewManager* manager) { viewManager_ = manager; }

    // ---- settings ----
    NaAppSettings& settings() { return settings_; }
    const NaAppSettings& settings() const { return settings_; }
    void addSettingsOwner(NaSettingsOwner* owner);
    void removeSettingsOwner(NaSettingsOwner* owner);
    // Defaults first, then the settings file; then every owner applies the result.
    void LoadSettings();
    // Collects the owners' values and writes the settings file.
    void SaveSettings();
    // Hands the current snapshot to every owner (after a dialog changed it).
    void applyToOwners();
    // Brings the snapshot up to date with what the owners hold now (layouts and modes the user
    // changed since start-up).
    void collectFromOwners();
    // Hands the owners only what the environment settings sheet edits.
    void applyEnvironmentToOwners();
    // Gives every preference its default and applies it.
    void ResetAllSettings();
    // Command 33061: asks first.
    void OnResetAllSettings();

    // Where the settings file is read from and written to: the user's own file in their
    // configuration folder (settingsFileOfUser) is read and is the only one written; a file
    // beside the executable is the installation's defaults, read when the user has none.
    static QString settingsFileBesideExe();
    static QString settingsFileOfUser();
    QString settingsFileForReading() const;
    QString lastSettingsWritePath() const { return lastSettingsWrite_; }

    // ---- application state ----
    bool commandLineFilesPending = false;
    bool startingUp = false;
    bool versionChanged = false;
    std::wstring workFolder;
    void SetWorkFolder(const std::wstring& folder);

    bool mainAcceleratorsEnabled() const { return mainAcceleratorsEnabled_; }
    void setMainAcceleratorsEnabled(bool enabled);
    // Told when the accelerator switch changes (the main frame suspends its shortcuts).
    void setAcceleratorListener(std::function<void(bool)> listener) {
        acceleratorListener_ = std::move(listener);
    }

    // The document, once one exists (the document registers itself).
    void setDocument(NaDocumentLink* document) { document_ = document; }
    NaDocumentLink* document() const { return document_; }
    // Opens `path` as the document, the one way for ファイル > 開く, the recent-file list, a
    // dropped file and the first file of the command line. The document reads it and then takes
    // the eye position to open with, the views and the modified flag (CTalvixDoc::OnOpenDocument);
    // once it was read the document takes the path and the recent-file list the file.
    // `askToDiscard`: whether the document asks before changed figures are discarded (false on
    // the routes that asked their own question). False, everything as it was, when not read.
    bool openDocumentFile(const QString& path, bool askToDiscard);

    const QStringList& commandLineFiles() const { return commandLineFiles_; }

    // ---- preferences held by the application ----
    std::uint32_t GetAxisColorX() const { return settings_.app.axisColorX; }
    std::uint32_t GetAxisColorY() const { return settings_.app.axisColorY; }
    std::uint32_t GetAxisColorZ() const { return settings_.app.axisColorZ; }
    void GetInitial3DCursor(float out[6]) const;
    void SetInitial3DCursor(const float in[6]);
    void GetDrawingArea(float out[6]) const;
    void SetDrawingArea(const float in[6]);
    bool IsAutoSaveOn() const { return settings_.app.autoSave; }
    void SetAutoSave(bool on);
    void SetAutoSaveInterval(int minutes);
    int GetAutoSaveFileCount() const { return settings_.app.autoSaveFileCount; }
    void SetAutoSaveFileCount(int count);
    // One minute tick of the auto-save timer: true when a save is due.
    bool CountAutoSaveMinute();
    // The main frame's auto-save timer runs exactly while auto-save is on (after the settings
    // were loaded or reset).
    void syncAutoSaveTimer();

    // The product version compiled into the program, as the registry stores it.
    static constexpr unsigned ProductVersionM = 0x00010002;  // 1.2
    static constexpr unsigned ProductVersionL = 0x00010000;  // .1.0

    // Registry version check: stores a newer version, forgets the window layout and zeroes the
    // pane counts; returns whether the version changed.
    static bool checkProductVersion();

    // The files named on the command line, read into the document after the first show: the
    // first replaces the document (its path is adopted only when it was read), the others are
    // merged into it.
    void openCommandLineFiles();

    NaCommandMap& commands() { return commands_; }

    NaRecentFiles& recentFiles() { return recentFiles_; }
    // Opens recent-file entry `index` into the document; an entry that cannot be read leaves the
    // list.
    void openRecentFile(int index);
    // Command 57664: the about box.
    void OnAppAbout();

private:
    void registerCommands();

    NaAppSettings settings_;
    std::vector<NaSettingsOwner*> owners_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<NaAppWorkspace> workspace_;
    NaDocumentLink* document_ = nullptr;
    Na3DViewManager* viewManager_ = nullptr;
    QStringList commandLineFiles_;
    bool mainAcceleratorsEnabled_ = true;
    std::function<void(bool)> acceleratorListener_;
    unsigned autoSaveMinuteCount_ = 0;
    QString lastSettingsWrite_;
    NaCommandMap commands_;
    NaRecentFiles recentFiles_;
    std::unique_ptr<QObject> vectorStateFilter_;  // on the application object while this lives
};
