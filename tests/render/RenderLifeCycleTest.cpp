// The ray tracer as the render window drives it: lens rays of a depth-of-field render (built
// without the screen grid) against the pixels of an ordinary one, a photon pass split into the
// window's thread ranges and stopped half way, and a render after a stopped one.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "NaRenderTestSupport.h"
#include "figures/basic/Na3DViewPoint.h"
#include "foundation/NaQuasiRandom.h"
#include "render/NaPhotonMap.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace render_life_cycle_test_file {

using natest::PinholeCamera;
using natest::Scene;

namespace {

// The room with a mirror ball and a glass ball, so that lens rays reflect and refract too.
void furnishedRoom(Scene& s) {
    natest::cornellRoom(s, 4, 2);
    auto* mirror = s.material(0x202020, 0x202020);
    mirror->m_reflectivity = 0.8;
    mirror->m_reflectionColor = 0xFFFFFF;
    auto* glass = s.material(0xFFFFFF);
    glass->m_opacity = 0;
    glass->m_refractiveIndex = 1.5;
    s.add(new Na3DViewPoint(Na3DPoint(7, 3, 4.5), mirror))->setRadius(1.2);
    s.add(new Na3DViewPoint(Na3DPoint(3, 2, 1.2), glass))->setRadius(1.0);
}

// The photon ranges of the window's threads: thread k of T emits [k N / T, (k + 1) N / T), the
// last one up to N.
std::pair<unsigned, unsigned> photonRange(unsigned k, unsigned T, unsigned N) {
    const unsigned first = unsigned(double(k) * double(N) / double(T));
    const unsigned end =
        k + 1 == T ? N : std::min(unsigned(double(k + 1) * double(N) / double(T)), N);
    return {first, end};
}

NaRayTrace& buildLitRoom(Scene& s, const PinholeCamera& cam) {
    natest::cornellRoom(s, 4, 2);
    return s.build(cam, [](NaRayTrace& r) {
        r.globalIllumination = true;
        r.setPhotonCount(8000);
        r.gatherDivisions = 4;
        r.setIrradianceCacheSize(500);
    });
}

}  // namespace

TEST(RenderLifeCycle, LensRaysWithoutTheScreenGridSeeWhatPixelsSee) {
    PinholeCamera cam = natest::roomCamera(40, 30);
    cam.nearDistance = 0.5;
    Scene pixels;
    furnishedRoom(pixels);
    const NaRayTrace& grid = pixels.build(cam);
    ASSERT_NE(grid.screenGrid, nullptr);
    Scene lens;
    furnishedRoom(lens);
    const NaRayTrace& noGrid = lens.build(
        cam, [](NaRayTrace&) {}, false);
    EXPECT_EQ(noGrid.screenGrid, nullptr);

    int hits = 0;
    std::vector<double> image(size_t(cam.width) * size_t(cam.height) * 3);
    for (int y = 0; y < cam.height; ++y)
        for (int x = 0; x < cam.width; ++x) {
            // Where the window's plain worker traces a pixel (the room's edges would otherwise
            // meet pixel centres exactly, where two walls tie).
            const double px = x + 0.4, py = y + 0.55;
            double r, g, b, distance = -1;
            const bool hit = grid.tracePixel(r, g, b, distance, px, py);
            // The lens ray of the pinhole: the primary ray's segment, as the window forms it.
            Na3DPoint o, d;
            noGrid.primaryRay(o, d, px, py);
            double* c = &image[(size_t(y) * size_t(cam.width) + size_t(x)) * 3];
            Na3DPoint at;
            const bool segmentHit =
                noGrid.traceSegmentRay(c[0], c[1], c[2], at, Na3DSegment(o, o + d * 40.0));
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            ASSERT_EQ(segmentHit, hit);
            EXPECT_NEAR(c[0], r, 1e-6);
            EXPECT_NEAR(c[1], g, 1e-6);
            EXPECT_NEAR(c[2], b, 1e-6);
            if (hit) {
                ++hits;
                EXPECT_NEAR((at - o).length(), distance, 1e-6);
            }
        }
    EXPECT_GT(hits, cam.width * cam.height / 2);
    natest::saveArtifact(image, cam.width, cam.height, "room_lens_rays");
}

TEST(RenderLifeCycle, AStoppedPhotonPassLeavesNothingBehindForTheNextRender) {
    const PinholeCamera cam = natest::roomCamera(32, 24);
    // The reference: one whole render on one thread.
    NaQuasiRandom::resetAllForTesting();
    std::vector<double> reference;
    {
        Scene s;
        NaRayTrace& rt = buildLitRoom(s, cam);
        natest::photonPass(rt, 1);
        reference = natest::render(rt, cam.width, cam.height);
    }

    // A render stopped during its photon pass: four threads on the window's ranges leave their
    // loops at the stop request (checked every 100 photons); the maps are neither balanced nor
    // rendered from, and everything is released.
    {
        Scene s;
        NaRayTrace& rt = buildLitRoom(s, cam);
        const unsigned N = rt.preparePhotonMaps();
        ASSERT_EQ(N, 8000u);
        std::atomic<bool> stop{false};
        std::atomic<unsigned> emitted{0};
        auto worker = [&](unsigned k) {
            Na3DVRTLight::seedPhotonGenerator(99u + k);
            const auto [first, end] = photonRange(k, 4, N);
            for (unsigned i = first; i < end; ++i) {
                if ((i - first) % 100 == 0) {
                    if (stop.load()) return;
                    if (emitted.load() >= 2000) stop = true;
                }
                rt.emitAndTracePhoton(i);
                ++emitted;
            }
        };
        std::vector<std::thread> pool;
        for (unsigned k = 0; k < 4; ++k) pool.emplace_back(worker, k);
        for (std::thread& t : pool) t.join();
        EXPECT_TRUE(stop.load());
        EXPECT_LT(emitted.load(), N);
        EXPECT_GT(rt.globalPhotonMap->photonCount(), 0);
    }

    // The next render in the same process makes the very same picture as the first.
    NaQuasiRandom::resetAllForTesting();
    Scene s;
    NaRayTrace& rt = buildLitRoom(s, cam);
    natest::photonPass(rt, 1);
    EXPECT_EQ(natest::render(rt, cam.width, cam.height), reference);
}

TEST(RenderLifeCycle, OddSamplePositionsAndLensRaysEndQuietly) {
    const PinholeCamera cam = natest::roomCamera(16, 12);
    Scene s;
    furnishedRoom(s);
    const float background[3] = {0.2f, 0.3f, 0.4f};
    const NaRayTrace& rt = s.build(cam, [&](NaRayTrace& r) { r.setBackgroundColor(background); });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Sample positions on and beyond the image's edges (the corner samples of the last row and
    // column lie exactly on them) and positions that are not numbers.
    const double positions[][2] = {{16, 12},  {0, 0},   {-3, 5},  {40, 5},
                                   {5, 1e12}, {nan, 3}, {3, inf}, {-inf, -inf}};
    for (const auto& p : positions) {
        double r = -1, g = -1, b = -1, distance = 0;
        rt.tracePixel(r, g, b, distance, p[0], p[1]);
        SCOPED_TRACE(testing::Message() << "position " << p[0] << ", " << p[1]);
        EXPECT_TRUE(std::isfinite(r) && std::isfinite(g) && std::isfinite(b));
    }
    // Lens rays that have no direction or are not numbers show the background.
    const Na3DPoint inside(5, 1, 5);
    const Na3DSegment segments[] = {
        Na3DSegment(inside, inside),
        Na3DSegment(inside, Na3DPoint(nan, 2, 5)),
        Na3DSegment(Na3DPoint(inf, 1, 5), inside),
        Na3DSegment(inside, Na3DPoint(5, inf, 5)),
    };
    for (const Na3DSegment& segment : segments) {
        double r = -1, g = -1, b = -1;
        Na3DPoint at;
        EXPECT_FALSE(rt.traceSegmentRay(r, g, b, at, segment));
        EXPECT_FLOAT_EQ(float(r), 0.2f);
        EXPECT_FLOAT_EQ(float(g), 0.3f);
        EXPECT_FLOAT_EQ(float(b), 0.4f);
    }
}

}  // namespace render_life_cycle_test_file
