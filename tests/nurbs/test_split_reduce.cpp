/*
 * Exercises cutting NURBS curves and surfaces at knots, opening closed curves, fitting point lists
 * within a tolerance, and repairing or aligning Bezier pieces and knot vectors. Shape checks on
 * curves compare geometry either at matched parameters or, where the parameterisation may differ,
 * by nearest distance through distanceToCurve and piecesDeviation. The splitting functions append
 * raw pointers that the test must delete, which Owned does for the curves and explicit deletes do
 * for the surface pieces. Cut lists hold indexes into the knot vector, not parameter values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "NurbsTestUtil.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace nurbstest;
using namespace NaCurveSurfaceOps;

namespace {

// Distance from q to the curve, by dense sampling refined with the nearest-point search.
double distanceToCurve(const Na3DNurbsCurve& c, const Na3DPoint& q) {
    double t0, t1;
    c.getParamRange(t0, t1);
    // The start values cover the first sample too: best begins huge, so the point at t0 replaces
    // it, and bt stays a valid parameter whatever the loop finds.
    double best = 1e300, bt = t0;
    for (int i = 0; i <= 4000; ++i) {
        const double t = t0 + (t1 - t0) * i / 4000.0;
        const double d = dist(P(c, t), q);
        if (d < best) {
            best = d;
            bt = t;
        }
    }
    double t;
    Na3DPoint foot;
    // Refinement starts at the best sample and can only lower the result. If it fails, the sampled
    // minimum stands, which is never below the true distance beyond rounding, so a bound that
    // holds here also holds for the exact distance.
    if (refineNearestCurveParam(t, foot, q, c, bt)) best = std::min(best, dist(foot, q));
    return best;
}

// Largest distance from the pieces to the source curve and from the source to the pieces.
double piecesDeviation(const Na3DNurbsCurve& src, const std::vector<Na3DNurbsCurve*>& pieces) {
    // Both directions are needed. Pieces that lie on the source but cover just half of it give
    // zero in the first loop; the second loop then finds source points far from every piece.
    double worst = 0.0;
    for (const Na3DNurbsCurve* pc : pieces) {
        double t0, t1;
        pc->getParamRange(t0, t1);
        for (int i = 0; i <= 40; ++i)
            worst = std::max(worst, distanceToCurve(src, P(*pc, t0 + (t1 - t0) * i / 40)));
    }
    double t0, t1;
    src.getParamRange(t0, t1);
    for (int i = 0; i <= 40; ++i) {
        // With an empty piece list best stays at 1e300, so missing output fails the caller's bound
        // instead of passing as zero deviation.
        double best = 1e300;
        for (const Na3DNurbsCurve* pc : pieces)
            best = std::min(best, distanceToCurve(*pc, P(src, t0 + (t1 - t0) * i / 40)));
        worst = std::max(worst, best);
    }
    return worst;
}

// Frees the curves when the scope ends, including when an ASSERT leaves the test early. A null
// entry is harmless because deleting null does nothing. Put in it only curves made with new, and
// keep one holder per pointer.
struct Owned {
    std::vector<Na3DNurbsCurve*> v;
    ~Owned() {
        for (Na3DNurbsCurve* c : v) delete c;
    }
};

}  // namespace

TEST(Split, OpenCurvePieces) {
    Na3DNurbsCurve c({0, 0, 0, 0, 1, 2, 3, 3, 3, 3},
                     {H(0, 0, 0), H(1, 2, 0), H(2, -1, 1, 0.5), H(3, 1, 0), H(4, 3, 1), H(5, 0, 0)},
                     3, false);
    Owned one;
    one.v.push_back(nullptr);  // earlier entries stay in the list
    // Index 5 is the knot with value 2, so the curve on [0, 3] is cut into [0, 2] and [2, 3].
    splitCurveAtKnots(one.v, {5}, c);
    ASSERT_EQ(one.v.size(), 3u);
    // The cut value appears four times at the end, degree + 1, so the piece is clamped and ends
    // exactly on the cut point. Nine knots less degree 3 less 1 give the 5 control points.
    EXPECT_EQ(one.v[1]->getKnots(), (std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}));
    EXPECT_EQ(one.v[1]->getControlPointCount(), 5);
    EXPECT_EQ(one.v[2]->getKnots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(one.v[2]->getControlPointCount(), 4);
    EXPECT_LT(maxCurveDeviation(*one.v[1], c), 1e-9);
    // The second piece has its knots shifted to start at 0, so its parameter t stands for t + 2 on
    // the source.
    EXPECT_LT(maxCurveDeviation(*one.v[2], c, [](double t) { return t + 2; }), 1e-9);

    Owned three;
    // Cuts at the values 1 and 2 leave three spans of length 1. Each becomes a single cubic Bezier
    // piece, and piece k starts at k on the source.
    splitCurveAtKnots(three.v, {4, 5}, c);
    ASSERT_EQ(three.v.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(three.v[k]->getKnots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
        EXPECT_LT(maxCurveDeviation(*three.v[k], c, [k](double t) { return t + k; }), 1e-9);
    }
    EXPECT_LT(dist(P(*three.v[0], 1), P(*three.v[1], 0)), 1e-12);
}

TEST(Split, ClosedCurvePiecesCoverTheLoop) {
    const Na3DNurbsCurve c = closedCubic();
    struct Case {
        std::vector<int> cuts;
        size_t pieces;
    };
    // On a closed curve each piece runs from one cut to the next and the last one wraps over the
    // seam, so there are as many pieces as cuts. An open curve gives one more piece than cuts.
    for (const Case& k : {Case{{5}, 1}, Case{{4, 6}, 2}, Case{{3, 5}, 2}, Case{{3}, 1}}) {
        Owned out;
        splitCurveAtKnots(out.v, k.cuts, c);
        ASSERT_EQ(out.v.size(), k.pieces) << k.cuts[0];
        for (const Na3DNurbsCurve* pc : out.v) {
            EXPECT_FALSE(pc->isClosed());
            EXPECT_EQ(pc->getKnots().front(), 0.0);
        }
        // The source-to-pieces half of this measure is what shows that the part across the seam
        // was not lost.
        EXPECT_LT(piecesDeviation(c, out.v), 1e-7) << k.cuts[0];
    }
    // A single interior cut gives one open curve from that point back to it.
    Owned single;
    // The cut is given as index 5 while the expected point is evaluated at parameter 5; the
    // comparison relies on knot 5 of this curve having the value 5.
    splitCurveAtKnots(single.v, {5}, c);
    double t0, t1;
    single.v[0]->getParamRange(t0, t1);
    EXPECT_LT(dist(P(*single.v[0], t0), P(c, 5)), 1e-9);
    EXPECT_LT(dist(P(*single.v[0], t1), P(c, 5)), 1e-9);
}

TEST(Split, OpenClosedCurveKeepsShape) {
    Na3DNurbsCurve circle;
    makeArcCurve(circle, Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(2, 0, 0), 6.28318530717959);
    Na3DNurbsCurve open = circle;
    ASSERT_TRUE(openClosedCurve(open));
    EXPECT_FALSE(open.isClosed());
    // Four quadratic arcs joined end to end take 2 * 4 + 1 = 9 points. The last repeats the first,
    // which is why index 8 is compared with index 0 below.
    EXPECT_EQ(open.getControlPointCount(), 9);
    Na3DPoint a, b;
    open.getControlPoint(a, 0);
    open.getControlPoint(b, 8);
    EXPECT_LT(dist(a, b), 1e-12);
    double t0, t1;
    open.getParamRange(t0, t1);
    for (int i = 0; i <= 500; ++i)
        EXPECT_NEAR(P(open, t0 + (t1 - t0) * i / 500).length(), 2.0, 1e-9);

    Na3DNurbsCurve cc = closedCubic();
    ASSERT_TRUE(openClosedCurve(cc));
    cc.getParamRange(t0, t1);
    EXPECT_LT(dist(P(cc, t0), P(cc, t1)), 1e-9);
    // cc lives on the stack, so the list is a plain vector here; Owned would try to delete it.
    std::vector<Na3DNurbsCurve*> asList = {&cc};
    EXPECT_LT(piecesDeviation(closedCubic(), asList), 1e-7);
    Na3DNurbsCurve w = wavyCubic();
    EXPECT_FALSE(openClosedCurve(w));
}

TEST(Reduce, CurveWithinTolerance) {
    // Up to three points: the interpolating curve itself.
    Na3DNurbsCurve c;
    ASSERT_TRUE(makeCurveFromPoints(c, {Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 0), Na3DPoint(2, 0, 0)},
                                    false, 0.1));
    EXPECT_EQ(c.getControlPointCount(), 4);

    // Collinear evenly spaced points collapse to one cubic segment.
    std::vector<Na3DPoint> line;
    // The step is (1, 0.5, 0) each time, so a straight cubic fits exactly. Four control points are
    // the fewest a cubic can have, which makes this the full reduction.
    for (int i = 0; i < 12; ++i) line.push_back(Na3DPoint(i, 0.5 * i, 0));
    ASSERT_TRUE(makeCurveFromPoints(c, line, false, 0.01));
    EXPECT_EQ(c.getControlPointCount(), 4);

    // Samples of a smooth wave: fewer control points, every point within the tolerance.
    for (double tol : {0.05, 0.005, 1e-5}) {
        std::vector<Na3DPoint> wave;
        for (int i = 0; i < 40; ++i)
            wave.push_back(Na3DPoint(i * 0.25, std::sin(i * 0.25), 0.1 * std::cos(i * 0.4)));
        Na3DNurbsCurve full, red;
        ASSERT_TRUE(makeInterpolatingCurve(full, wave, false));
        ASSERT_TRUE(makeCurveFromPoints(red, wave, false, tol));
        EXPECT_LE(red.getControlPointCount(), full.getControlPointCount());
        // At 1e-5 there may be nothing left to remove, so just the two looser tolerances demand a
        // real reduction.
        if (tol >= 0.005) {
            EXPECT_LT(red.getControlPointCount(), full.getControlPointCount());
        }
        // The factor 1.0001 leaves room for rounding between the fit's own check and the distance
        // measured here. For tol = 0.05 the accepted limit is 0.050005.
        for (const Na3DPoint& q : wave) EXPECT_LE(distanceToCurve(red, q), tol * 1.0001) << tol;
    }

    // Closed lists keep at least four control points and stay within the tolerance.
    std::vector<Na3DPoint> ring;
    // Points sit 15 degrees apart and stop at 345 degrees. The first is not repeated at the end,
    // since the closed flag joins the list.
    for (int i = 0; i < 24; ++i)
        ring.push_back(Na3DPoint(std::cos(i * M_PI / 12), std::sin(i * M_PI / 12), 0));
    // A tolerance of 0.5 is half the ring's radius, which pushes the reduction hard enough to test
    // the lower limit on control points; 0.01 tests the accuracy.
    for (double tol : {0.5, 0.01}) {
        Na3DNurbsCurve r;
        ASSERT_TRUE(makeCurveFromPoints(r, ring, true, tol));
        EXPECT_TRUE(r.isClosed());
        EXPECT_GE(r.getControlPointCount(), 4);
        for (const Na3DPoint& q : ring) EXPECT_LE(distanceToCurve(r, q), tol * 1.0001) << tol;
    }
    EXPECT_FALSE(makeCurveFromPoints(c, {Na3DPoint(1, 1, 1)}, false, 0.1));
}

TEST(Bezier, ElevationAndCollapsedPieces) {
    std::vector<Na3DHPoint> out;
    // Raising a line from 0 to 3 to degree 3 spaces the points evenly, at 3 * i / 3, hence 1 and 2
    // for the inner ones.
    ASSERT_TRUE(elevateBezierDegree(out, {H(0, 0, 0), H(3, 0, 0)}, 3));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[1][0], 1.0, 1e-12);
    EXPECT_NEAR(out[2][0], 2.0, 1e-12);
    // Three points are already degree 2, so a target of 2 is no elevation and is refused, as is an
    // empty polygon.
    EXPECT_FALSE(elevateBezierDegree(out, {H(0, 0, 0), H(1, 1, 0), H(3, 0, 0)}, 2));
    EXPECT_FALSE(elevateBezierDegree(out, {}, 3));
    // Degree elevation of a Bezier polygon keeps the curve.
    const std::vector<Na3DHPoint> quad = {H(0, 0, 0), H(1, 2, 0, 0.5), H(2, 0, 1)};
    // The weight 0.5 makes the curve rational, so the elevation has to carry the weights along
    // with the coordinates. Degree 5 needs 6 points and 12 knots, which b supplies.
    ASSERT_TRUE(elevateBezierDegree(out, quad, 5));
    Na3DNurbsCurve a({0, 0, 0, 1, 1, 1}, quad, 2, false),
        b({0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, out, 5, false);
    EXPECT_LT(maxCurveDeviation(a, b), 1e-12);

    // Three cubic pieces, the middle one collapsed to a point.
    Na3DNurbsCurve c({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3},
                     {H(0, 0, 0), H(1, 1, 0), H(2, 1, 0), H(3, 0, 0), H(3, 0, 0), H(3, 0, 0),
                      H(3, 0, 0), H(4, 1, 0), H(5, 1, 0), H(6, 0, 0)},
                     3, false);
    // Points 3 to 6 coincide and form the middle piece. Removing it drops 3 of the 10 points and
    // its unit of range, so the knots end at 2 instead of 3 and the last piece now runs over [1,
    // 2].
    ASSERT_TRUE(removeCollapsedBezierSegments(c));
    EXPECT_EQ(c.getControlPointCount(), 7);
    EXPECT_EQ(c.getKnots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_LT(dist(P(c, 1.0), Na3DPoint(3, 0, 0)), 1e-12);
    EXPECT_LT(dist(P(c, 2.0), Na3DPoint(6, 0, 0)), 1e-12);
    // All but one collapsed is fine; nothing left would be refused.
    Na3DNurbsCurve dot({0, 0, 0, 0, 1, 1, 1, 1}, {H(1, 1, 1), H(1, 1, 1), H(1, 1, 1), H(1, 1, 1)},
                       3, false);
    // A refusal must leave the curve as it was, so the four points are still counted afterwards.
    EXPECT_FALSE(removeCollapsedBezierSegments(dot));
    EXPECT_EQ(dot.getControlPointCount(), 4);
}

TEST(Unify, SeveralCurves) {
    std::vector<std::vector<double>> out;
    // Entry i of the result lists the knots curve i has to gain, written in that curve's own
    // range. The first curve lacks 0.5 and the second lacks nothing.
    ASSERT_TRUE(collectKnotsToUnifyCurves(
        out, {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}}, 3));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], std::vector<double>{0.5});
    EXPECT_TRUE(out[1].empty());
    out.clear();
    // Knots are compared by their relative place: 0.5 on [0, 1] and 2 on [0, 4] are both halfway,
    // so neither curve needs an insertion.
    ASSERT_TRUE(collectKnotsToUnifyCurves(
        out, {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 0, 0, 0, 2, 4, 4, 4, 4}}, 3));
    EXPECT_TRUE(out[0].empty());
    EXPECT_TRUE(out[1].empty());
    out.clear();
    // The relative places in use are 0.25 and 0.5. On [0, 4] the missing 0.25 becomes 1, and on
    // [1, 2] the two become 1.25 and 1.5.
    ASSERT_TRUE(collectKnotsToUnifyCurves(
        out,
        {{0, 0, 0, 0, 0.25, 1, 1, 1, 1}, {0, 0, 0, 0, 2, 4, 4, 4, 4}, {1, 1, 1, 1, 2, 2, 2, 2}},
        3));
    EXPECT_EQ(out[0], std::vector<double>{0.5});
    EXPECT_EQ(out[1], std::vector<double>{1});
    EXPECT_EQ(out[2], (std::vector<double>{1.25, 1.5}));
    out.clear();
    // The second vector repeats its end knots twice, which suits degree 1 and not the degree 3
    // passed in, so the call fails and leaves no partial result.
    EXPECT_FALSE(collectKnotsToUnifyCurves(out, {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1}}, 3));
    EXPECT_TRUE(out.empty());
}

TEST(SurfaceSplit, PiecesReproduceTheSurface) {
    const Na3DNurbsSurface s = wavySurface();
    for (int dir : {1, 2}) {
        std::vector<Na3DNurbsSurface*> pieces;
        const int p = s.getDegree(dir);
        // In a clamped vector the indexes 0 to p hold the start knot, so p + 1 is the first
        // interior one. One cut in an open direction gives two pieces.
        splitSurfaceAtKnots(pieces, {p + 1}, s, dir);
        ASSERT_EQ(pieces.size(), 2u) << dir;
        const double cut = s.getKnots(dir)[p + 1];
        double a0, a1;
        s.getParamRange(a0, a1, dir);
        const int o = dir == 1 ? 2 : 1;
        for (size_t k = 0; k < 2; ++k) {
            const Na3DNurbsSurface& pc = *pieces[k];
            ASSERT_FALSE(pc.isEmpty());
            EXPECT_FALSE(pc.isClosed(dir));
            // Cutting in one direction must leave the knots of the other untouched.
            EXPECT_EQ(pc.getKnots(o), s.getKnots(o));
            EXPECT_EQ(pc.getKnots(dir).front(), 0.0);
            double b0, b1;
            pc.getParamRange(b0, b1, dir);
            // The piece's range maps linearly (the knots may be stretched) onto its part.
            const double from = k == 0 ? a0 : cut, to = k == 0 ? cut : a1;
            EXPECT_LT(maxSurfaceDeviation(pc, s,
                                          [&](double& u, double& v) {
                                              // The reference selects u or v, so one mapping
                                              // serves both directions while the other parameter
                                              // passes through unchanged.
                                              double& t = dir == 1 ? u : v;
                                              t = from + (t - b0) / (b1 - b0) * (to - from);
                                          }),
                      1e-9);
        }
        for (Na3DNurbsSurface* pc : pieces) delete pc;
    }
}

TEST(SurfaceSplit, ClosedDirectionGivesOpenPieces) {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < 5; ++iu) {
            const double a = iu * 2 * M_PI / 5;
            // The weights rise from 1.0 to 1.4 around the ring, so the columns are not
            // interchangeable and a wrongly wrapped column would change the shape.
            net.push_back(H(2 * std::cos(a), 2 * std::sin(a), iv, 1.0 + 0.1 * iu));
        }
    // Closed u takes 5 + 2 * 3 + 1 = 12 knots, while open v takes 3 + 2 + 1 = 6.
    const Na3DNurbsSurface s(uniformKnots(12), {0, 0, 0, 1, 1, 1}, 5, 3, net, 3, 2, true, false);
    ASSERT_FALSE(s.isEmpty());
    std::vector<Na3DNurbsSurface*> pieces;
    splitSurfaceAtKnots(pieces, {4, 6}, s, 1);
    ASSERT_EQ(pieces.size(), 2u);
    for (Na3DNurbsSurface* pc : pieces) {
        EXPECT_FALSE(pc->isClosed(1));
        EXPECT_EQ(pc->getKnots(2), s.getKnots(2));
        // Every point of the piece lies on the source surface (same v, some u).
        double b0, b1;
        pc->getParamRange(b0, b1, 1);
        for (int i = 0; i <= 10; ++i) {
            const Na3DPoint q = P(*pc, b0 + (b1 - b0) * i / 10, 0.5);
            double u, v;
            ASSERT_TRUE(getNearestSurfaceParams(u, v, q.x, q.y, q.z, s));
            EXPECT_LT(dist(P(s, u, v), q), 1e-7);
        }
        delete pc;
    }
}

TEST(Reduce, PassThatBreaksTheToleranceIsUndone) {
    // A closed lissajous-like list where the removal bounds let a pass go past the tolerance:
    // the exact check must undo that pass, so every point still lies within the tolerance.
    std::vector<Na3DPoint> pts;
    for (int i = 0; i < 18; ++i) {
        const double t = i * 0.4;
        pts.push_back(Na3DPoint(std::cos(t) * 3, std::sin(t * 1.7) * 2, 0.1 * std::sin(7.0 * i)));
    }
    for (double tol : {1.0, 0.5, 0.3, 0.1}) {
        for (bool closed : {true, false}) {
            Na3DNurbsCurve c;
            ASSERT_TRUE(makeCurveFromPoints(c, pts, closed, tol));
            // The distance is measured on the finished curve, independently of the bounds the
            // reduction used while removing knots.
            for (const Na3DPoint& q : pts)
                EXPECT_LE(distanceToCurve(c, q), tol * 1.0001) << tol << " " << closed;
        }
    }
}

TEST(Bezier, ClosedPiecewiseCurves) {
    // A full circle is piecewise Bezier with nothing collapsed: rebuilt with the same shape and
    // a periodic knot vector.
    Na3DNurbsCurve circle;
    makeArcCurve(circle, Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), 6.28318530717959);
    Na3DNurbsCurve c = circle;
    ASSERT_TRUE(removeCollapsedBezierSegments(c));
    EXPECT_TRUE(c.isClosed());
    EXPECT_EQ(c.getControlPointCount(), 8);
    // A closed curve of degree p on n points has n + 2p + 1 knots, here 8 + 2 * 2 + 1.
    EXPECT_EQ(c.getKnotCount(), 13);
    double t0, t1;
    c.getParamRange(t0, t1);
    for (int i = 0; i <= 200; ++i) EXPECT_NEAR(P(c, t0 + (t1 - t0) * i / 200).length(), 1.0, 1e-9);

    // A closed quadratic square-ish loop with one piece collapsed onto a corner point.
    const std::vector<Na3DHPoint> pts = {H(0, 0, 0), H(1, -1, 0), H(2, 0, 0), H(2, 0, 0),
                                         H(2, 0, 0), H(3, 1, 0),  H(2, 2, 0), H(1, 3, 0),
                                         H(0, 2, 0), H(-1, 1, 0)};
    // Every second knot doubled: breaks at indexes of multiplicity 2, period 10.
    std::vector<double> K;
    // The values run 0, 0, 2, 2, up to 12, 12, 14. std::floor matters for i = -1: it gives 0,
    // whereas integer division would round toward zero and give 2, breaking the periodic pattern.
    for (int i = -2; i <= 12; ++i) K.push_back(std::floor(i / 2.0) * 2 + 2);
    ASSERT_EQ(K.size(), 15u);
    Na3DNurbsCurve loop(K, pts, 2, true);
    ASSERT_EQ(loop.getDegree(), 2);
    Na3DNurbsCurve cleaned = loop;
    ASSERT_TRUE(removeCollapsedBezierSegments(cleaned));
    EXPECT_TRUE(cleaned.isClosed());
    // Points 2 to 4 coincide and make up one quadratic piece. Dropping it removes two points, the
    // share of one piece in a closed quadratic, so 10 become 8.
    EXPECT_EQ(cleaned.getControlPointCount(), 8);
    EXPECT_EQ(cleaned.getKnotCount(), 8 + 2 * 2 + 1);
    // The remaining pieces trace the same points: compare against dense samples of the source.
    std::vector<Na3DNurbsCurve*> asList = {&cleaned};
    EXPECT_LT(piecesDeviation(loop, asList), 1e-7);
}
