// Photon-map global illumination: the photon estimate against the light it carries, and the
// room rendered with and without indirect light on one and on several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "NaRenderTestSupport.h"
#include "figures/basic/NaLightFigure.h"
#include "foundation/NaQuasiRandom.h"
#include "render/NaPhotonMap.h"

namespace {

double mean(const std::vector<double>& image, int channel) {
    double sum = 0;
    for (size_t i = size_t(channel); i < image.size(); i += 3) sum += image[i];
    return sum / double(image.size() / 3);
}

}  // namespace

TEST(GlobalIllumination, PhotonEstimateCarriesTheLightsIrradiance) {
    // A parallel light of strength 2 straight down on a floor that spans the scene box: the
    // photons carry strength x 255/256 per unit area, which the estimate gives back (their
    // power over the disc pi r^2 they were found in). (A chip
    // in a corner, 1 above the floor, gives the box its height: photons start on its top.)
    NaQuasiRandom::resetAllForTesting();
    natest::Scene s;
    auto* white = s.material(0xFFFFFF);
    s.quad(Na3DPoint(-5, -5, 0), Na3DPoint(5, -5, 0), Na3DPoint(5, 5, 0), Na3DPoint(-5, 5, 0),
           white);
    s.triangle(Na3DPoint(4.9, 4.9, 1), Na3DPoint(5, 4.9, 1), Na3DPoint(5, 5, 1), white);
    Na3DViewLight* sun = s.light(NaLightFigure::kParallel, Na3DPoint(0, 0, 5), 0xFFFFFF, 2.0);
    sun->light().m_direction = Na3DPoint(0, 0, -1);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 20);
    NaRayTrace& rt = s.build(cam, [](NaRayTrace& r) {
        r.globalIllumination = true;
        r.setPhotonCount(200000);
    });
    natest::photonPass(rt, 1);
    ASSERT_NE(rt.globalPhotonMap, nullptr);
    // The emission square is the box's outline across the light, turned at random about it:
    // a part of the photons passes beside the floor.
    EXPECT_GT(rt.globalPhotonMap->photonCount(), 90000);
    double sum = 0;
    int samples = 0;
    const float up[3] = {0, 0, 1};
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            const float at[3] = {float(i), float(j), 0};
            float e[3];
            rt.globalPhotonMap->irradianceEstimate(e, at, up, 400);
            sum += e[0];
            ++samples;
        }
    const double expected = 2.0 * (255.0 / 256.0);
    EXPECT_NEAR(sum / samples, expected, 0.04 * expected);
}

TEST(GlobalIllumination, RoomWithAndWithoutPhotonMaps) {
    const int W = 64, H = 48;
    const natest::PinholeCamera cam = natest::roomCamera(W, H);
    // Without indirect light the ceiling, which the spot does not reach, stays black.
    natest::Scene direct;
    natest::cornellRoom(direct, 6, 2);
    NaRayTrace& drt = direct.build(cam);
    const std::vector<double> plain = natest::render(drt, W, H);
    natest::saveArtifact(plain, W, H, "room_direct_light");
    // The same room with photon maps and the irradiance cache.
    NaQuasiRandom::resetAllForTesting();
    natest::Scene lit;
    natest::cornellRoom(lit, 6, 2);
    NaRayTrace& grt = lit.build(cam, [](NaRayTrace& r) {
        r.globalIllumination = true;
        r.setPhotonCount(40000);
        r.gatherDivisions = 6;
        r.setIrradianceCacheSize(4000);
    });
    natest::photonPass(grt, 1);
    const std::vector<double> gi = natest::render(grt, W, H);
    natest::saveArtifact(gi, W, H, "room_photon_maps");
    EXPECT_GT(grt.cacheRecordCount(), 10);
    // The ceiling's pixels (top rows, middle) gain light; next to the red wall the indirect
    // light is redder than next to the green one.
    auto at = [&](const std::vector<double>& img, int x, int y, int c) {
        return img[(size_t(y) * W + size_t(x)) * 3 + size_t(c)];
    };
    EXPECT_LT(at(plain, W / 2, 1, 0) + at(plain, W / 2, 1, 1), 1e-9);
    EXPECT_GT(at(gi, W / 2, 1, 0), 0.01);
    double leftRed = 0, leftGreen = 0, rightRed = 0, rightGreen = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 10; x < 20; ++x) {
            leftRed += at(gi, x, y, 0);
            leftGreen += at(gi, x, y, 1);
            rightRed += at(gi, W - 1 - x, y, 0);
            rightGreen += at(gi, W - 1 - x, y, 1);
        }
    EXPECT_GT(leftRed / leftGreen, rightRed / rightGreen);
    EXPECT_GT(mean(gi, 0), mean(plain, 0));
}

TEST(GlobalIllumination, SeveralThreadsShareTheCache) {
    const int W = 48, H = 36;
    const natest::PinholeCamera cam = natest::roomCamera(W, H);
    // Without global illumination the picture does not depend on the threads at all.
    natest::Scene a;
    natest::cornellRoom(a, 4, 2);
    NaRayTrace& art = a.build(cam);
    EXPECT_EQ(natest::render(art, W, H, 1), natest::render(art, W, H, 4));
    // With it, the photon pass and the cache run on four threads; the result stays close to
    // the single-thread one (the samples depend on the interleaving).
    std::vector<double> images[2];
    int records[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        NaQuasiRandom::resetAllForTesting();
        natest::Scene s;
        natest::cornellRoom(s, 4, 2);
        NaRayTrace& rt = s.build(cam, [](NaRayTrace& r) {
            r.globalIllumination = true;
            r.setPhotonCount(20000);
            r.gatherDivisions = 5;
            r.setIrradianceCacheSize(600);
        });
        natest::photonPass(rt, run == 0 ? 1 : 4);
        images[run] = natest::render(rt, W, H, run == 0 ? 1 : 4);
        records[run] = rt.cacheRecordCount();
        EXPECT_LE(records[run], 600);
        for (int i = 0; i < records[run]; ++i) EXPECT_GT(rt.cacheRecord(i).radius, 0);
    }
    for (double v : images[1]) ASSERT_TRUE(std::isfinite(v));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(mean(images[1], c), mean(images[0], c), 0.1 * mean(images[0], c) + 1e-3);
    EXPECT_GT(records[1], 0);
}
