// The frustum test that lets the segments toward an area light's samples go untraced: it may
// only call a frustum clear when no segment inside it can meet a part, and leaving segments out
// must not change a single bit of the light a point receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "NaRenderTestSupport.h"
#include "foundation/Na3DGridInt.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/NaLightFigure.h"
#include "render/NaShadowCasterBounds.h"

namespace {

// Whether a part reports a crossing of the segment start + t * segment with t <= 1 (what the
// shadow test counts).
bool partCrosses(const NaRTObject* p, const Na3DPoint& start, const Na3DPoint& segment) {
    const float white[3] = {1, 1, 1};
    double t = 0;
    for (int guard = 0; guard < 4; ++guard) {
        double color[3] = {1, 1, 1};
        Na3DPoint sn, gn;
        double n = 1;
        const double from = t;
        if (!p->intersectShadowRay(color, t, sn, gn, n, start, segment, segment.normalized(),
                                   white, 0, 0, nullptr))
            return false;
        if (t < from) return false;
        if (t <= 1.0) return true;
        if (!p->isSolid()) return false;
        t += 0.00005;
    }
    return false;
}

// The segments of the shadow test from `apex` toward the quadrilateral: its corners, the
// middles of its sides and points inside, each starting 0.0005 along.
std::vector<Na3DPoint> samplePoints(const Na3DPoint* q, std::mt19937& random) {
    std::vector<Na3DPoint> out(q, q + 4);
    for (int j = 0; j < 4; ++j) out.push_back((q[j] + q[(j + 1) % 4]) * 0.5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < 24; ++k) {
        const double u = unit(random), v = unit(random);
        out.push_back((q[0] * (1 - u) + q[1] * u) * (1 - v) + (q[3] * (1 - u) + q[2] * u) * v);
    }
    return out;
}

// Ten thin triangles and two balls at random, in and about the box from -3 to 3.
void addRandomParts(natest::Scene& s, std::mt19937& random) {
    std::uniform_real_distribution<double> coordinate(-3, 3), size(0.05, 1.5);
    Na3DViewMaterial* m = s.material(0xFFFFFF);
    for (int k = 0; k < 10; ++k) {
        const Na3DPoint a(coordinate(random), coordinate(random), coordinate(random));
        const double r = size(random);
        s.triangle(a, a + Na3DPoint(r, 0.3 * r, 0.1), a + Na3DPoint(-0.2 * r, r, -0.4 * r), m);
    }
    for (int k = 0; k < 2; ++k)
        s.add(new Na3DViewPoint(Na3DPoint(coordinate(random), coordinate(random),
                                          coordinate(random)),
                                m))
            ->setRadius(float(0.5 * size(random)));
}

// A light: a square of side 1 at height 10 around (x, 0).
void squareLight(double x, Na3DPoint* q) {
    q[0] = Na3DPoint(x - 0.5, -0.5, 10);
    q[1] = Na3DPoint(x + 0.5, -0.5, 10);
    q[2] = Na3DPoint(x + 0.5, 0.5, 10);
    q[3] = Na3DPoint(x - 0.5, 0.5, 10);
}

// A frustum at random: its apex in that box, and a quadrilateral (its corners in order around
// it, about `centre`) higher up.
void randomFrustum(std::mt19937& random, Na3DPoint& apex, Na3DPoint& centre, Na3DPoint* q) {
    std::uniform_real_distribution<double> coordinate(-3, 3), size(0.05, 1.5);
    apex = Na3DPoint(coordinate(random), coordinate(random), coordinate(random));
    centre = Na3DPoint(coordinate(random), coordinate(random), 4 + coordinate(random));
    const Na3DPoint u(size(random), 0.2 * coordinate(random), 0),
        v(0.1 * coordinate(random), size(random), 0.1 * coordinate(random));
    q[0] = centre - u - v;
    q[1] = centre + u - v;
    q[2] = centre + u + v;
    q[3] = centre - u + v;
}

// Random scenes of triangles and balls, each asked about random frusta: body(rt, bounds, scene,
// frustum, apex, centre, q) for each.
template <class Body>
void forRandomFrusta(std::mt19937& random, int scenes, int frusta, Body&& body) {
    for (int scene = 0; scene < scenes; ++scene) {
        natest::Scene s;
        addRandomParts(s, random);
        natest::PinholeCamera cam;
        cam.eye = Na3DPoint(0, 0, 30);
        NaRayTrace& rt = s.build(cam);
        const NaShadowCasterBounds bounds(rt.parts);
        for (int f = 0; f < frusta; ++f) {
            Na3DPoint apex, centre, q[4];
            randomFrustum(random, apex, centre, q);
            body(rt, bounds, scene, f, apex, centre, q);
        }
    }
}

}  // namespace

// Concrete frusta over a floor: the floor the apex lies on never blocks; a screen between the
// apex and the light, or one that reaches into the frustum by less than a hair, does; parts
// beside the frustum or beyond the light do not. The parts left over are the ones in the way.
TEST(ShadowFrustum, ClearOnlyWhenNothingIsInTheWay) {
    natest::Scene s;
    Na3DViewMaterial* m = s.material(0xFFFFFF);
    s.quad(Na3DPoint(-9, -9, 0), Na3DPoint(9, -9, 0), Na3DPoint(9, 9, 0), Na3DPoint(-9, 9, 0), m);
    // A screen at height 5 over x 2..4, a ball at (-6, 0, 5) and a ceiling at height 12.
    s.quad(Na3DPoint(2, -1, 5), Na3DPoint(4, -1, 5), Na3DPoint(4, 1, 5), Na3DPoint(2, 1, 5), m);
    s.add(new Na3DViewPoint(Na3DPoint(-6, 0, 5), m))->setRadius(1.0f);
    s.quad(Na3DPoint(-9, -9, 12), Na3DPoint(-9, 9, 12), Na3DPoint(9, 9, 12), Na3DPoint(9, -9, 12),
           m);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 30);
    NaRayTrace& rt = s.build(cam);
    ASSERT_EQ(rt.partCount(), 7);
    const NaShadowCasterBounds bounds(rt.parts);
    // The light: a square of side 1 at height 10 around (x, 0).
    const auto light = squareLight;
    struct Case {
        const char* what;
        Na3DPoint apex;
        double lightX;
        bool clear;
    };
    const Case cases[] = {
        {"straight under the light", Na3DPoint(0, 0, 0), 0, true},
        {"the screen between", Na3DPoint(3, 0, 0), 3, false},
        {"the light seen past the screen's edge", Na3DPoint(0, 0, 0), 3, true},
        // The frustum's side passes the screen's edge 1e-7 away: within what a crossing test
        // may be off by.
        {"the screen's edge a hair beyond the side", Na3DPoint(1.5 - 2e-7, 0, 0), 2, false},
        {"the ball beside the frustum", Na3DPoint(-3, 0, 0), -3, true},
        {"the ball in the way", Na3DPoint(-6, 0, 0), -6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Na3DPoint q[4];
        light(c.lightX, q);
        EXPECT_EQ(bounds.frustumClear(c.apex, q, 0.0005), c.clear);
        // The other way round the quadrilateral.
        const Na3DPoint r[4] = {q[3], q[2], q[1], q[0]};
        EXPECT_EQ(bounds.frustumClear(c.apex, r, 0.0005), c.clear);
    }
    // Without a part nothing is in the way; a frustum that is not finite is never clear.
    const NaShadowCasterBounds empty({});
    Na3DPoint q[4];
    light(3, q);
    EXPECT_TRUE(empty.frustumClear(Na3DPoint(3, 0, 0), q, 0.0005));
    q[2].x = std::nan("");
    EXPECT_FALSE(bounds.frustumClear(Na3DPoint(0, 0, 0), q, 0.0005));
}

// Random scenes of triangles and balls and random frusta: a frustum called clear has no
// segment inside it that a part crosses.
TEST(ShadowFrustum, NoSegmentOfAClearFrustumMeetsAPart) {
    std::mt19937 random(12345);
    int clearSeen = 0, blockedSeen = 0;
    forRandomFrusta(random, 12, 60, [&](NaRayTrace& rt, const NaShadowCasterBounds& bounds,
                                        int scene, int f, const Na3DPoint& apex,
                                        const Na3DPoint&, const Na3DPoint* q) {
        const bool clear = bounds.frustumClear(apex, q, 0.0005);
        (clear ? clearSeen : blockedSeen)++;
        if (!clear) return;
        for (const Na3DPoint& p : samplePoints(q, random)) {
            const Na3DPoint w = p - apex;
            for (int i = 0; i < rt.partCount(); ++i) {
                ASSERT_FALSE(partCrosses(rt.part(i), apex + w * 0.0005, w * 0.9995))
                    << "scene " << scene << " frustum " << f << " part " << i;
            }
        }
    });
    // Both answers were met.
    EXPECT_GT(clearSeen, 20);
    EXPECT_GT(blockedSeen, 20);
}

// The light that points of a room receive from an area light, in penumbra, full light and
// shadow, is the same to the bit with the frustum test (a scene of few parts) and without it
// (the same room among many far-away parts that no segment meets).
TEST(ShadowFrustum, LeavingSegmentsOutChangesNoLight) {
    auto room = [](natest::Scene& s, bool crowd) {
        Na3DViewMaterial* m = s.material(0xFFFFFF);
        s.quad(Na3DPoint(-2, -2, 0), Na3DPoint(2, -2, 0), Na3DPoint(2, 2, 0), Na3DPoint(-2, 2, 0),
               m);
        s.quad(Na3DPoint(-0.4, -0.3, 1), Na3DPoint(0.3, -0.3, 1), Na3DPoint(0.3, 0.4, 1.2),
               Na3DPoint(-0.4, 0.4, 1.2), m);
        s.add(new Na3DViewPoint(Na3DPoint(1, 0.5, 0.8), m))->setRadius(0.3f);
        if (crowd)
            for (int k = 0; k < 80; ++k) {
                const Na3DPoint a(-40 + k, 40, -20);
                s.triangle(a, a + Na3DPoint(0.5, 0, 0), a + Na3DPoint(0, 0.5, 0), m);
            }
        Na3DViewLight* area = s.light(NaLightFigure::kArea, Na3DPoint(0, 0, 3), 0xFFFFFF, 1.0);
        area->light().m_direction = Na3DPoint(0, 0, -1);
        area->light().m_size = 1;
        area->light().m_precision = 4;
        area->light().m_attenuate = true;
        area->light().m_constantAttenuation = 1;
        area->light().m_quadraticAttenuation = 0.2;
    };
    natest::Scene few, many;
    room(few, false);
    room(many, true);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 30);
    NaRayTrace& a = few.build(cam);
    NaRayTrace& b = many.build(cam);
    ASSERT_TRUE(a.grid && a.grid->fewParts());
    ASSERT_FALSE(b.grid && b.grid->fewParts());
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const Na3DPoint p(-2 + 0.1 * i, -2 + 0.1 * j, 0);
            NaRTLightLists la, lb;
            a.sampleLights(la, p);
            b.sampleLights(lb, p);
            ASSERT_EQ(la.size(), lb.size());
            for (size_t k = 0; k < la.size(); ++k)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(la.colors[k].c[c], lb.colors[k].c[c]) << i << " " << j;
        }
}

// The parts a frustum reports are exactly those in the way in the concrete scene above (the
// floor the apex lies on, the parts beside the frustum and the ceiling beyond the light are
// left out), in the order of the parts; a list longer than the room given is refused, and a
// frustum asked only about some parts reports only those.
TEST(ShadowFrustum, PartsReportedAreTheOnesInTheWay) {
    natest::Scene s;
    Na3DViewMaterial* m = s.material(0xFFFFFF);
    Na3DViewMaterial* glass = s.material(0xFFFFFF);
    glass->m_opacity = 0.05f;
    glass->m_refractiveIndex = 1.5;
    Na3DViewMaterial* veil = s.material(0xFFFFFF);
    veil->m_opacity = 0.5f;
    s.quad(Na3DPoint(-9, -9, 0), Na3DPoint(9, -9, 0), Na3DPoint(9, 9, 0), Na3DPoint(-9, 9, 0), m);
    s.quad(Na3DPoint(2, -1, 5), Na3DPoint(4, -1, 5), Na3DPoint(4, 1, 5), Na3DPoint(2, 1, 5), m);
    s.add(new Na3DViewPoint(Na3DPoint(-6, 0, 5), glass))->setRadius(1.0f);
    s.quad(Na3DPoint(-9, -9, 12), Na3DPoint(-9, 9, 12), Na3DPoint(9, 9, 12), Na3DPoint(9, -9, 12),
           m);
    s.quad(Na3DPoint(5, -1, 4), Na3DPoint(7, -1, 4), Na3DPoint(7, 1, 6), Na3DPoint(5, 1, 6), veil);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 30);
    NaRayTrace& rt = s.build(cam);
    ASSERT_EQ(rt.partCount(), 9);
    // Parts 0, 1 floor; 2, 3 screen; 4 glass ball; 5, 6 ceiling; 7, 8 veil. The veil alone lets
    // light through where it is crossed.
    std::vector<bool> stopping(9, true);
    stopping[7] = stopping[8] = false;
    const NaShadowCasterBounds bounds(rt.parts, stopping);
    const auto light = squareLight;
    struct Case {
        const char* what;
        Na3DPoint apex;
        double lightX;
        std::vector<int> parts;
        bool stopping;
    };
    const Case cases[] = {
        {"straight under the light", Na3DPoint(0, 0, 0), 0, {}, true},
        {"the screen between", Na3DPoint(3, 0, 0), 3, {2, 3}, true},
        {"the ball in the way", Na3DPoint(-6, 0, 0), -6, {4}, true},
        {"the veil in the way", Na3DPoint(6, 0, 0), 6, {7, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Na3DPoint q[4];
        light(c.lightX, q);
        int found[16];
        const int count = bounds.frustumParts(c.apex, q, 0.0005, nullptr, 0, found, 16);
        EXPECT_EQ(std::vector<int>(found, found + std::max(count, 0)), c.parts);
        NaShadowCandidates candidates;
        bounds.frustumParts(c.apex, q, 0.0005, candidates);
        EXPECT_EQ(std::vector<int>(candidates.parts, candidates.parts + candidates.count), c.parts);
        EXPECT_EQ(candidates.stopping, c.stopping);
        // No room for them all.
        if (!c.parts.empty()) {
            EXPECT_EQ(bounds.frustumParts(c.apex, q, 0.0005, nullptr, 0, found,
                                          int(c.parts.size()) - 1),
                      -1);
        }
        // Asked about the ball and the ceiling only.
        const int some[] = {4, 5, 6};
        const int fromSome = bounds.frustumParts(c.apex, q, 0.0005, some, 3, found, 16);
        std::vector<int> expected;
        for (int p : c.parts)
            if (p >= 4 && p <= 6) expected.push_back(p);
        EXPECT_EQ(std::vector<int>(found, found + std::max(fromSome, 0)), expected);
    }
    // A frustum in doubt reports nothing it could be trusted with.
    Na3DPoint q[4];
    light(3, q);
    q[1].y = std::numeric_limits<double>::infinity();
    NaShadowCandidates candidates;
    bounds.frustumParts(Na3DPoint(3, 0, 0), q, 0.0005, candidates);
    EXPECT_EQ(candidates.count, -1);
    EXPECT_FALSE(candidates.stopping);
}

// Random scenes and frusta: every part a segment of a frustum crosses is among the parts the
// frustum reports, and among those a quarter of the frustum reports when asked only about them;
// the segment may meet its bounds.
TEST(ShadowFrustum, EveryPartCrossedIsReported) {
    std::mt19937 random(2024);
    int partsSeen = 0, crossed = 0, passedBy = 0;
    forRandomFrusta(random, 10, 40, [&](NaRayTrace& rt, const NaShadowCasterBounds& bounds,
                                        int scene, int f, const Na3DPoint& apex,
                                        const Na3DPoint& centre, const Na3DPoint* q) {
        NaShadowCandidates whole;
        bounds.frustumParts(apex, q, 0.0005, whole);
        ASSERT_GE(whole.count, 0);
        partsSeen += whole.count;
        // The quarter at the first corner.
        const Na3DPoint quarter[4] = {q[0], (q[0] + q[1]) * 0.5, centre, (q[0] + q[3]) * 0.5};
        int found[NaShadowCandidates::kCapacity];
        const int partCount = bounds.frustumParts(apex, quarter, 0.0005, whole.parts,
                                                  whole.count, found,
                                                  NaShadowCandidates::kCapacity);
        ASSERT_GE(partCount, 0);
        const std::vector<int> wholeList(whole.parts, whole.parts + whole.count),
            partList(found, found + partCount);
        for (int p : partList)
            EXPECT_NE(std::find(wholeList.begin(), wholeList.end(), p), wholeList.end());
        auto check = [&](const std::vector<Na3DPoint>& targets,
                         const std::vector<int>& list) {
            for (const Na3DPoint& p : targets) {
                const Na3DPoint w = p - apex;
                const NaShadowCasterBounds::Segment segment(apex + w * 0.0005, w * 0.9995);
                for (int i = 0; i < rt.partCount(); ++i) {
                    if (partCrosses(rt.part(i), apex + w * 0.0005, w * 0.9995)) {
                        ASSERT_NE(std::find(list.begin(), list.end(), i), list.end())
                            << "scene " << scene << " frustum " << f << " part " << i;
                        ASSERT_TRUE(bounds.mayMeet(i, segment))
                            << "scene " << scene << " frustum " << f << " part " << i;
                        ++crossed;
                    } else if (!bounds.mayMeet(i, segment)) {
                        ++passedBy;
                    }
                }
            }
        };
        check(samplePoints(q, random), wholeList);
        check(samplePoints(quarter, random), partList);
    });
    EXPECT_GT(partsSeen, 40);
    // Segments crossed parts, and passed others' bounds by.
    EXPECT_GT(crossed, 100);
    EXPECT_GT(passedBy, 100);
}

// Which parts stop the light wherever a segment crosses them: opaque ones always, glass (a
// refracting surface) where refracting surfaces block, a veil (neither opaque nor refracting)
// never; a part that casts no shadow is never crossed at all.
TEST(ShadowFrustum, PartsThatStopTheLight) {
    natest::Scene s;
    Na3DViewMaterial* opaque = s.material(0xFFFFFF);
    Na3DViewMaterial* glass = s.material(0xFFFFFF);
    glass->m_opacity = 0.05f;
    glass->m_refractiveIndex = 1.5;
    Na3DViewMaterial* veil = s.material(0xFFFFFF);
    veil->m_opacity = 0.5f;
    Na3DViewMaterial* nearlyOpaque = s.material(0xFFFFFF);
    nearlyOpaque->m_opacity = 0.9998f;
    Na3DViewMaterial* materials[] = {opaque, glass, veil, nearlyOpaque};
    for (Na3DViewMaterial* m : materials) {
        s.triangle(Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 1), Na3DPoint(0, 1, 1), m);
        s.add(new Na3DViewPoint(Na3DPoint(3, 0, 1), m))->setRadius(0.5f);
    }
    Na3DViewMaterial* shadowless = s.material(0xFFFFFF);
    shadowless->m_opacity = 0.5f;
    shadowless->m_castsShadows = false;
    s.triangle(Na3DPoint(0, 0, 2), Na3DPoint(1, 0, 2), Na3DPoint(0, 1, 2), shadowless);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 30);
    NaRayTrace& rt = s.build(cam);
    ASSERT_EQ(rt.partCount(), 9);
    struct Case {
        const char* what;
        bool causticMode, transparentShadows;
        bool opaque, glass, veil, nearlyOpaque;
    };
    const Case cases[] = {
        {"plain shadows", false, false, true, true, false, false},
        {"transparent shadows", false, true, true, false, false, false},
        {"caustics", true, false, true, true, false, false},
        {"caustics, transparent shadows", true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool expected[] = {c.opaque, c.glass, c.veil, c.nearlyOpaque};
        for (int k = 0; k < 4; ++k)
            for (int i = 2 * k; i < 2 * k + 2; ++i)
                EXPECT_EQ(NaShadowCasterBounds::stopsLight(rt.part(i), c.causticMode,
                                                           c.transparentShadows),
                          expected[k])
                    << "part " << i;
        EXPECT_TRUE(NaShadowCasterBounds::stopsLight(rt.part(8), c.causticMode,
                                                     c.transparentShadows));
    }
}

// A segment that asks only the parts its frustum reports finds the same to the bit (whether it
// passes and what it lets through) as one that walks the grid, whatever stops the light: opaque
// parts, glass that blocks where refracting surfaces do, a veil that lets light through, a veil
// just under an opaque screen (where the crossing met first hides the other), with transparent
// shadows and with caustics. The segments of one point ask the same list one after the other,
// as the samples of an area light do.
TEST(ShadowFrustum, AskingOnlyThePartsInTheWayFindsTheSame) {
    struct Case {
        const char* what;
        float ballOpacity;
        double ballIndex;
        bool veil;
        bool transparentShadows;
        bool caustics;
    };
    const Case cases[] = {
        {"opaque", 1.0f, 1.0, false, false, false},
        {"glass ball", 0.05f, 1.5, false, false, false},
        {"glass ball, transparent shadows", 0.05f, 1.5, false, true, false},
        {"glass ball, caustics", 0.05f, 1.5, false, true, true},
        {"veil under the screen", 1.0f, 1.0, true, false, false},
        {"veil under the screen, transparent shadows", 0.3f, 1.0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        natest::Scene s;
        Na3DViewMaterial* m = s.material(0xFFFFFF);
        Na3DViewMaterial* ball = s.material(0xE0F0FF);
        ball->m_opacity = c.ballOpacity;
        ball->m_refractiveIndex = c.ballIndex;
        Na3DViewMaterial* veil = s.material(0x80C0FF);
        veil->m_opacity = 0.4f;
        s.quad(Na3DPoint(-2, -2, 0), Na3DPoint(2, -2, 0), Na3DPoint(2, 2, 0), Na3DPoint(-2, 2, 0),
               m);
        // The veil lies 0.0002 under the screen's plane, moved by 0.1 across it, and comes first
        // among the parts.
        auto under = [](double x, double y) {
            return Na3DPoint(x, y, 1 + (y + 0.3) * (0.2 / 0.7) - 0.0002);
        };
        if (c.veil)
            s.quad(under(-0.5, -0.4), under(0.2, -0.4), under(0.2, 0.3), under(-0.5, 0.3), veil);
        s.quad(Na3DPoint(-0.4, -0.3, 1), Na3DPoint(0.3, -0.3, 1), Na3DPoint(0.3, 0.4, 1.2),
               Na3DPoint(-0.4, 0.4, 1.2), m);
        s.add(new Na3DViewPoint(Na3DPoint(1, 0.5, 0.8), ball))->setRadius(0.3f);
        natest::PinholeCamera cam;
        cam.eye = Na3DPoint(0, 0, 30);
        NaRayTrace& rt = s.build(cam, [&c](NaRayTrace& r) {
            r.transparentShadows = c.transparentShadows;
            r.oneLevelDistribution = c.caustics;
            r.causticsOn = c.caustics;
        });
        ASSERT_TRUE(rt.grid && rt.grid->fewParts());
        std::vector<bool> stopping;
        for (int i = 0; i < rt.partCount(); ++i)
            stopping.push_back(
                NaShadowCasterBounds::stopsLight(rt.part(i), c.caustics, c.transparentShadows));
        const NaShadowCasterBounds bounds(rt.parts, stopping);
        // The light: a square of side 1 at height 3, sampled 5 x 5.
        std::vector<Na3DPoint> samples;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) samples.emplace_back(-0.5 + 0.25 * j, -0.5 + 0.25 * i, 3);
        const Na3DPoint quad[4] = {samples[0], samples[4], samples[24], samples[20]};
        const float white[3] = {1, 1, 1};
        int blocked = 0, passed = 0, asked = 0;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                const Na3DPoint p(-2 + 0.1 * i, -2 + 0.1 * j, 0);
                NaShadowCandidates candidates;
                bounds.frustumParts(p, quad, 0.0005, candidates);
                if (candidates.count <= 0) continue;
                ++asked;
                for (const Na3DPoint& q : samples) {
                    const Na3DPoint w = q - p;
                    double walked[3], listed[3];
                    const bool a = rt.traceShadowRay(walked, p + w * 0.0005, w * 0.9995,
                                                     w.normalized(), white, false);
                    const bool b = rt.traceShadowRay(listed, p + w * 0.0005, w * 0.9995,
                                                     w.normalized(), white, false, &candidates);
                    ASSERT_EQ(a, b) << i << " " << j;
                    if (a) {
                        for (int k = 0; k < 3; ++k)
                            ASSERT_EQ(walked[k], listed[k]) << i << " " << j;
                    }
                    (a ? passed : blocked)++;
                }
            }
        EXPECT_GT(asked, 0);
        EXPECT_GT(blocked, 0);
        EXPECT_GT(passed, 0);
    }
}
