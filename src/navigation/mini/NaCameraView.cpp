/*
 * Draws the document's scene in a small OpenGL widget with its own camera and handles the mouse,
 * keys and commands that steer it. Left and right buttons go to an exchangeable listener, which
 * selectTool() replaces, while the middle button and the wheel move the camera directly. Camera
 * changes end in repaintNow(), and paintGL() then draws at once or requests a drawing and shows
 * the image at hand. The angles are kept both here and in the frame, so they have to be set
 * through setViewAngles(). Freezing locks the scene and shows a captured image until unfreeze().
 */
#include "navigation/mini/NaCameraView.h"

#include <GL/gl.h>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QStatusTipEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/NaBmp.h"
#include "foundation/NaConstants.h"
#include "navigation/NaCameraEdit.h"
#include "navigation/NaNavigationMath.h"
#include "navigation/mini/NaCameraFrame.h"
#include "navigation/mini/NaM3DHandlers.h"
#include "resources/NaStrings.h"
#include "view/Na3DView.h"
#include "view/NaFrozenImage.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

NaCameraView::NaCameraView(Na3DViewManager* manager, NaCameraFrame* owner, QWidget* parent)
    : QOpenGLWidget(parent),
      m_manager(manager),
      m_owner(owner),
      m_frame(new NaOpenGLFrame(this)),
      m_listener(std::make_unique<NaM3DNormalHandler>(this)) {
    // The format has to be set before the widget gets its context; later it would have no effect.
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setDepthBufferSize(24);
    setFormat(f);
    setObjectName(QStringLiteral("miniView"));
    // Without tracking, Qt would report moves only while a button is held, and the listener would
    // miss the others.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_frame->setViewAngles(m_angles[0], m_angles[1], m_angles[2]);
    m_frame->setDrawTransparency(true);
    m_frame->setAutoFit(false);
    setCursorFromListener();
}

NaCameraView::~NaCameraView() {
    // The base class destroys the context after this destructor has run; the connection must be
    // gone by then, or releaseFrame would use the deleted frame.
    if (QOpenGLContext* c = context()) disconnect(c, nullptr, this, nullptr);
    m_listener.reset();
    releaseFrame();
    delete m_frame;
}

void NaCameraView::releaseFrame() {
    // Cleared first, so that resizing and painting leave the frame alone until initializeGL has
    // run again.
    m_created = false;
    m_frame->release();
}

int NaCameraView::clientWidth() const {
    // Qt gives logical sizes, the frame works in device pixels: a width of 240 at a ratio of 1.25
    // gives 300.
    return static_cast<int>(std::lround(width() * devicePixelRatioF()));
}
int NaCameraView::clientHeight() const {
    return static_cast<int>(std::lround(height() * devicePixelRatioF()));
}

void NaCameraView::initializeGL() {
    // When init fails m_created stays false, and paintGL draws nothing unless the view is frozen.
    if (!m_frame->init(Na3DView::drawsToWindow(), context())) return;
    m_frame->setDrawTransparency(true);
    m_frame->setAutoFit(false);
    m_frame->resize(clientWidth(), clientHeight());
    // Makes the widget's own context current again in case the frame's work has switched it.
    makeCurrent();
    // A direct connection runs releaseFrame inside the signal, while the context still exists. Qt
    // also destroys the context when the widget moves to another top-level window, as a pane does
    // when it floats, and then calls initializeGL again.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &NaCameraView::releaseFrame,
            Qt::DirectConnection);
    m_created = true;
}

void NaCameraView::resizeGL(int, int) {
    if (!m_created) return;
    m_frame->resize(clientWidth(), clientHeight());
    makeCurrent();
}

void NaCameraView::presentedImageChanged() {
    // Tells paintGL that this paint is for an image already drawn, so that it shows the image
    // instead of requesting another drawing.
    ++m_pendingShows;
    update();
}

void NaCameraView::paintGL() {
    // Tested before anything else, since a frozen view must not touch the locked scene.
    if (m_frozen) {
        naDrawFrozenImage(m_frozenImage, clientWidth(), clientHeight());
        return;
    }
    if (!m_created) return;
    if (m_pendingShows > 0) {
        // Set to zero rather than counted down, because Qt may merge several update() calls into
        // one paint: three pending images need one showing, that of the latest.
        m_pendingShows = 0;
        showPresentedImage();
        return;
    }
    const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (doc && (doc->m_sceneChanged || doc->m_textureListChanged)) {
        // The editing views take the change first; until then only the background shows.
        float r, g, b;
        m_frame->getBackgroundColor(r, g, b);
        // Lifts the colour slightly and cuts it to a step of 1/255: 0.5 gives 0.51 * 255 = 130.05,
        // so 130/255.
        auto level = [](float c) { return static_cast<int>((c + 0.01f) * 255) / 255.0f; };
        glViewport(0, 0, clientWidth(), clientHeight());
        glClearColor(level(r), level(g), level(b), 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // The camera's viewport can lag behind the widget, for instance when the pixel ratio changes
    // but the logical size does not.
    if (m_frame->getCamera()->viewportWidth != clientWidth() ||
        m_frame->getCamera()->viewportHeight != clientHeight())
        m_frame->resize(clientWidth(), clientHeight());
    if (!m_manager || m_manager->isSynchronousDrawing()) {
        m_frame->drawNow();
    } else {
        // A drawing still running is for an outdated camera or scene, so it is dropped before the
        // new one is requested. What is shown below is then the image available so far.
        m_frame->abortDraw();
        m_frame->requestDraw();
    }
    makeCurrent();
    showPresentedImage();
}

void NaCameraView::showPresentedImage() {
    m_frame->drawPresentedImage(clientWidth(), clientHeight());
}

void NaCameraView::repaintNow() {
    // Pending showings are dropped, otherwise the paint would show the old image and skip the
    // drawing that the changed camera needs.
    m_pendingShows = 0;
    repaint();
}

void NaCameraView::capture() {
    // Qt lets only a visible widget grab the mouse.
    if (isVisible()) grabMouse();
}

void NaCameraView::releaseCapture() {
    releaseMouse();
}

// ---- camera ----

void NaCameraView::setViewAngles(double a1, double a2, double a3) {
    // The wrapped values go to both copies; setting the frame's angles alone would leave
    // getAngles() and the next middle drag with old ones.
    m_angles[0] = NaNavMath::wrapAngle(a1);
    m_angles[1] = NaNavMath::wrapAngle(a2);
    m_angles[2] = NaNavMath::wrapAngle(a3);
    m_frame->setViewAngles(m_angles[0], m_angles[1], m_angles[2]);
}

void NaCameraView::getAngles(double& a1, double& a2, double& a3) const {
    a1 = m_angles[0];
    a2 = m_angles[1];
    a3 = m_angles[2];
}

void NaCameraView::setCursorFromListener() {
    setCursor(m_listener ? m_listener->getCursor() : QCursor(Qt::ArrowCursor));
}

// ---- freezing ----

void NaCameraView::freeze() {
    // Freezing does not nest: a second call changes nothing, so the scene is locked once and a
    // single unfreeze() releases it.
    if (m_frozen) return;
    m_frame->waitForDraw();
    m_frame->abortDraw();
    m_frame->lockScene();
    m_frozenImage = QImage();
    // In other cases the image stays empty, and paintGL is handed that empty image while the view
    // is frozen.
    if (m_created && m_frame->isToWindow()) {
        naCaptureFrozenImage(*m_frame, m_frozenImage);
    }
    m_frozen = true;
}

void NaCameraView::unfreeze() {
    if (!m_frozen) return;
    // Does not repaint; the caller asks for that, as NaCameraFrame::unfreeze() does.
    m_frozenImage = QImage();
    m_frozen = false;
    m_frame->unlockScene();
}

// ---- mouse ----

bool NaCameraView::event(QEvent* e) {
    // The frame's accelerators F, S and T come before the main window's shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() == Qt::NoModifier &&
            (k->key() == Qt::Key_F || k->key() == Qt::Key_S || k->key() == Qt::Key_T)) {
            // Accepting the override makes Qt deliver the key to keyPressEvent as an ordinary
            // press instead of triggering a shortcut.
            e->accept();
            return true;
        }
    }
    return QOpenGLWidget::event(e);
}

void NaCameraView::keyPressEvent(QKeyEvent* e) {
    if (e->modifiers() == Qt::NoModifier) {
        switch (e->key()) {
            case Qt::Key_F:
                onCommand(33196);
                return;
            case Qt::Key_S:
                onCommand(33197);
                return;
            case Qt::Key_T:
                onCommand(33198);
                return;
            default:
                break;
        }
    }
    QOpenGLWidget::keyPressEvent(e);
}

void NaCameraView::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::MiddleButton) {
        middlePress(p);
        return;
    }
    // While the middle button drags, other buttons are kept from the listener, so two ways of
    // moving the camera cannot mix.
    if (m_middleDrag) return;
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        setFocus();
        const bool left = e->button() == Qt::LeftButton;
        // The listener is told 1 for the left button and 2 for the right, with a flag for the one
        // that went down.
        m_listener->mousePressed(NaMouseEvent(p.x(), p.y(), left ? 1 : 2, left, !left));
    }
}

void NaCameraView::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::MiddleButton) {
        if (m_middleDrag) {
            m_middleDrag = false;
            releaseMouse();
        }
        return;
    }
    if (m_middleDrag) return;
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        const bool left = e->button() == Qt::LeftButton;
        m_listener->mouseReleased(NaMouseEvent(p.x(), p.y(), left ? 1 : 2, left, !left));
    }
}

void NaCameraView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (m_middleDrag) return;
    const QPoint p = e->position().toPoint();
    // Qt sends a double click in place of the second press, so the listener gets no mousePressed
    // for it.
    if (e->button() == Qt::LeftButton)
        m_listener->mouseDoubleClicked(NaMouseEvent(p.x(), p.y(), 1, false, false));
    else if (e->button() == Qt::RightButton)
        m_listener->mouseDoubleClicked(NaMouseEvent(p.x(), p.y(), 2, false, false));
}

void NaCameraView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (m_middleDrag) {
        middleMove(p, e->modifiers());
        return;
    }
    m_listener->mouseMoved(NaMouseEvent(p.x(), p.y(), 0, false, false));
}

void NaCameraView::middlePress(const QPoint& p) {
    if (m_middleDrag) return;
    setFocus();
    m_middlePress = p;
    capture();
    // The second and third angles are enough, because middleMove() sets the first to 0.
    m_middleAngles[0] = m_angles[1];
    m_middleAngles[1] = m_angles[2];
    double s;
    m_frame->getScaleAndShift(s, m_middleShift[0], m_middleShift[1]);
    m_frame->getViewBox(m_middleBox);
    m_middleDrag = true;
}

void NaCameraView::middleMove(const QPoint& p, Qt::KeyboardModifiers mods) {
    const double w = clientWidth(), h = clientHeight();
    // Guards the divisions by width and height below.
    if (w <= 0 || h <= 0) return;
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) {
        double box[6];
        // A fresh copy of the box from the press is moved by the whole distance dragged, so the
        // steps do not pile up rounding. The modifiers are read at each move, so panning can begin
        // or stop in mid-drag.
        std::copy(m_middleBox, m_middleBox + 6, box);
        {
            NaCameraEdit edit(m_frame);
            NaNavMath::moveBox(
                box, NaNavMath::panOffset(edit.camera(), m_middlePress.x(), m_middlePress.y(),
                                          p.x(), p.y(), w, h, 10));
            edit.camera().fitToBox(box);
        }
    } else {
        // A drag over the full height is a whole turn. With h = 400, moving down by 100 takes 90
        // degrees off: a starting angle of 30 becomes -60 before wrapping. The third angle follows
        // the width in the same way.
        const double second =
            NaNavMath::wrapByTurns(m_middleAngles[0] - (p.y() - m_middlePress.y()) / h * 360);
        const double third =
            NaNavMath::wrapByTurns(m_middleAngles[1] - (p.x() - m_middlePress.x()) / w * 360);
        setViewAngles(0, second, third);
    }
    repaintNow();
}

void NaCameraView::wheelEvent(QWheelEvent* e) {
    // Accepted even during a middle drag, so the wheel does not go on to a parent widget.
    e->accept();
    if (m_middleDrag) return;
    const int d = e->angleDelta().y();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (!ctrl && !shift) {
        double s, sx, sy;
        m_frame->getScaleAndShift(s, sx, sy);
        m_frame->setScaleAndShift(NaNavMath::wheelZoomScale(s, d), sx, sy);
    } else {
        const double w = clientWidth(), h = clientHeight();
        // One wheel notch is usually 120, so with a shorter side of 400 the pan is -120 / 3 *
        // 0.001 * 400 = -16 pixels.
        const double amount = -d / 3.0 * 0.001 * std::min(w, h);
        // Ctrl pans along x and Shift along y; with both held, Ctrl wins.
        const double px = ctrl ? amount : 0.0, py = ctrl ? 0.0 : amount;
        NaCameraEdit edit(m_frame);
        NaNavMath::moveTarget(edit.camera(),
                              NaNavMath::panOffset(edit.camera(), 0, 0, px, py, w, h, 15));
    }
    repaintNow();
}

// ---- commands ----

void NaCameraView::selectTool(int tool) {
    auto make = [this](int t) -> std::unique_ptr<NaCameraViewHandler> {
        switch (t) {
            case 1:
                return std::make_unique<NaM3DExpandHandler>(this);
            case 2:
                return std::make_unique<NaM3DExpandWithDragHandler>(this);
            case 3:
                return std::make_unique<NaM3DMoveHandler>(this);
            default:
                return std::make_unique<NaM3DNormalHandler>(this);
        }
    };
    if (tool == 0) {
        m_listener = make(0);
        m_previousTool = m_tool;
        m_tool = 0;
    } else if (tool == m_tool) {
        // Choosing the active tool again goes back to the previous one. From tool 1, choosing 3
        // stores 1 as previous, and choosing 3 again returns to 1. Previous is then still 1, so
        // choosing 1 once more would lead back to itself; it is set to 0 here, and the turn tool
        // follows.
        if (m_previousTool == tool) m_previousTool = 0;
        m_listener = make(m_previousTool);
        m_tool = m_previousTool;
    } else {
        m_listener = make(tool);
        m_previousTool = m_tool;
        m_tool = tool;
    }
    // The new listener brings its own cursor, and the toolbar has to show the tool now in force.
    setCursorFromListener();
    if (m_owner) m_owner->updateButtons();
}

bool NaCameraView::isCommandChecked(unsigned id) const {
    switch (id) {
        case 33188:
        case 33189:
        case 33190:
        case 33191:
            // The four tool commands are consecutive, so 33188 to 33191 stand for tools 0 to 3.
            return m_tool == static_cast<int>(id - 33188);
        case 33195:
            return m_frame->isPerspective();
        case 33199:
            return m_frame->m_wireframe;
        case 33200:
            return m_frame->m_showSelection;
        default:
            return false;
    }
}

bool NaCameraView::allFiguresBox(double box[6]) const {
    const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    // Started inside out, so that the first box taken in replaces both bounds.
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    bool any = false;
    if (doc) {
        for (Na3DViewFigureBase* f : doc->m_figures) {
            NaOpenGLFrame_DrawObject* d = f->getDrawObject();
            if (!d) continue;
            double b[6];
            d->getBoundingBox(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
            for (int k = 0; k < 3; ++k) {
                // The draw object gives its three maxima first, then its three minima; the result
                // below alternates them by axis, as fitToBox gets it.
                max[k] = std::max(max[k], b[k]);
                min[k] = std::min(min[k], b[3 + k]);
            }
            any = true;
        }
    }
    // With no figure drawn, or bounds still inside out on some axis, a cube from -20 to 20 is
    // used. The function therefore returns true in either case and `box` is filled.
    if (!any || max[0] < min[0] || max[1] < min[1] || max[2] < min[2]) {
        const double empty[6] = {20, -20, 20, -20, 20, -20};
        std::copy(empty, empty + 6, box);
        return true;
    }
    const double out[6] = {max[0], min[0], max[1], min[1], max[2], min[2]};
    std::copy(out, out + 6, box);
    return true;
}

bool NaCameraView::selectionBox(double box[6]) const {
    const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (!doc) return false;
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    bool any = false;
    // Takes in single points, so figure boxes and the points of selected parts can share one
    // running box.
    auto grow = [&](const Na3DPoint& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            max[k] = std::max(max[k], c[k]);
            min[k] = std::min(min[k], c[k]);
        }
        any = true;
    };
    for (Na3DViewFigureBase* f : doc->m_figures) {
        if (f->isSelected()) {
            double b[6];
            f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            // Both corners go through grow(), so it does not matter which of them holds the
            // maxima.
            grow(Na3DPoint(b[0], b[1], b[2]));
            grow(Na3DPoint(b[3], b[4], b[5]));
            continue;
        }
        const int type = f->getType();
        // A figure not selected as a whole can still count through its selected parts, but just
        // for these three types.
        if (type != kFigPolyline && type != kFigTriangleMesh && type != kFigSubdivisionSurface)
            continue;
        const int parts = f->getPartCount();
        for (int i = 0; i < parts; ++i) {
            if (!f->isPartSelected(i)) continue;
            std::vector<Na3DPoint> points;
            f->getPartPoints(i, points);
            for (const Na3DPoint& p : points) grow(p);
        }
    }
    // Reached with nothing selected, or when the selected parts gave no points; `box` is then left
    // unset and must not be used.
    if (!any) return false;
    const double out[6] = {max[0], min[0], max[1], min[1], max[2], min[2]};
    std::copy(out, out + 6, box);
    return true;
}

void NaCameraView::fitTo(const double box[6]) {
    {
        NaCameraEdit edit(m_frame);
        // Scale and shift go back to neutral before the fit, or an earlier zoom would still apply
        // to the fitted view. The edit ends with the block, before the repaint.
        edit.camera().setScaleAndShift(1.0, 0, 0);
        edit.camera().fitToBox(box);
    }
    repaintNow();
}

bool NaCameraView::onCommand(unsigned id) {
    switch (id) {
        case 33188:
        case 33189:
        case 33190:
        case 33191:
            selectTool(static_cast<int>(id - 33188));
            return true;
        case 33192: {
            double box[6];
            // The result can be ignored, because the box is filled even for an empty document.
            allFiguresBox(box);
            fitTo(box);
            return true;
        }
        case 33193: {
            double box[6];
            if (!selectionBox(box)) {
                naMessage(QStringLiteral("この操作は、図形を選択してから行って下さい。"),
                          QMessageBox::Warning, this);
                // The command counts as handled although nothing was fitted; false is kept for
                // unknown ids.
                return true;
            }
            fitTo(box);
            return true;
        }
        case 33194:
            if (m_owner) m_owner->matchEditingView();
            return true;
        case 33195:
            m_frame->abortDraw();
            m_frame->setPerspective(!m_frame->isPerspective(), m_perspectiveAngle);
            // Switching the projection also drops the zoom and shift made in the other one.
            m_frame->setScaleAndShift(1.0, 0, 0);
            if (m_owner) m_owner->updateButtons();
            repaintNow();
            return true;
        case 33196:
        case 33197:
        case 33198: {
            const double* a = id == 33196   ? NaNavMath::kFrontView
                              : id == 33197 ? NaNavMath::kSideView
                                            : NaNavMath::kTopView;
            // Front, side and top views are shown in parallel projection, so the perspective
            // button may have to be unchecked below.
            m_frame->setPerspective(false, m_perspectiveAngle);
            setViewAngles(a[0], a[1], a[2]);
            if (m_owner) m_owner->updateButtons();
            repaintNow();
            return true;
        }
        case 33199:
            m_frame->abortDraw();
            m_frame->setWireframe(!m_frame->m_wireframe);
            repaintNow();
            return true;
        case 33200:
            m_frame->abortDraw();
            m_frame->m_showSelection = !m_frame->m_showSelection;
            repaintNow();
            return true;
        case 33201:
            // The hook is set by the owning frame; without one the command does nothing but still
            // counts as handled.
            if (eyePositionHook) eyePositionHook();
            return true;
        default:
            return false;
    }
}

void NaCameraView::showContextMenu(const QPoint& at) {
    QMenu menu(this);
    struct Item {
        unsigned id;
        const char* text;
    };
    // Qt shows the text after the tab in the shortcut column without registering a shortcut; the
    // keys themselves are handled in keyPressEvent().
    const Item items[6] = {{33199, "ワイヤーフレーム"}, {33200, "選択の表示"},
                           {33201, "視点位置..."},      {33198, "平面\tT"},
                           {33196, "正面\tF"},          {33197, "側面\tS"}};
    for (const Item& item : items) {
        QAction* a = menu.addAction(QString::fromUtf8(item.text));
        const unsigned id = item.id;
        if (id == 33199 || id == 33200) {
            a->setCheckable(true);
            a->setChecked(isCommandChecked(id));
        }
        a->setStatusTip(commandPrompt(id));
        connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
    }
    // A menu that no menu bar opened keeps its items' prompts to itself: they go up from the
    // view instead, to the status bar its window shows them in, and go when the menu closes.
    const auto say = [this](const QString& text) {
        QStatusTipEvent tip(text);
        QCoreApplication::sendEvent(this, &tip);
    };
    connect(&menu, &QMenu::hovered, this, [say](QAction* a) { say(a->statusTip()); });
    // exec() returns when the menu has closed, so the menu and the lambda may live on the stack.
    menu.exec(mapToGlobal(at));
    say(QString());
}

QString NaCameraView::commandPrompt(unsigned id) {
    const char* s = NaStrings::commandString(id);
    if (!s) return {};
    const QString all = QString::fromUtf8(s);
    // The prompt is the part before the first line break. Without one indexOf gives -1, and
    // left(-1) returns the whole string.
    return all.left(all.indexOf(QLatin1Char('\n')));
}
