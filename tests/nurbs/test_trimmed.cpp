#include <gtest/gtest.h>

#include <cmath>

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
