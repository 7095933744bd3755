// Arcs, curves and trimmed surfaces of a few units, away from the origin, tried from a thousandth
// of their size (a part of millimetres drawn in metres) to a million times it (a site drawn in
// millimetres): built, sampled, tessellated, met and inverted as at their own size, every point
// found being that point scaled.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NurbsTestUtil.h"
#include "common/NaScaleFixtures.h"
#include "foundation/Na3DSegment.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaTrimmedSurface.h"

using namespace nurbstest;
using namespace NaCurveSurfaceOps;

namespace nurbs_scale_test_file {

namespace {

// Because this is not the origin, scaling a shape also moves it. At a scale of 1000 the place
// becomes (10000, -7000, 3000), so coordinates stay several times larger than the shape itself.
const Na3DPoint kPlace(10, -7, 3);

// The first three components already carry the weight, so they take the factor and the weight
// stays. A coordinate 10 of weight 0.8 is held as 8; at s = 1000 it becomes 8000, and 8000 / 0.8 =
// 10000. Scaling the weight as well would cancel the factor.
Na3DHPoint scaledH(const Na3DHPoint& h, double s) {
    return Na3DHPoint(h[0] * s, h[1] * s, h[2] * s, h[3]);
}

// Knots, degree and closed flag are kept, so the scaled curve at t is s times the original at the
// same t. That is what lets the tests compare parameters across scales without converting them.
Na3DNurbsCurve scaledCurve(const Na3DNurbsCurve& c, double s) {
    std::vector<Na3DHPoint> pts;
    for (const Na3DHPoint& h : c.getHControlPoints()) pts.push_back(scaledH(h, s));
    return Na3DNurbsCurve(c.getKnots(), pts, c.getDegree(), c.isClosed());
}

Na3DNurbsSurface scaledSurface(const Na3DNurbsSurface& f, double s) {
    std::vector<Na3DHPoint> net;
    for (const Na3DHPoint& h : f.getHControlNet()) net.push_back(scaledH(h, s));
    return Na3DNurbsSurface(f.getKnots(1), f.getKnots(2), f.getControlPointCount(1),
                            f.getControlPointCount(2), net, f.getDegree(1), f.getDegree(2),
                            f.isClosed(1), f.isClosed(2));
}

// A rational patch of about 4 x 3 units, curved both ways, at kPlace.
Na3DNurbsSurface patch() {
    // The net is stored with u running fastest, five points to a row, and the weights cycle
    // through 0.8, 0.9 and 1.0. Knot counts must match points plus degree plus one: 5 + 3 + 1 = 9
    // in u and 4 + 2 + 1 = 7 in v.
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 5; ++iu) {
            const Na3DPoint p =
                kPlace +
                Na3DPoint(iu, 0.9 * iv, 0.4 * std::sin(iu * 1.1) + 0.3 * std::cos(iv * 1.7));
            net.push_back(H(p.x, p.y, p.z, 0.8 + 0.1 * ((iu + 2 * iv) % 3)));
        }
    return Na3DNurbsSurface({0, 0, 0, 0, 0.45, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, 5, 4, net, 3,
                            2, false, false);
}

Na2DNurbsCurve line2D(double x0, double y0, double x1, double y1) {
    return Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(x0, y0, 1), Na2DHPoint(x1, y1, 1)}, 1, false);
}

// Builds the circle in space and drops z, keeping the weighted x and y together with the weight,
// so it stays an exact rational circle. The axis points down, which makes it run clockwise,
// against the counterclockwise square that the tessellation test puts around it.
Na2DNurbsCurve circle2D(double cx, double cy, double radius) {
    Na3DNurbsCurve c;
    makeArcCurve(c, Na3DPoint(cx, cy, 0), Na3DPoint(0, 0, -1), Na3DPoint(radius, 0, 0),
                 6.28318530717959);
    std::vector<Na2DHPoint> pts;
    for (const Na3DHPoint& h : c.getHControlPoints()) pts.push_back(Na2DHPoint(h[0], h[1], h[3]));
    return Na2DNurbsCurve(c.getKnots(), pts, c.getDegree(), c.isClosed());
}

void expectNear(const Na3DPoint& got, const Na3DPoint& want, double tol) {
    EXPECT_LE((got - want).length(), tol) << got.x << " " << got.y << " " << got.z;
}

}  // namespace

// The arc is built once at its own radius and again with centre and start vector multiplied by the
// scale, while axis and angle stay the same. The negative angle covers arcs that turn the other
// way.
TEST(NurbsScale, ArcsAreCirclesAtEverySize) {
    // A unit circle, the rim of a 4.7 mm part and a 0.3 mm pin, as drawn in metres.
    for (double radius : {1.0, 0.0235, 0.0003}) {
        for (double angle : {6.28318530717959, 1.0, -2.0, 4.7}) {
            Na3DNurbsCurve unit;
            const Na3DPoint axis = Na3DPoint(0.2, -0.3, 1).normalized();
            // The cross product makes the start vector perpendicular to the axis, and its length
            // sets the radius of the arc.
            const Na3DPoint start = crossProduct(axis, Na3DPoint(1, 0, 0)).normalized() * radius;
            ASSERT_TRUE(makeArcCurve(unit, kPlace * radius, axis, start, angle));
            for (double s : na_scale::kModelScales) {
                SCOPED_TRACE(::testing::Message()
                             << "r " << radius << " angle " << angle << " scale " << s);
                Na3DNurbsCurve arc;
                ASSERT_TRUE(makeArcCurve(arc, kPlace * radius * s, axis, start * s, angle));
                ASSERT_EQ(arc.getControlPointCount(), unit.getControlPointCount());
                // Exact equality is meant here: knots may depend on the angle but not on the size,
                // so not even a rounding difference is allowed.
                EXPECT_EQ(arc.getKnots(), unit.getKnots());
                for (int i = 0; i < arc.getControlPointCount(); ++i) {
                    Na3DPoint a, b;
                    arc.getControlPoint(a, i);
                    unit.getControlPoint(b, i);
                    // The tolerance is relative, 1e-11 of the radius. It leaves room for rounding
                    // in the multiplication by 1 / s and for a centre more than 12 radii from the
                    // origin.
                    expectNear(a * (1 / s), b, 1e-12 * radius * 10);
                }
                double t0, t1;
                ASSERT_TRUE(arc.getParamRange(t0, t1));
                double worst = 0;
                for (int i = 0; i <= 200; ++i) {
                    // Taking the centre away leaves the vector from centre to curve, whose length
                    // should be the scaled radius. Dividing the error by that radius gives one
                    // limit for all sizes.
                    const Na3DPoint q = P(arc, t0 + (t1 - t0) * i / 200) - kPlace * radius * s;
                    worst = std::max(worst, std::fabs(q.length() - radius * s) / (radius * s));
                }
                EXPECT_LT(worst, 1e-12);
            }
        }
    }
}

TEST(NurbsScale, CurvesAndSurfacesAreSampledMetAndInvertedAsAtTheirOwnSize) {
    const Na3DNurbsCurve wavy = wavyCubic();
    Na3DNurbsCurve circle;
    ASSERT_TRUE(makeArcCurve(circle, kPlace + Na3DPoint(2, 1.5, 0), Na3DPoint(0, 0, 1),
                             Na3DPoint(1.2, 0, 0), 6.28318530717959));
    const Na3DNurbsSurface surf = patch();
    // Answers of one run. Counts and parameters do not depend on size and are compared directly;
    // lengths do, so points are divided by the scale before they are stored. Entries are matched
    // by position, so the order of the questions in ask matters.
    struct Found {
        std::vector<size_t> counts;
        std::vector<double> params;
        std::vector<Na3DPoint> points;  // scaled back
    };
    auto ask = [&](double s) {
        Found f;
        const Na3DNurbsCurve w = scaledCurve(wavy, s), c = scaledCurve(circle, s);
        const Na3DNurbsSurface S = scaledSurface(surf, s);
        // Sampling for display.
        for (const Na3DNurbsCurve* curve : {&w, &c}) {
            std::vector<Na3DPoint> pts;
            std::vector<double> ts;
            std::vector<bool> br;
            EXPECT_TRUE(curve->sampleByAngle(pts, ts, br, 0.05));
            f.counts.push_back(pts.size());
        }
        // Nearest parameters of points off the curve and the surface.
        for (double t : {0.3, 1.1, 2.6}) {
            // The offset is added before scaling, so the point stays about 0.07 curve units away
            // at any size, and the nearest parameter should not change.
            const Na3DPoint q = (P(wavy, t) + Na3DPoint(0.05, -0.04, 0.03)) * s;
            double found = -1;
            EXPECT_TRUE(getNearestCurveParam(found, q, w));
            f.params.push_back(found);
            Na3DPoint foot;
            double refined = -1;
            EXPECT_TRUE(refineNearestCurveParam(refined, foot, q, w, t));
            f.params.push_back(refined);
            f.points.push_back(foot * (1 / s));
        }
        for (double u : {0.2, 0.7}) {
            for (double v : {0.3, 0.8}) {
                const Na3DPoint q = (P(surf, u, v) + Na3DPoint(0, 0, 0.02)) * s;
                double fu = -1, fv = -1;
                EXPECT_TRUE(getNearestSurfaceParams(fu, fv, q.x, q.y, q.z, S));
                f.params.push_back(fu);
                f.params.push_back(fv);
            }
        }
        // Crossings of the circle with a segment across it, with the wavy curve's plane copy
        // and with a plane, and of the surface with a segment through it.
        const Na3DPoint m = kPlace + Na3DPoint(2, 1.5, 0);
        std::vector<double> ps, qs;
        // The segment passes 0.4 from the centre of a circle of radius 1.2, and so crosses it at x
        // = ±sqrt(1.44 - 0.16), about ±1.131 from the centre.
        EXPECT_TRUE(intersectCurveSegment(
            ps, c, Na3DSegment((m + Na3DPoint(-3, 0.4, 0)) * s, (m + Na3DPoint(3, 0.4, 0)) * s)));
        f.counts.push_back(ps.size());
        f.params.insert(f.params.end(), ps.begin(), ps.end());
        Na3DNurbsCurve other;
        // Radii 1.2 and 1.0 with centres 1.5 apart give two proper crossings, since 1.5 lies
        // between the difference 0.2 and the sum 2.2. Centre and start vector both take the factor
        // s, or the circles would no longer match in size.
        EXPECT_TRUE(makeArcCurve(other, (m + Na3DPoint(1.5, 0, 0)) * s, Na3DPoint(0, 0, 1),
                                 Na3DPoint(1.0 * s, 0, 0), 6.28318530717959));
        std::vector<double> p1, p2;
        EXPECT_TRUE(intersectCurves(p1, p2, c, other));
        f.counts.push_back(p1.size());
        f.params.insert(f.params.end(), p1.begin(), p1.end());
        // One edge runs along z and a corner is the circle's centre, so the plane stands upright
        // and cuts the circle along a diameter.
        const Na3DTriangle across(m * s, (m + Na3DPoint(0, 0, 1)) * s,
                                  (m + Na3DPoint(0.3, 1, 0)) * s);
        std::vector<double> tp;
        EXPECT_TRUE(intersectCurveTrianglePlane(tp, c, across));
        f.counts.push_back(tp.size());
        f.params.insert(f.params.end(), tp.begin(), tp.end());
        std::vector<double> us, vs;
        const Na3DPoint through = P(surf, 0.4, 0.6);
        EXPECT_TRUE(intersectSurfaceSegment(us, vs, S,
                                            Na3DSegment((through + Na3DPoint(0.1, 0.1, 2)) * s,
                                                        (through - Na3DPoint(0.1, 0.1, 2)) * s)));
        f.counts.push_back(us.size());
        f.params.insert(f.params.end(), us.begin(), us.end());
        f.params.insert(f.params.end(), vs.begin(), vs.end());
        // A knot put in and taken out again leaves the curve as it was.
        Na3DNurbsCurve k = w;
        EXPECT_TRUE(insertCurveKnot(k, 0.9, 1));
        int removed = 1;
        EXPECT_TRUE(removeCurveKnot(k, 0.9, removed, false));
        // Inserting the knot adds one control point and removing it takes one away, so the count
        // should be back at that of the wavy curve.
        f.counts.push_back(static_cast<size_t>(k.getControlPointCount()));
        return f;
    };
    const Found unit = ask(1);
    // The indices follow the order in which ask pushes: 0 and 1 are the sample counts, 2 the
    // segment, 3 the two circles, 4 the plane, 5 the surface and 6 the control points after the
    // knot was removed.
    EXPECT_EQ(unit.counts[2], 2u);  // the segment crosses the circle twice
    EXPECT_EQ(unit.counts[3], 2u);  // the circles meet twice
    EXPECT_EQ(unit.counts[6], static_cast<size_t>(wavy.getControlPointCount()));
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(s);
        const Found f = ask(s);
        EXPECT_EQ(f.counts, unit.counts);
        // A differing number of crossings changes the length of this list, so the test has to stop
        // here before the loop indexes both lists.
        ASSERT_EQ(f.params.size(), unit.params.size());
        for (size_t i = 0; i < f.params.size(); ++i)
            EXPECT_NEAR(f.params[i], unit.params[i], 1e-7) << i;
        for (size_t i = 0; i < f.points.size(); ++i) expectNear(f.points[i], unit.points[i], 1e-8);
    }
}

TEST(NurbsScale, TrimmedSurfacesTessellateAsAtTheirOwnSize) {
    const Na3DNurbsSurface surf = patch();
    auto tessellate = [&](double s, int kind) {
        NaTrimmedSurface ts(scaledSurface(surf, s));
        if (kind == 1) {
            // A square with a round hole, in parameters.
            ts.addParameterCurve(line2D(0, 0, 1, 0));
            ts.addParameterCurve(line2D(1, 0, 1, 1));
            ts.addParameterCurve(line2D(1, 1, 0, 1));
            ts.addParameterCurve(line2D(0, 1, 0, 0));
            ts.addParameterCurve(circle2D(0.5, 0.5, 0.2));
        } else {
            // The same hole as a curve on the surface and its parameter curve.
            const Na2DNurbsCurve c2 = circle2D(0.5, 0.5, 0.2);
            // The curve in space takes its control points from the unscaled surface at the control
            // points of the parameter circle, with the same weights and knots, and is scaled
            // afterwards. The parameter circle itself is not scaled, since u and v have no size.
            std::vector<Na3DHPoint> model;
            for (int i = 0; i < c2.getControlPointCount(); ++i) {
                Na2DPoint uv;
                c2.getControlPoint(uv, i);
                model.push_back(scaledH(H(P(surf, uv.x, uv.y).x, P(surf, uv.x, uv.y).y,
                                          P(surf, uv.x, uv.y).z, c2.getHControlPoints()[i][2]),
                                        s));
            }
            ts.addParameterCurve(line2D(0, 0, 1, 0));
            ts.addParameterCurve(line2D(1, 0, 1, 1));
            ts.addParameterCurve(line2D(1, 1, 0, 1));
            ts.addParameterCurve(line2D(0, 1, 0, 0));
            ts.addCurvePair(Na3DNurbsCurve(c2.getKnots(), model, c2.getDegree(), true), c2);
        }
        std::vector<Na3DPoint> pos, nrm;
        std::vector<Na2DPoint> uv;
        std::vector<int> c0, c1, c2;
        EXPECT_TRUE(ts.tessellate(pos, nrm, uv, c0, c1, c2, 8, 32));
        std::vector<Na3DTriangle> tris;
        for (size_t t = 0; t < c0.size(); ++t)
            tris.emplace_back(pos[c0[t]] * (1 / s), pos[c1[t]] * (1 / s), pos[c2[t]] * (1 / s));
        return tris;
    };
    for (int kind : {1, 3}) {
        const std::vector<Na3DTriangle> unit = tessellate(1, kind);
        // Without this check, two empty results would agree in both count and area and the
        // comparison would pass.
        ASSERT_FALSE(unit.empty());
        const double area = na_scale::areaOf(unit);
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " scale " << s);
            const std::vector<Na3DTriangle> got = tessellate(s, kind);
            EXPECT_EQ(got.size(), unit.size());
            EXPECT_NEAR(na_scale::areaOf(got), area, 1e-6 * area);
        }
    }
}

TEST(NurbsScale, BoxesHoldTheControlPointsAtEveryPlace) {
    // The patch moved to a building's height, a site's coordinates, thousands of kilometres out
    // and past 1e10: its box and the box of its image under a move are those of its control
    // points, each corner where the points put it.
    std::vector<Na3DPoint> offsets;
    for (const na_scale::ModelPlace& place : na_scale::kModelPlaces) offsets.push_back(place.offset);
    for (const Na3DPoint& far : na_scale::kBeyondBoxSeeds) offsets.push_back(far);
    const Na3DNurbsSurface home = patch();
    for (const Na3DPoint& offset : offsets) {
        SCOPED_TRACE(testing::Message() << offset.x << " " << offset.y << " " << offset.z);
        std::vector<Na3DHPoint> net;
        NaPointBounds expected;
        for (const Na3DHPoint& h : home.getHControlNet()) {
            // The weight is divided out before the offset is added and put back by H. Added
            // straight to the weighted values, an offset of 100 would move a point of weight 0.8
            // by 125, and points of different weight by different amounts.
            const Na3DPoint p = Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]) + offset;
            net.push_back(H(p.x, p.y, p.z, h[3]));
            // The expected box uses the stored values divided by the weight, not p itself:
            // multiplying and dividing again can change the last bit, and the comparisons below
            // are exact.
            expected.add(net.back()[0] / h[3], net.back()[1] / h[3], net.back()[2] / h[3]);
        }
        const Na3DNurbsSurface surface(home.getKnots(1), home.getKnots(2),
                                       home.getControlPointCount(1), home.getControlPointCount(2),
                                       net, home.getDegree(1), home.getDegree(2), false, false);
        // The box comes back as the three upper limits in x, y, z followed by the three lower
        // ones.
        double b[6];
        surface.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (size_t a = 0; a < 3; ++a) {
            EXPECT_EQ(b[a], expected.hi(a));
            EXPECT_EQ(b[a + 3], expected.lo(a));
        }
        Na3DTMatrix identity;
        setIdentityMatrix(identity);
        // Under the identity the transformed box must equal the plain one to the last bit, also
        // far from the origin.
        surface.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], identity);
        for (size_t a = 0; a < 3; ++a) {
            EXPECT_EQ(b[a], expected.hi(a));
            EXPECT_EQ(b[a + 3], expected.lo(a));
        }
    }
}

}  // namespace nurbs_scale_test_file
