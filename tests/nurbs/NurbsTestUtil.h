/*
 * Builds small curves and surfaces with known shape and measures how far two of them lie apart.
 * The builders take Cartesian points with weights through H and pair them with knots whose count
 * fits the degree, so the shapes are valid input. The deviation functions sample the first shape
 * evenly over its own range, map each parameter to the second and return the largest distance.
 * Without a map, both must share one parametrisation.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace nurbstest {

// Takes the Cartesian position and stores it multiplied by the weight: H(1, 2, 0.5, 0.7) holds
// (0.7, 1.4, 0.35, 0.7). Changing w therefore doesn't move the control point.
inline Na3DHPoint H(double x, double y, double z, double w = 1.0) {
    return Na3DHPoint(x * w, y * w, z * w, w);
}

inline std::vector<double> uniformKnots(int count, double start = 0.0) {
    std::vector<double> k(count);
    for (int i = 0; i < count; ++i) k[i] = start + i;
    return k;
}

// A wavy rational open cubic with an interior double knot.
inline Na3DNurbsCurve wavyCubic() {
    std::vector<Na3DHPoint> pts = {H(0, 0, 0),      H(1, 2, 0.5, 0.7), H(2, -1, 1),
                                   H(3, 1, 0, 1.6), H(4, 3, -1, 0.9),  H(5, 0, 0.3),
                                   H(6, 2, 1, 1.2)};
    // Seven points of degree 3 need 7 + 3 + 1 = 11 knots. The ends are repeated four times, so the
    // curve starts and ends on its outer points.
    std::vector<double> knots = {0, 0, 0, 0, 0.7, 1.5, 1.5, 3, 3, 3, 3};
    return Na3DNurbsCurve(knots, pts, 3, false);
}

// A closed cubic through five points with twelve uniform knots (range [3, 8]).
inline Na3DNurbsCurve closedCubic() {
    std::vector<Na3DHPoint> pts = {H(0, 0, 0), H(2, 0, 1, 1.5), H(3, 2, 0), H(1, 3, -1, 0.8),
                                   H(-1, 2, 0.5)};
    // A closed curve needs points + 2 * degree + 1 knots: 5 + 6 + 1 = 12.
    return Na3DNurbsCurve(uniformKnots(12), pts, 3, true);
}

// A bicubic by quadratic rational patch with a non-uniform interior knot in u.
inline Na3DNurbsSurface wavySurface() {
    // Knots per direction are count + degree + 1: 5 + 3 + 1 = 9 in u and 4 + 2 + 1 = 7 in v. The
    // net is filled with u running fastest, so point (iu, iv) is at iv * nu + iu.
    const int nu = 5, nv = 4;
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu)
            net.push_back(H(iu, iv, std::sin(iu * 1.3) * std::cos(iv * 0.9),
                            0.8 + 0.1 * ((iu + 2 * iv) % 4)));
    return Na3DNurbsSurface({0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.6, 2, 2, 2}, nu, nv, net, 3,
                            2, false, false);
}

// A refused parameter is reported as a failure but doesn't stop the test.
inline Na3DPoint P(const Na3DNurbsCurve& c, double t) {
    Na3DPoint q;
    EXPECT_TRUE(c.getPoint(q, t)) << "t=" << t;
    return q;
}

inline Na3DPoint P(const Na3DNurbsSurface& s, double u, double v) {
    Na3DPoint q;
    EXPECT_TRUE(s.getPoint(q, u, v)) << "u=" << u << " v=" << v;
    return q;
}

inline double dist(const Na3DPoint& a, const Na3DPoint& b) {
    return (a - b).length();
}

// Largest distance between a(t) and b(map(t)) over 1000 parameters of a's range.
template <class Map>
double maxCurveDeviation(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b, Map map) {
    double t0, t1;
    EXPECT_TRUE(a.getParamRange(t0, t1));
    double worst = 0.0;
    for (int i = 0; i < 1000; ++i) {
        // Dividing by 999 makes the last of the 1000 samples fall on t1, so both ends are
        // compared.
        const double t = t0 + (t1 - t0) * i / 999.0;
        Na3DPoint pa, pb;
        // A failed evaluation returns a huge distance, which breaks any sensible tolerance instead
        // of being skipped.
        if (!a.getPoint(pa, t) || !b.getPoint(pb, map(t))) return 1e300;
        worst = std::max(worst, dist(pa, pb));
    }
    return worst;
}

inline double maxCurveDeviation(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
    return maxCurveDeviation(a, b, [](double t) { return t; });
}

// Largest distance over a 40 x 25 grid (1000 parameter pairs) of a's ranges.
template <class Map>
double maxSurfaceDeviation(const Na3DNurbsSurface& a, const Na3DNurbsSurface& b, Map map) {
    double u0, u1, v0, v1;
    EXPECT_TRUE(a.getParamRange(u0, u1, 1));
    EXPECT_TRUE(a.getParamRange(v0, v1, 2));
    double worst = 0.0;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j) {
            const double u = u0 + (u1 - u0) * i / 39.0;
            const double v = v0 + (v1 - v0) * j / 24.0;
            double mu = u, mv = v;
            // The map changes its two arguments in place, so swapped or reversed directions can be
            // expressed; a is still evaluated at the unmapped u and v.
            map(mu, mv);
            Na3DPoint pa, pb;
            if (!a.getPoint(pa, u, v) || !b.getPoint(pb, mu, mv)) return 1e300;
            worst = std::max(worst, dist(pa, pb));
        }
    }
    return worst;
}

inline double maxSurfaceDeviation(const Na3DNurbsSurface& a, const Na3DNurbsSurface& b) {
    return maxSurfaceDeviation(a, b, [](double&, double&) {});
}

}  // namespace nurbstest
