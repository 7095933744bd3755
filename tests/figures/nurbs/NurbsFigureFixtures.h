#pragma once

// Curves, surfaces and frames shared by the NURBS figure tests.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/Na3DHPoint.h"
#include "support/NaFramePixels.h"
#include "view/NaOpenGLFrame.h"

namespace nurbsfig {

inline Na3DHPoint H(double x, double y, double z, double w = 1.0) {
    return Na3DHPoint(x * w, y * w, z * w, w);
}

inline std::vector<double> clamped(int n, int p) {
    std::vector<double> k(p + 1, 0.0);
    for (int i = 1; i < n - p; ++i) k.push_back(i);
    k.insert(k.end(), p + 1, static_cast<double>(n - p));
    return k;
}

// An open curve of the degree over a wave in the plane z = 0 (x from 0 in steps of 1).
inline Na3DNurbsCurve* waveCurve(int degree, const std::vector<double>& knots, double z = 0) {
    const int n = static_cast<int>(knots.size()) - degree - 1;
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < n; ++i) pts.push_back(H(i, (i % 2) ? 1.5 : -1.5, z, 1.0 + 0.1 * (i % 3)));
    return new Na3DNurbsCurve(knots, pts, degree, false);
}

// A closed cubic of n points on a circle of the radius about (cx, cy) in z = 0.
inline Na3DNurbsCurve* circleCurve(int n, double r, double cx = 0, double cy = 0, int degree = 3) {
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        pts.push_back(H(cx + r * std::cos(a), cy + r * std::sin(a), 0));
    }
    std::vector<double> knots;
    for (int i = 0; i < n + 2 * degree + 1; ++i) knots.push_back(i);
    return new Na3DNurbsCurve(knots, pts, degree, true);
}

// An open surface over [x0, x0 + nu - 1] x [y0, y0 + nv - 1] with a bump (z), or flat.
inline Na3DNurbsSurface* gridSurface(const std::vector<double>& ku, const std::vector<double>& kv,
                                     int pu, int pv, double x0 = 0, double y0 = 0,
                                     bool flat = false) {
    const int nu = static_cast<int>(ku.size()) - pu - 1;
    const int nv = static_cast<int>(kv.size()) - pv - 1;
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu)
            net.push_back(
                H(x0 + iu, y0 + iv, flat ? 0.0 : std::sin(iu * 0.9) * std::cos(iv * 0.7)));
    return new Na3DNurbsSurface(ku, kv, nu, nv, net, pu, pv, false, false);
}

inline Na2DNurbsCurve* segment2D(double a, double b, double c, double d) {
    return new Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(a, b, 1), Na2DHPoint(c, d, 1)}, 1, false);
}

// Adds the four sides of the parameter rectangle (a, b) .. (c, d) as parameter-space trims.
inline void addRectangleTrim(Na3DViewNurbsSurface* f, double a, double b, double c, double d,
                             bool reversed) {
    const double xs[5] = {a, c, c, a, a};
    const double ys[5] = {b, b, d, d, b};
    for (int k = 0; k < 4; ++k) {
        const int i = reversed ? 4 - k : k, j = reversed ? 3 - k : k + 1;
        f->addTrimCurve(nullptr, segment2D(xs[i], ys[i], xs[j], ys[j]));
    }
}

// A material of the diffuse colour (0x00BBGGRR), ambient the same, no specular.
inline std::unique_ptr<Na3DViewMaterial> material(uint32_t color, float alpha = 1.0f) {
    auto m = std::make_unique<Na3DViewMaterial>(L"test");
    m->m_ambientColor = color;
    m->m_diffuseColor = color;
    m->m_specularColor = 0;
    m->m_shininess = 10;
    m->m_opacity = alpha;
    return m;
}

// A bitmap frame looking straight down Z (X right, Y up) at the square around (cx, cy).
inline std::unique_ptr<NaOpenGLFrame> topFrame(double half, double cx = 0, double cy = 0,
                                               int size = 240) {
    return NaFramePixels::topFrame(half, size, cx, cy);
}

// The knots, weights and positions of two curves are the same.
inline bool sameCurve(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
    if (a.getKnots() != b.getKnots() || a.getDegree() != b.getDegree() ||
        a.isClosed() != b.isClosed() || a.getControlPointCount() != b.getControlPointCount())
        return false;
    for (int i = 0; i < a.getControlPointCount(); ++i)
        for (unsigned c = 0; c < 4; ++c)
            if (a.getHControlPoints()[i][c] != b.getHControlPoints()[i][c]) return false;
    return true;
}

inline bool sameSurface(const Na3DNurbsSurface& a, const Na3DNurbsSurface& b) {
    if (a.getKnots(1) != b.getKnots(1) || a.getKnots(2) != b.getKnots(2) ||
        a.getDegree(1) != b.getDegree(1) || a.getDegree(2) != b.getDegree(2) ||
        a.isClosed(1) != b.isClosed(1) || a.isClosed(2) != b.isClosed(2) ||
        a.getHControlNet().size() != b.getHControlNet().size())
        return false;
    for (size_t i = 0; i < a.getHControlNet().size(); ++i)
        for (unsigned c = 0; c < 4; ++c)
            if (a.getHControlNet()[i][c] != b.getHControlNet()[i][c]) return false;
    return true;
}

// Largest distance between the two curves at 1000 parameters of a's range mapped affinely onto
// b's range.
inline double curveGap(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
    double a0, a1, b0, b1;
    a.getParamRange(a0, a1);
    b.getParamRange(b0, b1);
    double worst = 0;
    for (int i = 0; i < 1000; ++i) {
        const double s = i / 999.0;
        Na3DPoint p, q;
        if (!a.getPoint(p, a0 + (a1 - a0) * s) || !b.getPoint(q, b0 + (b1 - b0) * s)) return 1e300;
        worst = std::max(worst, (p - q).length());
    }
    return worst;
}

}  // namespace nurbsfig
