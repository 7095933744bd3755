#pragma once

#include <QPoint>
#include <cstdint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/Na3DViewEyePosition.h"
#include "document/NaDocumentViewHooks.h"
#include "foundation/Na3DPoint.h"
#include "view/Na3DViewHost.h"
#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaCommandRules.h"
#include "viewmanager/NaMiniView.h"
#include "viewmanager/NaViewCommandState.h"

class CTalvixDoc;
class Na3DCursorDObject;
class Na3DView;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class Na3DViewHandler;
class NaOpenGLFrame;
class NaOpenGLFrame_DrawObject;
class NaOpenGLTexture;
class QEventLoop;

// What a tool start hands to the handler it creates: the figures to work on, as indices in
// document order and as references, and whether the animated variant is asked for.
struct NaToolStartArgs {
    std::vector<int> positions;
    std::vector<Na3DViewFigureBase*> figures;
    bool animated = false;
    // What a start dialog gathered: directions (a deformation direction, or a centre axis and a
    // reference direction), the lattice tilt angles and vertex counts. A preparation fills them
    // in the current user coordinate system (angles in degrees); the start converts them to
    // world terms (angles in radians) before the tool is made.
    std::vector<Na3DPoint> directions;
    double angles[3] = {0, 0, 0};
    unsigned counts[3] = {0, 0, 0};
    // Texture setting: whether only NURBS surfaces and height fields are targets, and the whole
    // flag of each target figure.
    bool surfacesOnly = false;
    std::vector<bool> wholeFlags;
};

// Creates the handler of a tool mode. Tools of later subsystems register theirs; a mode without
// a factory cannot be started (its command does nothing) and resumes as the default tool.
using NaToolFactory =
    std::function<Na3DViewHandler*(class Na3DViewManager&, const NaToolStartArgs&)>;
// Runs a tool's start dialog before the previous tool ends; false (Cancel) stops the start.
using NaToolPreparation = std::function<bool(class Na3DViewManager&, NaToolStartArgs&)>;

// The one view of the document: owns the four 3D views and lays them out, holds the current
// tool and its mode, hands every mouse event of the views to that tool, rebuilds the views' draw
// lists at paint time, offers the services the tools use and answers the view commands.
//
// Everything runs on the user-interface thread.
class Na3DViewManager : public QWidget, public Na3DViewHost, public NaDocumentViewHooks {
    Q_OBJECT

public:
    // Per-view initial camera.
    struct ViewPreset {
        int kind = 6;
        double scale = 1.0;
        double angles[3] = {0, 0, 0};
        double boxMin[3] = {0, 0, 0};
        double boxMax[3] = {100, 100, 100};
    };

    explicit Na3DViewManager(QWidget* parent = nullptr);
    ~Na3DViewManager() override;

    // The document; the manager registers itself as its view hooks.
    void setDocument(CTalvixDoc* document);
    CTalvixDoc* document() const { return m_document; }

    // ---- creation, layout and splitter ----
    // Creates the four views, applies their presets and shows layout 1.
    void createViews();
    int viewCount() const { return static_cast<int>(m_views.size()); }
    Na3DView* getView(int i) const;
    Na3DView* getMainView() const;
    Na3DView* getFocusedView() const { return m_focusedView; }
    int getLayout() const { return m_layout; }
    // Values outside 1..4 are refused (the layout stays).
    void setLayout(int layout);
    void arrangeViews();
    QRect getPaneRect(int pane) const;
    int hitTestSplitter(const QPoint& p) const;
    void onToggleLayout();
    float splitRatio(int i) const { return m_splitRatios[i]; }
    // The layout's client size (the widget's size).
    ViewPreset viewPresets[4];
    void applyViewPreset(int view);

    // ---- tool protocol ----
    Na3DViewHandler* currentHandler() const { return m_handler; }
    int getMode() const { return m_mode; }
    int getRememberedMode() const { return m_rememberedMode; }
    void installNormalHandler();
    void setHandler(Na3DViewHandler* handler);
    void setMode(int mode);
    void endTool();
    void endTransientTool() override;
    bool isResumableMode() const;
    // Starts the tool of `mode` by the start-command pattern: a second start toggles it off.
    // False when no handler can be made for the mode.
    bool startTool(int mode, const NaToolStartArgs& args = {});
    void registerToolFactory(int mode, NaToolFactory factory);
    bool hasToolFactory(int mode) const;
    void registerToolPreparation(int mode, NaToolPreparation preparation);
    // Installs the handler of `mode` made from `args` after the previous tool committed, as the
    // start commands do once their figures are known. False when no handler can be made.
    bool installTool(int mode, const NaToolStartArgs& args);
    void updatePrompt();
    void setStatusText(const std::wstring& text);
    void getPrompt(std::wstring& text);
    // Whether the periodic auto-save may run now (the current tool decides).
    bool canAutoSave() const { return !m_handler || m_handler->canAutoSave(); }
    const std::wstring& lastStatusText() const { return m_statusText; }

    // ---- selection wait ----
    bool isWaitingForSelection() const { return m_waitingForSelection; }
    int selectionWaitResult() const { return m_waitResult; }
    void cancelSelectionWait();
    void OnSelectionFinished(int code);
    bool waitForSelection(std::vector<int>& indices, const NaSelectionRequest& request) override;
    bool collectSelectedFigures(std::vector<int>& result, const std::vector<int>& wholeTypes,
                                const std::vector<int>& partTypes, bool anyType, bool wantWhole,
                                bool wantPart) const;
    // The dialog title for a command: its menu text cut before "(&" or else before "...".
    static std::wstring selectionCaption(unsigned commandId);

    // ---- commands ----
    // Whether the manager handles the command now: a tool start only while its tool can be made,
    // a pane command only while its pane holds a dialog.
    bool hasCommand(unsigned id) const;
    // Runs a command of the view manager; false when it is not one.
    bool onCommand(unsigned id);
    // Fills the state by the command's update rule; false when the command has none.
    bool onUpdateCommand(unsigned id, NaViewCommandState& state) const;
    // The state a menu item of the command shows: the command route's answer when the
    // application set it as the source, else the manager's own claim and rule.
    NaViewCommandState commandState(unsigned id) const;
    std::function<NaViewCommandState(unsigned id)> commandStateSource;
    NaCommandContext commandContext() const;
    // Command 32799: the scene-information window (CWorldInfoDlg) over the manager's window.
    void OnWorldInfo();

    // ---- Na3DViewHost ----
    CTalvixDoc* getDocument() override { return m_document; }
    Na3DCursorDObject* get3DCursor() override { return m_cursor; }
    bool isWireFrame() override;
    void forwardLButtonDown(const QPoint& p, Na3DView* view) override;
    void forwardLButtonUp(const QPoint& p, Na3DView* view) override;
    void forwardLButtonDblClk(const QPoint& p, Na3DView* view) override;
    void forwardRButtonDown(const QPoint& p, Na3DView* view) override;
    void forwardRButtonUp(const QPoint& p, Na3DView* view) override;
    void forwardRButtonDblClk(const QPoint& p, Na3DView* view) override;
    void forwardMouseMove(const QPoint& p, Na3DView* view) override;
    void forwardCaptureChanged(Na3DView* view) override;
    QCursor forwardSetCursor() override;
    void forwardDrawOverlay(Na3DView* view) override;
    void setFocusedView(Na3DView* view) override;
    void setViewAngles(double a0, double a1, double a2) override;
    void getRenderSize(int& width, int& height) override;
    void refreshChangedPanes() override;
    void setCoordinateTexts(const std::wstring& x, const std::wstring& y,
                            const std::wstring& z) override;
    void showMessage(const std::wstring& text) override;
    bool askYesNo(const std::wstring& text) override;
    bool openDroppedFile(const std::wstring& path) override;
    bool insertFile(const std::wstring& path) override;
    // Reads a file dropped on a view: as the document (insert false; the user has been asked
    // already) or into it. Set by the folder that reads documents; without it nothing is read.
    std::function<bool(const std::wstring& path, bool insert)> droppedFileReader;
    void notifyAnimationTimeChanging();

    // ---- mouse capture of the tools ----
    void captureMouse(Na3DView* view);
    void releaseMouseCapture();
    Na3DView* captureView() const { return m_captureView; }

    // ---- NaDocumentViewHooks and tool services ----
    void beginUpdate() override;
    void endUpdate() override;
    void redrawViews(int onlyFlagged) override;
    void abortDrawing() override;
    void clearViewDrawLists() override;
    void freezeViews() override;
    void unfreezeViews() override;
    void waitForDrawing();
    void setDefaultTool() override;
    void beforeUndo() override;
    void afterUndo() override;
    void beforeRedo() override;
    void afterRedo() override;
    bool toolEnablesHistoryOnCommand() override;
    void setWaitCursor(bool wait) override;
    void animationTimeChanging() override { notifyAnimationTimeChanging(); }
    int materialListPaneIndex() override;
    void selectUCSInPane(int index) override { emit currentUCSSelected(index); }
    void updateBackgroundImages() override;
    void updateSkyImages() override;
    bool isGroupPaneVisible() override { return isToolPaneVisible(3); }
    void setGroupPaneVisible(bool visible) override { showToolPane(3, visible); }
    std::vector<int> markedGroupsInPane() override {
        return expandedGroupsHook ? expandedGroupsHook() : std::vector<int>();
    }
    void refreshGroupPane() override;
    void onJointsChanged(const std::vector<Na3DViewFigureGroup*>& joints) override;
    void onGroupCurvesChanged(Na3DViewFigureGroup* joint) override;
    void dropMissingCameraPath(const std::vector<Na3DViewFigureBase*>& figures) override;
    void storeMainViewInto(Na3DViewUserCoordSystemData& ucs) override;
    void setViewsUserMatrix(const Na3DTMatrix& ucsToWorld) override;
    void applyEyePositionToViews(const Na3DViewUserCoordSystemData& ucs) override;
    void getInitial3DCursor(Na3DPoint& centre, double sizes[3]) override;
    void set3DCursor(const Na3DPoint& centre, const double anglesDeg[3],
                     const double sizes[3]) override;
    void applyOpeningEyePosition(const Na3DViewEyePosition& eye, bool full) override;
    void resetViewCameras(bool eyePositionApplied) override;
    NaAnswer ask(const std::wstring& text, NaQuestion kind) override;
    bool inputString(const std::wstring& title, const std::wstring& prompt,
                     std::wstring& text) override;
    bool chooseColor(uint32_t& color) override;
    bool selectMaterial(int& index) override;
    bool createPartDialog(std::wstring& name, Na3DPoint& basePoint) override;
    bool chooseGroup(const std::vector<int>& marked, int& index) override;

    void rebuildScene();
    // How often the scene was built for the frames (each build fills every view and mini view
    // once); for tests and benchmarks.
    int sceneBuildCount() const { return m_sceneBuilds; }
    // The box an empty scene is fitted to, around the current coordinate system's origin: the
    // application's initial drawing area (-20 to 20 on each axis unless set).
    void setInitialDrawingArea(const double min[3], const double max[3]);

    // ---- mini 3D views ----
    // The factory a higher folder registers; without one no mini view can be added.
    void registerMiniViewFactory(NaMiniViewFactory factory) {
        m_miniViewFactory = std::move(factory);
    }
    bool hasMiniViewFactory() const { return static_cast<bool>(m_miniViewFactory); }
    int getMiniViewCount() const { return static_cast<int>(m_miniViews.size()); }
    NaMiniView* getMiniView(int index) const;
    // Makes the mini view of pane number n with the factory, gives it the main view's display
    // settings and camera and appends it (hidden); null when it cannot be made. Start-up uses
    // it for the camera panes the registry brings back.
    NaMiniView* addMiniView(int paneNumber);
    // The mini view is going away (its pane was destroyed): the manager forgets it.
    void removeMiniView(NaMiniView* view);
    // The number of mini views to keep (1 toggles a single one); values below 1 count as 1.
    void setMiniViewCount(int limit) { m_miniViewLimit = limit < 1 ? 1 : limit; }
    int getMiniViewLimit() const { return m_miniViewLimit; }
    // Command 33187: shows the first hidden mini view, toggles the only one when the limit is 1,
    // or adds a new one in the lowest free pane number.
    void OnNewMiniView();
    // The display settings of the main view's frame, as a new mini view takes them.
    void copyDisplaySettingsTo(NaOpenGLFrame* frame) const;
    // Temporary markers shown in every view's tool list (the manager owns them).
    void addMarkerPoint(const Na3DPoint& p, uint32_t color);
    void addMarkerSegment(const Na3DPoint& a, const Na3DPoint& b, uint32_t color);
    void addMarkerTriangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
                           uint32_t color);
    void removeLastMarker();
    void redrawMarkers();
    void clearMarkers();
    size_t markerCount() const { return m_markers.size(); }
    const class NaMarkerDrawObject* marker(size_t i) const { return m_markers[i]; }
    void addToolDrawObject(NaOpenGLFrame_DrawObject* object);
    void clearToolDrawObjects();
    void redrawToolObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects);
    void setViewBox(const double max[3], const double min[3]);
    // After setViewBox: the views other than the main one frame these instead (one per view, in
    // the views' order) when the scene is built next, as an eye position recorded them.
    void setOtherViewsFraming(const std::vector<Na3DViewEyePosition::ViewFraming>& framings);
    bool fitViewsToBox(double maxX, double minX, double maxY, double minY, double maxZ,
                       double minZ);
    void selectGroupInPanes(Na3DViewFigureGroup* group, bool state);
    // After a selection change: the material list, the texture list and (when asked) the
    // material editor show what the selected figures have in common.
    void synchronizeMaterialPanes(bool includeEditor);
    // After a part selection change: the material and texture list panes show the one material
    // and texture of the part-selected elements, or nothing.
    void synchronizePartPanes();
    // Clears the part selection of every shown figure as one undo step; false when none had one.
    bool clearAllPartSelections();
    void clearGroupSelectionInPanes();
    // The main frame registers itself as the host of the tool panes.
    void setToolPaneHost(class NaToolPaneHost* host) { m_paneHost = host; }
    class NaToolPaneHost* toolPaneHost() const { return m_paneHost; }
    // The render window, once it exists (null before and after it).
    void setRenderWindow(class NaRenderWindowLink* window) { m_renderWindow = window; }
    class NaRenderWindowLink* renderWindow() const { return m_renderWindow; }
    bool isToolPaneVisible(int i) const;
    // Shown and not minimised on its own: what the panes' menu items mark, and what they hide.
    bool isToolPaneInSight(int i) const;
    // Shows (after a refresh) or hides tool pane i; pane 7 stops its playback before hiding.
    void showToolPane(int i, bool show);

    // ---- display settings ----
    bool isSynchronousDrawing() const { return m_synchronousDrawing; }
    void setSynchronousDrawing(bool on);
    void setWireframe(bool on);
    void setDrawBackFaces(bool on);
    void setDrawFigureDirection(bool on);
    void setDrawTransparency(bool on);
    void setDrawTexture(bool on);
    void setDrawSelection(bool on);
    void setTextureKind(int kind);
    int getTextureKind() const;
    void setShowDrawingPlane(bool on);
    bool isCoordSystemShown() const { return m_showAxes; }
    void setDrawCoordSystem(bool on) { m_showAxes = on; }
    bool is3DCursorShown() const { return m_show3DCursor; }
    void setDraw3DCursor(bool on);
    void setBackgroundColor(float r, float g, float b);
    void setDrawBackgroundImage(bool on);
    void setFitBackgroundImage(bool on);
    void setElementsPerPass(int count);
    void setControlPointSize(int pixels);
    void setSelectionColor(uint32_t color);
    void setPartSelectionColor(uint32_t color);
    void setControlPointColor(uint32_t color);
    void setSelectedControlPointColor(uint32_t color);
    void setFigureFrameColor(uint32_t color);

    // Interactive feedback: the views show the given objects (or elements) over the scene and
    // the tool's overlay. The views repaint in full, which shows them with everything else.
    void drawElementsNow(const std::vector<NaOpenGLFrame_DrawObject*>& objects,
                         const std::vector<int>& elements);
    void drawObjectsNow(const std::vector<NaOpenGLFrame_DrawObject*>& objects);
    // Empties every draw-object list of every view (figures, scene objects, tool lists).
    void clearAllDrawObjects();
    // Every view re-uploads the texture at its next use.
    void invalidateTexture(NaOpenGLTexture* texture);
    // Sends changed pixels of a texture to every view and mini view: the rectangle x, y,
    // width x height of the image (rows from the bottom) as tightly packed blue, green, red bytes,
    // rows from row y upwards. A view whose copy of the texture is not at the image's own size
    // uploads the texture whole at its next use instead. True when every copy was patched.
    bool updateTextureRect(NaOpenGLTexture* texture, int x, int y, int width, int height,
                           const uint8_t* bgr);

    // Per-view input options applied to every view. A plane move constraint (0 to 2) is the
    // main view's: the fixed views keep the plane of their own direction.
    void setMoveMode(int mode);
    void setRotateMode(int mode);

    // Messages and questions of the commands. Tests replace the hooks to read and answer them.
    std::function<void(const std::wstring&)> messageHook;
    std::function<bool(struct NaNumberQuery&)> numberHook;
    std::function<bool(std::wstring& name, bool& applyOnOpen)> eyePositionHook;
    // Chooses one of several camera paths (index into the list); false on Cancel.
    std::function<bool(const std::vector<Na3DViewFigureBase*>& paths, int& chosen)> cameraPathHook;
    // The coordinate range of the selection (minima, maxima) in the current coordinate system.
    std::function<void(const double min[3], const double max[3])> coordRangeHook;
    // Whether a polyline, NURBS curve or arc is closed; the line kinds register it. Without it
    // every line counts as open.
    std::function<bool(Na3DViewFigureBase*)> closedLineTest;
    // The material list in its selection form (the materials folder installs it): in, the row
    // to preselect; out, the chosen row. Without it every selection is cancelled.
    std::function<bool(int& index)> selectMaterialHook;
    // The groups folder: the add-to-group dialog (the groups to show expanded in, the chosen
    // group's index out, -1 for none; false on Cancel) and the groups expanded in its pane.
    std::function<bool(const std::vector<int>& expanded, int& index)> chooseGroupHook;
    std::function<std::vector<int>()> expandedGroupsHook;
    // The part-making dialog (name and base point in, both edited out; false on Cancel); without
    // it a plain form asks.
    std::function<bool(std::wstring& name, Na3DPoint& basePoint)> createPartDialogHook;
    // Who hears that joints changed (the move-joint tool, the animation pane) or that a joint's
    // curves changed (the key-frame window).
    std::vector<std::function<void(const std::vector<Na3DViewFigureGroup*>&)>> jointsChangedListeners;
    std::vector<std::function<void(Na3DViewFigureGroup*)>> groupCurvesChangedListeners;
    // The new joint whose parameters a joint-placement tool is collecting; the group pane leaves
    // it out of its tree.
    Na3DViewFigureGroup* jointInConstruction = nullptr;
    void message(const std::wstring& text);
    bool chooseCameraPath(const std::vector<Na3DViewFigureBase*>& paths, int& chosen);
    void showCoordRange(const double min[3], const double max[3]);
    bool askNumber(struct NaNumberQuery& query);
    bool askEyePosition(std::wstring& name, bool& applyOnOpen);

    // The point where the view context menu was opened, in the focused view.
    void setContextPoint(const QPoint& p) { m_contextPoint = p; }

    // The shared view box around a point: the half extents of the shown figures' box, or of the
    // initial drawing area when the figures give none.
    void setViewBoxAroundPoint(double x, double y, double z);
    // The 3D cursor in the current user coordinate system: centre, angles (degrees), sizes.
    void get3DCursorInUCS(double centre[3], double angles[3], double sizes[3]) const;
    bool viewBoxPending(double max[3], double min[3]) const;

    // Context-menu commands and others that belong to the framework's route are emitted here.
    // When nobody listens the manager runs them itself.
    void routeCommand(unsigned id);

signals:
    void statusTextChanged(const QString& text);
    // The mouse position on the drawing plane, for the status bar ("X:…"; empty when off the plane).
    void coordinateTextsChanged(const QString& x, const QString& y, const QString& z);
    void commandRequested(unsigned id);
    // The four views exist (the panes attach themselves then).
    void viewsCreated();
    // The main view's angles were set through the manager (the angle panes follow them).
    void mainViewAnglesChanged();
    // The views were brought up to date with a changed document (lists that show the document's
    // eye positions refill themselves).
    void documentViewsUpdated();
    // The document's list of user coordinate systems changed.
    void userCoordSystemsChanged();
    // The document made coordinate system `index` current.
    void currentUCSSelected(int index);
    // Command 33069 appended a saved eye position at `index` of the document's list.
    void eyePositionRegistered(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    friend class Na3DViewManagerTestAccess;

    Na3DViewHandler* createResumeHandler(int& mode);
    Na3DViewHandler* createHandler(int mode, const NaToolStartArgs& args);
    QPoint clampSplitterPoint(const QPoint& p) const;
    void storeSplitRatio(const QPoint& p, int divider);
    void centreSplitRatio(int divider);
    bool canRunCommand(unsigned id) const;
    bool commandStartsTool(unsigned id);
    bool runDisplayCommand(unsigned id);
    bool runOptionCommand(unsigned id);
    bool runSelectionCommand(unsigned id);
    bool runShowHideCommand(unsigned id);
    bool runCursorCommand(unsigned id);
    bool runScreenCommand(unsigned id);
    bool runEditStartCommand(unsigned id);
    bool runDeformStartCommand(unsigned id);
    bool runAttributeCommand(unsigned id);
    bool runExtentCommand(unsigned id);
    bool runPaneCommand(unsigned id);
    // The frames of the views and of the mini views.
    std::vector<NaOpenGLFrame*> allFrames() const;

    CTalvixDoc* m_document = nullptr;
    std::vector<Na3DView*> m_views;
    Na3DView* m_focusedView = nullptr;
    int m_layout = 1;
    float m_splitRatios[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    int m_splitterDrag = 0;
    QPoint m_trackerPoint;
    bool m_toggledOnce = false;

    Na3DViewHandler* m_handler = nullptr;
    int m_mode = 0;
    int m_rememberedMode = 0;
    std::map<int, NaToolFactory> m_factories;
    std::map<int, NaToolPreparation> m_preparations;
    QPoint m_contextPoint{-1, -1};
    int m_elementsPerPass = 1000;
    std::wstring m_statusText;
    Na3DView* m_captureView = nullptr;

    bool m_waitingForSelection = false;
    int m_waitResult = 0;
    QEventLoop* m_waitLoop = nullptr;

    bool m_synchronousDrawing = true;
    bool m_viewBoxSet = false;
    std::vector<Na3DViewEyePosition::ViewFraming> m_pendingFramings;
    double m_viewBoxMax[3] = {20, 20, 20};
    double m_viewBoxMin[3] = {-20, -20, -20};
    bool m_showAxes = true;
    bool m_show3DCursor = true;
    Na3DCursorDObject* m_cursor = nullptr;
    NaOpenGLFrame_DrawObject* m_axes = nullptr;
    std::vector<class NaMarkerDrawObject*> m_markers;
    class NaToolPaneHost* m_paneHost = nullptr;
    class NaRenderWindowLink* m_renderWindow = nullptr;
    int m_frozen = 0;
    int m_sceneBuilds = 0;
    double m_areaMin[3] = {-20, -20, -20};
    double m_areaMax[3] = {20, 20, 20};
    std::vector<NaMiniView*> m_miniViews;
    NaMiniViewFactory m_miniViewFactory;
    int m_miniViewLimit = 5;
};
