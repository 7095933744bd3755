#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "NurbsTestUtil.h"
#include "foundation/Na3DSegment.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaTrimmedSurface.h"

using namespace nurbstest;
using namespace NaCurveSurfaceOps;

namespace {

// Bicubic plane z = 0 over [0, 4] x [0, 4], parameters [0, 1] x [0, 1].
Na3DNurbsSurface plane() {
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 4; ++iu) net.push_back(H(iu * 4.0 / 3, iv * 4.0 / 3, 0));
    return Na3DNurbsSurface({0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 4, 4, net, 3, 3,
                            false, false);
}

// Quarter cylinder of radius 2 about the z axis, height 3 (u around, v up).
Na3DNurbsSurface quarterCylinder() {
    const double w = std::sqrt(0.5);
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 2; ++iv) {
        const double z = 3.0 * iv;
        net.push_back(H(2, 0, z));
        net.push_back(H(2, 2, z, w));
        net.push_back(H(0, 2, z));
    }
    return Na3DNurbsSurface({0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, 3, 2, net, 2, 1, false, false);
}

Na2DNurbsCurve line2D(double x0, double y0, double x1, double y1) {
    return Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(x0, y0, 1), Na2DHPoint(x1, y1, 1)}, 1, false);
}

Na2DNurbsCurve flatten(const Na3DNurbsCurve& c) {
    std::vector<Na2DHPoint> pts;
    for (const Na3DHPoint& h : c.getHControlPoints()) pts.push_back(Na2DHPoint(h[0], h[1], h[3]));
    return Na2DNurbsCurve(c.getKnots(), pts, c.getDegree(), c.isClosed());
}

Na2DNurbsCurve circle2D(double cx, double cy, double radius, bool reversed) {
    Na3DNurbsCurve c;
    makeArcCurve(c, Na3DPoint(cx, cy, 0), Na3DPoint(0, 0, reversed ? -1 : 1),
                 Na3DPoint(radius, 0, 0), 6.28318530717959);
    return flatten(c);
}

void addSquare(NaTrimmedSurface& ts) {
    ts.addParameterCurve(line2D(0, 0, 1, 0));
    ts.addParameterCurve(line2D(1, 0, 1, 1));
    ts.addParameterCurve(line2D(1, 1, 0, 1));
    ts.addParameterCurve(line2D(0, 1, 0, 0));
}

struct Mesh {
    std::vector<Na3DPoint> pos, nrm;
    std::vector<Na2DPoint> uv;
    std::vector<int> c0, c1, c2;
    double area() const {
        double a = 0;
        for (size_t t = 0; t < c0.size(); ++t)
            a += 0.5 * crossProduct(pos[c1[t]] - pos[c0[t]], pos[c2[t]] - pos[c0[t]]).length();
        return a;
    }
};

Mesh run(const NaTrimmedSurface& ts, int d = 8) {
    Mesh m;
    EXPECT_TRUE(ts.tessellate(m.pos, m.nrm, m.uv, m.c0, m.c1, m.c2, d, 4 * d));
    return m;
}

}  // namespace

TEST(TrimmedSurface, HoleIsEmptyAndAreaMatches) {
    for (bool reversed : {false, true}) {
        NaTrimmedSurface ts(plane());
        addSquare(ts);
        ts.addParameterCurve(circle2D(0.5, 0.5, 0.25, reversed));
        const Mesh m = run(ts);
        ASSERT_GT(m.c0.size(), 20u);
        const double want = 16.0 - M_PI;
        EXPECT_NEAR(m.area(), want, 0.005 * want) << reversed;
        for (size_t t = 0; t < m.c0.size(); ++t) {
            const Na3DPoint c = (m.pos[m.c0[t]] + m.pos[m.c1[t]] + m.pos[m.c2[t]]) * (1.0 / 3);
            EXPECT_GT(dist(c, Na3DPoint(2, 2, 0)), 0.99) << "triangle " << t << " in the hole";
            EXPECT_GE(c.x, -1e-9);
            EXPECT_LE(c.x, 4 + 1e-9);
        }
        for (size_t i = 0; i < m.nrm.size(); ++i) EXPECT_NEAR(std::fabs(m.nrm[i].z), 1.0, 1e-9);
        // Every vertex near the hole lies on the trim circle.
        for (const Na3DPoint& p : m.pos) {
            const double rr = dist(p, Na3DPoint(2, 2, 0));
            if (rr < 1.2) {
                EXPECT_NEAR(rr, 1.0, 1e-9);
            }
        }
    }
}

TEST(TrimmedSurface, CurvedSurfaceAndModelSpaceTrims) {
    NaTrimmedSurface ts(quarterCylinder());
    addSquare(ts);
    const Mesh m = run(ts);
    EXPECT_NEAR(m.area(), 3 * M_PI, 0.005 * 3 * M_PI);
    for (size_t i = 0; i < m.pos.size(); ++i) {
        // Vertices lie on the cylinder and normals are radial.
        EXPECT_NEAR(std::hypot(m.pos[i].x, m.pos[i].y), 2.0, 1e-9);
        EXPECT_NEAR(std::fabs(m.nrm[i].x * m.pos[i].x + m.nrm[i].y * m.pos[i].y), 2.0, 1e-6);
    }

    // The same holed plane from model-space curves (found by point inversion) and from pairs.
    NaTrimmedSurface model(plane());
    NaTrimmedSurface pairs(plane());
    const Na3DPoint corners[4] = {Na3DPoint(0, 0, 0), Na3DPoint(4, 0, 0), Na3DPoint(4, 4, 0),
                                  Na3DPoint(0, 4, 0)};
    for (int k = 0; k < 4; ++k) {
        Na3DNurbsCurve l;
        makeLineCurve(l, Na3DSegment(corners[k], corners[(k + 1) % 4]));
        model.addModelCurve(l);
        pairs.addCurvePair(l, line2D(corners[k].x / 4, corners[k].y / 4, corners[(k + 1) % 4].x / 4,
                                     corners[(k + 1) % 4].y / 4));
    }
    Na3DNurbsCurve hole;
    makeArcCurve(hole, Na3DPoint(2, 2, 0), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0),
                 6.28318530717959);
    model.addModelCurve(hole);
    pairs.addCurvePair(hole, circle2D(0.5, 0.5, 0.25, false));
    for (const NaTrimmedSurface* t : {&model, &pairs}) {
        const Mesh mm = run(*t);
        EXPECT_NEAR(mm.area(), 16.0 - M_PI, 0.005 * (16.0 - M_PI));
        for (size_t k = 0; k < mm.c0.size(); ++k) {
            const Na3DPoint c =
                (mm.pos[mm.c0[k]] + mm.pos[mm.c1[k]] + mm.pos[mm.c2[k]]) * (1.0 / 3);
            EXPECT_GT(dist(c, Na3DPoint(2, 2, 0)), 0.98);
        }
    }
}

TEST(TrimmedSurface, LooseEndsAreJoinedAndBadCallsRefused) {
    // Three sides of the square plus a straight gap: the two loose ends are joined.
    NaTrimmedSurface ts(plane());
    ts.addParameterCurve(line2D(0, 0, 1, 0));
    ts.addParameterCurve(line2D(1, 0, 1, 1));
    ts.addParameterCurve(line2D(1, 1, 0, 1));
    const Mesh m = run(ts);
    EXPECT_NEAR(m.area(), 16.0, 0.005 * 16.0);

    // Ends that differ by less than 1e-5 of the range meet on one point.
    NaTrimmedSurface near(plane());
    near.addParameterCurve(line2D(0, 0, 1, 0));
    near.addParameterCurve(line2D(1, 2e-6, 1, 1));
    near.addParameterCurve(line2D(1, 1, 0, 1));
    near.addParameterCurve(line2D(0, 1, 0, 0));
    EXPECT_NEAR(run(near).area(), 16.0, 0.005 * 16.0);

    // No closed region: no triangles.
    NaTrimmedSurface open(plane());
    open.addParameterCurve(line2D(0.2, 0.2, 0.8, 0.3));
    const Mesh none = run(open);
    EXPECT_LT(none.area(), 1e-9);

    std::vector<Na3DPoint> pos = {Na3DPoint(1, 2, 3)}, nrm;
    std::vector<Na2DPoint> uv;
    std::vector<int> a, b, c;
    EXPECT_FALSE(ts.tessellate(pos, nrm, uv, a, b, c, 0, 0));
    EXPECT_EQ(pos.size(), 1u);
}

TEST(TrimmedSurface, HoleInACurvedSurface) {
    const Na3DNurbsSurface cyl = quarterCylinder();
    NaTrimmedSurface ts(cyl);
    addSquare(ts);
    ts.addParameterCurve(circle2D(0.5, 0.5, 0.25, false));
    const Mesh m = run(ts);
    // The hole's area by a fine midpoint rule over the parameter disc.
    double hole = 0.0;
    const int K = 500;
    const double h = 1.0 / K;
    std::vector<std::vector<Na3DPoint>> T;
    for (int i = 0; i < K; ++i)
        for (int j = 0; j < K; ++j) {
            const double u = (i + 0.5) * h, v = (j + 0.5) * h;
            if (std::hypot(u - 0.5, v - 0.5) >= 0.25) continue;
            ASSERT_TRUE(cyl.getCartesianDerivatives(T, u, v, 1));
            hole += crossProduct(T[0][1], T[1][0]).length() * h * h;
        }
    const double want = 3 * M_PI - hole;
    EXPECT_NEAR(m.area(), want, 0.005 * want);
    for (size_t t = 0; t < m.c0.size(); ++t) {
        const Na2DPoint c((m.uv[m.c0[t]].x + m.uv[m.c1[t]].x + m.uv[m.c2[t]].x) / 3,
                          (m.uv[m.c0[t]].y + m.uv[m.c1[t]].y + m.uv[m.c2[t]].y) / 3);
        EXPECT_GT(std::hypot(c.x - 0.5, c.y - 0.5), 0.245) << "triangle " << t << " in the hole";
    }
}

namespace {

// A whole cylinder of radius r and height h whose seam is at the angle 1, bounded by its two
// circles and its seam, each trim given both ways as a reader of boundary representations gives
// it: the circles' model-space curves begin at the angle 0, where a circle begins, not at the
// seam where their parameter curves must; the top one runs the other way.
std::unique_ptr<NaTrimmedSurface> seamCylinder(double r, double h) {
    const double w = std::sqrt(0.5), seam = 1.0;
    std::vector<Na3DHPoint> net;
    for (const double z : {0.0, h})
        for (int k = 0; k <= 8; ++k) {
            const double a = seam + k * M_PI / 4, s = k % 2 ? r / w : r, wk = k % 2 ? w : 1;
            net.push_back(H(s * std::cos(a), s * std::sin(a), z, wk));
        }
    const Na3DNurbsSurface side({0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, {0, 0, h, h}, 9, 2, net, 2, 1,
                                false, false);
    auto circle = [&](double z, bool counterClockwise) {
        Na3DNurbsCurve c;
        makeArcCurve(c, Na3DPoint(0, 0, z), Na3DPoint(0, 0, counterClockwise ? 1 : -1),
                     Na3DPoint(r, 0, 0), 2 * M_PI);
        return c;
    };
    auto seamLine = [&](double z0, double z1) {
        Na3DNurbsCurve l;
        makeLineCurve(l, Na3DSegment(Na3DPoint(r * std::cos(seam), r * std::sin(seam), z0),
                                     Na3DPoint(r * std::cos(seam), r * std::sin(seam), z1)));
        return l;
    };
    auto ts = std::make_unique<NaTrimmedSurface>(side);
    ts->addCurvePair(circle(0, true), line2D(0, 0, 4, 0));
    ts->addCurvePair(seamLine(0, h), line2D(4, 0, 4, h));
    ts->addCurvePair(circle(h, true), line2D(4, h, 0, h));
    ts->addCurvePair(seamLine(h, 0), line2D(0, h, 0, 0));
    return ts;
}

}  // namespace

// Each model point of the seam cylinder (radius 2, height 3) is paired with the parameter curve
// where it lies, so the side is drawn whole and on the cylinder (a model point paired with the
// wrong end of a parameter curve, the same point in space, gave triangles across the cylinder).
TEST(TrimmedSurface, ClosedModelCurvesBegunAwayFromTheSeam) {
    const double r = 2, h = 3;
    const Mesh m = run(*seamCylinder(r, h));
    EXPECT_NEAR(m.area(), 2 * M_PI * r * h, 0.005 * 2 * M_PI * r * h);
    // Every triangle's centre lies within the sagitta of the arc the display draws as one chord
    // (pi/8 at 8 divisions a span).
    double worst = 0;
    for (size_t t = 0; t < m.c0.size(); ++t) {
        const Na3DPoint c = (m.pos[m.c0[t]] + m.pos[m.c1[t]] + m.pos[m.c2[t]]) * (1.0 / 3);
        worst = std::max(worst, std::fabs(std::hypot(c.x, c.y) - r));
    }
    EXPECT_LE(worst, r * (1 - std::cos(M_PI / 16)));
}

// A pipe a thousand times as long as it is wide: its straight direction is split so that cells
// are not far longer than wide, but within a budget of grid points, so that one slender face does
// not become hundreds of thousands of triangles. It is still drawn whole and round.
TEST(TrimmedSurface, ASlenderPipeStaysWithinItsPointBudget) {
    const double r = 1, h = 1000;
    const Mesh m = run(*seamCylinder(r, h));
    // The grid's 2^14 points and those of the trims.
    EXPECT_LT(m.pos.size(), 20000u);
    EXPECT_NEAR(m.area(), 2 * M_PI * r * h, 0.005 * 2 * M_PI * r * h);
    double worst = 0;
    for (size_t t = 0; t < m.c0.size(); ++t) {
        const Na3DPoint c = (m.pos[m.c0[t]] + m.pos[m.c1[t]] + m.pos[m.c2[t]]) * (1.0 / 3);
        worst = std::max(worst, std::fabs(std::hypot(c.x, c.y) - r));
    }
    EXPECT_LE(worst, r * (1 - std::cos(M_PI / 16)));
}
