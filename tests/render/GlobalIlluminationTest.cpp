// Photon-map global illumination: the photon estimate against the light it carries, and the
// room rendered with and without indirect light on one and on several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "NaRenderTestSupport.h"
#include "figures/basic/NaLightFigure.h"
#include "foundation/NaQuasiRandom.h"
#include "render/NaIrradianceCacheIndex.h"
#include "render/NaPhotonMap.h"
#include "render/NaRTLight.h"

namespace {

double mean(const std::vector<double>& image, int channel) {
    double sum = 0;
    for (size_t i = size_t(channel); i < image.size(); i += 3) sum += image[i];
    return sum / double(image.size() / 3);
}

// A light whose photon i leaves from a place and in a direction set by i alone (the pass tells
// the emitting thread the number first), so that the paths do not depend on the threads; its
// emission fails once `failAt` photons have left.
class NumberedPhotonLight : public NaRTLight {
public:
    NumberedPhotonLight(const Na3DPoint& origin, bool fan, int failAt = -1)
        : m_origin(origin), m_fan(fan), m_failAt(failAt) {}
    bool getIllumination(float*, double&, const Na3DPoint&, const Na3DPoint&, int) const override {
        return false;
    }
    bool getLightVector(bool&, Na3DPoint&, const Na3DPoint&) const override { return false; }
    double getPower() const override { return 1.0; }
    void emitPhoton(Na3DPoint& origin, Na3DPoint& direction, float* power) const override {
        if (m_emitted.fetch_add(1) == m_failAt) throw std::runtime_error("emission failed");
        const unsigned i = number();
        if (m_fan) {
            // Fanned out from one point, tilted up.
            const double a = 0.1 + 0.013 * i;
            origin = m_origin;
            direction = Na3DPoint(std::cos(a), std::sin(a), 0.3).normalized();
        } else {
            // Straight down from a point of a 100 x 100 lattice.
            origin = m_origin + Na3DPoint(0.008 * (i % 100), 0.008 * (i / 100 % 100), 0);
            direction = Na3DPoint(0, 0, -1);
        }
        power[0] = power[1] = power[2] = 1.0f;
    }
    double getPhotonWeight(const Na3DPoint&, const Na3DPoint&) const override { return 1.0; }
    int emitted() const { return m_emitted.load(); }

    static unsigned& number() {
        thread_local unsigned n = 0;
        return n;
    }

private:
    Na3DPoint m_origin;
    bool m_fan;
    int m_failAt;
    mutable std::atomic<int> m_emitted{0};
};

// Tells the light the number of the photon about to be emitted on this thread.
NaRayTrace::PhotonPassHooks numberingHooks() {
    NaRayTrace::PhotonPassHooks hooks;
    hooks.beforePhoton = [](unsigned i) {
        NumberedPhotonLight::number() = i;
        return true;
    };
    return hooks;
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

// The samples inside one pixel share the indirect light of the part they meet: within a
// PixelSamples scope a second sample on the same part takes the first one's value, which is the
// value the first sample has without the scope; a scope of another ray tracer changes nothing.
TEST(GlobalIllumination, SamplesOfOnePixelShareTheIndirectLight) {
    const int W = 48, H = 36;
    const natest::PinholeCamera cam = natest::roomCamera(W, H);
    NaQuasiRandom::resetAllForTesting();
    natest::Scene lit;
    natest::cornellRoom(lit, 4, 2);
    NaRayTrace& rt = lit.build(cam, [](NaRayTrace& r) {
        r.globalIllumination = true;
        r.setPhotonCount(20000);
        r.gatherDivisions = 5;
        r.setIrradianceCacheSize(4000);
    });
    natest::photonPass(rt, 1);
    natest::render(rt, W, H);
    natest::Scene other;
    natest::cornellRoom(other, 4, 2);
    NaRayTrace& otherRt = other.build(cam);
    // Two points of one pixel of the ceiling (lit only indirectly), on the same triangle (the
    // first pixel of the row from the middle whose corners meet one).
    auto partAt = [&](double x, double y) {
        NaRTExtraData* extra = nullptr;
        Na3DPoint hit, sn, gn, o, d;
        NaRTMaterial m;
        const NaRTObject* p = rt.findPrimaryHit(extra, hit, sn, gn, m, o, d, x, y);
        delete extra;
        return p;
    };
    double points[2][2] = {};
    bool found = false;
    for (int x = W / 2; x < W - 2 && !found; ++x) {
        const NaRTObject* p = partAt(x + 0.05, 1.05);
        if (!p || p != partAt(x + 0.95, 1.95)) continue;
        points[0][0] = x + 0.05;
        points[0][1] = 1.05;
        points[1][0] = x + 0.95;
        points[1][1] = 1.95;
        found = true;
    }
    ASSERT_TRUE(found);
    auto trace = [&](int i) {
        std::vector<double> c(3);
        double distance = 0;
        EXPECT_TRUE(rt.tracePixel(c[0], c[1], c[2], distance, points[i][0], points[i][1]));
        return c;
    };
    // Traced once each, the points have their cache values: the look-ups after this only
    // interpolate, which makes every value below reproducible.
    trace(0);
    trace(1);
    const int records = rt.cacheRecordCount();
    const std::vector<double> alone[2] = {trace(0), trace(1)};
    EXPECT_GT(alone[0][0], 0.01);
    EXPECT_NE(alone[0], alone[1]);  // the cache's value changes across the pixel
    {
        const NaRayTrace::PixelSamples share(rt);
        EXPECT_EQ(trace(0), alone[0]);
        EXPECT_EQ(trace(1), alone[0]);
    }
    {
        const NaRayTrace::PixelSamples share(otherRt);
        EXPECT_EQ(trace(0), alone[0]);
        EXPECT_EQ(trace(1), alone[1]);
    }
    EXPECT_EQ(trace(1), alone[1]);
    EXPECT_EQ(rt.cacheRecordCount(), records);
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

// Eight threads make cache values at once: a thread that finds another storing leaves its
// value to that one. Every value must come out stored once, under its own number, found by the
// index at its own position, and no more of them than the cache holds, also when the cache
// fills up while values are still being left.
TEST(GlobalIllumination, CacheValuesLeftByBusyThreadsAreStoredOnceAndFound) {
    const int W = 48, H = 36;
    const natest::PinholeCamera cam = natest::roomCamera(W, H);
    for (unsigned cacheSize : {40u, 5000u}) {
        SCOPED_TRACE(testing::Message() << "cache of " << cacheSize);
        NaQuasiRandom::resetAllForTesting();
        natest::Scene s;
        natest::cornellRoom(s, 4, 2);
        NaRayTrace& rt = s.build(cam, [cacheSize](NaRayTrace& r) {
            r.globalIllumination = true;
            r.setPhotonCount(20000);
            r.gatherDivisions = 4;
            r.setIrradianceCacheSize(cacheSize);
        });
        natest::photonPass(rt, 8);
        natest::render(rt, W, H, 8);
        const int n = rt.cacheRecordCount();
        ASSERT_GT(n, 10);
        ASSERT_LE(n, int(cacheSize));
        std::vector<int> found;
        for (int i = 0; i < n; ++i) {
            const NaIrradianceRecord& r = rt.cacheRecord(i);
            found.clear();
            rt.cacheIndex->query(r.position, found);
            EXPECT_EQ(std::count(found.begin(), found.end(), i), 1) << "record " << i;
            for (int id : found) ASSERT_LT(id, n);
        }
        // A value stored twice would be two records alike in every byte.
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        auto bytes = [&rt](int i) {
            const NaIrradianceRecord& r = rt.cacheRecord(i);
            return std::string(reinterpret_cast<const char*>(&r), sizeof r);
        };
        std::sort(order.begin(), order.end(), [&](int a, int b) { return bytes(a) < bytes(b); });
        for (size_t k = 1; k < order.size(); ++k)
            EXPECT_NE(bytes(order[k - 1]), bytes(order[k])) << order[k - 1] << ", " << order[k];
    }
}

// Photons met on mirrors leave points where the map's estimates are precomputed. The photon
// threads keep their own lists, merged in the order of the photons: the same points on one
// thread and on four. A closed mirror box turns every photon into a hundred points; no more
// than the photon count + 4096 are kept, the first ones in photon order.
// A cache value counts at a point only where its weight passes the threshold, which takes the
// point nearer than its radius over the threshold (the whole radius for thresholds up to 1): the
// index must find it anywhere within that reach, whatever the threshold, on every side.
TEST(GlobalIllumination, CacheValuesAreFoundWhereverTheyCount) {
    const int W = 40, H = 30;
    const natest::PinholeCamera cam = natest::roomCamera(W, H);
    std::vector<Na3DPoint> sides;
    for (int k = 0; k < 3; ++k)
        for (double s : {1.0, -1.0}) {
            Na3DPoint d(0, 0, 0);
            (k == 0 ? d.x : k == 1 ? d.y : d.z) = s;
            sides.push_back(d);
        }
    for (int i = 0; i < 8; ++i)
        sides.push_back(Na3DPoint(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1).normalized());
    for (float threshold : {0.8f, 4.5f, 12.0f}) {
        SCOPED_TRACE(testing::Message() << "threshold " << threshold);
        NaQuasiRandom::resetAllForTesting();
        natest::Scene s;
        natest::cornellRoom(s, 4, 2);
        NaRayTrace& rt = s.build(cam, [threshold](NaRayTrace& r) {
            r.globalIllumination = true;
            r.setPhotonCount(20000);
            r.gatherDivisions = 4;
            r.setIrradianceCacheSize(3000);
            r.setIrradianceThresholdFactor(threshold);
        });
        natest::photonPass(rt, 1);
        natest::render(rt, W, H);
        const int n = rt.cacheRecordCount();
        ASSERT_GT(n, 10);
        std::vector<int> found;
        for (int i = 0; i < n; ++i) {
            const NaIrradianceRecord& r = rt.cacheRecord(i);
            const double reach = 0.999 * double(r.radius) * std::min(1.0, 1.0 / threshold);
            for (const Na3DPoint& d : sides) {
                const Na3DPoint q =
                    Na3DPoint(r.position[0], r.position[1], r.position[2]) + d * reach;
                const float p[3] = {float(q.x), float(q.y), float(q.z)};
                found.clear();
                rt.cacheIndex->query(p, found);
                ASSERT_EQ(std::count(found.begin(), found.end(), i), 1) << "record " << i;
            }
        }
    }
}

TEST(GlobalIllumination, PhotonPassSurfacePointsInPhotonOrder) {
    struct Case {
        const char* name;
        bool box;
        int photons;
        size_t points;
    };
    const Case cases[] = {
        {"a mirror floor, one point a photon", false, 3000, 3000},
        {"a closed mirror box, a hundred points a photon", true, 400, 400 + 4096},
    };
    for (const Case& c : cases) {
        std::vector<float> points[2];
        for (int run = 0; run < 2; ++run) {
            natest::Scene s;
            Na3DViewMaterial* mirror = s.material(0xFFFFFF);
            mirror->m_reflectivity = 1.0;
            if (c.box) {
                natest::box(s, Na3DPoint(0, 0, 0), Na3DPoint(2, 3, 1), mirror, 1);
                s.lights.push_back(new NumberedPhotonLight(Na3DPoint(1, 1.5, 0.5), true));
            } else {
                s.quad(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(1, 1, 0),
                       Na3DPoint(0, 1, 0), mirror);
                s.lights.push_back(new NumberedPhotonLight(Na3DPoint(0.05, 0.05, 1), false));
            }
            NaRayTrace& rt = s.build(natest::roomCamera(8, 8), [&](NaRayTrace& r) {
                r.globalIllumination = true;
                r.setPhotonCount(c.photons);
            });
            const unsigned n = rt.preparePhotonMaps();
            ASSERT_EQ(n, unsigned(c.photons)) << c.name;
            rt.tracePhotonPass(n, false, run == 0 ? 1 : 4, numberingHooks());
            points[run] = rt.surfacePoints();
            ASSERT_EQ(points[run].size(), 6 * c.points) << c.name << ", run " << run;
        }
        EXPECT_EQ(points[0], points[1]) << c.name;
        if (!c.box)
            for (unsigned i = 0; i < unsigned(c.photons); ++i) {
                EXPECT_NEAR(points[1][6 * i], 0.05 + 0.008 * (i % 100), 1e-5) << i;
                EXPECT_NEAR(points[1][6 * i + 1], 0.05 + 0.008 * (i / 100 % 100), 1e-5) << i;
                EXPECT_NEAR(points[1][6 * i + 2], 0.0, 1e-6) << i;
            }
    }
}

// An exception thrown while a photon is traced, on whichever thread, reaches the caller of the
// pass once every thread has ended; the other threads stop early.
TEST(GlobalIllumination, PhotonPassForwardsAWorkersException) {
    for (unsigned threads : {1u, 4u}) {
        natest::Scene s;
        Na3DViewMaterial* mirror = s.material(0xFFFFFF);
        mirror->m_reflectivity = 1.0;
        s.quad(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(1, 1, 0), Na3DPoint(0, 1, 0),
               mirror);
        auto* light = new NumberedPhotonLight(Na3DPoint(0.05, 0.05, 1), false, 700);
        s.lights.push_back(light);
        NaRayTrace& rt = s.build(natest::roomCamera(8, 8), [](NaRayTrace& r) {
            r.globalIllumination = true;
            r.setPhotonCount(200000);
        });
        const unsigned n = rt.preparePhotonMaps();
        EXPECT_THROW(rt.tracePhotonPass(n, false, threads), std::runtime_error) << threads;
        EXPECT_LT(light->emitted(), int(n) / 2) << threads;
    }
}

// The caustic map may be finished as soon as the caustic pass ends, before or beside the global
// map (the render driver does so on several threads): whichever comes first, both maps keep the
// estimates of finishing them in turn, those at the points met on the mirror included. The paths
// are fixed: photons fall from a lattice onto a floor, half of it a mirror that sends them
// straight up to the ceiling, the rest black, where every photon is absorbed.
TEST(GlobalIllumination, CausticMapFinishedFirstOrBesideKeepsTheEstimates) {
    struct Maps {
        int photons[2];
        int kept[6];
        std::vector<float> estimates;
    };
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    auto run = [&](int order) {
        natest::Scene s;
        Na3DViewMaterial* mirror = s.material(0xFFFFFF);
        mirror->m_reflectivity = 1.0;
        Na3DViewMaterial* black = s.material(0);
        s.quad(Na3DPoint(0, 0, 0), Na3DPoint(0.45, 0, 0), Na3DPoint(0.45, 1, 0),
               Na3DPoint(0, 1, 0), mirror);
        s.quad(Na3DPoint(0.45, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(1, 1, 0),
               Na3DPoint(0.45, 1, 0), black);
        s.quad(Na3DPoint(0, 0, 3), Na3DPoint(0, 1, 3), Na3DPoint(1, 1, 3), Na3DPoint(1, 0, 3),
               black);
        s.lights.push_back(new NumberedPhotonLight(Na3DPoint(0.05, 0.05, 2), false));
        NaRayTrace& rt = s.build(natest::roomCamera(8, 8), [&](NaRayTrace& r) {
            r.globalIllumination = true;
            r.causticsOn = true;
            r.causticPrecision = 2;
            r.setPhotonCount(10000);
        });
        const unsigned n = rt.preparePhotonMaps();
        rt.tracePhotonPass(n, false, 1, numberingHooks());
        EXPECT_TRUE(rt.causticPhotonMap);
        const unsigned m = rt.prepareCausticPass();
        rt.tracePhotonPass(m, true, 1, numberingHooks());
        if (order == 1) {
            rt.finishCausticPhotonMap(3);
            rt.finishGlobalPhotonMap(3);
        } else if (order == 2) {
            std::thread caustic([&] { rt.finishCausticPhotonMap(3); });
            rt.finishGlobalPhotonMap(3);
            caustic.join();
        }
        rt.balancePhotonMaps(order == 0 ? 1 : 3);
        Maps out{};
        const NaPhotonMap* maps[2] = {rt.globalPhotonMap.get(), rt.causticPhotonMap.get()};
        const int counts[2] = {rt.gatherCount, rt.bundleCount};
        for (int k = 0; k < 2; ++k) {
            if (!maps[k]) continue;
            out.photons[k] = maps[k]->photonCount();
            out.kept[3 * k] = maps[k]->precomputedCount(counts[k]);
            out.kept[3 * k + 1] = maps[k]->precomputedCount(counts[k], true);
            out.kept[3 * k + 2] = maps[k]->precomputedCount(10 * counts[k], true);
            for (int i = 0; i < 200; ++i) {
                const float x = 0.05f + 0.004f * float(i), y = 0.05f + 0.8f * float(i % 7) / 7;
                const float floor[3] = {x, y, 0}, ceiling[3] = {x, y, 3};
                for (bool atPoints : {false, true}) {
                    float e[6] = {-1, -1, -1, -1, -1, -1};
                    maps[k]->precomputedIrradiance(e, floor, up, counts[k], atPoints);
                    maps[k]->precomputedIrradiance(e + 3, ceiling, down, counts[k], atPoints);
                    out.estimates.insert(out.estimates.end(), e, e + 6);
                }
            }
        }
        return out;
    };
    const Maps inTurn = run(0);
    EXPECT_GT(inTurn.photons[0], 0);
    EXPECT_GT(inTurn.photons[1], 0);
    EXPECT_GT(inTurn.kept[0], 0);
    EXPECT_GT(inTurn.kept[3], 0);
    EXPECT_GT(inTurn.kept[4], 0) << "the caustic map keeps estimates at the mirror's points";
    for (int order : {1, 2}) {
        SCOPED_TRACE(order == 1 ? "caustic map first" : "beside");
        const Maps other = run(order);
        EXPECT_EQ(std::vector<int>(other.photons, other.photons + 2),
                  std::vector<int>(inTurn.photons, inTurn.photons + 2));
        EXPECT_EQ(std::vector<int>(other.kept, other.kept + 6),
                  std::vector<int>(inTurn.kept, inTurn.kept + 6));
        ASSERT_EQ(other.estimates.size(), inTurn.estimates.size());
        EXPECT_EQ(std::memcmp(other.estimates.data(), inTurn.estimates.data(),
                              other.estimates.size() * sizeof(float)),
                  0);
    }
}
