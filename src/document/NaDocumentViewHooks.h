#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Na3DPoint;
class Na3DTMatrix;
class Na3DViewEyePosition;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class Na3DViewUserCoordSystemData;

// What the document asks for a selection: the accepted figure kinds (empty: any kind), whether
// whole figures and figures with a part selection count, the command it is for and the prompt.
struct NaSelectionRequest {
    unsigned commandId = 0;
    std::vector<int> wholeTypes;  // empty: any kind
    std::vector<int> partTypes;   // kinds accepted with a part selection
    bool acceptWhole = true;
    bool acceptPart = false;
    bool flag3 = false;
    std::wstring prompt;
};

// Buttons and icons of the document's questions.
enum class NaQuestion { kYesNoExclamationDefaultNo, kOkCancelQuestion, kOkOnly };
enum class NaAnswer { kYes, kNo, kOk, kCancel };

// Everything the document needs of the view manager, the current tool and the dialogs shown
// on its behalf. The view manager implements it and registers itself with the document; while
// no one is registered (tests, start-up) the document works on its data alone.
class NaDocumentViewHooks {
public:
    virtual ~NaDocumentViewHooks() = default;

    // Update bracket: abort drawing and lock every view's scene / unlock them.
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    virtual void redrawViews(int which) = 0;
    virtual void abortDrawing() = 0;
    virtual void clearViewDrawLists() = 0;
    virtual void freezeViews() = 0;
    virtual void unfreezeViews() = 0;

    // Tools.
    virtual void endTool() = 0;
    virtual void endTransientTool() = 0;
    virtual void setDefaultTool() = 0;
    virtual void beforeUndo() = 0;
    virtual void afterUndo() = 0;
    virtual void beforeRedo() = 0;
    virtual void afterRedo() = 0;
    virtual bool toolEnablesHistoryOnCommand() = 0;
    virtual void setWaitCursor(bool wait) = 0;
    // The current tool learns that the animation time is about to change.
    virtual void animationTimeChanging() {}
    // Joints changed their values or properties by undo, redo or a tool: the move-joint tool
    // drops its pending step and the open joint dialogs and the animation pane refresh.
    virtual void onJointsChanged(const std::vector<Na3DViewFigureGroup*>& joints) { (void)joints; }
    // A joint's animation curves or their display ranges changed: the key-frame window refreshes
    // the joint's mark and graph.
    virtual void onGroupCurvesChanged(Na3DViewFigureGroup* joint) { (void)joint; }

    // Selection before a command: true with the accepted figures' indices in list order, false
    // when the user cancels.
    virtual bool waitForSelection(std::vector<int>& indices, const NaSelectionRequest& request) = 0;

    // Panes.
    // The current index of the material list pane, or -1 when the pane is hidden.
    virtual int materialListPaneIndex() = 0;
    virtual void selectUCSInPane(int index) = 0;
    virtual void updateBackgroundImages() = 0;
    virtual void updateSkyImages() = 0;
    virtual bool isGroupPaneVisible() = 0;
    virtual void setGroupPaneVisible(bool visible) = 0;
    virtual std::vector<int> markedGroupsInPane() = 0;
    virtual void refreshGroupPane() = 0;
    // After figures were erased: the animation pane drops its camera path when that figure is
    // no longer among `figures`.
    virtual void dropMissingCameraPath(const std::vector<Na3DViewFigureBase*>& figures) = 0;

    // User coordinate systems and the main view.
    // The system being left keeps the main view's camera and drawing plane.
    virtual void storeMainViewInto(Na3DViewUserCoordSystemData& ucs) = 0;
    // Every view's frame takes the new system's matrix.
    virtual void setViewsUserMatrix(const Na3DTMatrix& ucsToWorld) = 0;
    // The main view takes the eye position (angles, camera, view box fitted in every view) and
    // the drawing plane of the system.
    virtual void applyEyePositionToViews(const Na3DViewUserCoordSystemData& ucs) = 0;
    // Initial 3D cursor from the settings: centre (in the current system) and sizes.
    virtual void getInitial3DCursor(Na3DPoint& centre, double sizes[3]) = 0;
    virtual void set3DCursor(const Na3DPoint& centre, const double anglesDeg[3],
                             const double sizes[3]) = 0;

    // Opening a file: the view box, camera, coordinate system and target of the eye position
    // marked for opening go to the main view (`full`), or only its view and target.
    virtual void applyOpeningEyePosition(const Na3DViewEyePosition& eye, bool full) = 0;
    // After opening: whether an eye position was applied (else the views fit the scene).
    virtual void resetViewCameras(bool eyePositionApplied) = 0;

    // Dialogs and questions.
    virtual NaAnswer ask(const std::wstring& text, NaQuestion kind) = 0;
    virtual bool inputString(const std::wstring& title, const std::wstring& prompt,
                             std::wstring& text) = 0;
    // The colour dialog (starting from black); false on Cancel.
    virtual bool chooseColor(uint32_t& color) = 0;
    // The material list in selection mode; in: the initial index, out: the chosen one.
    virtual bool selectMaterial(int& index) = 0;
    // The create-part dialog: proposed name and base point (current system's coordinates) in,
    // the entered ones out; false on Cancel.
    virtual bool createPartDialog(std::wstring& name, Na3DPoint& basePoint) = 0;
    // The add-to-group dialog with the initially marked groups; out: the chosen group's index
    // or -1 for none.
    virtual bool chooseGroup(const std::vector<int>& marked, int& index) = 0;
};
