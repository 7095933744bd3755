#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/NaSettingsOwner.h"
#include "fileio/animation/NaAnimationOutput.h"
#include "viewmanager/NaToolPaneContent.h"

class CTalvixDoc;
class Na3DViewCameraPath;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class Na3DViewInputEdit;
class Na3DViewManager;
class NaChangeAnimationTimeCommand;
class NaDlgExpandButton;
class NaFullAnimationDlg_DrawFrame;
class NaMultiSelTreeCtrl;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class QTreeWidgetItem;

// "アニメーションの設定・実行": the key-frame animation window in tool pane 7. The user picks
// joints in the group tree, edits their animation curves in the curve graph and with the curve
// buttons, types display ranges and joint values, scrubs the document's animation time with the
// frame slider (one undo step per gesture), plays the frames on a timer and records them as an
// AVI file or numbered images; the main view's camera can follow a camera path meanwhile.
//
// Frame f of N is the time (f - 1) / (N - 1). The window's settings (frame count, interval,
// output kind, image size) travel in the document's animation chunk.
//
// Where the code is:
//   NaFullAnimationDlg.cpp         construction, layouts, tree, selection, fields, set-up
//   NaFullAnimationDlg_Curves.cpp  the curve commands, display ranges and joint values
//   NaFullAnimationDlg_Time.cpp    slider, playback, recording, the camera of a frame
class NaFullAnimationDlg : public QDialog, public NaToolPaneContent, public NaSettingsOwner {
    Q_OBJECT
public:
    explicit NaFullAnimationDlg(QWidget* parent = nullptr);
    ~NaFullAnimationDlg() override;

    // The view manager (and through it the document) the window works on; null until set.
    void setViewManager(Na3DViewManager* manager);
    Na3DViewManager* viewManager() const;

    // ---- settings (the document's animation chunk, the set-up dialog) ----
    int getFrameCount() const { return m_frameCount; }
    void setFrameCount(int n, bool refresh);
    float getInterval() const { return m_interval; }
    void setInterval(float seconds);
    void getImageSize(int& width, int& height) const;
    void setImageSize(int width, int height);
    int getOutputKind() const { return m_outputKind; }
    void setOutputKind(int kind) { m_outputKind = kind; }
    const std::wstring& outputPath() const { return m_outputPath; }
    bool isAvi() const { return m_isAvi; }
    bool repeats() const { return m_repeat; }
    bool savesMovie() const { return m_saveMovie; }
    Na3DViewCameraPath* cameraPath() const { return m_cameraPath; }
    // The camera path the frames are seen from (null: the fixed eye), as a document brings it.
    void setCameraPath(Na3DViewCameraPath* path) { m_cameraPath = path; }
    // The set-up dialog's values, taken as its OK takes them (for scripted set-ups).
    struct SetUp {
        int frameCount = 100;
        double interval = 0.1;
        bool repeat = false;
        bool saveMovie = false;
        int outputKind = 0;
        int width = 320, height = 240;
        std::wstring outputPath;
        int cameraPathIndex = -1;  // in the document's camera paths; -1 fixed eye
    };
    void applySetUp(const SetUp& s);

    // ---- notifications ----
    void onAnimationTimeChanged();
    // A document was opened with this window's settings: the main view goes where the frame's
    // camera puts it once the open has fitted the views to the new scene (which it does after
    // it has handed the settings over) and the views have taken the scene's box.
    void placeFrameCameraWhenOpened();
    void onJointsChanged(const std::vector<Na3DViewFigureGroup*>& groups);
    void onGroupCurvesChanged(Na3DViewFigureGroup* group);
    void rebuildGroupTree();
    // Marks the group's item (and its descendants' items when asked) as selected or not, then
    // refreshes the joint fields and the graph from the marks.
    void selectGroup(Na3DViewFigureGroup* group, bool select, bool withDescendants);
    void clearSelection();
    void refreshSelection();
    void updateEditButtons();

    // ---- layouts ----
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded, bool resizePane);

    // ---- graph and curve editing (NaFullAnimationDlg_Curves.cpp) ----
    int editMode() const { return m_editMode; }
    void setEditMode(int mode);
    const std::vector<Na3DViewFigureGroup*>& selectedJoints() const { return m_selected; }
    std::vector<std::vector<bool>>& breakSelection(int channel) { return m_breaks[channel & 1]; }
    void onAddCurves();
    void onDeleteCurves();
    void onDeleteBreaks();
    void onCrease();
    void onUncrease();
    void onFlatten();
    void onSmooth();
    void applyDisplayRanges();
    void applyJointValues();
    void updateJointValueFields();
    // How the add-curve dialog is run (tests replace it): in, the start and end values; out, the
    // shape and values; false on Cancel.
    std::function<bool(int& shape, float& start, float& end)> addCurveDialog;

    // ---- time (NaFullAnimationDlg_Time.cpp) ----
    int currentFrame() const { return m_frame; }
    void goToFrame(int n);
    void applyFrameCamera(int n);
    void onRun();
    void stopPlayback();
    void restoreStartTime();
    bool isPlaying() const { return m_playing; }
    // One frame of the recording (NaAnimationOutput's results).
    int writeFrame(int n);
    // The slider gesture: Qt's slider actions, and its end.
    void sliderAction(int action);
    void sliderGestureEnded();
    // Takes the pending change of a gesture back (poses and time as before the gesture).
    void takeBackPending();
    // "設定...": the set-up dialog (tests replace `setUpDialog`; false on Cancel).
    void onSetUp();
    std::function<bool(SetUp&)> setUpDialog;

    // ---- controls, for tests ----
    NaMultiSelTreeCtrl* tree() const { return m_tree; }
    NaFullAnimationDlg_DrawFrame* graph() const { return m_graph; }
    QSlider* slider() const { return m_slider; }
    QLabel* frameLabel() const { return m_frameLabel; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* setUpButton() const { return m_setUpButton; }
    QToolButton* button(int id) const;
    Na3DViewInputEdit* field(int id) const;
    NaDlgExpandButton* expandButton() const { return m_expand; }
    QTimer* timer() const { return m_timer; }
    QTreeWidgetItem* itemOf(Na3DViewFigureGroup* group) const;
    NaAnimationOutput& output() { return m_output; }

    // NaToolPaneContent: shown again, the tree is rebuilt.
    void refreshPane() override { rebuildGroupTree(); }
    // NaToolPaneContent: the views mirror what a pick selects, a group and its descendants at a
    // time. The marks follow at once; the fields and the graph once control returns, however
    // many groups one rectangle marked.
    void selectGroup(Na3DViewFigureGroup* group, bool selected) override;
    void clearGroupSelection() override;
    // NaSettingsOwner: the expanded state.
    void applySettings(const NaAppSettings& settings) override;
    void collectSettings(NaAppSettings& settings) const override;

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void markGroup(Na3DViewFigureGroup* group, bool select, bool withDescendants);
    void refreshSelectionLater();
    struct TreeEntry {
        QTreeWidgetItem* item;
        int index;
        Na3DViewFigureGroup* group;
    };

    void buildControls();
    void applyLayoutState(bool expanded);
    void showFieldsOf(Na3DViewFigureGroup* joint);
    void readRangeFields();
    void hideFields();
    void showField(int id);
    void refreshControls();
    void onTreeRightClick(const QPoint& pos);
    void forwardGroupCommand(unsigned id);
    QIcon treeIcon(int image, bool overlay) const;
    void setItemLook(QTreeWidgetItem* item, Na3DViewFigureGroup* group);
    CTalvixDoc* document() const;
    std::vector<Na3DViewCameraPath*> cameraPaths() const;
    // Break commands (NaFullAnimationDlg_Curves.cpp).
    template <class Edit>
    void runBreakCommand(const wchar_t* name, const wchar_t* emptyMessage, Edit edit);
    // Time helpers (NaFullAnimationDlg_Time.cpp).
    void poseAt(float t, const std::vector<Na3DViewFigureGroup*>& groups, bool bracket);
    void endRun(bool restoreTime);
    void onTick();
    void showFrameNumber();

    // Cleared when the manager goes: at exit the workspace (and with it the manager) goes before
    // the frame that holds this window.
    QPointer<Na3DViewManager> m_manager;
    std::vector<Na3DViewFigureGroup*> m_selected;
    std::vector<std::vector<bool>> m_breaks[2];
    std::vector<TreeEntry> m_entries;
    std::unordered_map<const Na3DViewFigureGroup*, QTreeWidgetItem*> m_itemOf;
    bool m_selectionRefreshPending = false;
    int m_editMode = 0;
    int m_frameCount = 100;
    int m_frame = 1;
    float m_interval = 0.1f;
    float m_savedInterval = 0.1f;
    bool m_playing = false;
    bool m_repeat = false;
    bool m_saveMovie = false;
    int m_outputKind = 0;
    int m_width = 0, m_height = 0;
    std::wstring m_outputPath;
    bool m_isAvi = true;
    Na3DViewCameraPath* m_cameraPath = nullptr;
    bool m_placeCameraPending = false;  // see placeFrameCameraWhenOpened
    void placePendingFrameCamera();
    NaChangeAnimationTimeCommand* m_pending = nullptr;
    float m_pendingTime = 0;  // the time the pending change's records were made for
    bool m_gesture = false;
    std::vector<Na3DViewFigureGroup*> m_gestureGroups;
    float m_startTime = 0;
    bool m_expanded = true;
    float m_fields[9] = {};
    NaAnimationOutput m_output;

    NaMultiSelTreeCtrl* m_tree = nullptr;
    NaFullAnimationDlg_DrawFrame* m_graph = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_frameLabel = nullptr;
    QPushButton* m_setUpButton = nullptr;
    QPushButton* m_run = nullptr;
    NaDlgExpandButton* m_expand = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<std::pair<int, QToolButton*>> m_buttons;
    std::vector<std::pair<int, Na3DViewInputEdit*>> m_fieldEdits;
    std::vector<QLabel*> m_fieldLabels;
    QWidget* m_full = nullptr;     // the expanded layout's widgets
    QBoxLayout* m_compactRow = nullptr;
    QGridLayout* m_bottomRow = nullptr;
};
