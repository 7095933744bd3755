// The same document renders the same picture: global illumination draws its photons and its
// gather rays from sequences fixed by what they are for, and the irradiance cache takes its new
// values in a fixed order, so that two renders, on one thread or on eight, are equal pixel for
// pixel; an animation's frames do not flicker where nothing moves.
#include <gtest/gtest.h>

#include <cstring>
#include <sched.h>
#include <vector>

#include "app/NaAppSettings.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "foundation/Na3DTMatrix.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/NaBmp.h"
#include "render/NaRenderDriver.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaAddPlacement.h"
#include "tools/add/NaMeshPrimitiveFields.h"
#include "tools/add/NaMeshPrimitives.h"

namespace {

// A red mesh sphere and a glass ball on a white floor before a green wall, under a point light
// and the editing light.
void buildRoom(CTalvixDoc& doc) {
    auto* red = doc.GetMaterialByColor(0x0000FF, true, false);
    auto* white = doc.GetMaterialByColor(0xFFFFFF, true, false);
    auto* green = doc.GetMaterialByColor(0x00C000, true, false);
    auto* glass = doc.GetMaterialByColor(0xFFEEDD, true, false);
    glass->m_opacity = 0.2f;
    glass->m_refractiveIndex = 1.5;
    NaSphereFields f;
    f.radius = 6;
    Na3DTMatrix world;
    setIdentityMatrix(world);
    const NaPlacement place = naPlacement(world, -5, 0, -4, 0, 0, 0);
    NaMeshAddOptions options;
    options.undoName = L"球の追加";
    std::wstring message;
    EXPECT_NE(naAddMeshFigure(
                  doc, red, options,
                  [&](NaTriangleSink& sink) { naGenerateSphere(f, place, sink); }, message),
              nullptr);
    auto* ball = new Na3DViewPoint(Na3DPoint(8, -3, -6), glass);
    ball->setRadius(4);
    doc.m_figures.push_back(ball);
    auto quad = [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c, const Na3DPoint& d,
                    Na3DViewMaterial* m) {
        doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle(a, b, c), m));
        doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle(a, c, d), m));
    };
    quad({-30, -30, -10}, {30, -30, -10}, {30, 30, -10}, {-30, 30, -10}, white);
    quad({-30, 30, -10}, {30, 30, -10}, {30, 30, 30}, {-30, 30, 30}, green);
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(10, -10, 25), 0xFFFFFF, 1.0, 2));
}

NaBmp renderRoom(int threads, int width = 160, int height = 120, bool global = true) {
    CTalvixDoc doc;
    buildRoom(doc);
    NaAppSettings app;
    app.resetToDefaults(threads);
    NaRenderSettings settings = app.render;
    settings.threadNum = threads;
    settings.globalIllumination = global;
    settings.caustics = global;
    settings.causticsPrecision = 2;
    settings.photonNumber = 30000;
    NaRenderDriver driver(settings);
    EXPECT_TRUE(driver.setImageSize(width, height));
    NaRenderViewSetup view;
    view.camera.setViewport(width, height);
    view.camera.setTarget(Na3DPoint(0, 0, 0), 40, true);
    double angles[3];
    const Na3DPoint eye(0, -55, 25);
    EXPECT_TRUE(view.camera.lookFrom(angles[0], angles[1], angles[2], eye,
                                     Na3DPoint(0, 0, -5) - eye, Na3DPoint(0, 0, 1)));
    view.editingLightDirection = Na3DPoint(-1, 1, -1);
    EXPECT_TRUE(driver.renderNow(&doc, view, {0, 0, width, height}));
    return driver.image();
}

int differingPixels(const NaBmp& a, const NaBmp& b) {
    int n = 0;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            n += std::memcmp(a.pixels + y * a.rowBytes + 3 * x, b.pixels + y * b.rowBytes + 3 * x,
                             3) != 0;
    return n;
}

}  // namespace

TEST(RepeatableRender, AGlobalIlluminationSceneRendersAlikeOnAnyThreads) {
    const NaBmp first = renderRoom(8);
    const NaBmp again = renderRoom(8);
    const NaBmp alone = renderRoom(1);
    ASSERT_EQ(first.width, 160u);
    // Lit: not a black picture compared with itself.
    long long sum = 0;
    for (uint32_t y = 0; y < first.height; ++y)
        for (uint32_t x = 0; x < 3 * first.width; ++x) sum += first.pixels[y * first.rowBytes + x];
    ASSERT_GT(sum, 160 * 120 * 3 * 20);
    EXPECT_EQ(differingPixels(first, again), 0);
    EXPECT_EQ(differingPixels(first, alone), 0);
}

// Workers that start late: on one processor the first worker to run often takes the whole first
// round of the anti-aliasing pass (direct light on a narrow picture makes its rows cheap) before
// the others run at all, and they arrive when the second round's rows are being handed out.
// They find nothing left to reckon and change nothing. (Workers inherit the processors of the
// thread that starts them.)
TEST(RepeatableRender, WorkersThatStartLateChangeNothing) {
    const NaBmp alone = renderRoom(1, 8, 240, false);
    ASSERT_EQ(alone.width, 8u);
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    struct Restore {
        cpu_set_t& all;
        ~Restore() { sched_setaffinity(0, sizeof all, &all); }
    } restore{all};
    for (int k = 0; k < 10; ++k) {
        const int threads = k % 2 ? 2 : 8;
        const NaBmp late = renderRoom(threads, 8, 240, false);
        EXPECT_EQ(differingPixels(alone, late), 0) << threads << " threads, render " << k;
    }
}
