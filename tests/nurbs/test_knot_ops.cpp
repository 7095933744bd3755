/*
 * Runs each knot operation on curves and surfaces and compares the result with the original by
 * sampling, since insertion, elevation and seam shifts must not change the shape. Counts and knot
 * vectors are checked beside it, because a curve can look right and still be stored with the wrong
 * layout. Closed curves get cases of their own: their knots repeat with the period, so a change
 * near the seam must also appear in the images outside the range. Where an operation moves the
 * range, a function passed to the comparison maps old parameters to new ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NurbsTestUtil.h"
#include "nurbs/NaCurveSurfaceOps.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace test_knot_ops_file {

using namespace nurbstest;
using namespace NaCurveSurfaceOps;

namespace {

void expectKnots(const std::vector<double>& got, const std::vector<double>& want) {
    // A fatal assertion leaves this helper alone, which keeps the loop from reading past the
    // shorter vector; the calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "knot " << i;
}

// A surface closed in u (periodic cubic rows of 5 points) and open quadratic in v.
Na3DNurbsSurface closedUSurface() {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 5; ++iu) {
            const double a = iu * 2 * M_PI / 5;
            // iu runs fastest, so point (iu, iv) is stored at iv * 5 + iu. The five angles stop
            // one step short of a full turn because a closed row does not repeat its first point.
            net.push_back(H((2 + 0.3 * iv) * std::cos(a), (2 + 0.2 * iu) * std::sin(a), iv,
                            0.8 + 0.1 * ((iu * 3 + iv) % 3)));
        }
    return Na3DNurbsSurface(uniformKnots(12), {0, 0, 0, 1, 2, 2, 2}, 5, 4, net, 3, 2, true, false);
}

}  // namespace

TEST(KnotInsertion, KeepsShapeOfOpenAndClosedCurves) {
    struct Case {
        const char* what;
        Na3DNurbsCurve curve;
        double t;
        int r;
        int added;
    };
    // The added column can be less than r. The knot 1.5 is already double in a cubic, so of five
    // requested copies one fits. On closed curves the counts grow by the same amount, since knots
    // pushed beyond the periodic margin are dropped.
    const Case cases[] = {
        {"open, new knot", wavyCubic(), 0.3, 1, 1},
        {"open, new knot twice", wavyCubic(), 2.2, 2, 2},
        {"open, on existing knot", wavyCubic(), 0.7, 2, 2},
        {"open, count clamped to the degree", wavyCubic(), 1.5, 5, 1},
        {"closed, interior", closedCubic(), 5.5, 1, 1},
        {"closed, near the seam", closedCubic(), 3.2, 3, 3},
        {"closed, at range end", closedCubic(), 8.0, 2, 2},
    };
    for (const Case& c : cases) {
        Na3DNurbsCurve k = c.curve;
        ASSERT_TRUE(insertCurveKnot(k, c.t, c.r)) << c.what;
        EXPECT_EQ(k.getControlPointCount(), c.curve.getControlPointCount() + c.added) << c.what;
        EXPECT_EQ(k.getKnotCount(), c.curve.getKnotCount() + c.added) << c.what;
        EXPECT_EQ(k.isClosed(), c.curve.isClosed());
        EXPECT_LT(maxCurveDeviation(c.curve, k), 1e-9) << c.what;
    }
}

TEST(KnotInsertion, KnownResultsAndRefusals) {
    Na3DNurbsCurve bez({0, 0, 0, 0, 1, 1, 1, 1}, {H(0, 0, 0), H(1, 2, 0), H(3, 2, 0), H(4, 0, 0)},
                       3, false);
    Na3DNurbsCurve k = bez;
    ASSERT_TRUE(insertCurveKnot(k, 0.5, 1));
    expectKnots(k.getKnots(), {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    Na3DPoint q;
    k.getControlPoint(q, 1);
    EXPECT_LT(dist(q, Na3DPoint(0.5, 1, 0)), 1e-12);  // de Casteljau blend
    k.getControlPoint(q, 2);
    EXPECT_LT(dist(q, Na3DPoint(2, 2, 0)), 1e-12);

    // An end knot of a clamped curve already has p + 1 copies, so nothing can be added there.
    EXPECT_FALSE(insertCurveKnot(k, 0.0, 1));  // full multiplicity at the start
    EXPECT_TRUE(insertCurveKnot(k, 0.5, 2));   // up to multiplicity p
    EXPECT_FALSE(insertCurveKnot(k, 0.5, 1));  // already p
    Na3DNurbsCurve e = bez;
    // The range check is tight: 2e-9 outside either end is already refused.
    EXPECT_FALSE(insertCurveKnot(e, 1.0 + 2e-9, 1));
    EXPECT_FALSE(insertCurveKnot(e, -2e-9, 1));
    EXPECT_FALSE(insertCurveKnot(e, 0.5, 0));
    Na3DNurbsCurve empty;
    EXPECT_FALSE(insertCurveKnot(empty, 0.5, 1));

    // Closed: the periodic images are inserted too.
    Na3DNurbsCurve c = closedCubic();
    ASSERT_TRUE(insertCurveKnot(c, 5.5, 1));
    // The period is 5, so 5.5 has images at 0.5 and 10.5. Three knots are kept on each side of the
    // range [3, 8], which is why the former end knots 0 and 11 are gone.
    expectKnots(c.getKnots(), {0.5, 1, 2, 3, 4, 5, 5.5, 6, 7, 8, 9, 10, 10.5});
    EXPECT_EQ(c.getControlPointCount(), 6);
}

// Inserting a list in one pass gives the curve of inserting its values one by one: the same
// knots and control points, open and closed, near the seam and far from it.
TEST(KnotInsertion, ListInOnePassMatchesOneByOne) {
    // A closed cubic of 12 points (range [3, 15]) leaves room for values far from the seam.
    std::vector<Na3DHPoint> ring;
    for (int i = 0; i < 12; ++i)
        ring.push_back(H(std::cos(i * 0.5) * (2 + i % 3), std::sin(i * 0.5) * 2, 0.1 * i,
                         0.8 + 0.1 * (i % 4)));
    const Na3DNurbsCurve closed12(uniformKnots(19), ring, 3, true);
    struct Case {
        const char* what;
        Na3DNurbsCurve curve;
        std::vector<double> values;
    };
    // Lists are ascending, with repeats for multiplicity. The closed cases differ in how close the
    // values come to the seam, where images have to be kept in step. In the last one 8 is not
    // listed because it is the image of 3, one period of 5 further on.
    const Case cases[] = {
        {"open, spread", wavyCubic(), {0.3, 0.7, 0.7, 1.5, 2.2, 2.2, 2.2}},
        {"open, one value", wavyCubic(), {2.9}},
        {"closed, middle only", closed12, {7, 7, 8.5, 10, 10}},
        {"closed, both ends and middle", closed12, {3.5, 4, 4, 9, 14, 14.5, 15, 15}},
        {"closed, every knot raised", closedCubic(), {3, 3, 4, 4, 5, 5, 6, 6, 7, 7}},
    };
    for (const Case& c : cases) {
        Na3DNurbsCurve once = c.curve, oneByOne = c.curve;
        ASSERT_TRUE(insertCurveKnots(once, c.values)) << c.what;
        for (size_t i = 0; i < c.values.size();) {
            // Equal values are gathered into one call with a count, so {7, 7, 8.5} becomes 7 twice
            // and then 8.5 once.
            size_t j = i;
            while (j < c.values.size() && c.values[j] == c.values[i]) ++j;
            ASSERT_TRUE(insertCurveKnot(oneByOne, c.values[i], static_cast<int>(j - i))) << c.what;
            i = j;
        }
        expectKnots(once.getKnots(), oneByOne.getKnots());
        ASSERT_EQ(once.getControlPointCount(), oneByOne.getControlPointCount()) << c.what;
        for (int i = 0; i < once.getControlPointCount(); ++i)
            EXPECT_LT((once.getHControlPoints()[i] - oneByOne.getHControlPoints()[i]).length(),
                      1e-9)
                << c.what << " point " << i;
        EXPECT_LT(maxCurveDeviation(c.curve, once), 1e-9) << c.what;
    }
    // Refusals leave the curve as it was: past the degree, out of order, out of range.
    for (const std::vector<double>& bad : std::vector<std::vector<double>>{
             {1.5, 1.5}, {2.0, 1.0}, {3.5}, {0.0}}) {
        Na3DNurbsCurve c = wavyCubic();
        // Unlike insertCurveKnot, which trims a count that is too large, the list version refuses
        // the whole list: 1.5 is already double, and two more would make four.
        EXPECT_FALSE(insertCurveKnots(c, bad));
        EXPECT_EQ(c.getKnots(), wavyCubic().getKnots());
    }
    Na3DNurbsSurface s = wavySurface();
    ASSERT_TRUE(insertSurfaceKnots(s, {0.2, 0.4, 0.4}, 1));
    EXPECT_EQ(s.getControlPointCount(1), 8);
    EXPECT_LT(maxSurfaceDeviation(wavySurface(), s), 1e-9);
}

TEST(KnotRemoval, UndoesInsertionAndReportsCounts) {
    struct Case {
        Na3DNurbsCurve base;
        double t;
        int r;
    };
    const Case cases[] = {{wavyCubic(), 2.2, 1},   {wavyCubic(), 0.3, 2},
                          {closedCubic(), 5.5, 1}, {closedCubic(), 3.5, 1},
                          {closedCubic(), 7.5, 2}, {closedCubic(), 4.25, 3}};
    for (const Case& c : cases) {
        Na3DNurbsCurve k = c.base;
        ASSERT_TRUE(insertCurveKnot(k, c.t, c.r));
        // count goes in as the number of copies to remove and comes back as the number found
        // removable. With false as the last argument, the removal must keep the shape or fail.
        int count = c.r;
        ASSERT_TRUE(removeCurveKnot(k, c.t, count, false)) << c.t;
        EXPECT_EQ(count, c.r) << c.t;
        EXPECT_EQ(k.getControlPointCount(), c.base.getControlPointCount()) << c.t;
        EXPECT_EQ(k.getKnotCount(), c.base.getKnotCount()) << c.t;
        if (c.base.isClosed()) {
            // The rebuilt periodic vector starts at 0: compare over one period from each start.
            double a0, a1, b0, b1;
            c.base.getParamRange(a0, a1);
            k.getParamRange(b0, b1);
            EXPECT_NEAR(b1 - b0, a1 - a0, 1e-12);
            double best = 1e300;
            for (int s = 0; s < 5; ++s) {
                // The seam may sit at any former knot: try each period offset.
                const double off = b0 - a0 + s;
                // Removal may leave the seam at any of the five unit-spaced knots, so five offsets
                // are tried and the best fit counts. Since t starts at a0 and s is not negative, u
                // can overshoot the upper end alone: with both ranges at [3, 8] and s = 2, t = 7
                // gives 9 and wraps to 4.
                best = std::min(best, maxCurveDeviation(c.base, k, [&](double t) {
                                    double u = t + off;
                                    while (u > b1) u -= (b1 - b0);
                                    return u;
                                }));
            }
            EXPECT_LT(best, 1e-9) << c.t;
        } else {
            EXPECT_LT(maxCurveDeviation(c.base, k), 1e-9) << c.t;
        }
    }
    // A double knot that the shape needs: unforced fails, forced removes at most 2.
    Na3DNurbsCurve w = wavyCubic();
    int count = 3;
    EXPECT_FALSE(removeCurveKnot(w, 1.5, count, false));
    // The count is cut from 3 to the multiplicity 2 even though the call fails, so a caller that
    // tries again must set it anew.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(w.getKnots(), wavyCubic().getKnots());
    count = 3;
    ASSERT_TRUE(removeCurveKnot(w, 1.5, count, true));
    EXPECT_EQ(count, 2);
    // Two of the eleven knots are gone. The deviation checked next shows that forcing really
    // changes the shape.
    EXPECT_EQ(w.getKnotCount(), 9);
    EXPECT_GT(maxCurveDeviation(wavyCubic(), w), 1e-3);
    // End knots of the range are not interior.
    count = 1;
    Na3DNurbsCurve c = wavyCubic();
    EXPECT_FALSE(removeCurveKnot(c, 0.0, count, true));
    EXPECT_FALSE(removeCurveKnot(c, 3.0, count, true));
    EXPECT_FALSE(removeCurveKnot(c, 1.0, count, true));  // no knot there
    EXPECT_EQ(count, 1);

    // Forced removal on a closed curve keeps the periodic layout starting at 0.
    Na3DNurbsCurve cl = closedCubic();
    count = 1;
    ASSERT_TRUE(removeCurveKnot(cl, 5.0, count, true));
    EXPECT_EQ(cl.getControlPointCount(), 4);
    ASSERT_EQ(cl.getKnotCount(), 4 + 2 * 3 + 1);
    EXPECT_EQ(cl.getKnots()[0], 0.0);
    const std::vector<double>& K = cl.getKnots();
    // With four control points the knot spacing must repeat every four knots; otherwise the two
    // ends of the loop would not use the same basis functions.
    for (int i = 1; i + 4 < cl.getKnotCount(); ++i)
        EXPECT_NEAR(K[i] - K[i - 1], K[i + 4] - K[i + 3], 1e-12) << "period 4 at " << i;
}

TEST(DegreeElevation, KeepsShape) {
    Na3DNurbsCurve c({0, 0, 0, 0, 1, 2, 2, 2, 2},
                     {H(0, 0, 0), H(1, 2, 1, 0.6), H(2, -1, 0), H(3, 2, 2, 1.4), H(4, 0, 0)}, 3,
                     false);
    Na3DNurbsCurve e = c;
    ASSERT_TRUE(elevateCurveDegree(e, 1));
    EXPECT_EQ(e.getDegree(), 4);
    // The result stays split into its polynomial pieces: two quartic pieces sharing one point make
    // 2 * 4 + 1 = 9. That is why the interior knot 1 appears four times below instead of the two
    // that its smoothness would need.
    EXPECT_EQ(e.getControlPointCount(), 9);
    expectKnots(e.getKnots(), {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2});
    EXPECT_LT(maxCurveDeviation(c, e), 1e-9);

    Na3DNurbsCurve w = wavyCubic();
    ASSERT_TRUE(elevateCurveDegree(w, 2));
    EXPECT_EQ(w.getDegree(), 5);
    EXPECT_LT(maxCurveDeviation(wavyCubic(), w), 1e-9);

    Na3DNurbsCurve bez({0, 0, 0, 1, 1, 1}, {H(0, 0, 0), H(1, 2, 0, 0.5), H(2, 0, 0)}, 2, false);
    Na3DNurbsCurve be = bez;
    ASSERT_TRUE(elevateCurveDegree(be, 3));
    // A single piece gains one point per degree, from 3 to 6, and each end knot gains three
    // copies.
    EXPECT_EQ(be.getControlPointCount(), 6);
    expectKnots(be.getKnots(), {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1});
    EXPECT_LT(maxCurveDeviation(bez, be), 1e-9);
    EXPECT_FALSE(elevateCurveDegree(be, 0));

    Na3DNurbsCurve cl = closedCubic();
    ASSERT_TRUE(elevateCurveDegree(cl, 1));
    EXPECT_TRUE(cl.isClosed());
    EXPECT_EQ(cl.getDegree(), 4);
    // Five spans of degree 4 give 5 * 4 = 20 points, and the periodic layout needs 20 + 2 * 4 + 1
    // = 29 knots. The range starts at index 4, the first 3, and ends at index 24, the first 8.
    EXPECT_EQ(cl.getControlPointCount(), 20);
    expectKnots(cl.getKnots(), {2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5,
                                5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9});
    double t0, t1;
    cl.getParamRange(t0, t1);
    EXPECT_EQ(t0, 3.0);
    EXPECT_EQ(t1, 8.0);
    EXPECT_LT(maxCurveDeviation(closedCubic(), cl), 1e-9);
}

TEST(Seam, ShiftKeepsShapeAndRoundTrips) {
    const Na3DNurbsCurve c = closedCubic();
    Na3DNurbsCurve s0 = c;
    ASSERT_TRUE(shiftClosedCurveSeam(s0, 0));
    // Shift 0 moves the seam one knot forward: the range goes from [3, 8] to [4, 9] and the first
    // control point becomes the last. Shift 1 goes one knot back, to [2, 7].
    expectKnots(s0.getKnots(), uniformKnots(12, 1));
    EXPECT_EQ(s0.getHControlPoints()[4][0], c.getHControlPoints()[0][0]);
    // Same point wherever both ranges hold the parameter; elsewhere one period further.
    EXPECT_LT(maxCurveDeviation(c, s0, [](double t) { return t < 4 ? t + 5 : t; }), 1e-9);
    Na3DNurbsCurve s1 = c;
    ASSERT_TRUE(shiftClosedCurveSeam(s1, 1));
    expectKnots(s1.getKnots(), uniformKnots(12, -1));
    EXPECT_LT(maxCurveDeviation(c, s1, [](double t) { return t > 7 ? t - 5 : t; }), 1e-9);
    ASSERT_TRUE(shiftClosedCurveSeam(s0, 1));
    // Exact equality, not a tolerance: on these whole-number knots the two shifts must cancel
    // without rounding.
    EXPECT_EQ(s0.getKnots(), c.getKnots());
    for (int i = 0; i < 5; ++i)
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(s0.getHControlPoints()[i][k], c.getHControlPoints()[i][k]);

    // A non-uniform periodic vector keeps its shape under both shifts.
    Na3DNurbsCurve nu = closedCubic();
    ASSERT_TRUE(insertCurveKnot(nu, 5.5, 1));
    ASSERT_TRUE(insertCurveKnot(nu, 6.25, 1));
    for (int shift : {0, 1}) {
        Na3DNurbsCurve sh = nu;
        ASSERT_TRUE(shiftClosedCurveSeam(sh, shift));
        double a0, a1, b0, b1;
        nu.getParamRange(a0, a1);
        sh.getParamRange(b0, b1);
        EXPECT_NEAR(b1 - b0, a1 - a0, 1e-12);
        const double period = a1 - a0;
        EXPECT_LT(maxCurveDeviation(nu, sh,
                                    [&](double t) {
                                        // The shifted range starts one knot earlier or later, and
                                        // that knot interval is no longer 1 everywhere, so the
                                        // wrap uses the ranges as read from the curves.
                                        if (t < b0) return t + period;
                                        if (t > b1) return t - period;
                                        return t;
                                    }),
                  1e-9)
            << shift;
    }

    Na3DNurbsCurve open = wavyCubic();
    EXPECT_FALSE(shiftClosedCurveSeam(open, 0));
    Na3DNurbsCurve c2 = c;
    EXPECT_FALSE(shiftClosedCurveSeam(c2, 2));
}

TEST(SurfaceKnotOps, InsertElevateRemoveKeepShape) {
    const Na3DNurbsSurface s = wavySurface();
    const Na3DNurbsSurface cu = closedUSurface();
    struct Case {
        const char* what;
        const Na3DNurbsSurface* base;
        // The meaning of r depends on this: copies of the knot for an insertion, degrees to add
        // for an elevation, which does not use t.
        int op;  // 0 insert, 1 elevate
        int dir;
        double t;
        int r;
    };
    const Case cases[] = {
        {"insert u", &s, 0, 1, 0.7, 2},
        {"insert v", &s, 0, 2, 1.1, 1},
        {"elevate u", &s, 1, 1, 0, 1},
        {"elevate v", &s, 1, 2, 0, 2},
        {"closed u insert", &cu, 0, 1, 4.5, 1},
        {"closed u elevate", &cu, 1, 1, 0, 1},
        {"closed u, insert v", &cu, 0, 2, 0.5, 2},
    };
    for (const Case& c : cases) {
        Na3DNurbsSurface k = *c.base;
        if (c.op == 0) {
            ASSERT_TRUE(insertSurfaceKnot(k, c.t, c.r, c.dir)) << c.what;
            EXPECT_EQ(k.getControlPointCount(c.dir), c.base->getControlPointCount(c.dir) + c.r);
        } else {
            ASSERT_TRUE(elevateSurfaceDegree(k, c.r, c.dir)) << c.what;
            EXPECT_EQ(k.getDegree(c.dir), c.base->getDegree(c.dir) + c.r);
        }
        const int other = c.dir == 1 ? 2 : 1;
        // The other direction must come through exactly, because the operation works along the
        // rows or columns of one direction and has no reason to recompute the other's knots.
        EXPECT_EQ(k.getKnots(other), c.base->getKnots(other)) << c.what;
        EXPECT_EQ(k.getDegree(other), c.base->getDegree(other)) << c.what;
        EXPECT_EQ(k.isClosed(1), c.base->isClosed(1));
        EXPECT_EQ(k.isClosed(2), c.base->isClosed(2));
        EXPECT_LT(maxSurfaceDeviation(*c.base, k), 1e-9) << c.what;
    }
    // Insertion undone by the forced surface removal.
    Na3DNurbsSurface k = s;
    ASSERT_TRUE(insertSurfaceKnot(k, 0.7, 1, 1));
    int count = 1;
    // Removal acts on all rows of the net together, so the count and the shape are both checked
    // after it.
    removeSurfaceKnot(k, 0.7, count, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(k.getControlPointCount(1), 5);
    EXPECT_LT(maxSurfaceDeviation(s, k), 1e-9);
}

TEST(SurfaceKnotOps, SeamShiftAndSwap) {
    const Na3DNurbsSurface cu = closedUSurface();
    Na3DNurbsSurface s = cu;
    int dir = 1;
    ASSERT_TRUE(shiftClosedSurfaceSeam(s, 0, dir));
    expectKnots(s.getKnots(1), uniformKnots(12, 1));
    // The function changes the parameters in place. Values of u below the new start, 4, move up by
    // the period 5, and v stays as it is.
    EXPECT_LT(maxSurfaceDeviation(cu, s, [](double& u, double&) { u = u < 4 ? u + 5 : u; }), 1e-9);
    dir = 2;
    // The surface is open in v, so it has no seam to move there.
    EXPECT_FALSE(shiftClosedSurfaceSeam(s, 0, dir));
    dir = 1;
    EXPECT_FALSE(shiftClosedSurfaceSeam(s, 3, dir));

    Na3DNurbsSurface w = wavySurface();
    ASSERT_TRUE(swapSurfaceUV(w));
    EXPECT_EQ(w.getDegree(1), 2);
    EXPECT_EQ(w.getControlPointCount(1), 4);
    // After the swap the old u is the new v, so the parameters have to change places as well
    // before the two surfaces are compared.
    EXPECT_LT(maxSurfaceDeviation(wavySurface(), w, [](double& u, double& v) { std::swap(u, v); }),
              1e-12);
    ASSERT_TRUE(swapSurfaceUV(w));
    // A second swap must bring back the original net, hence a tolerance at rounding level.
    EXPECT_LT(maxSurfaceDeviation(wavySurface(), w), 1e-15);
}

}  // namespace test_knot_ops_file
