// The frustum test that lets the segments toward an area light's samples go untraced: it may
// only call a frustum clear when no segment inside it can meet a part, and leaving segments out
// must not change a single bit of the light a point receives.
#include <gtest/gtest.h>

#include <cmath>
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
    auto light = [](double x, Na3DPoint* q) {
        q[0] = Na3DPoint(x - 0.5, -0.5, 10);
        q[1] = Na3DPoint(x + 0.5, -0.5, 10);
        q[2] = Na3DPoint(x + 0.5, 0.5, 10);
        q[3] = Na3DPoint(x - 0.5, 0.5, 10);
    };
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
    std::uniform_real_distribution<double> coordinate(-3, 3), size(0.05, 1.5);
    int clearSeen = 0, blockedSeen = 0;
    for (int scene = 0; scene < 12; ++scene) {
        natest::Scene s;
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
        natest::PinholeCamera cam;
        cam.eye = Na3DPoint(0, 0, 30);
        NaRayTrace& rt = s.build(cam);
        const NaShadowCasterBounds bounds(rt.parts);
        for (int f = 0; f < 60; ++f) {
            const Na3DPoint apex(coordinate(random), coordinate(random), coordinate(random));
            const Na3DPoint centre(coordinate(random), coordinate(random), 4 + coordinate(random));
            const Na3DPoint u(size(random), 0.2 * coordinate(random), 0),
                v(0.1 * coordinate(random), size(random), 0.1 * coordinate(random));
            const Na3DPoint q[4] = {centre - u - v, centre + u - v, centre + u + v,
                                    centre - u + v};
            const bool clear = bounds.frustumClear(apex, q, 0.0005);
            (clear ? clearSeen : blockedSeen)++;
            if (!clear) continue;
            for (const Na3DPoint& p : samplePoints(q, random)) {
                const Na3DPoint w = p - apex;
                for (int i = 0; i < rt.partCount(); ++i) {
                    ASSERT_FALSE(partCrosses(rt.part(i), apex + w * 0.0005, w * 0.9995))
                        << "scene " << scene << " frustum " << f << " part " << i;
                }
            }
        }
    }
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
