#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NurbsTestUtil.h"

namespace nurbstest {

// The kernel's own validation: data a curve or surface holds must be accepted again.
inline void expectValid(const Na3DNurbsCurve& c) {
    Na3DNurbsCurve copy;
    EXPECT_TRUE(copy.setData(c.getKnots(), c.getHControlPoints(), c.getDegree(), c.isClosed()))
        << "degree " << c.getDegree() << ", " << c.getControlPointCount() << " points, "
        << c.getKnotCount() << " knots";
    for (size_t i = 1; i < c.getKnots().size(); ++i)
        EXPECT_LE(c.getKnots()[i - 1], c.getKnots()[i]) << "knot " << i;
}

inline void expectValid(const Na3DNurbsSurface& s) {
    Na3DNurbsSurface copy;
    EXPECT_TRUE(copy.setData(s.getKnots(1), s.getKnots(2), s.getControlPointCount(1),
                             s.getControlPointCount(2), s.getHControlNet(), s.getDegree(1),
                             s.getDegree(2), s.isClosed(1), s.isClosed(2)));
}

// An open curve of the degree through n points on a wave, with the given knots.
inline Na3DNurbsCurve openCurve(int degree, const std::vector<double>& knots) {
    const int n = static_cast<int>(knots.size()) - degree - 1;
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back(H(i, std::sin(i * 1.1) * 2, std::cos(i * 0.7), 1.0 + 0.1 * (i % 3)));
    return Na3DNurbsCurve(knots, pts, degree, false);
}

// Clamped uniform knots of an open curve: p zeros, 1 .. n - p - 1, p copies of n - p.
inline std::vector<double> clampedKnots(int n, int p) {
    std::vector<double> k(p + 1, 0.0);
    for (int i = 1; i < n - p; ++i) k.push_back(i);
    k.insert(k.end(), p + 1, static_cast<double>(n - p));
    return k;
}

// A closed cubic of n points on an ellipse with the periodic uniform knots 0 .. n + 6.
inline Na3DNurbsCurve closedCurve(int n) {
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        pts.push_back(H(3 * std::cos(a), 2 * std::sin(a), 0.3 * i));
    }
    return Na3DNurbsCurve(uniformKnots(n + 7), pts, 3, true);
}

// An open surface of the given knots and degrees over a wavy net.
inline Na3DNurbsSurface openSurface(const std::vector<double>& ku, const std::vector<double>& kv,
                                    int pu, int pv) {
    const int nu = static_cast<int>(ku.size()) - pu - 1;
    const int nv = static_cast<int>(kv.size()) - pv - 1;
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu)
            net.push_back(
                H(iu, iv, std::sin(iu * 0.9) * std::cos(iv * 0.8), 0.9 + 0.1 * ((iu + iv) % 3)));
    return Na3DNurbsSurface(ku, kv, nu, nv, net, pu, pv, false, false);
}

inline std::vector<bool> bitsOf(int count, std::initializer_list<int> set) {
    std::vector<bool> b(count, false);
    for (int i : set) b[i] = true;
    return b;
}

}  // namespace nurbstest
