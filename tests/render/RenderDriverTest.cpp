// The render driver without a window: the arithmetic of a render (steps, photon split, row
// order, conversions, texts, grey maps, settings table), the job queue, and whole renders of
// small documents: progressive passes against single-pass strips, one thread against many,
// buffers, pause, stop and the refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/NaBmp.h"
#include "render/NaMTJobQueue.h"
#include "render/NaRayTrace.h"
#include "render/NaRenderDriver.h"
#include "render/NaRenderSettings.h"
#include "support/NaWaitUntil.h"

namespace {

// Settings for exact comparisons: point lights only, no anti-aliasing, blur, depth of field or
// global illumination.
NaRenderSettings plainSettings(int threads) {
    NaRenderSettings s;
    s.editingLight = false;
    s.antialiasing = false;
    s.depthOfField = false;
    s.globalIllumination = false;
    s.roughReflection = false;
    s.roughTransparency = false;
    s.threadNum = threads;
    return s;
}

// Three balls and a floor triangle, lit by a point light, seen from +X (the camera at rest).
struct BallsDocument {
    CTalvixDoc doc;
    BallsDocument() {
        auto* red = doc.GetMaterialByColor(0x0000FF, true, false);
        auto* green = doc.GetMaterialByColor(0x00FF00, true, false);
        auto* white = doc.GetMaterialByColor(0xFFFFFF, true, false);
        auto ball = [&](const Na3DPoint& c, float r, Na3DViewMaterial* m) {
            auto* p = new Na3DViewPoint(c, m);
            p->setRadius(r);
            doc.m_figures.push_back(p);
        };
        ball(Na3DPoint(0, 0, 0), 1.5f, red);
        ball(Na3DPoint(0, 2.5, 1), 0.8f, green);
        ball(Na3DPoint(-1, -2.5, -0.5), 1.0f, white);
        doc.m_figures.push_back(new Na3DViewTriangle(
            Na3DTriangle(Na3DPoint(-6, -6, -2), Na3DPoint(6, -6, -2), Na3DPoint(0, 6, -2)), white));
        doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(8, 3, 8), 0xFFFFFF, 1.0, 2));
    }
};

NaRenderViewSetup cameraFor(int width, int height, double radius = 5) {
    NaRenderViewSetup v;
    v.camera.setViewport(unsigned(width), unsigned(height));
    v.camera.setTarget(Na3DPoint(0, 0, 0), radius, true);
    v.editingLightDirection = Na3DPoint(-1, 0, 0);
    return v;
}

NaRenderRect whole(const NaRenderDriver& d) {
    return {0, 0, d.imageWidth(), d.imageHeight()};
}

// Counts pixels that differ between two images.
int differences(const NaBmp& a, const NaBmp& b) {
    int n = 0;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) {
            uint8_t r1, g1, b1, r2, g2, b2;
            a.getPixel(r1, g1, b1, x, y);
            b.getPixel(r2, g2, b2, x, y);
            if (r1 != r2 || g1 != g2 || b1 != b2) ++n;
        }
    return n;
}

int distinctColours(const NaBmp& a) {
    std::vector<uint32_t> seen;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) {
            uint8_t r, g, b;
            a.getPixel(r, g, b, x, y);
            const uint32_t c = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
    return int(seen.size());
}

}  // namespace

TEST(RenderArithmetic, KnownAnswers) {
    struct StepCase {
        int w, h, step;
    };
    for (const StepCase& c : {StepCase{320, 240, 8}, StepCase{100, 40, 1}, StepCase{640, 480, 16},
                              StepCase{50, 5000, 1}})
        EXPECT_EQ(progressiveStep(0, 0, c.w, c.h), c.step) << c.w << " x " << c.h;

    const std::pair<unsigned, unsigned> ranges[4] = {{0, 2}, {2, 5}, {5, 7}, {7, 10}};
    for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(photonRange(k, 4, 10), ranges[k]) << k;
    EXPECT_EQ(photonRange(2, 3, 2), (std::pair<unsigned, unsigned>{1, 2}));

    EXPECT_EQ(antialiasRowOrder(0, 4), (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(antialiasRowOrder(10, 15), (std::vector<int>{11, 13, 15, 12, 14}));

    struct ByteCase {
        double c;
        int b;
    };
    for (const ByteCase& c : {ByteCase{0.5, 128}, ByteCase{1.0, 255}, ByteCase{1.2, 255},
                              ByteCase{0.25, 64}, ByteCase{-0.3, 0}, ByteCase{0.0, 0}})
        EXPECT_EQ(channelToByte(c.c), c.b) << c.c;

    EXPECT_EQ(formatElapsedTime(3725), L"1:2:5");
    EXPECT_EQ(formatElapsedTime(7), L"0:0:7");
    EXPECT_EQ(formatEndMessage(3725), L"レンダリング終了：1時間2分5秒");
    EXPECT_EQ(formatEndMessage(3605), L"レンダリング終了：1時間5秒");
    EXPECT_EQ(formatEndMessage(42), L"レンダリング終了：42秒");

    EXPECT_NEAR(fitZoomFor(401, 301, 320, 240), 1.25, 1e-12);
    EXPECT_NEAR(fitZoomFor(321, 481, 320, 240), 1.0, 1e-12);
}

TEST(RenderArithmetic, SettingsTableIntoTheRayTracer) {
    NaAppSettings app;
    app.resetToDefaults(4);
    NaRenderSettings s = app.render;
    const double mx[3] = {10, 4, 2}, mn[3] = {0, 0, 0};
    {
        NaRayTrace rt;
        applyRenderSettings(rt, s, mx, mn);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(rt.ambientColor[k], 76.0f / 255.0f);
        EXPECT_EQ(rt.gatherCount, 50);
        EXPECT_EQ(rt.gatherDivisions, 16u);
        EXPECT_FLOAT_EQ(float(rt.cacheThreshold), 4.5f);
        EXPECT_EQ(rt.causticPrecision, 11u);
        EXPECT_EQ(rt.maxDepth, 5u);
        // A tenth of the strength per extent, whatever the units of the scene.
        EXPECT_NEAR(rt.fogDensity, 0.1 * 0.4 / 10, 1e-12);
        EXPECT_NEAR(rt.angleTransmissionFactor, 5.0, 1e-6);
        EXPECT_FALSE(rt.globalIllumination);
    }
    s.simpleShadowCalculation = true;
    {
        NaRayTrace rt;
        applyRenderSettings(rt, s, mx, mn);
        EXPECT_EQ(rt.gatherCount, 500);
    }
    s.photonNumber = 300;
    s.globalIllumination = true;
    s.oneLevelDistribution = true;
    {
        NaRayTrace rt;
        applyRenderSettings(rt, s, mx, mn);
        EXPECT_EQ(rt.gatherCount, 300);
        EXPECT_FALSE(rt.globalIllumination);  // one level: caustics only
        EXPECT_TRUE(rt.oneLevelDistribution);
    }
    // The settings that no reset touches keep their values through a reset.
    app.render.viewpointKind = 2;
    app.render.viewpointEyePositionName = L"正面";
    app.render.skyImageInReflections = false;
    app.resetToDefaults(4);
    EXPECT_EQ(app.render.viewpointKind, 2);
    EXPECT_EQ(app.render.viewpointEyePositionName, L"正面");
    EXPECT_FALSE(app.render.skyImageInReflections);
    EXPECT_EQ(app.render.threadNum, 4);
}

TEST(RenderArithmetic, MaskAndDepthGreys) {
    // Rows bottom-up like the image: one row of five values.
    const float mask[5] = {1.0f, 0.5f, 0.0f, 0.25f, 1.0f};
    NaBmp grey;
    maskToGrey(grey, mask, 5, 1);
    const int expectedMask[5] = {255, 127, 0, 63, 255};
    for (int x = 0; x < 5; ++x) {
        uint8_t r, g, b;
        grey.getPixel(r, g, b, uint32_t(x), 0);
        EXPECT_EQ(r, expectedMask[x]);
        EXPECT_EQ(g, r);
    }
    const float depth[5] = {2.0f, 4.0f, -1.0f, 6.0f, 3.0f};
    depthToGrey(grey, depth, 5, 1);
    const int expectedDepth[5] = {255, 128, 0, 1, 192};
    for (int x = 0; x < 5; ++x) {
        uint8_t r, g, b;
        grey.getPixel(r, g, b, uint32_t(x), 0);
        EXPECT_EQ(r, expectedDepth[x]) << x;
    }
    // Depths that are all 0: the maximum becomes 1, so they show as the nearest.
    const float zeros[3] = {0.0f, -1.0f, 0.0f};
    depthToGrey(grey, zeros, 3, 1);
    uint8_t r, g, b;
    grey.getPixel(r, g, b, 0, 0);
    EXPECT_EQ(r, 255);
    grey.getPixel(r, g, b, 1, 0);
    EXPECT_EQ(r, 0);
}

TEST(RenderJobQueue, HandsOverEveryJobInOrderAndStops) {
    for (unsigned capacity : {0u, 1u, 7u}) {
        NaMTJobQueue<int*> q(capacity);
        EXPECT_GE(q.capacity(), 1u);
        std::vector<int> jobs(200);
        std::vector<int> got;
        std::thread consumer([&] {
            while (int* j = q.pop()) got.push_back(*j);
        });
        for (int i = 0; i < 200; ++i) {
            jobs[size_t(i)] = i;
            q.push(&jobs[size_t(i)]);
        }
        q.push(nullptr);
        consumer.join();
        ASSERT_EQ(got.size(), 200u) << capacity;
        for (int i = 0; i < 200; ++i) EXPECT_EQ(got[size_t(i)], i);
    }
    // Several consumers: each of n stop jobs ends one of them and nothing is lost.
    NaMTJobQueue<int*> q(3);
    std::atomic<int> sum{0};
    std::vector<std::thread> pool;
    for (int k = 0; k < 4; ++k)
        pool.emplace_back([&] {
            while (int* j = q.pop()) sum += *j;
        });
    std::vector<int> jobs(100, 1);
    for (int& j : jobs) q.push(&j);
    for (int k = 0; k < 4; ++k) q.push(nullptr);
    for (std::thread& t : pool) t.join();
    EXPECT_EQ(sum.load(), 100);
}

TEST(RenderDriver, ImageSizeAndBuffers) {
    NaRenderSettings s = plainSettings(1);
    NaRenderDriver d(s);
    EXPECT_TRUE(d.setImageSize(64, 48));
    d.image().setPixel(1, 2, 3, 5, 5);
    EXPECT_FALSE(d.setImageSize(64, 48));  // the same size: the image stays
    uint8_t r, g, b;
    d.image().getPixel(r, g, b, 5, 5);
    EXPECT_EQ(r, 1);
    for (auto size : {std::pair{0, 10}, std::pair{10, 0}, std::pair{8001, 10}, std::pair{-5, 10}})
        EXPECT_FALSE(d.setImageSize(size.first, size.second));
    EXPECT_EQ(d.imageWidth(), 64);

    EXPECT_EQ(d.depthBuffer(), nullptr);
    d.setPreserveDepth(true);
    d.setPreserveAlpha(true);
    ASSERT_TRUE(d.setImageSize(10, 10));
    ASSERT_NE(d.depthBuffer(), nullptr);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(d.depthBuffer()[i], -1.0f);
        EXPECT_EQ(d.maskBuffer()[i], 0.0f);
    }
    d.setPreserveAlpha(false);
    EXPECT_EQ(d.maskBuffer(), nullptr);
    EXPECT_FALSE(s.preserveAlpha);
}

TEST(RenderDriver, EmptyDocumentAndRefusedRectangles) {
    NaRenderSettings s = plainSettings(2);
    s.backgroundColor = 0x0000FF;  // red
    NaRenderDriver d(s);
    d.setImageSize(40, 30);
    CTalvixDoc doc;
    const NaRenderViewSetup view = cameraFor(40, 30);
    // Empty or inverted rectangles, or ones wholly outside the image, are refused.
    for (NaRenderRect r : {NaRenderRect{10, 10, 10, 20}, NaRenderRect{20, 5, 10, 25},
                           NaRenderRect{50, 0, 80, 30}, NaRenderRect{0, -20, 40, -1}})
        EXPECT_FALSE(d.renderNow(&doc, view, r));
    EXPECT_FALSE(d.renderNow(nullptr, view, whole(d)));
    ASSERT_TRUE(d.renderNow(&doc, view, whole(d)));
    EXPECT_EQ(distinctColours(d.image()), 1);
    uint8_t r, g, b;
    d.image().getPixel(r, g, b, 3, 3);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    // A rectangle reaching past the image is cut to it.
    d.clearImage();
    ASSERT_TRUE(d.renderNow(&doc, view, NaRenderRect{30, 20, 100, 100}));
    d.image().getPixel(r, g, b, 35, 5);  // image row 24 is bitmap row 5
    EXPECT_EQ(r, 255);
    d.image().getPixel(r, g, b, 5, 20);
    EXPECT_EQ(r, 0);
}

TEST(RenderDriver, ProgressivePassesEqualSinglePassStrips) {
    BallsDocument scene;
    NaRenderSettings s = plainSettings(3);
    NaRenderDriver progressive(s);
    progressive.setImageSize(320, 240);
    const NaRenderViewSetup view = cameraFor(320, 240);
    ASSERT_TRUE(progressive.renderNow(&scene.doc, view, whole(progressive)));
    EXPECT_EQ(progressive.lastPassSteps(), (std::vector<int>{8, 4, 2, 1}));
    EXPECT_EQ(progressive.progressPixelsDone(), 320 * 240);
    EXPECT_GT(distinctColours(progressive.image()), 20);

    // Strips 40 rows high are below the progressive threshold: one pass each.
    NaRenderDriver strips(s);
    strips.setImageSize(320, 240);
    for (int y = 0; y < 240; y += 40) {
        ASSERT_TRUE(strips.renderNow(&scene.doc, view, NaRenderRect{0, y, 320, y + 40}));
        EXPECT_EQ(strips.lastPassSteps(), (std::vector<int>{1}));
    }
    EXPECT_EQ(differences(progressive.image(), strips.image()), 0);
}

TEST(RenderDriver, OneThreadEqualsAllCoresPixelForPixel) {
    BallsDocument scene;
    const int cores = int(std::max(2u, std::thread::hardware_concurrency()));
    for (bool antialias : {false, true}) {
        NaRenderSettings one = plainSettings(1), all = plainSettings(cores);
        one.antialiasing = all.antialiasing = antialias;
        one.preserveAlpha = all.preserveAlpha = true;
        one.preserveDepth = all.preserveDepth = true;
        NaRenderDriver a(one), b(all);
        a.setImageSize(120, 90);
        b.setImageSize(120, 90);
        const NaRenderViewSetup view = cameraFor(120, 90);
        ASSERT_TRUE(a.renderNow(&scene.doc, view, whole(a)));
        ASSERT_TRUE(b.renderNow(&scene.doc, view, whole(b)));
        EXPECT_EQ(differences(a.image(), b.image()), 0) << "anti-aliasing " << antialias;
        for (int i = 0; i < 120 * 90; ++i) {
            ASSERT_EQ(a.maskBuffer()[i], b.maskBuffer()[i]) << i;
            ASSERT_EQ(a.depthBuffer()[i], b.depthBuffer()[i]) << i;
        }
        if (antialias) {
            EXPECT_GT(b.lastExtraSamples(), 0);
        }
    }
}

// The steps of a progressive render overlap on the workers, each band of rows waiting only for
// the earlier steps over its rows; with many threads and small bands, in renders of several
// steps, of sizes that the bands and steps do not divide, and of rectangles away from the
// image's corner, the result must still be that of one thread.
TEST(RenderDriver, OverlappingStepsEqualOneThreadPixelForPixel) {
    BallsDocument scene;
    // A wall behind the balls and more lights: every ray meets something and casts several
    // shadow rays, so that no band is quickly done.
    scene.doc.m_figures.push_back(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(-4, -1000, -1000), Na3DPoint(-4, 1000, -1000),
                     Na3DPoint(-4, 0, 1000)),
        scene.doc.GetMaterialByColor(0xFFFFFF, true, false)));
    for (const Na3DPoint& at : {Na3DPoint(8, -6, 2), Na3DPoint(6, 0, -1), Na3DPoint(9, 5, 4)})
        scene.doc.m_figures.push_back(new Na3DViewLight(at, 0x404040, 0.5, 2));
    struct Case {
        int width, height;
        NaRenderRect rect;
        bool antialias;
        int threads;
    };
    const Case cases[] = {
        {330, 250, {0, 0, 330, 250}, false, 5},   {330, 250, {0, 0, 330, 250}, true, 5},
        {203, 157, {0, 0, 203, 157}, false, 16},  {203, 157, {0, 0, 203, 157}, true, 16},
        {330, 250, {17, 23, 317, 241}, false, 3}, {330, 250, {17, 23, 317, 241}, true, 7},
        // Few, long rows and more threads than a step has jobs: the next step's jobs start
        // while those of the coarse step over the same rows are still running (the coarse
        // blocks painted late over finer pixels show here; with anti-aliasing the final pass
        // would paint over them again).
        {8000, 52, {0, 0, 8000, 52}, false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", anti-aliasing "
                                        << c.antialias << ", " << c.threads << " threads");
        NaRenderSettings one = plainSettings(1), many = plainSettings(c.threads);
        one.antialiasing = many.antialiasing = c.antialias;
        one.preserveAlpha = many.preserveAlpha = true;
        one.preserveDepth = many.preserveDepth = true;
        NaRenderDriver a(one), b(many);
        a.setImageSize(c.width, c.height);
        b.setImageSize(c.width, c.height);
        const NaRenderViewSetup view = cameraFor(c.width, c.height);
        ASSERT_TRUE(a.renderNow(&scene.doc, view, c.rect));
        ASSERT_TRUE(b.renderNow(&scene.doc, view, c.rect));
        EXPECT_GE(b.lastPassSteps().size(), 2u);
        EXPECT_EQ(differences(a.image(), b.image()), 0);
        for (int i = 0; i < c.width * c.height; ++i) {
            ASSERT_EQ(a.maskBuffer()[i], b.maskBuffer()[i]) << i;
            ASSERT_EQ(a.depthBuffer()[i], b.depthBuffer()[i]) << i;
        }
    }
}

TEST(RenderDriver, MaskAndDepthFollowTheFigures) {
    BallsDocument scene;
    scene.doc.m_figures[3]->m_shown = false;  // the floor: leave background around the balls
    for (int level : {0, 2, -1}) {            // -1: anti-aliasing off
        NaRenderSettings s = plainSettings(2);
        s.antialiasing = level >= 0;
        s.antialiasingLevel = std::max(level, 0);
        s.preserveAlpha = s.preserveDepth = true;
        NaRenderDriver d(s);
        d.setImageSize(60, 60);
        ASSERT_TRUE(d.renderNow(&scene.doc, cameraFor(60, 60), whole(d)));
        // Centre: the red ball, 1.5 in front of its centre; corner: nothing.
        const int centre = 30 * 60 + 30, corner = 0;
        EXPECT_EQ(d.maskBuffer()[centre], 1.0f) << level;
        EXPECT_GT(d.depthBuffer()[centre], 0.0f) << level;
        EXPECT_EQ(d.maskBuffer()[corner], 0.0f) << level;
        EXPECT_EQ(d.depthBuffer()[corner], -1.0f) << level;
        uint8_t r, g, b;
        d.image().getPixel(r, g, b, 30, 30);
        EXPECT_GT(r, 40) << level;
        EXPECT_LT(g, r / 3) << level;
    }
}

TEST(RenderDriver, DepthOfFieldKeepsTheTargetSharp) {
    BallsDocument scene;
    NaRenderSettings sharp = plainSettings(4), blurred = plainSettings(4);
    blurred.depthOfField = true;
    blurred.depthOfFieldStrength = 2.0;
    blurred.depthOfFieldLevel = 3;
    NaRenderDriver a(sharp), b(blurred);
    a.setImageSize(80, 80);
    b.setImageSize(80, 80);
    NaRenderViewSetup view = cameraFor(80, 80);
    view.camera.perspective = true;
    view.camera.setTarget(Na3DPoint(0, 0, 0), 5, true);
    ASSERT_TRUE(a.renderNow(&scene.doc, view, whole(a)));
    ASSERT_TRUE(b.renderNow(&scene.doc, view, whole(b)));
    // In focus (the red ball at the target) nearly alike; the image as a whole differs.
    uint8_t r1, g1, b1, r2, g2, b2;
    a.image().getPixel(r1, g1, b1, 40, 40);
    b.image().getPixel(r2, g2, b2, 40, 40);
    EXPECT_NEAR(r1, r2, 12);
    EXPECT_GT(differences(a.image(), b.image()), 100);
}

TEST(RenderDriver, PauseHoldsStopEndsQuicklyAndLeavesNoThread) {
    using NaWaitUntil::waitUntil;
    // With four workers, and with one thread, where the render thread renders the rows itself
    // (and one worker the anti-aliasing pass).
    for (const int threads : {4, 1}) {
        SCOPED_TRACE(threads);
        BallsDocument scene;
        NaRenderSettings s = plainSettings(threads);
        s.antialiasing = true;
        s.antialiasingLevel = 3;
        s.antialiasingThreshold = 0.0;  // refine every pixel: a slow render
        NaRenderDriver d(s);
        d.setImageSize(900, 700);
        const NaRenderViewSetup view = cameraFor(900, 700);
        const int before = NaRenderDriver::liveThreadCount();
        ASSERT_EQ(before, 0);
        // What a stop leaves each thread to finish: the band of samples in hand, at most 16
        // rows of the image's 901 corner columns; the render has more than a million samples.
        const int inHand = threads * 16 * 901;

        // Pause: the gate takes hold of the threads (the render cannot end meanwhile; with one
        // thread, the one that traces is held, and nothing moves), then the render goes on
        // after the resume.
        ASSERT_TRUE(d.start(&scene.doc, view, whole(d)));
        EXPECT_FALSE(d.start(&scene.doc, view, whole(d)));  // one render at a time
        ASSERT_TRUE(waitUntil([&] { return d.progressPixelsDone() > 1000; }));
        ASSERT_TRUE(d.pause());
        EXPECT_FALSE(d.pause());
        ASSERT_TRUE(waitUntil([&] { return d.threadsHeld() > 0 || !d.isBusy(); }));
        EXPECT_GT(d.threadsHeld(), 0) << "the render went on through the pause";
        EXPECT_TRUE(d.isBusy());
        const int held = d.progressPixelsDone();
        ASSERT_TRUE(d.resume());
        ASSERT_TRUE(waitUntil([&] { return d.progressPixelsDone() > held + 1000; }));

        // Stop while paused: the gate opens and the render ends with its partial image, each
        // thread finishing no more than the samples in hand.
        ASSERT_TRUE(d.pause());
        ASSERT_TRUE(waitUntil([&] { return d.threadsHeld() > 0 || !d.isBusy(); }));
        d.requestStop();
        EXPECT_FALSE(d.isPaused());
        const int atStop = d.progressPixelsDone();
        if (!waitUntil([&] { return !d.isBusy(); })) {
            d.resume();  // lets the render end, so that the failure does not hang the run
            FAIL() << "the stop did not end a paused render";
        }
        d.wait();
        EXPECT_LE(d.progressPixelsDone() - atStop, inHand);
        EXPECT_FALSE(d.isRendering());
        EXPECT_LT(d.progressPixelsDone(), 2 * 900 * 700);
        EXPECT_GT(distinctColours(d.image()), 3);
        EXPECT_EQ(NaRenderDriver::liveThreadCount(), before);

        // A stop in the middle of a running render.
        ASSERT_TRUE(d.start(&scene.doc, view, whole(d)));
        ASSERT_TRUE(waitUntil([&] { return d.progressPixelsDone() > 2000; }));
        d.requestStop();
        const int atSecondStop = d.progressPixelsDone();
        ASSERT_TRUE(waitUntil([&] { return !d.isBusy(); }));
        d.wait();
        EXPECT_LE(d.progressPixelsDone() - atSecondStop, inHand);
        EXPECT_EQ(NaRenderDriver::liveThreadCount(), before);
        EXPECT_FALSE(d.pause());  // nothing to pause any more
    }
}

TEST(RenderDriver, ImageMatchesTheViewsProjection) {
    // A small ball above and one to the right of the target land where the camera projects
    // their centres, for an orthographic and a perspective camera.
    CTalvixDoc doc;
    auto* m = doc.GetMaterialByColor(0xFFFFFF, true, false);
    const Na3DPoint centres[2] = {Na3DPoint(0, 0, 3), Na3DPoint(0, 3.5, -1)};
    for (const Na3DPoint& c : centres) {
        auto* p = new Na3DViewPoint(c, m);
        p->setRadius(0.4f);
        doc.m_figures.push_back(p);
    }
    for (bool perspective : {false, true}) {
        NaRenderSettings s = plainSettings(2);
        s.preserveAlpha = true;
        NaRenderDriver d(s);
        d.setImageSize(100, 80);
        NaRenderViewSetup view = cameraFor(100, 80, 6);
        view.camera.perspective = perspective;
        view.camera.setTarget(Na3DPoint(0, 0, 0), 6, true);
        ASSERT_TRUE(d.renderNow(&doc, view, whole(d)));
        for (const Na3DPoint& c : centres) {
            double x, y;
            view.camera.worldToScreen(x, y, c);
            ASSERT_TRUE(x > 0 && x < 100 && y > 0 && y < 80) << x << " " << y;
            const int row = 80 - 1 - int(y);
            EXPECT_EQ(d.maskBuffer()[row * 100 + int(x)], 1.0f) << perspective << " " << c.z;
        }
        // The target itself is empty.
        EXPECT_EQ(d.maskBuffer()[40 * 100 + 50], 0.0f);
    }
}
