// The loft builder: ruled surfaces between two curves, one span across three, closed lofts,
// curves made compatible in closure, degree and knots (closed curves of different knot
// structures too), repeated sections, and the refusal of too few sections.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/NaConstants.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "tools/generate/NaLoftBuilder.h"

namespace {

// A cubic through `count` control points along x at height z (uniform clamped knots).
Na3DNurbsCurve line(double z, int count = 4, int degree = 3, double y = 0) {
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < count; ++i) pts.emplace_back(i, y, z, 1);
    std::vector<double> knots(static_cast<size_t>(degree) + 1, 0.0);
    const int spans = count - degree;
    for (int i = 1; i < spans; ++i) knots.push_back(static_cast<double>(i) / spans);
    knots.insert(knots.end(), static_cast<size_t>(degree) + 1, 1.0);
    return Na3DNurbsCurve(knots, pts, degree, false);
}

Na3DNurbsCurve ring(double z, double r = 1) {
    Na3DNurbsCurve c;
    EXPECT_TRUE(NaCurveSurfaceOps::makeArcCurve(c, {0, 0, z}, {0, 0, 1}, {r, 0, 0}, 2 * NaPi));
    return c;
}

}  // namespace

TEST(LoftBuilder, OpenLoftsAcrossTwoThreeAndFourCurves) {
    struct Case {
        int curves, across;
        std::vector<double> knots;
    } cases[] = {
        {2, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
        {3, 4, {0, 0, 0, 0, 4, 4, 4, 4}},  // spacing 1 and 2 apart: t1 + t2 = 1 + 3
        {4, 6, {0, 0, 0, 0, 1, 3, 6, 6, 6, 6}},
    };
    const double heights[] = {0, 1, 3, 6};
    for (const Case& c : cases) {
        std::vector<Na3DNurbsCurve> curves;
        for (int i = 0; i < c.curves; ++i) curves.push_back(line(heights[i]));
        Na3DNurbsSurface s;
        ASSERT_EQ(naLoftSurface(s, curves, false), NaLoftResult::Made) << c.curves;
        EXPECT_EQ(s.getControlPointCount(0), c.across) << c.curves;
        EXPECT_EQ(s.getKnots(0), c.knots) << c.curves;
        EXPECT_FALSE(s.isClosed(0));
        // The surface passes through every section.
        double u0, u1, v0, v1;
        s.getParamRange(u0, u1, 1);
        s.getParamRange(v0, v1, 0);
        Na3DPoint p;
        s.getPoint(p, (u0 + u1) / 2, v1);
        EXPECT_NEAR(p.z, heights[c.curves - 1], 1e-9) << c.curves;
    }
    // Two curves: the ruled surface has its inner rows at thirds.
    std::vector<Na3DNurbsCurve> two{line(0), line(3)};
    Na3DNurbsSurface s;
    ASSERT_EQ(naLoftSurface(s, two, false), NaLoftResult::Made);
    Na3DPoint q;
    s.getControlPoint(q, 0, 1);
    EXPECT_NEAR(q.z, 1, 1e-12);
}

TEST(LoftBuilder, ClosedLoftsAndTheirMinimum) {
    std::vector<Na3DNurbsCurve> four{ring(0), ring(1, 2), ring(2), ring(3, 2)};
    Na3DNurbsSurface s;
    ASSERT_EQ(naLoftSurface(s, four, true), NaLoftResult::Made);
    EXPECT_TRUE(s.isClosed(0));
    EXPECT_TRUE(s.isClosed(1));
    EXPECT_EQ(s.getControlPointCount(0), 4);
    EXPECT_EQ(s.getKnotCount(0), 4 + 7);

    // A closed loft needs three sections: two would make a periodic cubic of two points.
    std::vector<Na3DNurbsCurve> two{ring(0), ring(1)};
    EXPECT_EQ(naLoftSurface(s, two, true), NaLoftResult::TooFewCurves);
    std::vector<Na3DNurbsCurve> one{ring(0)};
    EXPECT_EQ(naLoftSurface(s, one, false), NaLoftResult::TooFewCurves);
}

TEST(LoftBuilder, CurvesAreMadeCompatible) {
    // One closed among open ones is opened; the surface is open along the curves.
    std::vector<Na3DNurbsCurve> mixed{line(0, 4, 3, -1), ring(1), line(2, 4, 3, -1)};
    Na3DNurbsSurface s;
    ASSERT_EQ(naLoftSurface(s, mixed, false), NaLoftResult::Made);
    EXPECT_FALSE(s.isClosed(1));

    // A quadratic with a cubic of another knot structure: raised and given the union of knots.
    std::vector<Na3DNurbsCurve> degrees{line(0, 3, 2), line(1, 5, 3)};
    ASSERT_EQ(naLoftSurface(s, degrees, false), NaLoftResult::Made);
    EXPECT_EQ(s.getDegree(1), 3);
    EXPECT_EQ(degrees[0].getControlPointCount(), degrees[1].getControlPointCount());
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 0);
    for (double u : {0.0, 0.3, 0.8}) {
        Na3DPoint p;
        s.getPoint(p, u0 + (u1 - u0) * u, v0);
        EXPECT_NEAR(p.z, 0, 1e-9);
        EXPECT_NEAR(p.y, 0, 1e-9);
    }
}

// A closed uniform cubic of `count` points round the z axis at height z.
Na3DNurbsCurve cubicRing(double z, int count, double r = 1) {
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < count; ++i)
        pts.emplace_back(r * std::cos(i * 2 * NaPi / count), r * std::sin(i * 2 * NaPi / count), z,
                         1);
    std::vector<double> knots;
    for (int i = 0; i < count + 2 * 3 + 1; ++i) knots.push_back(i);
    return Na3DNurbsCurve(knots, pts, 3, true);
}

// The surface row at the fraction fv of the v range passes through `section` everywhere: the
// surface at (u, v) is the section at the same fraction of its range.
void expectRowIsSection(const Na3DNurbsSurface& s, double fv, const Na3DNurbsCurve& section,
                        const char* what) {
    double u0, u1, v0, v1, t0, t1;
    ASSERT_TRUE(s.getParamRange(u0, u1, 1));
    ASSERT_TRUE(s.getParamRange(v0, v1, 2));
    const double v = v0 + fv * (v1 - v0);
    ASSERT_TRUE(section.getParamRange(t0, t1));
    for (int k = 0; k < 24; ++k) {
        const double f = (k + 0.37) / 24;
        Na3DPoint onSurface, onSection;
        ASSERT_TRUE(s.getPoint(onSurface, u0 + f * (u1 - u0), v));
        ASSERT_TRUE(section.getPoint(onSection, t0 + f * (t1 - t0)));
        EXPECT_NEAR((onSurface - onSection).length(), 0, 1e-9) << what << " at " << f;
    }
}

TEST(LoftBuilder, ClosedCurvesOfDifferentKnotsAreJoined) {
    // Eight-point rings, one with an extra knot inside a span, and one of ten points.
    Na3DNurbsCurve extra = cubicRing(1, 8, 1.5);
    ASSERT_TRUE(NaCurveSurfaceOps::insertCurveKnot(extra, 6.3, 1));
    ASSERT_EQ(extra.getControlPointCount(), 9);
    const std::vector<Na3DNurbsCurve> sections{cubicRing(0, 8), extra, cubicRing(2, 10, 0.7),
                                               cubicRing(3, 8, 1.2)};
    for (bool closedAcross : {false, true}) {
        std::vector<Na3DNurbsCurve> curves = sections;
        Na3DNurbsSurface s;
        ASSERT_EQ(naLoftSurface(s, curves, closedAcross), NaLoftResult::Made) << closedAcross;
        EXPECT_TRUE(s.isClosed(1)) << "closed along the curves";
        EXPECT_EQ(s.isClosed(2), closedAcross);
        EXPECT_EQ(s.getControlPointCount(2), closedAcross ? 4 : 6);
        // Every section's control points went in: the row of section k lies at the k-th cross
        // parameter (the first one closes the loop at the end when closed across, where the
        // range runs from the second section's parameter round to it again). The knots may be
        // stretched as a whole, so the rows are found by their fraction of the range.
        std::vector<double> t{0};
        for (size_t k = 1; k < curves.size(); ++k) {
            double sum = 0;
            for (int i = 0; i < curves[0].getControlPointCount(); ++i) {
                Na3DPoint p, q;
                curves[k - 1].getControlPoint(p, static_cast<unsigned>(i));
                curves[k].getControlPoint(q, static_cast<unsigned>(i));
                sum += (p - q).length();
            }
            t.push_back(t.back() + sum / curves[0].getControlPointCount());
        }
        if (closedAcross) {
            double sum = 0;
            for (int i = 0; i < curves[0].getControlPointCount(); ++i) {
                Na3DPoint p, q;
                curves.back().getControlPoint(p, static_cast<unsigned>(i));
                curves[0].getControlPoint(q, static_cast<unsigned>(i));
                sum += (p - q).length();
            }
            t[0] = t.back() + sum / curves[0].getControlPointCount();
        }
        const char* names[] = {"first ring", "ring with an extra knot", "ten-point ring",
                               "last ring"};
        const double start = closedAcross ? t[1] : 0, end = closedAcross ? t[0] + t[1] : t.back();
        for (size_t k = 0; k < sections.size(); ++k)
            expectRowIsSection(s, (t[k] - start) / (end - start), sections[k], names[k]);
    }

    // A rational circle and a closed cubic of five points: degree raised, knots joined, and the
    // surface stays closed along them.
    std::vector<Na3DNurbsCurve> mixed{ring(0), cubicRing(1, 5), ring(2)};
    const std::vector<Na3DNurbsCurve> mixedSections = mixed;
    Na3DNurbsSurface s;
    ASSERT_EQ(naLoftSurface(s, mixed, false), NaLoftResult::Made);
    EXPECT_TRUE(s.isClosed(1));
    expectRowIsSection(s, 0, mixedSections[0], "circle at the start");
    expectRowIsSection(s, 1, mixedSections[2], "circle at the end");
}

TEST(LoftBuilder, RepeatedSectionsAndTooFewCurves) {
    // A section repeated in place is passed over: three curves with a repeat give the ruled
    // surface of the two distinct ones.
    std::vector<Na3DNurbsCurve> repeated{line(0), line(0), line(3)};
    Na3DNurbsSurface s;
    ASSERT_EQ(naLoftSurface(s, repeated, false), NaLoftResult::Made);
    EXPECT_EQ(s.getControlPointCount(2), 4);
    Na3DPoint q;
    s.getControlPoint(q, 0, 1);
    EXPECT_NEAR(q.z, 1, 1e-12);
    // Closed across four rings whose last repeats the first: three distinct sections remain.
    std::vector<Na3DNurbsCurve> loop{cubicRing(0, 8), cubicRing(1, 8, 2), cubicRing(2, 8),
                                     cubicRing(0, 8)};
    ASSERT_EQ(naLoftSurface(s, loop, true), NaLoftResult::Made);
    EXPECT_TRUE(s.isClosed(2));
    EXPECT_EQ(s.getControlPointCount(2), 3);
    // The same curve twice: a flat surface on it.
    std::vector<Na3DNurbsCurve> twice{line(1), line(1)};
    ASSERT_EQ(naLoftSurface(s, twice, false), NaLoftResult::Made);
    EXPECT_EQ(s.getControlPointCount(2), 4);

    // Curves without points are no sections.
    std::vector<Na3DNurbsCurve> hollow{line(0), Na3DNurbsCurve()};
    EXPECT_EQ(naLoftSurface(s, hollow, false), NaLoftResult::TooFewCurves);
}
