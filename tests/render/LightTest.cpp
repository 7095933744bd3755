// The ray-tracing lights: illumination of each kind, sample points of extended lights, the
// values the document does not limit, and the photon generator of each thread.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/NaLightFigure.h"
#include "render/Na3DVRTLight.h"

namespace {

struct Lit {
    bool lit;
    double intensity;
    float color[3];
};

Lit illuminate(const Na3DVRTLight& light, const Na3DPoint& p, const Na3DPoint& sample = Na3DPoint(),
               int count = 1) {
    Lit r{};
    r.lit = light.getIllumination(r.color, r.intensity, p, sample, count);
    return r;
}

}  // namespace

TEST(RTLight, SpotPointAndBeamIllumination) {
    Na3DViewLight spot(Na3DPoint(0, 0, 0), 0x0080FF, 2.0, NaLightFigure::kSpot);
    spot.light().m_direction = Na3DPoint(1, 0, 0);
    spot.light().m_spotAngle = 0.5;
    const Na3DVRTLight s(&spot);
    // On the axis and exactly on the cone's edge: lit; just outside: not.
    EXPECT_TRUE(illuminate(s, Na3DPoint(5, 0, 0)).lit);
    EXPECT_DOUBLE_EQ(illuminate(s, Na3DPoint(5, 0, 0)).intensity, 2.0);
    EXPECT_FLOAT_EQ(illuminate(s, Na3DPoint(5, 0, 0)).color[0], 1.0f);  // red is the low byte
    EXPECT_NEAR(illuminate(s, Na3DPoint(5, 0, 0)).color[1], 128 / 255.0, 1e-6);
    EXPECT_TRUE(illuminate(s, Na3DPoint(std::cos(0.5), std::sin(0.5) - 1e-9, 0)).lit);
    EXPECT_FALSE(illuminate(s, Na3DPoint(std::cos(0.51), std::sin(0.51), 0)).lit);
    spot.light().m_spotAngle = 4e-5;
    EXPECT_FALSE(illuminate(Na3DVRTLight(&spot), Na3DPoint(5, 0, 0)).lit);

    Na3DViewLight point(Na3DPoint(0, 0, 0), 0xFFFFFF, 3.0, NaLightFigure::kPoint);
    EXPECT_DOUBLE_EQ(illuminate(Na3DVRTLight(&point), Na3DPoint(100, 7, 0)).intensity, 3.0);
    point.light().m_attenuate = true;
    point.light().m_constantAttenuation = 0;
    point.light().m_linearAttenuation = 0;
    point.light().m_quadraticAttenuation = 0;
    EXPECT_NEAR(illuminate(Na3DVRTLight(&point), Na3DPoint(1, 0, 0)).intensity, 3.0 / 5e-5, 1e-6);
    // An intensity just below 5e-5 leaves the point unlit.
    point.light().m_attenuate = false;
    point.light().m_strength = 4.9e-5;
    EXPECT_FALSE(illuminate(Na3DVRTLight(&point), Na3DPoint(1, 0, 0)).lit);

    // A beam lights behind its position too: only the distance from its axis counts.
    Na3DViewLight beam(Na3DPoint(0, 0, 0), 0xFFFFFF, 1.0, NaLightFigure::kBeam);
    beam.light().m_direction = Na3DPoint(0, 0, -1);
    beam.light().m_size = 2;
    const Na3DVRTLight b(&beam);
    EXPECT_TRUE(illuminate(b, Na3DPoint(1, 1, -5)).lit);
    EXPECT_TRUE(illuminate(b, Na3DPoint(1, 1, 5)).lit);
    EXPECT_FALSE(illuminate(b, Na3DPoint(2, 1, -5)).lit);
    beam.light().m_square = true;
    EXPECT_TRUE(illuminate(Na3DVRTLight(&beam), Na3DPoint(1.9, 1.9, -5)).lit);
    EXPECT_FALSE(illuminate(Na3DVRTLight(&beam), Na3DPoint(2.1, 0, -5)).lit);
}

TEST(RTLight, ASquareBeamTurnsToItsDirectionHoweverShort) {
    // The direction runs from the light to its target: in a scene drawn in metres it may be a
    // few micrometres long, and the square beam's frame turns to it as to a long one.
    for (double length : {1.0, 1e-6}) {
        SCOPED_TRACE(length);
        Na3DViewLight beam(Na3DPoint(0, 0, 0), 0xFFFFFF, 1.0, NaLightFigure::kBeam);
        beam.light().m_direction = Na3DPoint(0, 0, -length);
        beam.light().m_size = 2;
        beam.light().m_square = true;
        const Na3DVRTLight b(&beam);
        EXPECT_TRUE(illuminate(b, Na3DPoint(1.9, 1.9, -5)).lit);
        EXPECT_FALSE(illuminate(b, Na3DPoint(2.1, 0, -5)).lit);
        EXPECT_FALSE(illuminate(b, Na3DPoint(0, 2.1, -5)).lit);
    }
}

TEST(RTLight, LightVectorsAndSamplePoints) {
    Na3DViewLight parallel(Na3DPoint(0, 0, 0), 0xFFFFFF, 1.0, NaLightFigure::kParallel);
    parallel.light().m_direction = Na3DPoint(0, 0, -3);
    bool positional = true;
    Na3DPoint v;
    ASSERT_TRUE(Na3DVRTLight(&parallel).getLightVector(positional, v, Na3DPoint(5, 5, 5)));
    EXPECT_FALSE(positional);
    EXPECT_EQ(v, Na3DPoint(0, 0, 3));  // against the direction, not normalised

    // A line light of precision 4: 8 points in 4 rows of two equal columns.
    Na3DViewLight line(Na3DPoint(0, 0, 0), 0xFFFFFF, 1.0, NaLightFigure::kLine);
    line.light().m_direction = Na3DPoint(3, 0, 0);
    line.light().m_precision = 4;
    std::vector<Na3DPoint> pts;
    int rows = 0;
    ASSERT_TRUE(Na3DVRTLight(&line).getSamplePoints(pts, rows, Na3DPoint()));
    EXPECT_EQ(rows, 4);
    ASSERT_EQ(pts.size(), 8u);
    EXPECT_EQ(pts[6], Na3DPoint(3, 0, 0));
    EXPECT_EQ(pts[6], pts[7]);
    // Area lights: precision 1 is its centre, 3 a 3 x 3 grid of its side across the direction.
    Na3DViewLight area(Na3DPoint(1, 2, 3), 0xFFFFFF, 1.0, NaLightFigure::kArea);
    area.light().m_direction = Na3DPoint(0, 0, -1);
    area.light().m_size = 2;
    area.light().m_precision = 1;
    pts.clear();
    ASSERT_TRUE(Na3DVRTLight(&area).getSamplePoints(pts, rows, Na3DPoint()));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], Na3DPoint(1, 2, 3));
    area.light().m_precision = 3;
    pts.clear();
    ASSERT_TRUE(Na3DVRTLight(&area).getSamplePoints(pts, rows, Na3DPoint()));
    ASSERT_EQ(pts.size(), 9u);
    EXPECT_EQ(rows, 3);
    for (const Na3DPoint& p : pts) {
        EXPECT_NEAR(p.z, 3, 1e-12);
        EXPECT_LE(std::fabs(p.x - 1), 1 + 1e-12);
        EXPECT_LE(std::fabs(p.y - 2), 1 + 1e-12);
    }
    // Line and area lights divide by the total count and are always lit.
    const Lit l = illuminate(Na3DVRTLight(&line), Na3DPoint(0, 5, 0), Na3DPoint(0, 0, 0), 8);
    EXPECT_TRUE(l.lit);
    EXPECT_DOUBLE_EQ(l.intensity, 1.0 / 8);
}

TEST(RTLight, PrecisionAndStrengthFromTheDocumentAreMadeSafe) {
    // A line light of precision 0 or 1 would divide by zero and give no rows: it is sampled
    // with two points, an area light of precision 0 with one; absurd precisions are limited.
    struct Case {
        int kind;
        double precision;
        int rows;
        size_t points;
    };
    const Case cases[] = {
        {NaLightFigure::kLine, 0, 2, 4},   {NaLightFigure::kLine, 1, 2, 4},
        {NaLightFigure::kLine, -5, 2, 4},  {NaLightFigure::kArea, 0, 1, 1},
        {NaLightFigure::kArea, 2.9, 2, 4}, {NaLightFigure::kArea, 1e12, 100, 10000},
        {NaLightFigure::kLine, NAN, 2, 4}};
    for (const Case& c : cases) {
        Na3DViewLight f(Na3DPoint(0, 0, 0), 0xFFFFFF, 1.0, c.kind);
        f.light().m_direction = Na3DPoint(1, 0, 0);
        f.light().m_size = 1;
        f.light().m_precision = c.precision;
        std::vector<Na3DPoint> pts;
        int rows = 0;
        ASSERT_TRUE(Na3DVRTLight(&f).getSamplePoints(pts, rows, Na3DPoint()));
        EXPECT_EQ(rows, c.rows) << c.kind << " " << c.precision;
        EXPECT_EQ(pts.size(), c.points);
        for (const Na3DPoint& p : pts) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
    }
    // Huge, negative or missing strengths give finite colours and powers.
    for (double strength : {1e300, -1e300, HUGE_VAL, -5.0, double(NAN)}) {
        Na3DViewLight f(Na3DPoint(0, 0, 0), 0xFFFFFF, strength, NaLightFigure::kParallel);
        Na3DVRTLight l(&f);
        const Lit r = illuminate(l, Na3DPoint(1, 1, 1));
        EXPECT_TRUE(std::isfinite(r.intensity * r.color[0])) << strength;
        EXPECT_TRUE(std::isfinite(float(r.intensity) * r.color[0])) << strength;
        EXPECT_TRUE(std::isfinite(l.getPower())) << strength;
    }
}

TEST(RTLight, PhotonThreadsDrawDifferentNumbers) {
    // Threads that were never seeded start from different states.
    std::vector<std::vector<int>> draws(4);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&draws, k] {
            for (int i = 0; i < 8; ++i)
                draws[size_t(k)].push_back(Na3DVRTLight::nextPhotonRandom());
        });
    for (std::thread& t : threads) t.join();
    std::set<std::vector<int>> distinct(draws.begin(), draws.end());
    EXPECT_EQ(distinct.size(), 4u);
    for (const auto& d : draws)
        for (int v : d) EXPECT_TRUE(v >= 0 && v <= 32767);
    // A seeded thread repeats its sequence.
    Na3DVRTLight::seedPhotonGenerator(99);
    const int a = Na3DVRTLight::nextPhotonRandom();
    Na3DVRTLight::seedPhotonGenerator(99);
    EXPECT_EQ(Na3DVRTLight::nextPhotonRandom(), a);
}
