// The 3D view window on a real display: painting through the frame, the paint's error path,
// opening and closing views with the drawing thread, angles and options, mouse navigation,
// drag constraints, and turning window points into world points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "ViewTestHost.h"
#include "foundation/Na3DArc.h"
#include "foundation/NaConstants.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/NaFrozenImage.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace view_test_file {

namespace {

constexpr uint32_t kDrawnRed = 0x000000FE;

void processUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct ViewFixture {
    TestViewHost host;
    std::unique_ptr<Na3DView> view;

    explicit ViewFixture(int w = 200, int h = 160) {
        view = std::make_unique<Na3DView>(&host);
        host.view = view.get();
        view->resize(w, h);
        view->show();
        processUntil([&] {
            return view->isValid() && view->isCreated() && view->windowHandle() &&
                   view->windowHandle()->isExposed();
        });
    }
    ~ViewFixture() {
        host.view = nullptr;
        view.reset();
    }
    // Looks along -X at the cube -half..half: Y right, Z up.
    void sideView(double half) {
        view->frame->setAutoFit(false);
        view->setViewAnglesNow(0, 0, 0);
        const double box[6] = {half, -half, half, -half, half, -half};
        view->frame->fitToBox(box);
    }
    void topView(double half) {
        view->frame->setAutoFit(false);
        view->setViewAnglesNow(0, -90, -90);
        const double box[6] = {half, -half, half, -half, half, -half};
        view->frame->fitToBox(box);
    }
    QImage grab() { return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
};

uint32_t packedAt(const QImage& img, const Na3DView& view, const Na3DPoint& p) {
    double x, y;
    view.frame->worldToScreen(x, y, p);
    const QRgb c = img.pixel(static_cast<int>(x), static_cast<int>(y));
    return static_cast<uint32_t>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

void sendMouse(Na3DView& v, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), v.mapToGlobal(QPointF(p)), button, buttons, mods);
    QApplication::sendEvent(&v, &e);
}

void sendWheel(Na3DView& v, QPoint p, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWheelEvent e(QPointF(p), v.mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&v, &e);
}

}  // namespace

TEST(ViewTest, PaintShowsTheSceneWhereTheCameraPutsIt) {
    for (bool synchronous : {true, false}) {
        ViewFixture f;
        f.sideView(1);
        f.host.doc.m_figures.push_back(
            new TestGeomFigure(makeTriangle({0, -1, -1}, {0, 1, -1}, {0, -1, 1}), kFigTriangle));
        loadFigures(*f.view, f.host.doc);
        f.view->synchronousDrawing = synchronous;
        f.view->redraw();
        if (!synchronous) processUntil([&] { return f.view->frame->threadPassCount() >= 1; });
        f.view->frame->waitForDraw();
        const QImage img = f.grab();
        EXPECT_TRUE(colorNear(packedAt(img, *f.view, {0, -0.7, -0.7}), kDrawnRed))
            << "synchronous " << synchronous << " " << std::hex
            << packedAt(img, *f.view, {0, -0.7, -0.7});
        EXPECT_TRUE(colorNear(packedAt(img, *f.view, {0, 0.7, 0.7}), 0x00003300));
        EXPECT_GT(f.host.overlays, 0);
        EXPECT_EQ(f.view->frame->lockCount(), 0);
    }
}

TEST(ViewTest, FailedPaintReportsAndGivesTheSceneLockBack) {
    ViewFixture f;
    f.sideView(1);
    f.host.failNextRefresh = true;
    f.grab();
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].rfind(L"OnPaint: Error ", 0), 0u);
    EXPECT_EQ(f.view->frame->lockCount(), 0);
    EXPECT_FALSE(f.view->painting);
    // The next paint goes through and a document change can lock the scene again.
    f.host.doc.m_figures.push_back(
        new TestGeomFigure(makeTriangle({0, -1, -1}, {0, 1, -1}, {0, -1, 1}), kFigTriangle));
    loadFigures(*f.view, f.host.doc);
    const QImage img = f.grab();
    EXPECT_TRUE(colorNear(packedAt(img, *f.view, {0, -0.7, -0.7}), kDrawnRed));
}

TEST(ViewTest, ViewsOpenAndCloseRepeatedlyWithTheDrawingThread) {
    for (int round = 0; round < 8; ++round) {
        ViewFixture f(120, 90);
        f.sideView(1);
        f.host.doc.m_figures.push_back(
            new TestGeomFigure(makeTriangle({0, -1, -1}, {0, 1, -1}, {0, -1, 1}), kFigTriangle));
        loadFigures(*f.view, f.host.doc);
        f.view->synchronousDrawing = round % 2 == 0;
        f.view->redraw();
        QApplication::processEvents();
        EXPECT_TRUE(f.view->frame->isDrawingThreadRunning());
        NaOpenGLFrame* frame = f.view->frame;
        f.host.view = nullptr;
        f.view.reset();  // joins the drawing thread before the frame goes away
        (void)frame;
    }
}

TEST(ViewTest, FrozenViewKeepsShowingTheImageTakenAtFreezing) {
    ViewFixture f;
    f.sideView(1);
    f.host.doc.m_figures.push_back(
        new TestGeomFigure(makeTriangle({0, -1, -1}, {0, 1, -1}, {0, -1, 1}), kFigTriangle));
    loadFigures(*f.view, f.host.doc);
    f.grab();
    f.view->updateCachedBitmap();
    EXPECT_EQ(f.view->frame->lockCount(), 1);
    static_cast<TestGeomFigure*>(f.host.doc.m_figures[0])->m_color = 0x00FF0000;
    static_cast<TestGeomDrawObject*>(f.host.doc.m_figures[0]->m_drawObject)->color = 0x00FF0000;
    QImage img = f.grab();
    EXPECT_TRUE(colorNear(packedAt(img, *f.view, {0, -0.7, -0.7}), kDrawnRed));
    f.view->releaseCachedBitmap();
    EXPECT_EQ(f.view->frame->lockCount(), 0);
    img = f.grab();
    EXPECT_TRUE(colorNear(packedAt(img, *f.view, {0, -0.7, -0.7}), 0x00FE0000));
}

// The kept picture of a frozen view is drawn pixel for pixel from the lower-left corner, its
// first row at the bottom; the rest of the window is left as it was.
TEST(ViewTest, FrozenImageIsDrawnFromTheLowerLeftCorner) {
    ViewFixture f;
    f.grab();
    QImage image(4, 2, QImage::Format_RGBA8888);
    for (int x = 0; x < 4; ++x) {
        image.setPixelColor(x, 0, QColor(200, 10 * x, 30));
        image.setPixelColor(x, 1, QColor(5, 60, 10 * x + 100));
    }
    f.view->makeCurrent();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    naDrawFrozenImage(image, f.view->clientWidth(), f.view->clientHeight());
    std::vector<uint8_t> read(4 * 3 * 4);
    glReadPixels(0, 0, 4, 3, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    f.view->doneCurrent();
    EXPECT_EQ(0, std::memcmp(read.data(), image.constBits(), 4 * 2 * 4));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(read[4 * (8 + x)], 0) << "above the picture " << x;
}

TEST(ViewTest, AnglesAreWrappedOnTheFreeViewOnly) {
    ViewFixture f;
    f.view->setViewAngles(0, -190, 370);
    double a0, a1, a2;
    f.view->getViewAngles(a0, a1, a2);
    EXPECT_DOUBLE_EQ(a1, 170);
    EXPECT_DOUBLE_EQ(a2, 10);
    f.view->frame->getViewAngles(a0, a1, a2);
    EXPECT_DOUBLE_EQ(a1, 170);

    f.view->setViewKind(4);
    f.view->setViewAngles(0, 30, 30);
    f.view->getViewAngles(a0, a1, a2);
    EXPECT_DOUBLE_EQ(a1, 170);
    EXPECT_EQ(f.view->moveMode, 0);
    EXPECT_EQ(f.view->rotateMode, 6);
    EXPECT_FALSE(f.view->pickOnFigures);
    EXPECT_FALSE(f.view->setPerspective(true, 30));
    // The top view changes modes and plane, not the angles of a fixed view.
    f.view->setViewKind(2);
    f.view->setTopView();
    EXPECT_EQ(f.view->moveMode, 0);
    EXPECT_EQ(f.view->rotateMode, 5);
    EXPECT_NEAR(f.view->drawingPlane.getPoint2().y, 100, 1e-12);
    f.view->getViewAngles(a0, a1, a2);
    EXPECT_DOUBLE_EQ(a1, 170);
    // An unknown kind changes only the kind.
    f.view->showDrawingPlane = false;
    f.view->setViewKind(7);
    EXPECT_EQ(f.view->viewKind, 7);
    EXPECT_FALSE(f.view->showDrawingPlane);
}

TEST(ViewTest, InputOptionsKeepTheirRules) {
    ViewFixture f;
    struct Case {
        bool figures, plane, cursor;
        bool expFigures, expPlane, expCursor;
    };
    const Case cases[] = {
        {false, false, false, true, false, false},  // nothing on: figures
        {true, false, true, true, false, false},    // cursor only alone
        {false, true, true, false, true, false},
        {false, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        Na3DView::InputOptions o;
        o.pickOnFigures = c.figures;
        o.pickOnDrawingPlane = c.plane;
        o.pickAt3DCursor = c.cursor;
        f.view->setInputOptions(o);
        const auto r = f.view->getInputOptions();
        EXPECT_EQ(r.pickOnFigures, c.expFigures);
        EXPECT_EQ(r.pickOnDrawingPlane, c.expPlane);
        EXPECT_EQ(r.pickAt3DCursor, c.expCursor);
    }
}

TEST(ViewTest, EditLightDirection) {
    ViewFixture f;
    f.view->setEditLightDirection(-45, 0);
    EXPECT_NEAR(f.view->frame->m_lightDirection[0], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(f.view->frame->m_lightDirection[1], 0, 1e-6);
    EXPECT_NEAR(f.view->frame->m_lightDirection[2], std::sqrt(0.5), 1e-6);
    f.view->frame->m_lightFollowsView = false;
    const Na3DPoint d = f.view->getEditLightVector();
    EXPECT_NEAR(d.z, std::sqrt(0.5), 1e-6);
}

TEST(ViewTest, ClipModesHideOneSideOfTheDrawingPlane) {
    ViewFixture f;
    f.sideView(2);
    // Plane z = 0 with normal +Z; one triangle above, one lying on the plane (edge-on here, so
    // seen from the side as a line), one below.
    f.host.doc.m_figures.push_back(
        new TestGeomFigure(makeTriangle({0, -1, 0.5}, {0, 1, 0.5}, {0, 0, 1.5}), kFigTriangle));
    f.host.doc.m_figures.push_back(
        new TestGeomFigure(makeTriangle({0, -1, -1.5}, {0, 1, -1.5}, {0, 0, -0.5}), kFigTriangle));
    loadFigures(*f.view, f.host.doc);
    struct Case {
        int mode;
        bool above, below;
    };
    for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}}) {
        f.view->clipMode = c.mode;
        const QImage img = f.grab();
        EXPECT_EQ(colorNear(packedAt(img, *f.view, {0, 0, 1}), kDrawnRed), c.above) << c.mode;
        EXPECT_EQ(colorNear(packedAt(img, *f.view, {0, 0, -1}), kDrawnRed), c.below) << c.mode;
    }
    // Mode 2 keeps what lies on the plane itself.
    double plane[4];
    f.view->clipMode = 2;
    f.grab();
    EXPECT_TRUE(f.view->getClipPlane(plane));
    EXPECT_DOUBLE_EQ(plane[2], -1.0);
}

TEST(ViewTest, RenderRangeFitsTheRenderAspect) {
    struct Case {
        int w, h, rw, rh;
        int l, t, r, b;
    };
    const Case cases[] = {{400, 300, 640, 480, 0, 0, 399, 299},
                          {400, 400, 640, 480, 0, 50, 399, 349}};
    for (const auto& c : cases) {
        ViewFixture f(c.w, c.h);
        f.host.renderW = c.rw;
        f.host.renderH = c.rh;
        f.view->showRenderRange = true;
        f.view->renderRangeColor = 0x00FFFFFF;
        f.sideView(1);
        const QImage img = f.grab();
        // The outline runs along the stored rectangle.
        const QRgb top = img.pixel((c.l + c.r) / 2, c.t);
        const QRgb left = img.pixel(c.l, (c.t + c.b) / 2);
        EXPECT_GT(qRed(top), 200) << c.w << "x" << c.h;
        EXPECT_GT(qRed(left), 200);
        if (c.t > 2) {
            EXPECT_LT(qRed(img.pixel((c.l + c.r) / 2, c.t - 2)), 50);
        }
    }
}

TEST(ViewTest, WheelZoomsAboutTheCursor) {
    ViewFixture f;
    f.sideView(1);
    struct Case {
        double start;
        int delta;
        double expected;
    };
    for (const Case& c : {Case{1.0, 120, 1 / 1.12}, Case{1.0, -120, 1.12}, Case{95, -120, 100}}) {
        f.view->frame->setScaleAndShift(c.start, 0, 0);
        f.view->frame->getCamera()->setViewport(f.view->clientWidth(), f.view->clientHeight());
        const QPoint at(150, 40);
        Na3DPoint before;
        f.view->frame->screenToWorld(before, at.x(), at.y());
        sendWheel(*f.view, at, c.delta);
        double s, sx, sy;
        f.view->frame->getScaleAndShift(s, sx, sy);
        EXPECT_NEAR(s, c.expected, 1e-9);
        // The point under the cursor stays in place.
        f.view->frame->getCamera()->setViewport(f.view->clientWidth(), f.view->clientHeight());
        double x, y;
        f.view->frame->worldToScreen(x, y, before);
        EXPECT_NEAR(x, at.x(), 0.5);
        EXPECT_NEAR(y, at.y(), 0.5);
        const double box[6] = {1, -1, 1, -1, 1, -1};
        f.view->frame->fitToBox(box);
    }
    // Ctrl pans to the left: the content moves left.
    f.view->frame->setScaleAndShift(1, 0, 0);
    f.view->frame->getCamera()->setViewport(f.view->clientWidth(), f.view->clientHeight());
    double x0, y0, x1, y1;
    f.view->frame->worldToScreen(x0, y0, {0, 0, 0});
    sendWheel(*f.view, QPoint(100, 80), 120, Qt::ControlModifier);
    f.view->frame->getCamera()->setViewport(f.view->clientWidth(), f.view->clientHeight());
    f.view->frame->worldToScreen(x1, y1, {0, 0, 0});
    EXPECT_NEAR(x1 - x0, -40 * 0.001 * 160, 1e-6);
    EXPECT_NEAR(y1, y0, 1e-6);
}

TEST(ViewTest, MiddleDragRotatesTheFreeViewAndPansAFixedOne) {
    ViewFixture f;
    f.view->setViewAnglesNow(0, -45, -45);
    const int w = f.view->clientWidth();
    sendMouse(*f.view, QEvent::MouseButtonPress, {10, 50}, Qt::MiddleButton, Qt::MiddleButton);
    sendMouse(*f.view, QEvent::MouseMove, {10 + w / 4, 50}, Qt::NoButton, Qt::MiddleButton);
    double a0, a1, a2;
    f.view->getViewAngles(a0, a1, a2);
    EXPECT_NEAR(a2, -135, 1e-9);
    sendMouse(*f.view, QEvent::MouseMove, {10 + w, 50}, Qt::NoButton, Qt::MiddleButton);
    f.view->getViewAngles(a0, a1, a2);
    EXPECT_NEAR(a2, -45, 1e-9);  // a full width turns once around
    // Buttons during the drag: the down does not reach the tool, the up does.
    f.host.events.clear();
    sendMouse(*f.view, QEvent::MouseButtonPress, {20, 20}, Qt::RightButton,
              Qt::MiddleButton | Qt::RightButton);
    sendMouse(*f.view, QEvent::MouseButtonRelease, {20, 20}, Qt::RightButton, Qt::MiddleButton);
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].rfind("RUp", 0), 0u);
    sendMouse(*f.view, QEvent::MouseButtonRelease, {10 + w, 50}, Qt::MiddleButton, Qt::NoButton);
    EXPECT_FALSE(f.view->middleDrag);

    // A fixed (orthographic) view pans: the scene follows the cursor exactly.
    f.view->setViewKind(0);
    f.sideView(1);
    f.view->frame->getCamera()->setViewport(f.view->clientWidth(), f.view->clientHeight());
    double x0, y0;
    f.view->frame->worldToScreen(x0, y0, {0, 0.2, 0.1});
    sendMouse(*f.view, QEvent::MouseButtonPress, {50, 50}, Qt::MiddleButton, Qt::MiddleButton);
    sendMouse(*f.view, QEvent::MouseMove, {80, 30}, Qt::NoButton, Qt::MiddleButton);
    sendMouse(*f.view, QEvent::MouseButtonRelease, {80, 30}, Qt::MiddleButton, Qt::NoButton);
    double x1, y1;
    f.view->frame->worldToScreen(x1, y1, {0, 0.2, 0.1});
    EXPECT_NEAR(x1 - x0, 30, 1e-6);
    EXPECT_NEAR(y1 - y0, -20, 1e-6);
}

TEST(ViewTest, MouseMovesReachTheToolAndTheReadout) {
    ViewFixture f;
    f.topView(50);
    f.view->frame->getCamera()->setViewport(f.view->clientWidth(), f.view->clientHeight());
    double x, y;
    f.view->frame->worldToScreen(x, y, {12.5, -3.25, 0});
    f.host.events.clear();
    sendMouse(*f.view, QEvent::MouseMove, QPoint(static_cast<int>(x), static_cast<int>(y)),
              Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].rfind("Move", 0), 0u);
    ASSERT_EQ(f.host.coords.size(), 3u);
    EXPECT_EQ(f.host.coords[2], L"Z:0.0000");
    EXPECT_EQ(f.host.coords[0].substr(0, 4), L"X:12");
}

TEST(ViewTest, DroppedFilesAskBeforeReplacingAModifiedDocument) {
    ViewFixture f;
    f.host.doc.m_modified = true;
    f.host.doc.m_figures.push_back(new TestGeomFigure(new Na3DPoint(0, 0, 0), kFigPoint));
    for (bool yes : {false, true}) {
        f.host.answerYes = yes;
        f.host.opened.clear();
        f.host.inserted.clear();
        f.view->dropFiles({L"/tmp/a.vel", L"/tmp/b.vel", L"/tmp/c.vel"});
        EXPECT_EQ(f.host.opened.size(), yes ? 1u : 0u);
        EXPECT_EQ(f.host.inserted.size(), yes ? 2u : 0u);
    }
    // An unmodified document is replaced without asking.
    f.host.doc.m_modified = false;
    f.host.messages.clear();
    f.view->dropFiles({L"/tmp/a.vel"});
    EXPECT_TRUE(f.host.messages.empty());
}

TEST(ViewTest, DragConstraints) {
    ViewFixture f(200, 200);
    f.topView(50);
    f.view->frame->getCamera()->setViewport(200, 200);
    double vw, vh;
    f.view->frame->getViewSize(vw, vh);
    const Na3DPoint ref(5, 5, 0);
    struct Case {
        int mode;
        int dx, dy;
        bool snap;
        Na3DPoint expected;
    };
    const double px = vw / 200;  // world per pixel
    const Case cases[] = {
        {0, 20, -10, false, {20 * px, 10 * px, 0}},  // in the XY plane
        {3, 20, -10, false, {20 * px, 10 * px, 0}},  // screen-parallel
        {5, 20, -10, false, {20 * px, 0, 0}},        // along X
        {4, 10, 10, false, {0, 0, 0}},               // u + v = 0
        {0, 60, -10, true, {10 * std::floor(60 * px / 10), 0, 0}},
    };
    for (const auto& c : cases) {
        f.view->moveMode = c.mode;
        f.view->moveSnap = c.snap;
        f.view->moveStep = 10;
        Na3DPoint out(-7, -7, -7);
        f.view->getMoveByMouse(out, c.dx, c.dy, ref);
        EXPECT_NEAR(out.x, c.expected.x, 1e-6) << "mode " << c.mode;
        EXPECT_NEAR(out.y, c.expected.y, 1e-6) << "mode " << c.mode;
        EXPECT_NEAR(out.z, c.expected.z, 1e-6) << "mode " << c.mode;
    }
    // Along Z in a view looking down Z: seen end-on, the output stays as the caller set it.
    f.view->moveMode = 7;
    f.view->moveSnap = false;
    Na3DPoint out(-7, -7, -7);
    f.view->getMoveByMouse(out, 20, 20, ref);
    EXPECT_DOUBLE_EQ(out.x, -7);

    // Rotation: a quarter width about X is 90 degrees; snapped to 30 a 44-degree drag gives 30.
    double dax, day, daz;
    f.view->rotateMode = 3;
    f.view->getRotationByMouse(dax, day, daz, 50, 0, 0, 0, 0);
    EXPECT_NEAR(dax, 90, 1e-9);
    f.view->rotateSnap = true;
    f.view->rotateStep = 30;
    f.view->getRotationByMouse(dax, day, daz, static_cast<int>(44.0 / 360 * 200), 0, 0, 0, 0);
    EXPECT_NEAR(dax, 30, 1e-9);
    f.view->rotateSnap = false;
    for (int mode : {7, 10}) {
        f.view->rotateMode = mode;
        f.view->getRotationByMouse(dax, day, daz, 50, 30, 0, 0, 0);
        EXPECT_EQ(dax + day + daz, 0.0);
    }
    // About a given axis: Z, a quarter turn.
    f.view->rotateMode = 8;
    f.view->rotateAxis = Na3DPoint(0, 0, 5);
    f.view->getRotationByMouse(dax, day, daz, 50, 0, 0, 0, 0);
    EXPECT_NEAR(daz, 90, 1e-6);
    EXPECT_NEAR(dax, 0, 1e-6);
}

// ---- picking the 3D point ----

TEST(PointPickTest, DrawingPlanePointRoundTripsWithinAPixel) {
    ViewFixture f(240, 180);
    f.view->frame->setAutoFit(false);
    f.view->setViewAnglesNow(0, -35, -60);  // an oblique view of the XY plane
    const double box[6] = {50, -50, 50, -50, 50, -50};
    f.view->frame->fitToBox(box);
    f.view->frame->getCamera()->setViewport(240, 180);
    Na3DView::InputOptions o;
    o.pickOnFigures = false;
    o.pickOnDrawingPlane = true;
    f.view->setInputOptions(o);
    for (bool perspective : {false, true}) {
        f.view->frame->setPerspective(perspective, 30);
        f.view->frame->getCamera()->setViewport(240, 180);
        for (unsigned x : {10u, 120u, 233u})
            for (unsigned y : {5u, 90u, 170u}) {
                Na3DPoint p, n;
                int fig = 7, el = 7;
                ASSERT_TRUE(f.view->Get3DPointByMouse(p, n, fig, el, x, y));
                EXPECT_EQ(fig, -1);
                EXPECT_EQ(el, 0);
                EXPECT_DOUBLE_EQ(p.z, 0.0);
                double sx, sy;
                f.view->frame->worldToScreen(sx, sy, p);
                EXPECT_NEAR(sx, x, 1.0);
                EXPECT_NEAR(sy, y, 1.0);
                EXPECT_NEAR(std::fabs(n.z), 10000, 1e-6);  // unnormalised, towards the viewer
                EXPECT_GT(n.z, 0);
            }
    }
    // Grid mode lands on multiples of the spacing.
    f.view->drawingPlanePointMode = 1;
    Na3DPoint p, n;
    int fig, el;
    ASSERT_TRUE(f.view->Get3DPointByMouse(p, n, fig, el, 77, 61));
    EXPECT_NEAR(std::remainder(p.x, 5.0), 0, 1e-9);
    EXPECT_NEAR(std::remainder(p.y, 5.0), 0, 1e-9);
}

TEST(PointPickTest, CursorSourceIgnoresTheMouse) {
    ViewFixture f;
    f.host.cursor.m_center = Na3DPoint(1, 2, 3);
    f.host.cursor.m_sizeZ = 10;
    Na3DView::InputOptions o;
    o.pickOnFigures = false;
    o.pickOnDrawingPlane = false;
    o.pickAt3DCursor = true;
    struct Case {
        int mode;
        bool ok;
        double z;
    };
    for (const Case& c :
         {Case{0, true, 8}, Case{1, true, 3}, Case{2, true, -2}, Case{3, false, 0}}) {
        o.cursorPointMode = c.mode;
        f.view->setInputOptions(o);
        Na3DPoint p, n;
        int fig = 5, el = 5;
        EXPECT_EQ(f.view->Get3DPointByMouse(p, n, fig, el, 13, 17), c.ok);
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(p.x, 1);
        EXPECT_DOUBLE_EQ(p.z, c.z);
        EXPECT_DOUBLE_EQ(n.z, 1);
        EXPECT_EQ(fig, -1);
    }
}

TEST(PointPickTest, NearestFigureWinsOverThePlane) {
    ViewFixture f(200, 200);
    f.sideView(2);
    f.view->frame->getCamera()->setViewport(200, 200);
    // Two overlapping triangles facing the viewer at x = 0.5 (nearer) and x = -0.5, listed far
    // first; the drawing plane x = 1 lies nearer than both.
    f.host.doc.m_figures.push_back(new TestGeomFigure(
        makeTriangle({-0.5, -1, -1}, {-0.5, 1, -1}, {-0.5, -1, 1}), kFigTriangle));
    f.host.doc.m_figures.push_back(
        new TestGeomFigure(makeTriangle({0.5, -1, -1}, {0.5, 1, -1}, {0.5, -1, 1}), kFigTriangle));
    loadFigures(*f.view, f.host.doc);
    f.view->drawingPlane =
        *std::unique_ptr<Na3DTriangle>(makeTriangle({1, 0, 0}, {1, 100, 0}, {1, 0, 100}));
    double x, y;
    f.view->frame->worldToScreen(x, y, {0, -0.5, -0.5});
    Na3DPoint p, n;
    int fig = -7, el = -7;
    ASSERT_TRUE(f.view->Get3DPointByMouse(p, n, fig, el, static_cast<unsigned>(x),
                                          static_cast<unsigned>(y)));
    EXPECT_EQ(fig, 1);
    EXPECT_EQ(el, 1);
    EXPECT_NEAR(p.x, 0.5, 1e-9);
    EXPECT_GT(n.x, 0);  // turned towards the viewer at +X
    // Nearest-vertex mode snaps to the triangle's corner.
    f.view->figurePointMode = 1;
    ASSERT_TRUE(f.view->Get3DPointByMouse(p, n, fig, el, static_cast<unsigned>(x),
                                          static_cast<unsigned>(y)));
    EXPECT_NEAR(p.y, -1, 1e-9);
    EXPECT_NEAR(p.z, -1, 1e-9);
    // Hiding what lies above the plane z = 0 (normal +Z) leaves the figures below reachable.
    f.view->figurePointMode = 0;
    f.view->drawingPlane =
        *std::unique_ptr<Na3DTriangle>(makeTriangle({0, 0, 0.0}, {100, 0, 0}, {0, 100, 0}));
    f.view->clipMode = 1;
    ASSERT_TRUE(f.view->Get3DPointByMouse(p, n, fig, el, static_cast<unsigned>(x),
                                          static_cast<unsigned>(y)));
    EXPECT_EQ(fig, 1);
}

TEST(PointPickTest, WireAndPointFiguresUseThreePixels) {
    ViewFixture f(200, 200);
    f.sideView(10);
    f.view->frame->getCamera()->setViewport(200, 200);
    auto* seg = new TestGeomFigure(new Na3DSegment({0, -5, 0}, {0, 5, 0}), kFigSegment);
    f.host.doc.m_figures.push_back(seg);
    auto* pt = new TestGeomFigure(new Na3DPoint(0, 0, 6), kFigPoint);
    f.host.doc.m_figures.push_back(pt);
    Get3DPointByMouse_oneFigure_GetSpotSize_Normal spot(f.view.get());
    double cx, cy;
    f.view->frame->worldToScreen(cx, cy, {0, 0, 6});
    struct Case {
        double offset;
        bool hit;
    };
    for (const Case& c : {Case{2, true}, Case{4, false}}) {
        Na3DSegment ray;
        f.view->frame->screenToRay(ray, cx + c.offset, cy);
        Na3DPoint p, n;
        int el = 0;
        EXPECT_EQ(f.view->Get3DPointByMouse_oneFigure(p, n, el, pt, ray, spot), c.hit) << c.offset;
    }
    // Segment in nearest-vertex mode: the start below the middle, the end from it on.
    f.view->figurePointMode = 1;
    for (const auto& [y, endY] : {std::pair<double, double>{-0.1, -5}, {0.1, 5}}) {
        double sx, sy;
        f.view->frame->worldToScreen(sx, sy, {0, y, 0});
        Na3DSegment ray;
        f.view->frame->screenToRay(ray, sx, sy + 1);
        Na3DPoint p, n;
        int el = 0;
        ASSERT_TRUE(f.view->Get3DPointByMouse_oneFigure(p, n, el, seg, ray, spot));
        EXPECT_DOUBLE_EQ(p.y, endY);
    }
    // Centre mode answers the midpoint without any test.
    f.view->figurePointMode = 2;
    Na3DSegment away;
    f.view->frame->screenToRay(away, 0, 0);
    Na3DPoint p, n;
    int el = 0;
    ASSERT_TRUE(f.view->Get3DPointByMouse_oneFigure(p, n, el, seg, away, spot));
    EXPECT_DOUBLE_EQ(p.y, 0);
}

TEST(PointPickTest, QuarterArcOffersItsNearerEndOutsideTheSweep) {
    ViewFixture f(200, 200);
    f.topView(10);
    f.view->frame->getCamera()->setViewport(200, 200);
    // Quarter arc of radius 5 about the origin in the XY plane, from +X to +Y.
    auto* arcGeom = new Na3DArc;
    arcGeom->setCenter(Na3DPoint(0, 0, 0));
    arcGeom->setNormal(Na3DPoint(0, 0, 1));
    arcGeom->setStartVector(Na3DPoint(5, 0, 0));
    arcGeom->setAngle(NaPi / 2);
    TestGeomFigure arc(arcGeom, kFigArc);
    Get3DPointByMouse_oneFigure_GetSpotSize_Normal spot(f.view.get());
    auto pickAt = [&](const Na3DPoint& w, Na3DPoint& p) {
        double sx, sy;
        f.view->frame->worldToScreen(sx, sy, w);
        Na3DSegment ray;
        f.view->frame->screenToRay(ray, sx, sy);
        Na3DPoint n;
        int el = 0;
        return f.view->Get3DPointByMouse_oneFigure(p, n, el, &arc, ray, spot);
    };
    Na3DPoint p;
    const double r = 5 / std::sqrt(2.0);
    ASSERT_TRUE(pickAt({r, r, 0}, p));  // inside the sweep: on the circle
    EXPECT_NEAR(p.x, r, 1e-6);
    const double px = 10.0 / 100;  // world length of one pixel
    // Just past the start, within 3 pixels of it: the start.
    ASSERT_TRUE(pickAt({5 * std::cos(-1.5 * px / 5), 5 * std::sin(-1.5 * px / 5), 0}, p));
    EXPECT_NEAR(p.x, 5, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
    // Over the missing three quarters, far from both ends: missed.
    EXPECT_FALSE(pickAt({-5, 0, 0}, p));
}

TEST(RegionSelectTest, FiguresInsideTheRectangleAreSelected) {
    ViewFixture f(200, 200);
    f.topView(10);
    f.view->frame->getCamera()->setViewport(200, 200);
    f.host.doc.m_figures.push_back(
        new TestGeomFigure(makeTriangle({-2, -2, 0}, {2, -2, 0}, {0, 2, 0}), kFigTriangle));
    f.host.doc.m_figures.push_back(
        new TestGeomFigure(makeTriangle({-2, -2, 0}, {2, -2, 0}, {0, 8, 0}), kFigTriangle));
    f.host.doc.m_figures.push_back(new TestGeomFigure(new Na3DPoint(3, 0, 0), kFigPoint));
    // The window rectangle around world x, y in -3 .. 3.
    double x0, y0, x1, y1;
    f.view->frame->worldToScreen(x0, y0, {-3, 3, 0});
    f.view->frame->worldToScreen(x1, y1, {3, -3, 0});
    const std::vector<Na3DPoint> rect = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    std::vector<int> result;
    f.view->selectFiguresInRegion(result, rect, {0, 1, 2, 9});
    // The point at x = 3 lies exactly on the outline and counts as inside.
    EXPECT_EQ(result, (std::vector<int>{0, 2}));
    result.clear();
    f.view->selectFiguresInRegion(result, {{x0, y0, 0}, {x1, y1, 0}}, {0});
    EXPECT_TRUE(result.empty());
}

TEST(ViewTest, PaintedTextureRegionReachesTheUploadedTexture) {
    ViewFixture f(100, 100);
    f.sideView(1);
    NaBmp img(4, 4);
    img.fillRect(255, 0, 0, 0, 3, 0, 3);
    NaOpenGLTexture tex(img);
    TestTexturedSquare square(&tex, 1.0);
    f.view->frame->setMaterialTextures({&tex});
    f.view->frame->addFigureObjects({&square});
    QImage shot = f.grab();
    EXPECT_TRUE(colorNear(packedAt(shot, *f.view, {0, -0.5, 0}), 0x000000FE, 3));
    // Blue into the left half (texture columns 0 and 1), as the 3D paint tool does.
    const uint8_t blue[2 * 4 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0,
                                     255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    f.view->updateTextureRegion(&tex, 0, 0, 2, 4, blue, false);
    shot = f.grab();
    EXPECT_TRUE(colorNear(packedAt(shot, *f.view, {0, -0.5, 0}), 0x00FE0000, 3));
    EXPECT_TRUE(colorNear(packedAt(shot, *f.view, {0, 0.5, 0}), 0x000000FE, 3));
}

TEST(ViewTest, ReparentedViewDrawsAgain) {
    TestViewHost host;
    auto first = std::make_unique<QWidget>();
    auto* view = new Na3DView(&host, first.get());
    host.view = view;
    view->resize(120, 120);
    first->resize(120, 120);
    first->show();
    processUntil([&] { return view->isCreated() && first->windowHandle()->isExposed(); });
    host.doc.m_figures.push_back(
        new TestGeomFigure(makeTriangle({0, -1, -1}, {0, 1, -1}, {0, -1, 1}), kFigTriangle));
    auto place = [&] {
        view->frame->setAutoFit(false);
        view->setViewAnglesNow(0, 0, 0);
        const double box[6] = {1, -1, 1, -1, 1, -1};
        view->frame->fitToBox(box);
        loadFigures(*view, host.doc);
    };
    place();
    QImage img = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(colorNear(packedAt(img, *view, {0, -0.7, -0.7}), kDrawnRed));

    // Moving the view into another window re-creates its context; the frame follows.
    auto second = std::make_unique<QWidget>();
    second->resize(120, 120);
    view->setParent(second.get());
    view->show();
    second->show();
    processUntil([&] { return second->windowHandle() && second->windowHandle()->isExposed(); });
    img = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    place();
    img = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(view->frame->isInitialised());
    // Drawn in its colour: the caches of the former context do not carry over.
    EXPECT_TRUE(colorNear(packedAt(img, *view, {0, -0.7, -0.7}), kDrawnRed));
    EXPECT_EQ(view->frame->getCamera()->viewportWidth, img.width());
    EXPECT_EQ(view->frame->lockCount(), 0);
    host.view = nullptr;
    delete view;
}

// Threaded drawing: a wheel notch early in a long pass aborts it, and the next pass runs and is
// shown in full (the view never keeps the aborted pass's partial image).
TEST(ViewTest, ThreadedPassAbortedByTheWheelIsFollowedByAFullPass) {
    ViewFixture f(400, 300);
    f.sideView(1);
    // 100352 elements: each cell of a 224 x 224 grid over the square -1..1 in two triangles.
    TestTriangles cells(0, 0x000000FF);
    const int n = 224;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double y0 = -1 + 2.0 * i / n, y1 = -1 + 2.0 * (i + 1) / n;
            const double z0 = -1 + 2.0 * j / n, z1 = -1 + 2.0 * (j + 1) / n;
            cells.add({0, y0, z0}, {0, y1, z0}, {0, y1, z1});
            cells.add({0, y0, z0}, {0, y1, z1}, {0, y0, z1});
        }
    f.view->frame->lockScene();
    f.view->frame->addFigureObjects({&cells});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    for (int e = 0; e < cells.getElementCount(); ++e) entries.emplace_back(0, e);
    ASSERT_TRUE(f.view->frame->setFigureEntries(entries));
    f.view->frame->unlockScene();
    f.view->frame->setElementsPerPass(700);
    f.view->synchronousDrawing = false;

    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const int passesBefore = f.view->frame->threadPassCount();
        f.view->redraw();
        // 60 ms into the pass (or a little later on a slow machine, but well before its end).
        QElapsedTimer t;
        t.start();
        processUntil([&] { return t.elapsed() >= 60; }, 1000);
        sendWheel(*f.view, QPoint(200, 150), -120);
        // The passes settle: the last one ran to its end and its image is on the screen.
        processUntil(
            [&] {
                return f.view->frame->threadPassCount() > passesBefore &&
                       f.view->frame->isPassFinished() && !f.view->frame->lastPassAborted();
            },
            20000);
        EXPECT_FALSE(f.view->frame->lastPassAborted());
        QApplication::processEvents();
        NaBmp shown;
        ASSERT_TRUE(f.view->frame->readPresentedImage(shown));
        // Every pixel inside the square's picture is red.
        double x0, y0, x1, y1;
        f.view->frame->getCamera()->setViewport(400, 300);
        f.view->frame->worldToScreen(x0, y0, {0, -0.95, 0.95});
        f.view->frame->worldToScreen(x1, y1, {0, 0.95, -0.95});
        int inside = 0, red = 0;
        for (int y = std::max(0, static_cast<int>(y0)); y < std::min(300, static_cast<int>(y1));
             ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x < std::min(400, static_cast<int>(x1));
                 ++x) {
                ++inside;
                if (colorNear(pixelAt(shown, x, y), kDrawnRed)) ++red;
            }
        ASSERT_GT(inside, 10000);
        EXPECT_EQ(red, inside);
        f.view->frame->setScaleAndShift(1, 0, 0);
    }
    f.view->synchronousDrawing = true;
    f.view->frame->clearFigureObjects();
}

}  // namespace view_test_file
