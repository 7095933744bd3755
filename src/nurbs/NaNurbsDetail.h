#pragma once
// Small helpers shared by the NURBS sources: raw coordinate access to homogeneous points and the
// validation rules of curve and surface data. Internal to src/nurbs.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/NaBoxValues.h"
#include "foundation/Na2DHPoint.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "nurbs/NaKnotBasis.h"

namespace NaNurbsDetail {

inline void load(const Na3DHPoint& p, double* a) {
    a[0] = p[0];
    a[1] = p[1];
    a[2] = p[2];
    a[3] = p[3];
}
inline void load(const Na2DHPoint& p, double* a) {
    a[0] = p[0];
    a[1] = p[1];
    a[2] = p[2];
}
inline double weight(const Na3DHPoint& p) {
    return p[3];
}
inline double weight(const Na2DHPoint& p) {
    return p[2];
}
inline Na3DHPoint makeH(const double* a) {
    return Na3DHPoint(a[0], a[1], a[2], a[3]);
}
inline Na2DHPoint makeH2(const double* a) {
    return Na2DHPoint(a[0], a[1], a[2]);
}

// A control point is usable when all its coordinates are finite and its weight is above
// NaEpsilon; rational evaluation divides by the weight.
template <class P, int Dim>
bool pointsUsable(const std::vector<P>& pts) {
    double a[4];
    for (const P& p : pts) {
        load(p, a);
        for (int i = 0; i < Dim; ++i)
            if (!std::isfinite(a[i])) return false;
        if (!(a[Dim - 1] > NaEpsilon)) return false;
    }
    return true;
}

// Count rules of one curve or surface direction: n >= 1, p >= 1; open: N = n + p + 1;
// closed: N >= n + p + 1 and n >= p.
inline bool countsValid(int N, int n, int p, bool closed) {
    if (p < 1 || n < 1) return false;
    if (closed) return N >= n + p + 1 && n >= p;
    return N == n + p + 1;
}

// Homogeneous derivatives of orders 0 .. k of a curve at t, as k + 1 rows of Dim doubles (the
// coordinates of the control points times their weights, then the weight): shared by the
// curves in space and in the plane. False when the curve has no span for t (empty, or t not a
// finite number) or k is outside 0 .. p. basisSum, when given, receives the sum of the basis
// values at t.
template <int Dim, class P>
bool evalCurveHomogeneous(double* out, double t, int k, const std::vector<double>& knots,
                          const std::vector<P>& points, int p, double* basisSum = nullptr) {
    if (p == 0 || k < 0 || k > p || points.empty()) return false;
    const int n = static_cast<int>(points.size());
    const int span = NaCurveSurfaceOps::findKnotSpan(t, knots, p);
    if (span < 0) return false;
    double stackBuf[8 * 8];
    std::unique_ptr<double[]> heap;
    double* D = stackBuf;
    const size_t need = static_cast<size_t>(k + 1) * (p + 1);
    if (need > sizeof(stackBuf) / sizeof(double)) {
        heap = std::make_unique<double[]>(need);
        D = heap.get();
    }
    if (k == 0)
        NaCurveSurfaceOps::computeBasisFunctions(D, t, span, knots, p);
    else
        NaCurveSurfaceOps::computeBasisDerivatives(D, t, span, k, knots, p);
    std::fill(out, out + static_cast<size_t>(k + 1) * Dim, 0.0);
    double a[4];
    double sum = 0.0;
    const int first = span - p;
    for (int j = 0; j <= p; ++j) {
        const int idx = first + j;
        load(points[idx >= 0 && idx < n ? idx : ((idx % n) + n) % n], a);
        sum += D[j];
        for (int r = 0; r <= k; ++r) {
            const double b = D[r * (p + 1) + j];
            for (int c = 0; c < Dim; ++c) out[r * Dim + c] += b * a[c];
        }
    }
    if (basisSum) *basisSum = sum;
    return true;
}

// Derivatives of orders 0 .. k of the Cartesian curve from the homogeneous ones (rows of Dim:
// Dim - 1 coordinates, then the weight): C(m) = (A(m) - sum over j of C(m, j) w(j) C(m - j)) /
// w(0). out holds k + 1 rows of Dim - 1. False when the weight is below NaEpsilon.
template <int Dim>
bool rationalDerivatives(double* out, const double* h, int k) {
    const double w0 = h[Dim - 1];
    if (std::fabs(w0) < NaEpsilon) return false;
    constexpr int C = Dim - 1;
    for (int m = 0; m <= k; ++m) {
        double v[C];
        for (int c = 0; c < C; ++c) v[c] = h[m * Dim + c];
        double binom = 1.0;  // C(m, j), built up along j
        for (int j = 1; j <= m; ++j) {
            binom = binom * (m - j + 1) / j;
            const double f = binom * h[j * Dim + C];
            for (int c = 0; c < C; ++c) v[c] -= f * out[(m - j) * C + c];
        }
        for (int c = 0; c < C; ++c) out[m * C + c] = v[c] / w0;
    }
    return true;
}

// Whether every coordinate of a homogeneous point is finite and its weight above NaEpsilon.
template <class P, int Dim>
bool pointUsable(const P& p) {
    double a[4];
    load(p, a);
    for (int i = 0; i < Dim; ++i)
        if (!std::isfinite(a[i])) return false;
    return a[Dim - 1] > NaEpsilon;
}

// The length that plays the part of one unit for the kernel's fixed limits on lengths in model
// space, for geometry whose Cartesian control points (weights above 0) span them: naModelUnit of
// their extent, 1 while that is 1 to 1024 units, so that a small part's curve is judged as the
// same curve at unit size. A length limit L becomes L * unit, an area limit L * unit^2.
template <class Points>
double controlPointsUnit(const Points& pts) {
    NaPointBounds box;
    for (const Na3DHPoint& h : pts)
        if (h[3] > 0) box.add(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    // A curve collapsed into a point (a surface's pole row) spans what rounding leaves: it is
    // judged as a point there, not as a curve of that size.
    return naModelUnit(naResolvedExtent(box));
}

// Whether two homogeneous points are the same control point: their weighted coordinates differ
// by less than NaEpsilon units (see controlPointsUnit) and their weights by less than NaEpsilon.
inline bool sameHPoint(const Na3DHPoint& a, const Na3DHPoint& b, double unit) {
    for (unsigned i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) < NaEpsilon * unit)) return false;
    return std::fabs(a[3] - b[3]) < NaEpsilon;
}

inline bool isFinite(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Index of control point (i mod n) for any integer i.
inline int wrap(int i, int n) {
    const int r = i % n;
    return r < 0 ? r + n : r;
}

// The box of the Cartesian control points in the order max x, y, z, min x, y, z (curves and
// surfaces lie inside the hull of their control points).
inline void controlPointBox(const std::vector<Na3DHPoint>& points, double* box) {
    naEmptyBox(box);
    for (const Na3DHPoint& h : points) {
        for (int c = 0; c < 3; ++c) {
            const double v = h[c] / h[3];
            box[c] = std::max(box[c], v);
            box[c + 3] = std::min(box[c + 3], v);
        }
    }
}

// A stored box handed out; an empty object has the zero box.
inline void readBox(const double* box, bool empty, double& maxX, double& maxY, double& maxZ,
                    double& minX, double& minY, double& minZ) {
    if (empty) {
        maxX = maxY = maxZ = minX = minY = minZ = 0.0;
        return;
    }
    naUnpackBox(box, maxX, maxY, maxZ, minX, minY, minZ);
}

// The box of the control points after the transform m.
inline void controlPointBox(const std::vector<Na3DHPoint>& points, const Na3DTMatrix& m,
                            double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                            double& minZ) {
    NaPointBounds box;
    for (const Na3DHPoint& h : points) {
        Na3DPoint q(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
        m.transformPoint(q, q);
        box.add(q);
    }
    naReportBox(box, maxX, maxY, maxZ, minX, minY, minZ);
}

// Transforms the Cartesian positions and keeps each weight.
inline void transformControlPoints(std::vector<Na3DHPoint>& points, const Na3DTMatrix& m) {
    for (Na3DHPoint& h : points) {
        const double w = h[3];
        Na3DPoint q(h[0] / w, h[1] / w, h[2] / w);
        m.transformPoint(q, q);
        h = Na3DHPoint(q.x * w, q.y * w, q.z * w, w);
    }
}

}  // namespace NaNurbsDetail
