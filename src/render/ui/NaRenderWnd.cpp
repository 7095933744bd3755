/*
 * Runs renders of the document and shows, saves and copies the resulting picture. A menu command
 * or another caller asks for a render; beginRender takes a snapshot of camera, light and clip
 * plane and hands it to the driver, which works on a thread of its own. The driver reports its
 * start and end through renderStarted and renderEnded, which move the work over to the GUI thread;
 * in between, a timer polls the progress. While the driver is busy the main frame is disabled and
 * the commands are greyed, so code that changes the image or the settings has to run when it is
 * idle. One window is kept per program, tied to the life of the main frame, and its place and
 * visibility travel through the application settings.
 */
#include "render/ui/NaRenderWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QScreen>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaAppWorkspace.h"
#include "app/NaCommandIcons.h"
#include "app/NaMessageBox.h"
#include "app/NaAppSettings.h"
#include "app/NaKeepOnScreen.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "fileio/ui/NaBmpFileIODlg.h"
#include "foundation/NaClipboardDib.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "render/ui/NaRenderView.h"
#include "render/ui/NaRenderWndBmpSizeDlg.h"
#include "render/ui/NaRenderWndPanes.h"
#include "render/ui/NaRenderWndSetupSheet.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaMiniView.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// The one render window. instance() and createFor() fill it on demand; the destructor clears it,
// and so does the main frame's destruction, so that nobody is handed a window already waiting for
// deletion.
NaRenderWnd* s_instance = nullptr;

// askSavePath splits this at ";;" and picks an entry by its position: 0 is bmp, 1 jpeg, 2 png.
// Reordering the entries means changing the index there too.
const char* const kFilter =
    "ビットマップファイル (*.bmp);;jpegファイル (*.jpg *.jpeg);;pngファイル "
    "(*.png);;gifファイル(*.gif)";

// One row of the menu table. The id is the key in m_actions and the case label in the handler of
// buildMenus. The menu text has to equal one of the five titles created there: an unknown title
// would look up a null menu and crash.
struct CommandText {
    unsigned id;
    const char* menu;
    const char* text;
    const char* prompt;
};

// Menu, entry and prompt of every command of the window, in menu order (0: separator).
const CommandText kCommands[] = {
    {32866, "ファイル", "画像の保存...", "レンダリングした画像をファイルに保存します。"},
    {0, "ファイル", nullptr, nullptr},
    {33184, "ファイル", "マスク情報の保存...",
     "レンダリングした画像のマスク情報をファイルに保存します。"},
    {33185, "ファイル", "深度情報の保存...",
     "レンダリングした画像の深度情報をファイルに保存します。"},
    {32969, "編集", "画像をクリップボードにコピー",
     "レンダリングした画像をクリップボードにコピーします。"},
    {33021, "表示", "自動", "画像の表示をウインドウに合わせます。"},
    {33022, "表示", "50%", "画像を元の50%の大きさで表示します。"},
    {33024, "表示", "100%", "画像を元の100%の大きさで表示します。"},
    {33023, "表示", "200%", "画像を元の200%の大きさで表示します。"},
    {33025, "表示", "400%", "画像を元の400%の大きさで表示します。"},
    {33026, "表示", "800%", "画像を元の800%の大きさで表示します。"},
    {32869, "操作", "レンダリング", "レンダリングを行い、画像を作成します。"},
    {32973, "操作", "部分レンダリング", "画像の一部を指定し、レンダリングを行います。"},
    {0, "操作", nullptr, nullptr},
    {32966, "操作", "画像のクリア", "画像を現在の背景色で塗りつぶします。"},
    {32867, "設定", "画像の大きさ...", "レンダリングする画像の大きさを設定します。"},
    {32870, "設定", "レンダリングの設定...", "レンダリング計算の各種設定を行います。"},
};

// The 0 for an id that is not a zoom command is relied upon: buildMenus takes "greater than 0" as
// the test for a zoom entry, both to make it checkable and to handle it.
double zoomOf(unsigned id) {
    switch (id) {
        case 33022:
            return 0.5;
        case 33024:
            return 1.0;
        case 33023:
            return 2.0;
        case 33025:
            return 4.0;
        case 33026:
            return 8.0;
        default:
            return 0;
    }
}

}  // namespace

// Returns null until the application and its main frame exist, so callers have to test the result.
// With a view manager at hand the work goes to createFor, which also connects the window to that
// manager.
NaRenderWnd* NaRenderWnd::instance() {
    if (s_instance) return s_instance;
    CTalvixApp* app = CTalvixApp::instance();
    if (!app || !app->mainFrame()) return nullptr;
    if (NaAppWorkspace* workspace = app->workspace())
        if (Na3DViewManager* manager = workspace->viewManager()) return createFor(*manager);
    // Without a manager the window has no document yet and is not registered for the settings. A
    // later createFor finds this instance, keeps it and makes up for both.
    s_instance = new NaRenderWnd(app->settings().render, app->mainFrame());
    s_instance->resizeImage(320, 240);
    return s_instance;
}

// May be called again: an existing window is kept and merely bound to the given manager and its
// document.
NaRenderWnd* NaRenderWnd::createFor(Na3DViewManager& manager) {
    CTalvixApp* app = CTalvixApp::instance();
    if (!app) return nullptr;
    if (!s_instance) {
        QWidget* frame = app->mainFrame() ? app->mainFrame() : manager.window();
        s_instance = new NaRenderWnd(app->settings().render, frame);
        s_instance->resizeImage(320, 240);
        // Centred on the screen's work area; the settings file may place it elsewhere.
        if (const QScreen* screen = s_instance->screen()) {
            // Example: in an area that starts at x = 0 and is 1920 wide, a window 520 wide goes to
            // (1920 - 520) / 2 = 700. Adding the area's left and top keeps this right on a second
            // screen or beside a task bar.
            const QRect area = screen->availableGeometry();
            s_instance->move(area.left() + (area.width() - s_instance->width()) / 2,
                             area.top() + (area.height() - s_instance->height()) / 2);
        }
    }
    NaRenderWnd* w = s_instance;
    w->setContext(manager.document(), &manager);
    manager.setRenderWindow(w);
    // Registered once however often createFor runs; the destructor reads the same flag to know
    // whether it has to unregister.
    if (!w->m_settingsOwner) {
        app->addSettingsOwner(w);
        w->m_settingsOwner = true;
    }
    return w;
}

NaRenderWnd::NaRenderWnd(NaRenderSettings& settings, QWidget* mainFrame)
    : QMainWindow(nullptr),
      m_driver(std::make_unique<NaRenderDriver>(settings)),
      m_mainFrame(mainFrame) {
    // A window of its own rather than a child of the main frame: the main frame is disabled
    // while a render runs, and that would disable its children too. It belongs to the main frame
    // all the same: transient for it, so that a window manager keeps it above the main window
    // (a click in a view raises the main window) and minimises it with the main window. The
    // window system is told whose a window is only for dialogs and tool windows; as a dialog it
    // keeps its minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    NaToolWindow::follow(this, mainFrame);
    setWindowTitle(QStringLiteral("レンダリング"));
    // Closing merely hides the window, so s_instance stays valid and the picture is still there
    // when the window is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Owned by the main frame all the same: a render window left shown does not keep the program
    // running once the main frame has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // From here on the driver reports to renderStarted and renderEnded; the destructor takes the
    // listener away again.
    m_driver->setListener(this);
    m_driver->setPreserveAlpha(settings.preserveAlpha);
    m_driver->setPreserveDepth(settings.preserveDepth);
    m_driver->setImageSize(10, 10);

    m_view = new NaRenderView(this);
    setCentralWidget(m_view);

    m_statusMessage = new QLabel(this);
    m_statusMessage->setMinimumWidth(150);
    m_statusX = new QLabel(this);
    m_statusY = new QLabel(this);
    m_statusX->setMinimumWidth(60);
    m_statusY->setMinimumWidth(60);
    statusBar()->addWidget(m_statusMessage, 1);
    statusBar()->addPermanentWidget(m_statusX);
    statusBar()->addPermanentWidget(m_statusY);

    m_progress = new NaRenderWnd_RenderingProgressDlg(this);
    m_progressDock = new QDockWidget(this);
    m_progressDock->setObjectName(QStringLiteral("progress"));
    // An empty widget as title bar removes the dock's own bar. Together with the missing features
    // below, the user can neither move, float nor close the pane; the code alone shows and hides
    // it.
    m_progressDock->setTitleBarWidget(new QWidget(m_progressDock));
    m_progressDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_progressDock->setWidget(m_progress);
    addDockWidget(Qt::BottomDockWidgetArea, m_progressDock);
    m_progressDock->hide();
    m_endMessage = new NaRenderWnd_RenderingEndMessageDlg(this);
    m_endMessageDock = new QDockWidget(this);
    m_endMessageDock->setObjectName(QStringLiteral("message"));
    m_endMessageDock->setTitleBarWidget(new QWidget(m_endMessageDock));
    m_endMessageDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_endMessageDock->setWidget(m_endMessage);
    addDockWidget(Qt::BottomDockWidgetArea, m_endMessageDock);
    m_endMessageDock->hide();
    connect(m_progress->pauseButton, &QPushButton::clicked, this, &NaRenderWnd::pauseOrResume);
    connect(m_progress->stopButton, &QPushButton::clicked, this, &NaRenderWnd::stopRender);
    connect(m_endMessage->closeButton, &QPushButton::clicked, m_endMessageDock, &QWidget::hide);

    m_timer = new QTimer(this);
    // In milliseconds. The timer runs from onRenderStart to onRenderEnd, and each tick asks the
    // driver how far it has come, so the render's threads never touch the widgets.
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &NaRenderWnd::updateProgress);

    // The menus come before updateActions, which indexes m_actions without testing for null, and
    // after m_view, whose zoom state decides the check marks.
    buildMenus();
    updateActions();
    resize(500, 500);

    // The window has no Qt parent that would delete it, so it watches the main frame itself. The
    // event filter sees the frame being shown and closed; the destroyed signal clears the pointer,
    // which the rest of the class tests before use, and schedules this window's own deletion.
    if (m_mainFrame) {
        m_mainFrame->installEventFilter(this);
        connect(m_mainFrame, &QObject::destroyed, this, [this] {
            m_mainFrame = nullptr;
            if (s_instance == this) {
                s_instance = nullptr;
                deleteLater();
            }
        });
    }
}

// The order matters: the render has to be over before the listener is removed and the members go,
// since its thread calls back into this object. The manager's pointer is cleared only if it still
// names this window.
NaRenderWnd::~NaRenderWnd() {
    stopAndWait();
    m_driver->setListener(nullptr);
    if (m_settingsOwner)
        if (CTalvixApp* app = CTalvixApp::instance()) app->removeSettingsOwner(this);
    if (m_manager && m_manager->renderWindow() == this) m_manager->setRenderWindow(nullptr);
    if (s_instance == this) s_instance = nullptr;
}

// Called again by the commands before they use the window, so that a render takes the current
// document. Either pointer may be null: without a document beginRender refuses, and without a
// manager the view setup keeps its defaults.
void NaRenderWnd::setContext(CTalvixDoc* document, Na3DViewManager* manager) {
    m_document = document;
    m_manager = manager;
}

// Builds the menus from kCommands and gives the actions one common handler that switches on the
// id. The handler ends with updateActions because Qt flips a checkable entry by itself on a click:
// choosing 100% when it is already set would otherwise leave it unticked.
void NaRenderWnd::buildMenus() {
    std::map<QString, QMenu*> menus;
    for (const char* title : {"ファイル", "編集", "表示", "操作", "設定"})
        menus[QString::fromUtf8(title)] = menuBar()->addMenu(QString::fromUtf8(title));
    for (const CommandText& c : kCommands) {
        QMenu* menu = menus[QString::fromUtf8(c.menu)];
        if (c.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(c.text));
        a->setData(c.id);
        a->setStatusTip(QString::fromUtf8(c.prompt));
        m_actions[c.id] = a;
        const unsigned id = c.id;
        if (id == 33021 || zoomOf(id) > 0 || id == 32973) a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, id] {
            switch (id) {
                case 32866:
                    onSaveImage();
                    break;
                case 33184:
                    onSaveBuffer(false);
                    break;
                case 33185:
                    onSaveBuffer(true);
                    break;
                case 32969:
                    copyImage();
                    break;
                case 33021:
                    m_view->setAutoZoom(!m_view->autoZoom());
                    break;
                case 32869:
                    startRender();
                    break;
                // Nothing is rendered yet: this arms the mode and changes the cursor. The
                // rectangle comes later through startPartialRender, which ends the mode; starting
                // a full render ends it as well.
                case 32973:
                    m_partialRenderMode = true;
                    m_view->viewport()->setCursor(Qt::CrossCursor);
                    break;
                case 32966:
                    clearImage();
                    break;
                case 32867:
                    onImageSize();
                    break;
                case 32870:
                    onRenderSettings();
                    break;
                default:
                    if (zoomOf(id) > 0) m_view->setZoom(zoomOf(id));
                    break;
            }
            updateActions();
        });
    }
    auto* tools = addToolBar(QStringLiteral("レンダリングウインドウのツールバー"));
    tools->setMovable(false);
    tools->setIconSize(QSize(24, 24));
    // The tool bar shares the menu's action objects, so enabling or greying a command in
    // updateActions reaches both places at once.
    for (unsigned id : {32866u, 32869u, 32867u, 32870u}) m_actions[id]->setIcon(naCommandIcon(id));
    tools->addAction(m_actions[32866]);
    tools->addSeparator();
    tools->addAction(m_actions[32869]);
    tools->addSeparator();
    tools->addAction(m_actions[32867]);
    tools->addAction(m_actions[32870]);
}

// Uses find rather than the index operator, which would insert a null action for an unknown id.
QAction* NaRenderWnd::action(unsigned id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Brings enabled states and check marks in line with the driver and the view. It does not run by
// itself: whatever changes the busy state, the buffers, the image size or the zoom has to call it
// afterwards.
void NaRenderWnd::updateActions() {
    const bool idle = !m_driver->isBusy();
    const NaRenderSettings& s = m_driver->settings();
    m_actions[32866]->setEnabled(idle);
    // Both conditions count: the switch may be on while no buffer exists, and saveMaskAs has
    // nothing to write without one. The depth entry follows the same rule.
    m_actions[33184]->setEnabled(idle && s.preserveAlpha && m_driver->maskBuffer());
    m_actions[33185]->setEnabled(idle && s.preserveDepth && m_driver->depthBuffer());
    // The same limit of 2048 pixels a side as in copyImage; change both together.
    m_actions[32969]->setEnabled(idle && m_driver->imageWidth() <= 2048 &&
                                 m_driver->imageHeight() <= 2048);
    m_actions[32869]->setEnabled(idle);
    m_actions[32973]->setEnabled(idle);
    m_actions[32973]->setChecked(m_partialRenderMode);
    m_actions[32966]->setEnabled(idle);
    m_actions[32867]->setEnabled(idle);
    m_actions[32870]->setEnabled(idle);
    m_actions[33021]->setChecked(m_view->autoZoom());
    // Zoom factors are compared with a small tolerance because they are floating-point. A zoom
    // between the fixed steps ticks no entry, and with automatic zoom on, none of the fixed ones
    // is ticked.
    for (unsigned id : {33022u, 33024u, 33023u, 33025u, 33026u})
        m_actions[id]->setChecked(!m_view->autoZoom() &&
                                  std::abs(m_view->zoom() - zoomOf(id)) < 5e-5);
    // The menus other than 表示 are unavailable while rendering.
    for (QAction* top : menuBar()->actions())
        if (top->text() != QStringLiteral("表示")) top->setEnabled(idle);
}

namespace {

// The camera a render looks through for a viewpoint choice: a mini view that exists or a saved
// eye position of that name; the edit view's camera for anything else.
NaViewCamera cameraForChoice(Na3DViewManager* manager, const CTalvixDoc* document, int kind,
                             int miniView, const std::wstring& eyeName) {
    // Without a main view the default camera is returned. Otherwise the result starts as a copy of
    // the edit view's camera, so a mini view index out of range or an eye name no longer in the
    // document falls back to the edit view instead of failing.
    NaViewCamera camera;
    Na3DView* main = manager ? manager->getMainView() : nullptr;
    if (!main || !main->frame) return camera;
    camera = *main->frame->getCamera();
    if (kind == 1) {
        if (miniView >= 0 && miniView < manager->getMiniViewCount())
            if (NaMiniView* mini = manager->getMiniView(miniView))
                if (NaOpenGLFrame* f = mini->frame()) camera = *f->getCamera();
    } else if (kind == 2 && document) {
        // Null entries are skipped, and if two eye positions share a name the first one wins.
        for (const Na3DViewEyePosition* e : document->m_eyePositions)
            if (e && e->name == eyeName) {
                e->applyToCamera(camera);
                break;
            }
    }
    return camera;
}

}  // namespace

// Collects what the render needs to know of the views, read once at the start of a render. Without
// a main view the defaults are returned, and the document's background options are then not read
// either.
NaRenderViewSetup NaRenderWnd::viewSetup() const {
    NaRenderViewSetup v;
    Na3DView* main = m_manager ? m_manager->getMainView() : nullptr;
    if (!main || !main->frame) return v;
    // The view gives the direction toward its light (as OpenGL takes it); the light travels the
    // other way.
    v.editingLightDirection = -main->getEditLightVector();
    // Does two things at once: the call fills in the plane's coefficients and returns whether the
    // plane is switched on.
    v.clipPlaneOn = main->getClipPlane(v.clipPlane);
    if (m_document) {
        v.backgroundFitToWindow = m_document->m_backgroundFitAspect;
        v.backgroundInterpolate = m_document->m_backgroundInterpolate;
    }
    const NaRenderSettings& s = m_driver->settings();
    v.camera = cameraForChoice(m_manager, m_document, s.viewpointKind, s.viewpointMiniViewIndex,
                               s.viewpointEyePositionName);
    return v;
}

// The common way into a full and a partial render. The rectangle is in image pixels, with x1 and
// y1 just outside it. Returns false without a message when there is no document or a render is
// running; true means that the render has started, not that it is finished.
bool NaRenderWnd::beginRender(NaRenderRect rect) {
    if (!m_document || m_driver->isBusy()) return false;
    // Keep the window on the screen.
    NaKeepOnScreen::keep(this);
    // The caption may be replaced by the progress during the render, so it is kept here, before
    // the start, for onRenderEnd and changeEvent to put back.
    if (m_mainFrame) m_savedMainCaption = m_mainFrame->windowTitle();
    m_stoppedRender = false;
    // A changed scene is taken by the views when they next draw, which could be while the
    // render runs (its window's event loop paints them) and would build the figures' drawings
    // while the render's threads read the figures; an eye the open still has to place would move
    // under it too. The views take the scene now, before the render reads the eye.
    if (m_manager) m_manager->refreshChangedPanes();
    if (m_driver->start(m_document, viewSetup(), rect)) return true;
    // The system refused the render its thread (out of memory or of threads): say why.
    if (const int refusal = m_driver->startRefusal())
        naMessage(QStringLiteral("レンダリングを開始できません：%1")
                      .arg(QString::fromLocal8Bit(std::strerror(refusal))),
                  QMessageBox::Warning, this);
    return false;
}

// Covers the whole image: for 320 x 240 the rectangle is {0, 0, 320, 240}.
bool NaRenderWnd::startRender() {
    m_partialRenderMode = false;
    return beginRender({0, 0, m_driver->imageWidth(), m_driver->imageHeight()});
}

// Ends the selection mode first, so that a mere click leaves it too. QRect counts its right and
// bottom edges as inside, the driver's rectangle does not, hence the + 1: left 10 and width 5 give
// right() = 14 and x1 = 15. A width of 0 gives x1 = x0, which is empty.
bool NaRenderWnd::startPartialRender(const QRect& r) {
    m_partialRenderMode = false;
    m_view->viewport()->unsetCursor();
    updateActions();
    // An empty or inverted rectangle (a click, a drag in the margin) renders nothing.
    const NaRenderRect rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    if (rect.empty()) return false;
    return beginRender(rect);
}

// Renders the whole image and returns only when the render is over, while an event loop keeps the
// window alive. The viewpoint choice is set to 0 for the time being, so the picture is taken
// through the edit view's camera, and put back afterwards. Returns false if the render did not
// start or was stopped.
bool NaRenderWnd::renderModal() {
    const int kind = m_driver->settings().viewpointKind;
    m_driver->settings().viewpointKind = 0;
    bool ok = false;
    if (startRender()) {
        QEventLoop loop;
        // onRenderEnd ends this loop through the pointer. The loop lives on the stack, so the
        // pointer has to be cleared as soon as exec returns.
        m_modalLoop = &loop;
        if (m_driver->isBusy()) loop.exec();
        m_modalLoop = nullptr;
        // The loop is left from within onRenderEnd, when the driver's thread still has its last
        // steps to do; wait lets it finish before the caller reads the image or starts the next
        // render.
        m_driver->wait();
        ok = !m_stoppedRender;
    }
    m_driver->settings().viewpointKind = kind;
    return ok;
}

// Renders one picture of a given size and copies it to output, also when the render was stopped or
// did not start; the result tells the difference. The caption goes in front of the percentage in
// the main window's title. Unlike resizeImage, a change of size here leaves the window's own size
// alone.
bool NaRenderWnd::renderFrame(NaBmp& output, int width, int height, const QString& caption) {
    m_progressPrefix = caption;
    if (m_driver->setImageSize(width, height)) {
        m_view->refreshImage();
        m_view->layoutView();
    }
    const bool ok = renderModal();
    m_progressPrefix.clear();
    output = m_driver->image();
    return ok;
}

// Called on the driver's thread, which is held until the GUI thread has run onRenderStart. A
// blocking queued call deadlocks if made from the GUI thread itself, and it needs that thread to
// go on processing events.
void NaRenderWnd::renderStarted() {
    QMetaObject::invokeMethod(
        this, [this] { onRenderStart(); }, Qt::BlockingQueuedConnection);
}

// Holds the driver's thread in the same way, so the driver still counts as busy throughout
// onRenderEnd.
void NaRenderWnd::renderEnded() {
    QMetaObject::invokeMethod(
        this, [this] { onRenderEnd(); }, Qt::BlockingQueuedConnection);
}

void NaRenderWnd::onRenderStart() {
    m_statusMessage->clear();
    m_endMessageDock->hide();
    m_progress->text1129->clear();
    m_progress->text1130->clear();
    m_progress->pauseButton->setText(QStringLiteral("一時停止"));
    m_progress->pauseButton->setEnabled(true);
    m_progress->stopButton->setEnabled(true);
    setProgressPercent(0);
    m_progressDock->show();
    // The first pixel progress appears once more than a row's worth of pixels is done: for a
    // rectangle 320 wide the mark is 321. The photon mark of 0 lets the first photons counted show
    // at once.
    m_progressNextUpdate = m_driver->renderRect().x1 - m_driver->renderRect().x0 + 1;
    m_photonNextUpdate = 0;
    if (m_mainFrame) m_mainFrame->setEnabled(false);
    // A render started while the main window is minimised shows its progress in the main
    // window's caption and stays out of sight.
    m_captionProgress = m_mainFrame && m_mainFrame->isMinimized();
    if (!m_captionProgress) {
        show();
        raise();
        activateWindow();
    }
    updateActions();
    // Automatic saving is switched off while the render reads the document. The former state is
    // noted so that onRenderEnd does not switch it on for a user who had it off.
    if (CTalvixApp* app = CTalvixApp::instance()) {
        m_autoSaveWasOn = app->IsAutoSaveOn();
        if (m_autoSaveWasOn) app->SetAutoSave(false);
    }
    m_timer->start();
}

void NaRenderWnd::onRenderEnd() {
    m_timer->stop();
    // Kept in a member because renderModal reads it after the loop has ended.
    m_stoppedRender = m_driver->stopRequested();
    m_progressDock->hide();
    // A stopped render says so too, and what the image now shows: the rows finished before
    // the stop, or (stopped before any pixel, in the photon pass) the picture from before.
    m_endMessage->text2123->setText(
        QString::fromStdWString(m_stoppedRender ? formatStoppedMessage(m_driver->imageChanged())
                                                : formatEndMessage(m_driver->elapsedSeconds())));
    m_endMessageDock->show();
    m_progress->pauseButton->setText(QStringLiteral("一時停止"));
    if (m_mainFrame) {
        m_mainFrame->setEnabled(true);
        m_mainFrame->setWindowTitle(m_savedMainCaption);
    }
    m_captionProgress = false;
    m_statusMessage->clear();
    if (CTalvixApp* app = CTalvixApp::instance())
        if (m_autoSaveWasOn) app->SetAutoSave(true);
    m_view->refreshImage();
    // Set by closeEvent when the user closed the window during the render; the hiding he asked for
    // is done now.
    if (m_hideWhenDone) {
        m_hideWhenDone = false;
        hide();
    }
    if (m_modalLoop) m_modalLoop->quit();
    // The driver clears its busy mark right after this returns.
    QTimer::singleShot(0, this, [this] {
        // Run directly in onRenderEnd, updateActions would still find the driver busy and leave
        // the commands greyed. After wait it sees the idle state.
        m_driver->wait();
        updateActions();
    });
}

// The caption is touched only while the progress is shown there: a prefix "A " and 45 percent give
// "A 45%".
void NaRenderWnd::setProgressPercent(int percent) {
    m_progress->bar->setValue(std::clamp(percent, 0, 100));
    if (m_captionProgress && m_mainFrame)
        m_mainFrame->setWindowTitle(QStringLiteral("%1%2%").arg(m_progressPrefix).arg(percent));
}

// Acts only on minimising and restoring during a render. m_captionProgress marks that the main
// window is down and carries the progress, so a repeated state change does nothing twice.
void NaRenderWnd::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_driver->isBusy() || !m_mainFrame) return;
    if (isMinimized()) {
        // Out of the way together: the main window goes down too and its caption shows the
        // progress.
        if (m_captionProgress) return;
        // Noted so that the way back can choose between showMaximized and showNormal.
        m_mainWasMaximised = m_mainFrame->isMaximized();
        m_mainFrame->setEnabled(true);
        m_mainFrame->showMinimized();
        m_captionProgress = true;
    } else if (m_captionProgress) {
        if (m_mainWasMaximised)
            m_mainFrame->showMaximized();
        else
            m_mainFrame->showNormal();
        m_mainFrame->repaint();
        // The render is still running, so the main window is locked again after being enabled for
        // the time it was minimised.
        m_mainFrame->setEnabled(false);
        setEnabled(true);
        m_captionProgress = false;
        m_mainFrame->setWindowTitle(m_savedMainCaption);
    }
}

// Called by the timer. The photon pass comes with its own counters and marks; the pixel pass
// counts rows and also refreshes the picture. Both skip the update until their next mark is
// passed, so a slow render does not redraw for nothing.
void NaRenderWnd::updateProgress() {
    const QString elapsed = QString::fromStdWString(formatElapsedTime(m_driver->elapsedSeconds()));
    if (m_driver->photonPassRunning()) {
        m_progress->text1129->setText(QStringLiteral("前処理計算中..."));
        const unsigned total = m_driver->photonsTotal(), done = m_driver->photonsDone();
        if (total > 0 && double(done) > double(total) * m_photonNextUpdate) {
            const double f = double(done) / double(total);
            // Rounds up to the next step of 5 percent. With 137 of 1000 photons done, f is 0.137,
            // floor(2.74) + 1 = 3, and the next mark is 0.15; the bar shows 13.
            m_photonNextUpdate = float((std::floor(f / 0.05) + 1) * 0.05);
            setProgressPercent(int(std::floor(f * 100)));
            m_progress->text1130->setText(elapsed);
        }
        return;
    }
    const NaRenderRect r = m_driver->renderRect();
    const int width = r.x1 - r.x0, total = m_driver->progressTotalRows();
    const int done = m_driver->progressPixelsDone();
    // The tests for width and total also keep the divisions below from dividing by zero.
    if (width <= 0 || total <= 0 || done <= m_progressNextUpdate) return;
    const int rows = done / width;
    // Example: 320 wide, 240 rows in total, 3300 pixels done. That is 10 full rows, shown as 4
    // percent, and the next update waits for more than 12 * 320 = 3840 pixels.
    m_progressNextUpdate = (rows + 2) * width;
    m_progress->text1129->setText(QStringLiteral("%1 / %2").arg(rows).arg(total));
    m_progress->text1130->setText(elapsed);
    setProgressPercent(int(std::floor(double(rows) * 100.0 / total)));
    m_view->refreshImage();
}

// The button's text changes only if the driver has accepted the pause or the resume, so it keeps
// matching the driver's state.
void NaRenderWnd::pauseOrResume() {
    if (m_driver->isPaused()) {
        if (m_driver->resume()) m_progress->pauseButton->setText(QStringLiteral("一時停止"));
    } else if (m_driver->pause()) {
        m_progress->pauseButton->setText(QStringLiteral("再開"));
    }
}

// Only asks for the stop and returns at once; the end is reported later through onRenderEnd. Both
// buttons stay off until the next onRenderStart enables them.
void NaRenderWnd::stopRender() {
    if (!m_driver->isBusy()) return;
    m_driver->requestStop();
    // The pause is over with the stop; the button stays off until the render has ended.
    m_progress->pauseButton->setText(QStringLiteral("一時停止"));
    m_progress->pauseButton->setEnabled(false);
    m_progress->stopButton->setEnabled(false);
    m_statusMessage->setText(QStringLiteral("終了中..."));
}

// For callers that cannot go on while a render runs. Events have to be processed while waiting:
// the driver's thread blocks in renderEnded until this thread has run onRenderEnd, so a plain wait
// here would never end.
void NaRenderWnd::stopAndWait() {
    if (m_driver->isBusy()) {
        m_driver->requestStop();
        while (m_driver->isBusy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    m_driver->wait();
}

// Closing during a render turns into a request to stop: the window stays open until the render has
// ended, then onRenderEnd hides it.
void NaRenderWnd::closeEvent(QCloseEvent* event) {
    if (m_driver->isBusy()) {
        m_hideWhenDone = true;
        stopRender();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// The frame's events are observed here and then passed on to the base class. The flag is cleared
// at the first show, so a later hiding and showing of the main window does not bring this window
// back.
bool NaRenderWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mainFrame && event->type() == QEvent::Show && m_showWithMainFrame) {
        m_showWithMainFrame = false;
        // Once the main window is on the screen.
        QTimer::singleShot(0, this, [this] {
            if (m_mainFrame && m_mainFrame->isVisible()) show();
        });
    }
    if (watched == m_mainFrame && event->type() == QEvent::Close) {
        // The program is closing: no render may outlive the document. The window stays as the
        // user left it until the settings are saved; it does not keep the program running.
        stopAndWait();
    }
    return QMainWindow::eventFilter(watched, event);
}

void NaRenderWnd::showCursorPosition(const QString& x, const QString& y) {
    m_statusX->setText(x);
    m_statusY->setText(y);
}

void NaRenderWnd::clearImage() {
    m_driver->clearImage();
    m_view->refreshImage();
}

// Returns an empty string when the user cancels. m_lastSaveExtension chooses the format offered:
// ".png" becomes "PNG" and selects filter 2, while an empty one offers bmp. The folder of the
// chosen file becomes the application's work folder for the next time.
QString NaRenderWnd::askSavePath() {
    CTalvixApp* app = CTalvixApp::instance();
    QString folder = app ? QString::fromStdWString(app->workFolder) : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString ext = m_lastSaveExtension.mid(1).toUpper();
    NaBmpFileIODlg dlg(false, ext.isEmpty() ? QStringLiteral("bmp") : ext, folder,
                       QString::fromUtf8(kFilter), this);
    const QStringList filters = QString::fromUtf8(kFilter).split(QStringLiteral(";;"));
    const QString lower = m_lastSaveExtension.toLower();
    const int index = lower == QStringLiteral(".jpg") ? 1 : lower == QStringLiteral(".png") ? 2 : 0;
    dlg.selectNameFilter(filters.value(index));
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dlg.exec() != QDialog::Accepted || dlg.path().isEmpty()) return QString();
    const QString path = dlg.path();
    if (app) app->SetWorkFolder(QFileInfo(path).absolutePath().toStdWString());
    return path;
}

void NaRenderWnd::onSaveImage() {
    const QString path = askSavePath();
    if (path.isEmpty()) return;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // A dot counts only after the last slash: "/a/pic.png" gives ".png", but in "/a.b/pic" the dot
    // belongs to the folder and the extension is empty. It is remembered for the next dialog.
    m_lastSaveExtension = dot > slash ? path.mid(dot) : QString();
    saveImageAs(path);
}

// Borrows m_lastSaveExtension to make the dialog offer bmp, and restores it before testing for a
// cancel, so that the format last used for pictures is not lost.
void NaRenderWnd::onSaveBuffer(bool depth) {
    const QString saved = m_lastSaveExtension;
    m_lastSaveExtension = QStringLiteral(".bmp");
    const QString path = askSavePath();
    m_lastSaveExtension = saved;
    if (path.isEmpty()) return;
    if (depth)
        saveDepthAs(path);
    else
        saveMaskAs(path);
}

namespace {

// Turns a failed write into a message and a false result. Other exception types than
// NaException<int> go on to the caller.
bool writeOrTell(const NaBmp& image, const QString& path, bool grey, QWidget* parent) {
    try {
        writeImageFile(image, path.toStdWString(), grey);
        return true;
    } catch (const NaException<int>& e) {
        std::wstring message;
        e.getMessage(message);
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, parent);
        return false;
    }
}

}  // namespace

bool NaRenderWnd::saveImageAs(const QString& path) {
    return writeOrTell(m_driver->image(), path, false, this);
}

// Returns false without a message when the render kept no mask; the menu entry is greyed in that
// case. The buffer is turned into a grey image of the picture's size before writing.
bool NaRenderWnd::saveMaskAs(const QString& path) {
    if (!m_driver->maskBuffer()) return false;
    NaBmp grey;
    maskToGrey(grey, m_driver->maskBuffer(), m_driver->imageWidth(), m_driver->imageHeight());
    return writeOrTell(grey, path, true, this);
}

bool NaRenderWnd::saveDepthAs(const QString& path) {
    if (!m_driver->depthBuffer()) return false;
    NaBmp grey;
    depthToGrey(grey, m_driver->depthBuffer(), m_driver->imageWidth(), m_driver->imageHeight());
    return writeOrTell(grey, path, true, this);
}

// Offers the picture in two forms, as a Qt image and as the bytes of a bmp file, so that the
// receiving program can take either. The clipboard takes over the mime data, which is why it is
// not deleted here.
void NaRenderWnd::copyImage() {
    if (m_driver->imageWidth() > 2048 || m_driver->imageHeight() > 2048) return;
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        naMessage(QStringLiteral("クリップボードを開くことが出来ません。"), QMessageBox::Warning,
                  this);
        return;
    }
    const std::vector<uint8_t> file = naEncodeClipboardBmpFile(m_driver->image());
    auto* data = new QMimeData;
    m_view->refreshImage();
    data->setImageData(bmpToQImage(m_driver->image()));
    data->setData(QStringLiteral("image/bmp"),
                  QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    clipboard->setMimeData(data);
}

// Returns false, with the window unchanged, if the driver does not take the size. Example for the
// width: a window of 500 with a viewport of 480 has 20 around it, so an image 320 wide asks for
// 320 + 20 + 1 = 341.
bool NaRenderWnd::resizeImage(int width, int height) {
    if (!m_driver->setImageSize(width, height)) return false;
    // The window follows the image: one pixel to spare around it, within the screen.
    const QSize client = m_view->maximumViewportSize();
    QSize outer(width + (this->width() - client.width()) + 1,
                height + (this->height() - client.height()) + 1);
    if (const QScreen* screen = this->screen()) {
        outer.setWidth(std::min(outer.width(), screen->size().width() - 50));
        outer.setHeight(std::min(outer.height(), screen->size().height() - 50));
    }
    // Comes after the limit by the screen, so the progress pane's least width wins if the two
    // conflict.
    outer.setWidth(std::max(outer.width(), m_progress->minimumSizeHint().width()));
    resize(outer);
    m_view->refreshImage();
    m_view->layoutView();
    updateActions();
    return true;
}

// The size chosen by the user belongs to the document, which is therefore marked as modified;
// resizeImage and setRenderImageSize do not do that.
bool NaRenderWnd::applyImageSize(int width, int height, bool) {
    if (!resizeImage(width, height)) return false;
    if (m_document) m_document->m_modified = true;
    return true;
}

void NaRenderWnd::getRenderImageSize(int& width, int& height) const {
    width = m_driver->imageWidth();
    height = m_driver->imageHeight();
}

// Ignored while a render runs, since the driver is then writing into the image.
void NaRenderWnd::setRenderImageSize(int width, int height) {
    if (m_driver->isBusy()) return;
    resizeImage(width, height);
}

void NaRenderWnd::applySettings(const NaAppSettings& settings) {
    // The reset switches both buffers off; a settings file may switch them on.
    m_driver->setPreserveAlpha(settings.render.preserveAlpha);
    m_driver->setPreserveDepth(settings.render.preserveDepth);
    updateActions();
    // The window's place comes from the settings once, at start-up; a later reset of the
    // settings leaves it where the user has put it.
    if (m_placed) return;
    m_placed = true;
    placeFromSettings(settings.windows);
}

// Example: in an area of 1024 x 768 at the origin, left -50 and right 2000 give a width of 2050,
// cut to 1024, and a left edge of 0. The std::max calls keep each upper bound from falling below
// the lower one, which std::clamp does not allow, even for a tiny or empty area.
QRect naRenderWindowPlacement(const NaWindowStates& w, const QRect& area) {
    // The size is taken in wide numbers, before anything is bounded: a file's numbers may be
    // any.
    const long long width = std::clamp<long long>((long long)w.renderRight - w.renderLeft, 100,
                                                  std::max(100, area.width()));
    const long long height = std::clamp<long long>((long long)w.renderBottom - w.renderTop, 100,
                                                   std::max(100, area.height()));
    const int left = std::clamp(w.renderLeft, area.left(), std::max(area.left(), area.right()));
    const int top = std::clamp(w.renderTop, area.top(), std::max(area.top(), area.bottom()));
    return NaKeepOnScreen::fittedInside(QRect(left, top, int(width), int(height)), QMargins(),
                                        area, QSize(100, 100));
}

// A maximised window ignores the stored rectangle, and with neither given the place from createFor
// stays. Without a screen an area of 1024 x 768 is assumed.
void NaRenderWnd::placeFromSettings(const NaWindowStates& w) {
    if (w.renderWindowMaximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else if (w.hasRenderWindowRect) {
        QRect area(0, 0, 1024, 768);
        if (const QScreen* sc = this->screen()) area = sc->availableGeometry();
        setWindowState(windowState() & ~Qt::WindowMaximized);
        // The window manager's frame is added once the window is shown; the window is fitted
        // again with it then.
        setGeometry(naRenderWindowPlacement(w, area));
    }
    // The window manager learns whose window this is when it is mapped, and the main window's
    // own window is made for good only when it is first shown: shown before it, the window
    // would belong to no window and fall behind the main window at the first click in a view.
    m_showWithMainFrame = w.renderWindowShown && m_mainFrame && !m_mainFrame->isVisible();
    // When showing is put off, visibility is left alone here; eventFilter shows the window after
    // the main frame.
    if (!m_showWithMainFrame) setVisible(w.renderWindowShown);
}

// The counterpart of placeFromSettings. A window still waiting for the main frame counts as shown,
// so saving early does not lose that wish. While maximised, the stored rectangle is left as it
// was.
void NaRenderWnd::collectSettings(NaAppSettings& settings) const {
    NaWindowStates& w = settings.windows;
    w.renderWindowShown = isVisible() || m_showWithMainFrame;
    w.renderWindowMaximized = isMaximized();
    if (!w.renderWindowMaximized) {
        const QRect r = geometry();
        w.hasRenderWindowRect = true;
        w.renderLeft = r.left();
        w.renderTop = r.top();
        // Stored as left plus width, because the placement takes right minus left as the width:
        // 100 and 500 give 600, and back 500. QRect::right() would be 599 and shrink the window by
        // a pixel at each save and load.
        w.renderRight = r.left() + r.width();
        w.renderBottom = r.top() + r.height();
    }
}

void NaRenderWnd::onImageSize() {
    NaImageSizeRequest request;
    request.width = m_driver->imageWidth();
    request.height = m_driver->imageHeight();
    // Lasts until the program ends and is not saved here. It takes the dialog's choice only after
    // the new size has been accepted.
    static bool matchViewAspect = false;
    request.matchViewAspect = matchViewAspect;
    if (m_manager) {
        request.screenWidth = m_manager->width();
        request.screenHeight = m_manager->height();
    }
    // The views are frozen and the main frame disabled while the dialog is open. Both are undone
    // before the result is looked at, so that a cancel releases them too.
    if (m_manager) m_manager->freezeViews();
    if (m_mainFrame) m_mainFrame->setEnabled(false);
    NaRenderWndBmpSizeDlg dlg(request, this);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (m_mainFrame) m_mainFrame->setEnabled(true);
    if (m_manager) m_manager->unfreezeViews();
    if (!ok) return;
    const NaImageSizeRequest& r = dlg.request();
    if (applyImageSize(r.width, r.height, r.matchViewAspect)) matchViewAspect = r.matchViewAspect;
}

// The sheet works on a copy of the settings made by openRenderSheet; the driver's own change only
// when the user accepts.
void NaRenderWnd::onRenderSettings() {
    if (m_driver->isBusy()) return;
    std::vector<std::wstring> eyeNames;
    if (m_document)
        for (const Na3DViewEyePosition* e : m_document->m_eyePositions)
            if (e) eyeNames.push_back(e->name);
    NaRenderSheetData data = openRenderSheet(
        m_driver->settings(), m_manager ? m_manager->getMiniViewCount() : 0, eyeNames);
    data.document = m_document;
    data.imageWidth = m_driver->imageWidth();
    data.imageHeight = m_driver->imageHeight();
    // Gives the sheet the same choice of camera that viewSetup uses, so both agree on what a
    // viewpoint means. It captures this window and reads manager and document at the time of the
    // call.
    data.camera = [this](int kind, int miniView, const std::wstring& eyeName) {
        return cameraForChoice(m_manager, m_document, kind, miniView, eyeName);
    };
    if (Na3DView* main = m_manager ? m_manager->getMainView() : nullptr) {
        float r, g, b;
        main->frame->getBackgroundColor(r, g, b);
        // Scales 0..1 to 0..255, dropping the fraction and bounding values outside. Red goes into
        // the lowest byte: 1.0, 0.5 and 0 give 255, 127 and 0, together 0x007FFF.
        auto byteOf = [](float c) { return uint32_t(std::clamp(int(c * 255), 0, 255)); };
        data.viewBackgroundColor = byteOf(r) | byteOf(g) << 8 | byteOf(b) << 16;
    }
    if (m_manager) m_manager->freezeViews();
    if (m_mainFrame) m_mainFrame->setEnabled(false);
    NaRenderWndSetupSheet sheet(data, this);
    const bool ok = sheet.exec() == QDialog::Accepted;
    if (m_mainFrame) m_mainFrame->setEnabled(true);
    if (m_manager) m_manager->unfreezeViews();
    if (ok) applyRenderSettings(sheet.data());
}

// Takes over the accepted sheet and marks the document as modified.
void NaRenderWnd::applyRenderSettings(const NaRenderSheetData& data) {
    NaRenderSettings updated = closeRenderSheet(data);
    // The buffers follow their switches: made or freed only when a switch changes.
    const bool alpha = updated.preserveAlpha, depth = updated.preserveDepth;
    NaRenderSettings& settings = m_driver->settings();
    // The old switches are kept through the assignment, and the new values go in by the two driver
    // calls below. Assigned directly, a switch would already hold its new value before the driver
    // has made or freed the buffer.
    updated.preserveAlpha = settings.preserveAlpha;
    updated.preserveDepth = settings.preserveDepth;
    settings = updated;
    m_driver->setPreserveAlpha(alpha);
    m_driver->setPreserveDepth(depth);
    if (m_document) m_document->m_modified = true;
    if (m_manager) m_manager->redrawViews(0);
    updateActions();
}
