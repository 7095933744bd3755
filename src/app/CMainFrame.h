#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <map>
#include <vector>

#include "app/NaCommandMap.h"
#include "app/NaCommandRoute.h"
#include "app/NaHistoryBarModel.h"
#include "app/NaPluginCommands.h"
#include "app/NaUndoList.h"

class CTalvixApp;
class Na3DViewFramePane;
class NaDocumentLink;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

// The application's main window: menu bar, the seven toolbars and the history bar with the undo
// list, the status bar with the three coordinate indicators, nine docking tool panes, camera
// panes, and in the middle the area where the view manager places its four 3D views. Every menu,
// toolbar and accelerator command enters through OnCommand and travels the command route.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CTalvixApp* app = nullptr, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- commands ----
    NaCommandRoute& route() { return route_; }
    NaCommandMap& frameCommands() { return frameCommands_; }
    // The action of a command (menus, toolbars and accelerators share it); created on demand.
    QAction* commandAction(unsigned id);
    // Entry of every command: selection wait, lock, route, history bar.
    NaCommandRoute::Result OnCommand(unsigned id);
    // Refreshes enabled and check states of every command action from the route.
    void updateCommandUI();
    void enableCommand(unsigned id, bool enabled) { route_.enableCommand(id, enabled); }
    void SetCommandsEnabled(bool enabled) { route_.setCommandsEnabled(enabled); }

    // The status-bar prompt of a command (57345 is the idle prompt).
    QString GetMessageString(unsigned id) const;
    // The current tool's prompt for the idle status text (the view manager provides it).
    void setIdlePromptSource(std::function<QString()> source) { idlePrompt_ = std::move(source); }

    NaPluginCommands& plugins() { return plugins_; }
    // Adds the plug-in menu entries for every plug-in in the list.
    void rebuildPluginMenu();

    // ---- history bar and undo list ----
    const NaHistoryBarModel& historyBar() const { return historyBar_; }
    QToolBar* historyToolBar() const { return toolBars_.at(7); }
    void addHistoryEntry(const QString& name);
    void truncateHistoryEntries(int keep);
    void dropOldestHistoryEntries(int n);
    void setHistorySelection(int index);
    void enableHistoryList(bool enabled);
    const NaUndoList& undoList() const { return undoList_; }
    QComboBox* undoCombo() const { return undoCombo_; }
    // The document's handler for a confirmed undo-list choice (moves the history there).
    void setHistoryMoveHandler(std::function<void(int)> handler) {
        moveHistory_ = std::move(handler);
    }
    bool getUndoRedoToolTip(unsigned id, QString& text) const;

    // ---- bars and panes ----
    QToolBar* toolBar(unsigned controlId) const;
    const std::array<QToolBar*, 8>& toolBars() const { return toolBars_; }
    Na3DViewFramePane* toolPane(int index) const { return toolPanes_.at(index); }
    const std::vector<Na3DViewFramePane*>& cameraPanes() const { return cameraPanes_; }
    // A new floating camera pane titled "ミニ3D" with the control identifier, hidden, appended to
    // the camera panes (its mini view is hosted in it by the view's folder).
    Na3DViewFramePane* addCameraPane(int controlId);
    // Takes a camera pane off the list and deletes it (its mini view could not be made).
    void removeCameraPane(Na3DViewFramePane* pane);
    // The area that will hold the view manager's views.
    QWidget* viewManagerArea() const { return viewArea_; }
    void setCoordinateTexts(const QString& x, const QString& y, const QString& z);
    QLabel* coordinateLabel(int axis) const { return coordLabels_.at(axis); }

    // Restores the saved window layout and the floating tool panes (after the panes exist).
    void LoadFrame();
    // Writes the floating tool panes and camera panes to the registry.
    void savePaneRegistry() const;

    // The close sequence: ends the current tool, asks to save a modified document, stops the
    // auto-save timer, saves the settings and the pane entries. False when the user cancelled
    // (or a save failed) and the frame stays open.
    bool OnClose();
    // A termination request of the system (SIGTERM at logout or shutdown): the frame closes
    // without the save question, which nobody would be there to answer; a modified document is
    // kept as a recovery copy. A frame that closed already announces its closing again, so the
    // request always ends the program. While the frame's own close is asking (its question, or
    // the file dialog or message it led to, is open), the copy is written at once and what is
    // open is ended unanswered: that close then goes on as a termination.
    void closeWithoutQuestion();

    // ---- auto-save ----
    // The timer that ticks once a minute while auto-save is on; every tick counts a minute and,
    // when the interval is reached, writes the next numbered copy of the document. The tick
    // length is a minute unless the environment variable VELMORA_AUTOSAVE_TICK_MS or a test sets
    // another.
    bool StartAutoSaveTimer();
    bool StopAutoSaveTimer();
    bool isAutoSaveTimerRunning() const;
    void setAutoSaveTick(int milliseconds);
    // One tick of the timer.
    void OnAutoSaveTimer();

    // The current tool ends before closing (the view manager sets this).
    void setEndToolHandler(std::function<void()> handler) { endTool_ = std::move(handler); }

    // Opens a file dialog for saving; tests replace it. Returns an empty string on Cancel.
    using SaveDialogHook = std::function<QString(const QString& folder)>;
    void setSaveDialogHook(SaveDialogHook hook) { saveDialog_ = std::move(hook); }

    // Help pages.
    static QString helpStartUrl();
    // The context page for a help request (0x10000 + command or 0x20000 + resource), or empty.
    static QString contextHelpUrl(unsigned data);
    // Opens an address in the browser; false when it could not be opened. Tests replace it.
    void setUrlOpener(std::function<bool(const QString&)> opener) { openUrl_ = std::move(opener); }

    // Command 33150: the environment settings sheet; on OK its values become the preferences.
    void OnEnvironmentSettings();

    // Suspends the main accelerators while a numeric edit has the keyboard focus.
    void setAcceleratorsEnabled(bool enabled);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void createToolPanes();
    void registerFrameCommands();
    void onExecuted(unsigned id);
    void rebuildHistoryBar();
    void fitHistoryBar();
    void sizeHistoryTextButtons(int room, int spacing);
    int historyBarChrome() const;
    int historyBarLineHeight() const;
    void placeHistoryBar();
    void refreshMenu(QMenu* menu);
    void showPopupMenuHook(QMenu* menu);
    void toggleToolBar(unsigned toggleId);
    void openUrl(const QString& url);
    void fillUndoCombo();
    void refreshRecentFiles();

    CTalvixApp* app_;
    NaCommandRoute route_;
    NaCommandMap frameCommands_;
    NaHistoryBarModel historyBar_{10};
    NaUndoList undoList_;
    bool historyListDisabled_ = false;
    NaPluginCommands plugins_;
    std::map<unsigned, QAction*> actions_;
    std::map<unsigned, QString> shortcuts_;
    std::array<QToolBar*, 8> toolBars_{};
    std::array<Na3DViewFramePane*, 9> toolPanes_{};
    std::vector<Na3DViewFramePane*> cameraPanes_;
    // Floating panes the layout brought back before the frame was shown: they are shown once the
    // frame is on the screen (see showEvent).
    std::vector<QPointer<Na3DViewFramePane>> heldPanes_;
    std::array<QLabel*, 3> coordLabels_{};
    QWidget* viewArea_ = nullptr;
    QComboBox* undoCombo_ = nullptr;
    QMenu* pluginMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* mruSeparator_ = nullptr;
    QTimer* uiTimer_ = nullptr;
    QTimer* autoSaveTimer_ = nullptr;
    int autoSaveTick_ = 60000;
    // Whether the user has been told that auto-save has no folder of the user's own, or that
    // no name for the copies was free.
    bool autoSaveFolderReported_ = false;
    bool autoSaveNameReported_ = false;
    // A failed auto-save was told; cleared by the next copy written, so that a new failure is.
    bool autoSaveFailureReported_ = false;
    std::function<QString()> idlePrompt_;
    std::function<void(int)> moveHistory_;
    std::function<void()> endTool_;
    SaveDialogHook saveDialog_;
    std::function<bool(const QString&)> openUrl_;
    bool closing_ = false;
    bool terminating_ = false;
    // OnClose is asking (the save question, the file dialog, a failed save's message are open).
    bool asking_ = false;
    // The recovery copy of this termination is written.
    bool recoveryKept_ = false;
    // A termination request found that the recovery copy could not be written and left the close
    // to the user's answer; the next request ends the program.
    bool recoveryRefused_ = false;

    // Asks whether to save the modified document and saves it; true when the frame may close.
    // `copyFailure`, when not empty, says why the recovery copy of a termination could not be
    // written; the question then begins with it.
    bool askToSaveBeforeClosing(NaDocumentLink& doc, const QString& copyFailure = {});
    // Writes the recovery copy of a termination, once. True when the changes are kept (or there
    // are none); false with `why` (when given) saying what failed.
    bool keepRecoveryCopy(NaDocumentLink* doc, QString* why = nullptr);
    // Every other top-level window of ours goes with the frame.
    void hideOtherWindows();

signals:
    // The frame has closed for good and took the program's other windows with it: the event
    // loop ends here (main connects it to the application's quit).
    void closed();
};
