// The view manager's core: creation, the tool protocol and the forwarding of view input.
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaRenderWindowLink.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMessageBox>
#include <QWindow>

#include "document/CTalvixDoc.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaCoordSystemDObject.h"
#include "view/NaMessageBox.h"
#include "viewmanager/NaMarkerDrawObject.h"
#include "viewmanager/NaMouseValueTools.h"
#include "viewmanager/NaNormalHandler.h"
#include "viewmanager/NaNumberDlg.h"
#include "viewmanager/NaSelectionHandler.h"
#include "viewmanager/NaFigurePartSelHandler.h"
#include "viewmanager/NaToolModes.h"

namespace {
// The manager's questions go through the program's message box, which tests answer.
QMessageBox::StandardButton viewManagerBox(const std::wstring& text, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton,
                                           QWidget* parent) {
    NaMessageRequest r;
    r.text = QString::fromStdWString(text);
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return naMessageBox(r, parent);
}
}  // namespace

// The first handler receives a manager that has no 3D cursor, axes or views yet. The views come
// later through createViews, which reads the presets filled in here.
Na3DViewManager::Na3DViewManager(QWidget* parent) : QWidget(parent) {
    m_handler = new NaNormalHandler(this);
    m_cursor = new Na3DCursorDObject(Na3DPoint(0, 0, 0), 20, 20, 20, 0);
    m_axes = new NaCoordSystemDObject(0, this);
    // Initial cameras: view 0 plan-like, view 1 the free view, views 2 and 3 fixed views.
    const int kinds[4] = {4, 6, 3, 0};
    const double angles[4][3] = {{0, -90, -90}, {0, -45, -45}, {0, 0, -90}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        viewPresets[i].kind = kinds[i];
        for (int k = 0; k < 3; ++k) viewPresets[i].angles[k] = angles[i][k];
    }
    setMouseTracking(true);
    // A tool's capture ends when another window takes the focus, as a window system does.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        // A null focus window, as when another application comes to the front, leaves the capture
        // in place, and so does focus on the capturing view's own window.
        if (!m_captureView || !focus || focus == m_captureView->window()->windowHandle()) return;
        Na3DView* lost = m_captureView;
        // The view is kept in a local because this call clears m_captureView. The handler is told
        // afterwards, so it finds the capture already gone.
        releaseMouseCapture();
        forwardCaptureChanged(lost);
    });
}

Na3DViewManager::~Na3DViewManager() {
    // The current tool commits into the document before the manager goes away.
    Na3DViewHandler* old = m_handler;
    // Cleared before the delete so that anything the tool's commit sends back through the forwards
    // finds no handler, instead of the one being destroyed.
    m_handler = nullptr;
    delete old;
    if (m_waitLoop) m_waitLoop->quit();
    // The hooks stay connected until the tool has committed. They are removed just when they are
    // still this manager's, so a document that has since been given other hooks keeps them.
    if (m_document && m_document->getViewHooks() == this) m_document->setViewHooks(nullptr);
    // Mini views still held go with the manager; each would tell the manager as it goes.
    const std::vector<NaMiniView*> minis = std::move(m_miniViews);
    // Emptied before the deletes, so a mini view reporting its end finds no entry to erase, and
    // the loop walks a list that no callback can change.
    m_miniViews.clear();
    for (NaMiniView* m : minis) delete m;
    // The frames are cleared while the markers, cursor and axes still exist; these are deleted
    // afterwards.
    for (Na3DView* v : m_views) v->frame->clearAll();
    for (NaMarkerDrawObject* m : m_markers) delete m;
    delete m_cursor;
    delete m_axes;
}

void Na3DViewManager::setDocument(CTalvixDoc* document) {
    // The old document lets go of the manager before the pointer changes. Passing null just
    // detaches, and the current tool is not replaced in either case.
    if (m_document && m_document->getViewHooks() == this) m_document->setViewHooks(nullptr);
    m_document = document;
    if (m_document) {
        m_document->setViewHooks(this);
        m_document->m_sceneChanged = true;
    }
}

// ---- creation ----

void Na3DViewManager::createViews() {
    // A second call does nothing, so existing views keep their cameras and the signal below is not
    // sent again.
    if (!m_views.empty()) return;
    for (int i = 0; i < 4; ++i) {
        auto* v = new Na3DView(this, this);
        v->setObjectName(QStringLiteral("3DView"));
        v->hide();
        v->setGeometry(rect());
        v->synchronousDrawing = m_synchronousDrawing;
        m_views.push_back(v);
    }
    // A separate loop, run once the four views are in m_views: applyViewPreset looks its view up
    // there and returns silently for an index past the end.
    for (int i = 0; i < 4; ++i) applyViewPreset(i);
    m_layout = 1;
    setLayout(1);
    // The main view's constraints for all views, as the setters share them out.
    setMoveMode(getMainView()->moveMode);
    setRotateMode(getMainView()->rotateMode);
    for (Na3DView* v : m_views) v->frame->setAutoFit(true);
    m_focusedView = getMainView();
    if (m_document) m_document->m_sceneChanged = true;
    emit viewsCreated();
}

void Na3DViewManager::applyViewPreset(int i) {
    if (i < 0 || i >= viewCount()) return;
    const ViewPreset& p = viewPresets[i];
    Na3DView* v = m_views[i];
    // The order is maximum then minimum for each axis in turn, unlike isRayCrossingBox, which
    // takes three maxima followed by three minima.
    const double box[6] = {p.boxMax[0], p.boxMin[0], p.boxMax[1],
                           p.boxMin[1], p.boxMax[2], p.boxMin[2]};
    v->frame->fitToBox(box);
    v->frame->setScaleAndShift(p.scale, 0, 0);
    v->setViewAngles(p.angles[0], p.angles[1], p.angles[2]);
    v->setViewKind(p.kind);
    v->update();
}

Na3DView* Na3DViewManager::getView(int i) const {
    if (i < 0 || i >= viewCount()) return nullptr;
    return m_views[i];
}

Na3DView* Na3DViewManager::getMainView() const {
    if (m_views.empty()) return nullptr;
    // Layout 2 takes view 0 and every other layout view 1, which relies on createViews having
    // filled the list. Before that the result is null, and callers must allow for it.
    return m_layout == 2 ? m_views[0] : m_views[1];
}

void Na3DViewManager::setFocusedView(Na3DView* view) {
    if (view == m_focusedView) return;
    m_focusedView = view;
    update();
}

bool Na3DViewManager::isWireFrame() {
    Na3DView* v = getMainView();
    return v && v->frame->m_wireframe;
}

// ---- tool protocol ----

void Na3DViewManager::installNormalHandler() {
    // The new default tool is current while the old tool's destructor commits.
    Na3DViewHandler* old = m_handler;
    m_handler = new NaNormalHandler(this);
    delete old;
}

void Na3DViewManager::setHandler(Na3DViewHandler* handler) {
    // The manager takes ownership of the handler. Null is ignored so that a tool stays current,
    // and passing the current handler again must not reach the delete below, which would destroy
    // it while still in use.
    if (!handler || handler == m_handler) return;
    Na3DViewHandler* old = m_handler;
    m_handler = handler;
    delete old;
}

void Na3DViewManager::setMode(int mode) {
    // Just mode 0 brings its own handler. For any other mode the caller must have installed the
    // matching one already, as installTool does, because the history state and prompt below are
    // read from m_handler.
    if (mode == 0) {
        // Swap first: a destructor that calls back into the manager finds a whole handler.
        Na3DViewHandler* old = m_handler;
        m_handler = new NaNormalHandler(this);
        delete old;
    }
    if (m_document) m_document->SetHistoryEnabled(m_handler->allowsHistory());
    updatePrompt();
    // Must run before m_mode changes, as it records the mode being left. From resumable mode A,
    // starting B stores A, and ending B returns to A. Going from B, not resumable, on to C stores
    // 0, so ending C gives the default tool.
    m_rememberedMode = NaToolModes::isResumable(m_mode) ? m_mode : 0;
    m_mode = mode;
}

void Na3DViewManager::endTool() {
    // Ending a resumable tool is final: without this, the mode remembered from before it would
    // come back.
    if (NaToolModes::isResumable(m_mode)) m_rememberedMode = 0;
    // The ended tool commits here, before the resumed handler is built. m_mode still names the
    // ended tool at this point, as it is assigned last.
    installNormalHandler();
    // A local copy, because createResumeHandler sets it to 0 when the tool cannot be made; m_mode
    // then records the tool that really runs.
    int mode = m_rememberedMode;
    setHandler(createResumeHandler(mode));
    if (m_document) m_document->SetHistoryEnabled(m_handler->allowsHistory());
    updatePrompt();
    m_mode = mode;
}

void Na3DViewManager::endTransientTool() {
    if (!isResumableMode()) endTool();
}

void Na3DViewManager::setDefaultTool() {
    setMode(0);
}

bool Na3DViewManager::isResumableMode() const {
    return NaToolModes::isResumable(m_mode);
}

void Na3DViewManager::registerToolFactory(int mode, NaToolFactory factory) {
    // An empty factory removes the entry instead of being stored: hasToolFactory counts keys
    // alone, and createHandler calls whatever it finds.
    if (factory)
        m_factories[mode] = std::move(factory);
    else
        m_factories.erase(mode);
}

void Na3DViewManager::registerToolPreparation(int mode, NaToolPreparation preparation) {
    if (preparation)
        m_preparations[mode] = std::move(preparation);
    else
        m_preparations.erase(mode);
}

bool Na3DViewManager::installTool(int mode, const NaToolStartArgs& args) {
    // Tested before anything is replaced, so an unknown mode leaves the running tool untouched.
    if (!hasToolFactory(mode)) return false;
    // Lets the old tool commit first, so the new handler is constructed against the document as
    // that tool left it.
    installNormalHandler();
    Na3DViewHandler* h = createHandler(mode, args);
    if (!h) return false;
    setHandler(h);
    // Comes after setHandler because it takes the prompt and the history permission from the
    // current handler.
    setMode(mode);
    return true;
}

// The built-in modes here must match those createHandler can make: one missing from this list is
// refused by startTool and installTool even though its handler exists.
bool Na3DViewManager::hasToolFactory(int mode) const {
    return mode == 0 || mode == NaToolModes::kSelection || mode == NaToolModes::kPartSelection ||
           (mode >= 53 && mode <= 55) || m_factories.count(mode) != 0;
}

Na3DViewHandler* Na3DViewManager::createHandler(int mode, const NaToolStartArgs& args) {
    // A registered factory takes precedence over the built-in handler of the same mode, and a null
    // from it is passed on without trying the built-in one. installNormalHandler and setMode(0) do
    // not come through here, so they keep using NaNormalHandler.
    const auto it = m_factories.find(mode);
    if (it != m_factories.end()) return it->second(*this, args);
    if (mode == 0) return new NaNormalHandler(this);
    if (mode == NaToolModes::kSelection) return new NaSelectionHandler(this);
    if (mode == NaToolModes::kPartSelection) return new NaFigurePartSelHandler(this);
    if (mode == 53) return new NaI3DVByMouseAPivotHandler(this);
    if (mode == 54) return new NaI3DVByMouseAPointHandler(this);
    if (mode == 55) return new NaI3DVByMouseIndicateHandler(this);
    return nullptr;
}

Na3DViewHandler* Na3DViewManager::createResumeHandler(int& mode) {
    // The drawing plane or the 3D cursor is switched on before the handler is constructed, the
    // same order startTool follows.
    if (mode == 25) setShowDrawingPlane(true);
    if (mode >= 41 && mode <= 45) setDraw3DCursor(true);
    // Resuming builds a new handler with empty start arguments; nothing of the earlier instance is
    // carried over.
    Na3DViewHandler* h = createHandler(mode, {});
    if (!h) {
        // A tool that cannot be made here comes back as the default tool.
        mode = 0;
        h = new NaNormalHandler(this);
    }
    return h;
}

bool Na3DViewManager::startTool(int mode, const NaToolStartArgs& args) {
    const NaToolModeInfo* info = NaToolModes::find(mode);
    if (!info || mode == NaToolModes::kSelectionBeforeCommand) return false;
    if (m_mode == mode) {
        // Choosing a running selection tool again goes to the default tool directly, whereas
        // endTool could bring back a remembered mode.
        if (mode == NaToolModes::kSelection || mode == NaToolModes::kPartSelection) {
            setMode(0);
            return true;
        }
        // Mode 8 simply keeps running when chosen again. A toggling tool ends, and a tool that is
        // neither falls through and is restarted with the new arguments.
        if (mode == 8) return true;
        if (info->toggles) {
            endTool();
            return true;
        }
    }
    // Checked before the drawing plane or 3D cursor is switched on, so a refused start changes
    // nothing on the screen.
    if (!hasToolFactory(mode)) return false;
    if (mode == 25) setShowDrawingPlane(true);
    if (mode == 43 || mode == 44 || mode == 45) setDraw3DCursor(true);
    return installTool(mode, args);
}

void Na3DViewManager::updatePrompt() {
    std::wstring text;
    if (m_handler) m_handler->getPrompt(text);
    setStatusText(text);
}

void Na3DViewManager::setStatusText(const std::wstring& text) {
    m_statusText = text;
    emit statusTextChanged(QString::fromStdWString(text));
}

void Na3DViewManager::getPrompt(std::wstring& text) {
    text.clear();
    if (m_handler) m_handler->getPrompt(text);
}

// ---- forwarding ----

void Na3DViewManager::forwardLButtonDown(const QPoint& p, Na3DView* v) {
    // The null test, here and in the forwards below, covers the manager's destruction, when
    // m_handler is cleared before the last tool commits. Nothing may use the handler after the
    // call, since the tool can end itself through endTool and be deleted inside it.
    if (m_handler) m_handler->onLButtonDown(p, v);
}
void Na3DViewManager::forwardLButtonUp(const QPoint& p, Na3DView* v) {
    if (m_handler) m_handler->onLButtonUp(p, v);
}
void Na3DViewManager::forwardLButtonDblClk(const QPoint& p, Na3DView* v) {
    if (m_handler) m_handler->onLButtonDblClk(p, v);
}
void Na3DViewManager::forwardRButtonDown(const QPoint& p, Na3DView* v) {
    if (m_handler) m_handler->onRButtonDown(p, v);
}
void Na3DViewManager::forwardRButtonUp(const QPoint& p, Na3DView* v) {
    if (m_handler) m_handler->onRButtonUp(p, v);
}
void Na3DViewManager::forwardRButtonDblClk(const QPoint& p, Na3DView* v) {
    if (m_handler) m_handler->onRButtonDblClk(p, v);
}
void Na3DViewManager::forwardMouseMove(const QPoint& p, Na3DView* v) {
    if (m_handler) m_handler->onMouseMove(p, v);
}
void Na3DViewManager::forwardCaptureChanged(Na3DView* v) {
    // A notice from another view leaves the recorded capture alone. The record is cleared first,
    // so the handler can start a new capture from its callback without losing it.
    if (v == m_captureView) m_captureView = nullptr;
    if (m_handler) m_handler->onCaptureChanged(v);
}
QCursor Na3DViewManager::forwardSetCursor() {
    return m_handler ? m_handler->getCursor() : QCursor(Qt::ArrowCursor);
}
void Na3DViewManager::forwardDrawOverlay(Na3DView* v) {
    if (m_handler) m_handler->drawOverlay(v);
}
void Na3DViewManager::notifyAnimationTimeChanging() {
    if (m_handler) m_handler->onAnimationTimeChanging();
}

void Na3DViewManager::beforeUndo() {
    if (m_handler) m_handler->beforeUndo();
}
void Na3DViewManager::afterUndo() {
    if (m_handler) m_handler->afterUndo();
}
void Na3DViewManager::beforeRedo() {
    if (m_handler) m_handler->beforeRedo();
}
void Na3DViewManager::afterRedo() {
    if (m_handler) m_handler->afterRedo();
}
bool Na3DViewManager::toolEnablesHistoryOnCommand() {
    return m_handler && m_handler->enablesHistoryOnCommand();
}

// ---- mouse capture ----

void Na3DViewManager::captureMouse(Na3DView* view) {
    if (!view) return;
    // The previous view gives the mouse up before the new one grabs it; capturing the same view
    // again skips this.
    if (m_captureView && m_captureView != view) m_captureView->releaseMouse();
    m_captureView = view;
    // Qt lets visible widgets alone grab the mouse. A hidden view is still recorded as the
    // capturing one, so the focus handling treats both cases alike.
    if (view->isVisible()) view->grabMouse();
}

void Na3DViewManager::releaseMouseCapture() {
    Na3DView* v = m_captureView;
    // Cleared before the release, so whatever runs during it sees the capture as already given up.
    m_captureView = nullptr;
    if (v) v->releaseMouse();
}

// ---- host services without a pane yet ----

void Na3DViewManager::getRenderSize(int& width, int& height) {
    // This size stands while no render window is linked.
    width = 320;
    height = 240;
    if (m_renderWindow) m_renderWindow->getRenderImageSize(width, height);
}

void Na3DViewManager::setCoordinateTexts(const std::wstring& x, const std::wstring& y,
                                         const std::wstring& z) {
    emit coordinateTextsChanged(QString::fromStdWString(x), QString::fromStdWString(y),
                                QString::fromStdWString(z));
}

void Na3DViewManager::showMessage(const std::wstring& text) {
    message(text);
}

void Na3DViewManager::message(const std::wstring& text) {
    // A hook replaces the message box entirely, so no window opens; numberHook does the same for
    // the number dialog.
    if (messageHook) {
        messageHook(text);
        return;
    }
    naMessage(QString::fromStdWString(text), QMessageBox::Warning, window());
}

bool Na3DViewManager::askNumber(NaNumberQuery& query) {
    if (numberHook) return numberHook(query);
    NaNumberDlg dlg(query, window());
    return dlg.exec() == QDialog::Accepted;
}

bool Na3DViewManager::askYesNo(const std::wstring& text) {
    // Anything other than Yes counts as no, including a box closed without a choice.
    return viewManagerBox(text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No, window()) == QMessageBox::Yes;
}

bool Na3DViewManager::openDroppedFile(const std::wstring& path) {
    // Without a reader the result is false. The flag is the one difference between the two calls:
    // false to open, true to insert.
    return droppedFileReader && droppedFileReader(path, false);
}
bool Na3DViewManager::insertFile(const std::wstring& path) {
    return droppedFileReader && droppedFileReader(path, true);
}

void Na3DViewManager::setWaitCursor(bool wait) {
    // Qt keeps override cursors on a stack, so each call with true needs its own call with false:
    // after two with true, a single false still leaves the wait cursor.
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

NaAnswer Na3DViewManager::ask(const std::wstring& text, NaQuestion kind) {
    // Where there is a choice, just the affirmative button gives kYes or kOk, and any other result
    // is the refusal. kOkOnly answers kOk however the box was closed.
    switch (kind) {
        case NaQuestion::kYesNoExclamationDefaultNo:
            return viewManagerBox(text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No, window()) == QMessageBox::Yes
                       ? NaAnswer::kYes
                       : NaAnswer::kNo;
        case NaQuestion::kOkCancelQuestion:
            return viewManagerBox(text, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel,
                                  QMessageBox::NoButton, window()) == QMessageBox::Ok
                       ? NaAnswer::kOk
                       : NaAnswer::kCancel;
        case NaQuestion::kOkOnly:
            viewManagerBox(text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton,
                           window());
            return NaAnswer::kOk;
    }
    // Reached by a kind that has no case above; it answers as a refusal, so the caller does not go
    // ahead.
    return NaAnswer::kCancel;
}

void Na3DViewManager::routeCommand(unsigned id) {
    // A connected listener takes the command over, and onCommand is then not called here, which
    // keeps one command from being handled twice. The signal is matched by its signature text at
    // run time, so a change of its parameter type must be repeated in this macro.
    if (receivers(SIGNAL(commandRequested(unsigned))) > 0)
        emit commandRequested(id);
    else
        onCommand(id);
}
