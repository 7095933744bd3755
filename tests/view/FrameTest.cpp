// The OpenGL frame on Mesa: known scenes rendered into bitmaps and checked pixel by pixel,
// selection-buffer picks, the drawing thread and its locks.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "ViewTestObjects.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "support/NaWaitUntil.h"
#include "view/NaOpenGLFrame.h"

class NaOpenGLFrameTestAccess {
public:
    static QOffscreenSurface* surface(NaOpenGLFrame& f) { return f.m_surface; }
    // Held by a test, it stops the drawing thread right after a pass, while that pass still
    // holds the scene: the thread takes it before letting the scene go.
    static std::mutex& eventMutex(NaOpenGLFrame& f) { return f.m_eventMutex; }
};

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace frame_test_file {

namespace {

constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kBlue = 0x00FF0000;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kDrawnRed = 0x000000FE;  // 255/256 of full scale
constexpr uint32_t kDrawnBlue = 0x00FE0000;
constexpr uint32_t kClear = 0x00003300;  // clear colour (0, 0.2, 0)

// A frame in bitmap mode looking along -X (Y right, Z up) at the cube -1..1.
std::unique_ptr<NaOpenGLFrame> makeFrame(int w = 200, int h = 200, bool perspective = false) {
    auto f = std::make_unique<NaOpenGLFrame>();
    EXPECT_TRUE(f->init(false));
    f->setAutoFit(false);
    f->resize(w, h);
    f->setViewAngles(0, 0, 0);
    f->setPerspective(perspective, 30);
    const double box[6] = {1, -1, 1, -1, 1, -1};
    f->fitToBox(box);
    return f;
}

using NaWaitUntil::waitUntil;

// The lower-left half of the square x = 0, |y|, |z| <= 1, seen from +X.
TestTriangles* lowerLeft(int mode, uint32_t color, double x = 0) {
    auto* t = new TestTriangles(mode, color);
    t->add(Na3DPoint(x, -1, -1), Na3DPoint(x, 1, -1), Na3DPoint(x, -1, 1));
    return t;
}

void project(const NaOpenGLFrame& f, const Na3DPoint& p, int& x, int& y) {
    double dx, dy;
    f.worldToScreen(dx, dy, p);
    x = static_cast<int>(std::floor(dx));
    y = static_cast<int>(std::floor(dy));
}

}  // namespace

TEST(FrameTest, TriangleIsDrawnWhereTheCameraPutsIt) {
    for (bool perspective : {false, true}) {
        auto f = makeFrame(240, 160, perspective);
        std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
        f->addFigureObjects({tri.get()});
        NaBmp bmp;
        ASSERT_TRUE(f->renderToBitmap(&bmp));
        ASSERT_EQ(bmp.width, 240u);
        ASSERT_EQ(bmp.height, 160u);
        int x, y;
        // Inside, near each corner of the triangle, and outside across the diagonal.
        for (const Na3DPoint& p : {Na3DPoint(0, -0.9, -0.9), Na3DPoint(0, 0.8, -0.95),
                                   Na3DPoint(0, -0.95, 0.8), Na3DPoint(0, -0.3, -0.3)}) {
            project(*f, p, x, y);
            EXPECT_TRUE(colorNear(pixelAt(bmp, x, y), kDrawnRed))
                << "perspective " << perspective << " at " << x << "," << y << " got " << std::hex
                << pixelAt(bmp, x, y);
        }
        for (const Na3DPoint& p : {Na3DPoint(0, 0.5, 0.5), Na3DPoint(0, 0.9, 0.9)}) {
            project(*f, p, x, y);
            EXPECT_TRUE(colorNear(pixelAt(bmp, x, y), kClear)) << x << "," << y;
        }
        // The overlays are drawn by the present after the capture: the view indicator's corner
        // holds the clear colour in the bitmap.
        EXPECT_TRUE(colorNear(pixelAt(bmp, 240 - 21, 160 - 21), kClear));
    }
}

TEST(FrameTest, NearerFigureHidesTheFartherOne) {
    auto f = makeFrame();
    std::unique_ptr<TestTriangles> nearTri(lowerLeft(1, kBlue, 0.5));
    std::unique_ptr<TestTriangles> farTri(lowerLeft(2, kRed, -0.5));
    // Drawn far first, so only the depth test decides.
    f->addFigureObjects({farTri.get(), nearTri.get()});
    ASSERT_TRUE(f->setFigureEntries({{0, 0}, {1, 0}}));
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    int x, y;
    project(*f, Na3DPoint(0.5, -0.7, -0.7), x, y);
    EXPECT_TRUE(colorNear(pixelAt(bmp, x, y), kDrawnBlue)) << std::hex << pixelAt(bmp, x, y);
}

TEST(FrameTest, CaptureRowsArePaddedAndTheTargetIsDropped) {
    auto f = makeFrame(101, 50);
    std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
    f->addFigureObjects({tri.get()});
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    EXPECT_EQ(bmp.width, 101u);
    EXPECT_EQ(bmp.rowBytes, 304u);
    const uint8_t* before = bmp.pixels;
    f->drawNow();
    EXPECT_EQ(bmp.pixels, before);  // later passes copy nothing
}

TEST(FrameTest, WireframeRunsOnePassShadedTwo) {
    for (bool wire : {false, true}) {
        auto f = makeFrame();
        std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
        f->addFigureObjects({tri.get()});
        f->setWireframe(wire);
        f->drawNow();
        EXPECT_EQ(tri->calls, wire ? 1 : 2);
        EXPECT_EQ(tri->secondPassCalls, wire ? 0 : 1);
    }
}

TEST(FrameTest, SelectedObjectsUseTheSelectionColour) {
    auto f = makeFrame();
    std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
    tri->selected = true;
    f->addFigureObjects({tri.get()});
    f->m_selectionColor = kGreen;
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    int x, y;
    project(*f, Na3DPoint(0, -0.7, -0.7), x, y);
    EXPECT_TRUE(colorNear(pixelAt(bmp, x, y), 0x0000FE00));
    f->m_showSelection = false;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    EXPECT_TRUE(colorNear(pixelAt(bmp, x, y), kDrawnRed));
}

TEST(FrameTest, PickFiguresReturnsNamesByDepthOrDrawingOrder) {
    auto f = makeFrame();
    std::unique_ptr<TestTriangles> farTri(lowerLeft(7, kRed, -0.5));
    std::unique_ptr<TestTriangles> nearTri(lowerLeft(3, kBlue, 0.5));
    // The near object has two elements over the same spot: one name, once.
    nearTri->add(Na3DPoint(0.6, -1, -1), Na3DPoint(0.6, 1, -1), Na3DPoint(0.6, -1, 1));
    f->addFigureObjects({farTri.get(), nearTri.get()});
    ASSERT_TRUE(f->setFigureEntries({{0, 0}, {1, 0}, {1, 1}}));
    int x, y;
    project(*f, Na3DPoint(0, -0.6, -0.6), x, y);

    struct Case {
        bool sort;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{true, {3, 7}}, Case{false, {7, 3}}}) {
        std::vector<int> names;
        ASSERT_TRUE(f->pickFigures(names, x, y, 5, 5, c.sort));
        EXPECT_EQ(names, c.expected) << "sort " << c.sort;
    }
    // A zero-sized window is a 1 x 1 pick.
    std::vector<int> names;
    EXPECT_TRUE(f->pickFigures(names, x, y, 0, 0, true));
    EXPECT_EQ(names, (std::vector<int>{3, 7}));

    // Nothing under the upper-right corner.
    project(*f, Na3DPoint(0, 0.8, 0.8), x, y);
    names.clear();
    EXPECT_FALSE(f->pickFigures(names, x, y, 3, 3, true));
    EXPECT_TRUE(names.empty());

    // An empty list is refused without touching the context.
    NaOpenGLFrame empty;
    EXPECT_FALSE(empty.pickFigures(names, 10, 10, 3, 3, true));
}

// Triangles that log the elements a first pass draws, as (mode, element).
class LoggedTriangles : public TestTriangles {
public:
    LoggedTriangles(int mode, std::vector<std::pair<int, int>>& log)
        : TestTriangles(mode, kRed), m_log(log) {
        for (int e = 0; e < 2; ++e)
            add(Na3DPoint(0, -1, -1), Na3DPoint(0, 1, -1), Na3DPoint(0, -1, 1));
    }
    void drawElement(int* cost, int index, bool wireframe, bool sel, bool secondPass,
                     NaOpenGLFrame* frame) override {
        if (!secondPass) m_log.emplace_back(m_mode, index);
        TestTriangles::drawElement(cost, index, wireframe, sel, secondPass, frame);
    }

private:
    std::vector<std::pair<int, int>>& m_log;
};

TEST(FrameTest, PassesDrawTheEntriesInTheirOrderAfterEveryChangeOfThem) {
    // One frame through entry lists whose runs of one object end at other places each time: a
    // pass must split the entries where they are now, not where they were.
    auto f = makeFrame();
    std::vector<std::pair<int, int>> log;
    LoggedTriangles a(10, log), b(20, log);
    f->addFigureObjects({&a, &b});
    using Entries = std::vector<NaOpenGLFrame::FigureEntry>;
    using Log = std::vector<std::pair<int, int>>;
    const struct {
        Entries entries;
        Log drawn;
    } cases[] = {
        {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{10, 0}, {10, 1}, {20, 0}, {20, 1}}},
        {{{1, 1}, {0, 0}, {1, 0}, {0, 1}}, {{20, 1}, {10, 0}, {20, 0}, {10, 1}}},
        {{{0, 1}, {1, 0}, {1, 1}, {0, 0}}, {{10, 1}, {20, 0}, {20, 1}, {10, 0}}},
        {{{1, 0}, {1, 1}, {1, 0}, {1, 1}}, {{20, 0}, {20, 1}, {20, 0}, {20, 1}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(f->setFigureEntries(c.entries));
        log.clear();
        f->drawNow();
        EXPECT_EQ(log, c.drawn) << "first entry (" << c.entries[0].first << ", "
                                << c.entries[0].second << ")";
    }
    // Emptied and filled again with one object: its entries alone.
    f->clearFigureObjects();
    log.clear();
    f->drawNow();
    EXPECT_TRUE(log.empty());
    f->addFigureObjects({&b});
    ASSERT_TRUE(f->setFigureEntries({{0, 1}, {0, 0}}));
    f->drawNow();
    EXPECT_EQ(log, (Log{{20, 1}, {20, 0}}));
}

TEST(FrameTest, ToolPicksKeepEveryObjectAndSceneObjectsStayOut) {
    auto f = makeFrame();
    std::unique_ptr<TestTriangles> a(lowerLeft(4, kRed, 0.2));
    std::unique_ptr<TestTriangles> b(lowerLeft(4, kRed, -0.2));
    std::unique_ptr<TestTriangles> scene(lowerLeft(99, kRed, 0.9));
    std::unique_ptr<TestTriangles> fig(lowerLeft(12, kRed, 0.0));
    f->addToolObject(a.get());
    f->addToolObject(b.get());
    f->addSceneObject(scene.get(), false);
    f->addFigureObjects({fig.get()});
    int x, y;
    project(*f, Na3DPoint(0, -0.6, -0.6), x, y);
    std::vector<int> names;
    ASSERT_TRUE(f->pickToolObjects(names, x, y, 3, 3, true));
    EXPECT_EQ(names, (std::vector<int>{4, 4}));
    names.clear();
    ASSERT_TRUE(f->pickFigures(names, x, y, 3, 3, true));
    EXPECT_EQ(names, (std::vector<int>{12}));
    names.clear();
    EXPECT_FALSE(f->pickVertexObjects(names, x, y, 3, 3, true));
}

TEST(FrameTest, ClippedFigureIsHiddenButStillPicked) {
    auto f = makeFrame();
    std::unique_ptr<TestTriangles> tri(lowerLeft(5, kRed));
    f->addFigureObjects({tri.get()});
    const double keepRightHalf[4] = {0, 1, 0, 0};  // y >= 0 stays
    f->setClipPlane(true, keepRightHalf);
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    int lx, ly, rx, ry;
    project(*f, Na3DPoint(0, -0.6, -0.8), lx, ly);
    project(*f, Na3DPoint(0, 0.3, -0.8), rx, ry);
    EXPECT_TRUE(colorNear(pixelAt(bmp, lx, ly), kClear));
    EXPECT_TRUE(colorNear(pixelAt(bmp, rx, ry), kDrawnRed));
    std::vector<int> names;
    EXPECT_TRUE(f->pickFigures(names, lx, ly, 3, 3, false));
    EXPECT_EQ(names, (std::vector<int>{5}));
}

TEST(FrameTest, ClippingColourOfATextureIsTransparent) {
    // 4 x 4 texture: left half the key colour (pure green), right half blue.
    NaBmp img(4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) img.setPixel(0, x < 2 ? 255 : 0, x < 2 ? 0 : 255, x, y);
    NaOpenGLTexture tex(img);
    tex.m_useClippingColor = true;
    tex.m_clippingColor[0] = 0;
    tex.m_clippingColor[1] = 255;
    tex.m_clippingColor[2] = 0;

    auto f = makeFrame();
    TestTexturedSquare square(&tex, 1.0);
    f->addFigureObjects({&square});
    for (bool inBatch : {false, true}) {
        f->setMaterialTextures(inBatch ? std::vector<NaOpenGLTexture*>{&tex}
                                       : std::vector<NaOpenGLTexture*>{});
        NaBmp bmp;
        ASSERT_TRUE(f->renderToBitmap(&bmp));
        int x, y;
        project(*f, Na3DPoint(0, -0.5, 0), x, y);  // texture s = 0.25: key colour
        EXPECT_TRUE(colorNear(pixelAt(bmp, x, y), kClear)) << std::hex << pixelAt(bmp, x, y);
        project(*f, Na3DPoint(0, 0.5, 0), x, y);  // s = 0.75: blue
        EXPECT_TRUE(colorNear(pixelAt(bmp, x, y), 0x00FF0000, 3)) << std::hex << pixelAt(bmp, x, y);
    }
}

TEST(FrameTest, ViewBoxGrowsWithFittedObjects) {
    NaOpenGLFrame f;
    // The empty radius until something is fitted.
    double box[6];
    f.getViewBox(box);
    EXPECT_LT(box[0], box[1]);
    TestTriangles point(0, kRed);
    point.add(Na3DPoint(2, 3, 4), Na3DPoint(2, 3, 4), Na3DPoint(2, 3, 4));
    f.addSceneObject(&point, true);
    Na3DPoint t;
    double r;
    f.getCamera()->getTarget(t, r, true);
    EXPECT_DOUBLE_EQ(r, 0.0);  // a zero-size box gives radius 0, not the empty one
    EXPECT_DOUBLE_EQ(t.x, 2.0);
    TestTriangles other(0, kRed);
    other.add(Na3DPoint(-2, 3, 4), Na3DPoint(2, 5, 4), Na3DPoint(2, 3, 4));
    f.addFigureObjects({&other});
    f.getCamera()->getTarget(t, r, true);
    EXPECT_NEAR(r, std::sqrt(4.0 * 4 + 2.0 * 2) / 2, 1e-12);
    EXPECT_NEAR(t.y, 4.0, 1e-12);
    // fitToBox refuses an inverted box and takes a point.
    const double bad[6] = {1, 2, 1, 0, 1, 0};
    EXPECT_FALSE(f.fitToBox(bad));
    const double single[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(f.fitToBox(single));
    f.getCamera()->getTarget(t, r, true);
    EXPECT_DOUBLE_EQ(r, 0.0);
    f.clearAll();
    f.getCamera()->getTarget(t, r, true);
    EXPECT_LT(r, 0);
}

TEST(FrameTest, StateSettersRefuseBadValues) {
    NaOpenGLFrame f;
    EXPECT_FALSE(f.setElementsPerPass(0));
    EXPECT_TRUE(f.setElementsPerPass(5));
    EXPECT_FALSE(f.setViewAngles(190, 0, 0));
    EXPECT_TRUE(f.setViewAngles(-180, 180, 0));
    double a0, a1, a2;
    f.getViewAngles(a0, a1, a2);
    EXPECT_EQ(a0, -180);
    EXPECT_EQ(a1, 180);
    EXPECT_FALSE(f.setViewAngles(0, 0, std::nan("")));
    f.getViewAngles(a0, a1, a2);
    EXPECT_EQ(a2, 0);
    // Entries must match the placeholders in count.
    TestTriangles t(0, kRed);
    t.add({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    f.addFigureObjects({&t});
    EXPECT_FALSE(f.setFigureEntries({}));
    EXPECT_FALSE(f.setFigureEntries({{0, 0}, {0, 0}}));
    EXPECT_FALSE(f.setFigureEntries({{1, 0}}));  // no object 1
    EXPECT_TRUE(f.setFigureEntries({{0, 0}}));
}

// ---- the drawing thread ----

TEST(FrameThreadTest, RequestedPassDrawsThePresentedImage) {
    std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
    // The frame (and its drawing thread) goes before the objects it draws.
    auto f = makeFrame();
    f->addFigureObjects({tri.get()});
    f->requestDraw();
    ASSERT_TRUE(waitUntil([&] { return f->threadPassCount() == 1 && f->isPassFinished(); }));
    f->waitForDraw();
    EXPECT_FALSE(f->lastPassAborted());
    NaBmp shown;
    ASSERT_TRUE(f->readPresentedImage(shown));
    int x, y;
    project(*f, Na3DPoint(0, -0.7, -0.7), x, y);
    EXPECT_TRUE(colorNear(pixelAt(shown, x, y), kDrawnRed));
}

TEST(FrameThreadTest, RequestWhileLockedIsDropped) {
    std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
    // The frame (and its drawing thread) goes before the objects it draws.
    auto f = makeFrame();
    f->addFigureObjects({tri.get()});
    f->lockScene();
    // Not kept for later, and not waited on: the drawing thread cannot take the scene now.
    f->requestDraw();
    EXPECT_FALSE(f->isDrawRequested());
    f->abortDraw();  // does not wait while locked (the scene mutex is this thread's)
    f->unlockScene();
    // With no request left, the drawing thread has nothing to draw.
    EXPECT_FALSE(f->isDrawRequested());
    EXPECT_EQ(f->threadPassCount(), 0);
    EXPECT_EQ(tri->calls, 0);
}

TEST(FrameThreadTest, AbortStopsALongPassWithinOneBudget) {
    std::unique_ptr<TestTriangles> tri(new TestTriangles(0, kRed));
    for (int i = 0; i < 4000; ++i) tri->add({0, -1, -1}, {0, 1, -1}, {0, -1, 1});
    tri->delayMicros = 200;  // 0.8 s per pass if nothing stops it
    tri->alpha = 0.4f;       // the pass switches blending on and depth writes off
    // The frame (and its drawing thread) goes before the objects it draws.
    auto f = makeFrame();
    f->addFigureObjects({tri.get()});
    f->setDrawTransparency(true);
    f->setClipPlane(true, nullptr);
    f->setElementsPerPass(20);
    f->requestDraw();
    ASSERT_TRUE(waitUntil([&] { return tri->calls > 50; }));
    // abortDraw returns once the pass has stopped: no more than a budget of elements is begun
    // after the abort was asked for.
    f->abortDraw();
    EXPECT_LE(tri->callsWhileAborting, 20);
    EXPECT_TRUE(f->isPassFinished());
    EXPECT_TRUE(f->lastPassAborted());
    EXPECT_LT(tri->calls, 4000);
    // Nothing of the interrupted pass stays behind in the context.
    EXPECT_FLOAT_EQ(f->currentAlpha(), 1.0f);
    ASSERT_TRUE(f->makeCurrent(true));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    f->makeCurrent(false);
    // The next pass runs to the end.
    tri->delayMicros = 0;
    f->requestDraw();
    ASSERT_TRUE(waitUntil([&] { return f->threadPassCount() == 2 && f->isPassFinished(); }));
    f->waitForDraw();
    EXPECT_FALSE(f->lastPassAborted());
}

TEST(FrameThreadTest, LockingTheSceneEndsARunningPass) {
    std::unique_ptr<TestTriangles> a(lowerLeft(0, kRed));
    a->delayMicros = 40000;
    std::vector<std::unique_ptr<TestTriangles>> many;
    std::vector<NaOpenGLFrame_DrawObject*> objects;
    for (int i = 0; i < 50; ++i) {
        many.emplace_back(lowerLeft(i, kRed));
        many.back()->delayMicros = 40000;
        objects.push_back(many.back().get());
    }
    // The frame (and its drawing thread) goes before the objects it draws.
    auto f = makeFrame();
    f->addFigureObjects(objects);
    f->requestDraw();
    ASSERT_TRUE(waitUntil([&] { return many[0]->calls > 0; }));
    f->lockScene();  // the pass stops at its next object, not after 2 s
    // Once the lock is asked for, no object is begun but the one a check may just have let
    // through.
    int whileLocked = 0;
    for (auto& o : many) whileLocked += o->callsWhileLocked;
    EXPECT_LE(whileLocked, 1);
    f->unlockScene();
    EXPECT_TRUE(f->lastPassAborted());
    int drawn = 0;
    for (auto& o : many) drawn += o->calls;
    EXPECT_LT(drawn, 50);
}

TEST(FrameThreadTest, FramesOpenAndCloseRepeatedly) {
    for (int round = 0; round < 15; ++round) {
        std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
        auto f = makeFrame(64, 64);
        tri->delayMicros = round % 3 == 0 ? 3000 : 0;
        f->addFigureObjects({tri.get()});
        f->setElementsPerPass(1);
        f->requestDraw();
        ASSERT_TRUE(f->isDrawingThreadRunning());
        if (round % 2 == 0) {
            ASSERT_TRUE(waitUntil([&] { return f->threadPassCount() >= 1; }));
        }
        f->release();  // joins the thread even while a pass may run
        EXPECT_FALSE(f->isDrawingThreadRunning());
        EXPECT_FALSE(f->isInitialised());
    }
}

TEST(FrameTest, FailedContextIsReportedAndNothingIsDrawn) {
    auto f = makeFrame(32, 32);
    std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
    f->addFigureObjects({tri.get()});
    NaOpenGLFrameTestAccess::surface(*f)->destroy();
    EXPECT_FALSE(f->makeCurrent(true));
    NaBmp bmp;
    EXPECT_FALSE(f->renderToBitmap(&bmp));
    EXPECT_EQ(tri->calls, 0);
    std::vector<int> names;
    EXPECT_FALSE(f->pickFigures(names, 16, 16, 3, 3, false));
    EXPECT_EQ(f->lockCount(), 0);  // the pick gave the scene lock back
}

TEST(FrameTest, XorPolylinesAppearAndVanishOnThePresentedImage) {
    auto f = makeFrame(100, 100);
    f->drawNow();
    NaBmp shown;
    ASSERT_TRUE(f->readPresentedImage(shown));
    EXPECT_TRUE(colorNear(pixelAt(shown, 50, 20), kClear));
    EXPECT_EQ(f->addXorPolyline({{10, 20}}), 0u);
    const uintptr_t h = f->addXorPolyline({{10, 20}, {90, 20}});
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(f->readPresentedImage(shown));
    EXPECT_TRUE(colorNear(pixelAt(shown, 50, 20), kClear ^ 0x00FFFFFF))
        << std::hex << pixelAt(shown, 50, 20);
    EXPECT_TRUE(f->moveLastXorPolylinePoint({10, 60}, h));
    ASSERT_TRUE(f->readPresentedImage(shown));
    EXPECT_TRUE(colorNear(pixelAt(shown, 50, 20), kClear));
    EXPECT_TRUE(colorNear(pixelAt(shown, 10, 40), kClear ^ 0x00FFFFFF));
    EXPECT_TRUE(f->removeXorPolyline(h));
    EXPECT_FALSE(f->removeXorPolyline(h));
    ASSERT_TRUE(f->readPresentedImage(shown));
    EXPECT_TRUE(colorNear(pixelAt(shown, 10, 40), kClear));
}

// A rubber band added or taken off after a thread pass had made its last present, while that
// pass still held the scene, cannot be drawn at once and is in no present of the pass: the
// drawing thread shows it once the pass has let the scene go.
TEST(FrameThreadTest, OverlayChangedAsAPassEndsIsShownAfterThePass) {
    struct Case {
        const char* name;
        bool bandBefore;
        bool bandAfter;
    };
    for (const Case& c : {Case{"added", false, true}, Case{"removed", true, false}}) {
        SCOPED_TRACE(c.name);
        // The pass waits in its element until the test lets it go, so that the test knows a
        // pass holds the scene and can stop the thread at the pass's end.
        std::unique_ptr<TestTriangles> tri(new TestTriangles(0, kRed));
        tri->hold = true;
        tri->add(Na3DPoint(0, -1, -1), Na3DPoint(0, 1, -1), Na3DPoint(0, -1, 1));
        // The frame (and its drawing thread) goes before the objects it draws.
        auto f = makeFrame(100, 100);
        f->addFigureObjects({tri.get()});
        uintptr_t band = 0;
        if (c.bandBefore) band = f->addXorPolyline({{10, 20}, {90, 20}});
        f->requestDraw();
        ASSERT_TRUE(waitUntil([&] { return tri->holding.load(); }));
        {
            std::lock_guard<std::mutex> stop(NaOpenGLFrameTestAccess::eventMutex(*f));
            tri->hold = false;
            ASSERT_TRUE(waitUntil([&] { return f->threadPassCount() == 1; }));
            if (c.bandAfter)
                band = f->addXorPolyline({{10, 20}, {90, 20}});
            else
                EXPECT_TRUE(f->removeXorPolyline(band));
        }
        const uint32_t expected = c.bandAfter ? (kClear ^ 0x00FFFFFF) : kClear;
        NaBmp shown;
        EXPECT_TRUE(waitUntil(
            [&] {
                return f->readPresentedImage(shown) &&
                       colorNear(pixelAt(shown, 50, 20), expected);
            }))
            << std::hex << pixelAt(shown, 50, 20);
    }
}

TEST(FrameThreadTest, QuickPassDrawsOnlyTheHighlightsOverTheLastImage) {
    std::unique_ptr<TestTriangles> base(lowerLeft(0, kRed));
    std::unique_ptr<TestTriangles> mark(new TestTriangles(1, kBlue));
    mark->add({0.5, 0.2, 0.2}, {0.5, 0.9, 0.2}, {0.5, 0.2, 0.9});  // upper right, nearer
    auto f = makeFrame();
    f->addFigureObjects({base.get()});
    f->setWireframe(true);
    f->requestDraw();
    ASSERT_TRUE(waitUntil([&] { return f->threadPassCount() == 1 && f->isPassFinished(); }));
    f->waitForDraw();
    const int baseCalls = base->calls;
    f->setHighlightObjects({mark.get()});
    ASSERT_TRUE(waitUntil([&] { return f->threadPassCount() == 2 && f->isPassFinished(); }));
    f->waitForDraw();
    EXPECT_EQ(base->calls, baseCalls);  // nothing else drawn again
    EXPECT_EQ(mark->calls, 2);          // both passes, even in wireframe
    EXPECT_EQ(mark->secondPassCalls, 1);
    NaBmp shown;
    ASSERT_TRUE(f->readPresentedImage(shown));
    int x, y;
    project(*f, Na3DPoint(0, -0.7, -0.7), x, y);  // the earlier image is kept
    EXPECT_TRUE(colorNear(pixelAt(shown, x, y), kDrawnRed));
    project(*f, Na3DPoint(0.5, 0.4, 0.4), x, y);
    EXPECT_TRUE(colorNear(pixelAt(shown, x, y), kDrawnBlue));
    // The quick pass lasts one cycle: the next request draws the full scene again.
    f->requestDraw();
    ASSERT_TRUE(waitUntil([&] { return f->threadPassCount() == 3 && f->isPassFinished(); }));
    f->waitForDraw();
    EXPECT_EQ(base->calls, baseCalls + 1);
    EXPECT_EQ(mark->calls, 2);
}

TEST(FrameTest, DrawElementsNowDrawsExactlyTheGivenElements) {
    std::unique_ptr<TestTriangles> tri(new TestTriangles(0, kBlue));
    tri->add({0, -1, -1}, {0, 1, -1}, {0, -1, 1});  // element 0: lower left
    tri->add({0, 1, 1}, {0, -1, 1}, {0, 1, -1});    // element 1: upper right
    auto f = makeFrame();
    f->drawNow();
    for (bool wire : {true, false}) {
        tri->calls = 0;
        tri->secondPassCalls = 0;
        f->setWireframe(wire);
        f->drawElementsNow({tri.get()}, {1});
        EXPECT_EQ(tri->calls, wire ? 1 : 2);
    }
    NaBmp shown;
    ASSERT_TRUE(f->readPresentedImage(shown));
    int x, y;
    project(*f, Na3DPoint(0, 0.7, 0.7), x, y);
    EXPECT_TRUE(colorNear(pixelAt(shown, x, y), kDrawnBlue));
    project(*f, Na3DPoint(0, -0.7, -0.7), x, y);  // element 0 was not drawn
    EXPECT_TRUE(colorNear(pixelAt(shown, x, y), kClear));
}

namespace {

// Flat triangles that also hand their geometry over as arrays (one triangle per element).
class ArrayTriangles : public TestTriangles {
public:
    ArrayTriangles() : TestTriangles(0, kRed) {}
    void rebuild() {
        arrays.vertices.clear();
        arrays.indices.clear();
        arrays.elementStart = {0};
        for (size_t i = 0; i < points.size(); ++i) {
            for (double c : {points[i].x, points[i].y, points[i].z})
                arrays.vertices.push_back(static_cast<float>(c));
            arrays.indices.push_back(static_cast<uint32_t>(i));
            if (i % 3 == 2) arrays.elementStart.push_back(static_cast<uint32_t>(i + 1));
        }
        arrays.version = NaDrawArrays::newVersion();
    }
    const NaDrawArrays* getDrawArrays() override { return &arrays; }
    NaArrayPass beginArrayPass(bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        if (secondPass) return NaArrayPass::Nothing;
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        frame->setColor(color);
        return NaArrayPass::Arrays;
    }
    void endArrayPass(NaOpenGLFrame*) override {
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
    }
    NaDrawArrays arrays;
};

}  // namespace

// The array path: a whole object comes from its arrays without a call per element, a partial
// run draws only its elements, new arrays are drawn as they are now, inconsistent arrays fall
// back to the elements, and the drawing thread uses them too.
TEST(FrameTest, ObjectsWithArraysAreDrawnFromTheirArrays) {
    ArrayTriangles tris;
    tris.add(Na3DPoint(0, -1, -1), Na3DPoint(0, 0, -1), Na3DPoint(0, -1, 0));  // lower left
    tris.add(Na3DPoint(0, 1, 1), Na3DPoint(0, 0, 1), Na3DPoint(0, 1, 0));      // upper right
    tris.rebuild();
    auto f = makeFrame();
    f->addFigureObjects({&tris});
    ASSERT_TRUE(f->setFigureEntries({{0, 0}, {0, 1}}));
    int lx, ly, ux, uy;
    project(*f, Na3DPoint(0, -0.8, -0.8), lx, ly);
    project(*f, Na3DPoint(0, 0.8, 0.8), ux, uy);
    auto render = [&] {
        NaBmp bmp;
        EXPECT_TRUE(f->renderToBitmap(&bmp));
        return bmp;
    };
    for (int round = 0; round < 2; ++round) {
        const NaBmp bmp = render();
        EXPECT_TRUE(colorNear(pixelAt(bmp, lx, ly), kDrawnRed)) << round;
        EXPECT_TRUE(colorNear(pixelAt(bmp, ux, uy), kDrawnRed)) << round;
    }
    EXPECT_EQ(tris.calls, 0);

    // Only the upper element in the entries.
    f->lockScene();
    ASSERT_TRUE(f->setFigureEntries({{0, 1}, {0, 1}}));
    f->unlockScene();
    NaBmp part = render();
    EXPECT_TRUE(colorNear(pixelAt(part, lx, ly), kClear));
    EXPECT_TRUE(colorNear(pixelAt(part, ux, uy), kDrawnRed));
    f->lockScene();
    ASSERT_TRUE(f->setFigureEntries({{0, 0}, {0, 1}}));
    f->unlockScene();

    // The figure changes: the lower triangle moves right; the new arrays are drawn.
    for (int k = 0; k < 3; ++k) tris.points[k].y += 1;
    tris.rebuild();
    NaBmp moved = render();
    EXPECT_TRUE(colorNear(pixelAt(moved, lx, ly), kClear));
    int mx, my;
    project(*f, Na3DPoint(0, 0.2, -0.8), mx, my);
    EXPECT_TRUE(colorNear(pixelAt(moved, mx, my), kDrawnRed));
    EXPECT_EQ(tris.calls, 0);

    // An index beyond the vertices: the frame draws the elements instead.
    tris.arrays.indices[4] = 99;
    tris.arrays.version = NaDrawArrays::newVersion();
    NaBmp broken = render();
    EXPECT_TRUE(colorNear(pixelAt(broken, ux, uy), kDrawnRed));
    EXPECT_GT(tris.calls, 0);
    tris.rebuild();

    // The drawing thread takes the arrays as well.
    tris.calls = 0;
    const int passes = f->threadPassCount();
    f->requestDraw();
    ASSERT_TRUE(waitUntil([&] { return f->threadPassCount() > passes && f->isPassFinished(); }));
    f->waitForDraw();
    NaBmp shown;
    ASSERT_TRUE(f->readPresentedImage(shown));
    EXPECT_TRUE(colorNear(pixelAt(shown, ux, uy), kDrawnRed));
    EXPECT_TRUE(colorNear(pixelAt(shown, mx, my), kDrawnRed));
    EXPECT_EQ(tris.calls, 0);
    f->clearFigureObjects();
}

// Sizes the GL cannot make, or that would take gigabytes, are refused at once and the frame
// keeps drawing at its size; a large but sensible size works.
TEST(FrameTest, HugeBufferSizesAreRefusedBeforeAnythingIsMade) {
    auto f = makeFrame(120, 80);
    EXPECT_EQ(f->checkBufferSize(1 << 20, 10), NaOpenGLFrame::BufferSize::BeyondGL);
    EXPECT_NE(f->checkBufferSize(16000, 16000), NaOpenGLFrame::BufferSize::Fits);
    EXPECT_EQ(f->checkBufferSize(4000, 3000), NaOpenGLFrame::BufferSize::Fits);
    // Refused before the buffers are made again or anything takes the size.
    EXPECT_FALSE(f->resize(16000, 16000));
    EXPECT_EQ(f->getCamera()->viewportWidth, 120u);
    EXPECT_EQ(f->getCamera()->viewportHeight, 80u);
    std::unique_ptr<TestTriangles> tri(lowerLeft(0, kRed));
    f->addFigureObjects({tri.get()});
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    EXPECT_EQ(bmp.width, 120u);
    EXPECT_EQ(bmp.height, 80u);
    EXPECT_TRUE(f->resize(2000, 1500));
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    EXPECT_EQ(bmp.width, 2000u);
    int x, y;
    project(*f, Na3DPoint(0, -0.7, -0.7), x, y);
    EXPECT_TRUE(colorNear(pixelAt(bmp, x, y), kDrawnRed));
    f->clearFigureObjects();
}

}  // namespace frame_test_file
