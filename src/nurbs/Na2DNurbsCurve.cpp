/*
 * Evaluates and edits a rational curve in the plane, with knots, points and degree held by the
 * base class. Evaluation runs from the homogeneous form through getHPoint to getPoint, which
 * divides by the weight, and sampleUniform builds on that. Construction, assignment and setData
 * refresh the cached box; setControlPoint does not, so recalcBoundingBox has to follow a series of
 * point edits before the box is read.
 */
#include "nurbs/Na2DNurbsCurve.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "foundation/NaFinitePoint.h"
#include "nurbs/NaKnotBasis.h"
#include "nurbs/NaNurbsDetail.h"

using namespace NaCurveSurfaceOps;
using NaNurbsDetail::load;

Na2DNurbsCurve::Na2DNurbsCurve(const std::vector<double>& knots,
                               const std::vector<Na2DHPoint>& points, int degree, bool closed,
                               bool enforceSpacing, double minSpacing)
    : NaNurbsCurveData(knots, points, degree, closed, enforceSpacing, minSpacing) {
    recalcBoundingBox();
}

// The box is computed again from the copied points.
Na2DNurbsCurve::Na2DNurbsCurve(const Na2DNurbsCurve& other) : NaNurbsCurveData(other) {
    recalcBoundingBox();
}

Na2DNurbsCurve& Na2DNurbsCurve::operator=(const Na2DNurbsCurve& other) {
    if (this == &other) return *this;
    NaNurbsCurveData::operator=(other);
    recalcBoundingBox();
    return *this;
}

Na2DNurbsCurve::~Na2DNurbsCurve() = default;

// When the base refuses the data, this returns before the box is touched.
bool Na2DNurbsCurve::setData(const std::vector<double>& knots,
                             const std::vector<Na2DHPoint>& points, int degree, bool closed,
                             bool enforceSpacing, double minSpacing) {
    if (!replaceData(knots, points, degree, closed, enforceSpacing, minSpacing)) return false;
    recalcBoundingBox();
    return true;
}

// Divides by the weight: a stored (4, 6, 2) gives (2, 3). On failure p is left as it was.
bool Na2DNurbsCurve::getControlPoint(Na2DPoint& p, unsigned i) const {
    if (i >= m_points.size()) return false;
    double a[3];
    load(m_points[i], a);
    if (std::fabs(a[2]) < NaEpsilon) return false;
    p = Na2DPoint(a[0] / a[2], a[1] / a[2]);
    return true;
}

// The weight stays and the coordinates are multiplied by it: (3, 5) at weight 2 is stored as (6,
// 10, 2).
bool Na2DNurbsCurve::setControlPoint(const Na2DPoint& p, unsigned i) {
    if (i >= m_points.size() || !naIsFinite(p)) return false;
    const double w = NaNurbsDetail::weight(m_points[i]);
    m_points[i] = Na2DHPoint(w * p.x, w * p.y, w);
    return true;
}

void Na2DNurbsCurve::recalcBoundingBox() {
    // Maxima start at the lowest value and minima at the highest, so the first point sets both.
    // With no points the box stays inverted, which is why getBoundingBox tests for that case.
    m_box[0] = m_box[1] = -NaHugeValue;
    m_box[2] = m_box[3] = NaHugeValue;
    double a[3];
    for (const Na2DHPoint& hp : m_points) {
        load(hp, a);
        for (int c = 0; c < 2; ++c) {
            const double v = a[c] / a[2];
            m_box[c] = std::max(m_box[c], v);
            m_box[c + 2] = std::min(m_box[c + 2], v);
        }
    }
}

void Na2DNurbsCurve::getBoundingBox(double& maxX, double& maxY, double& minX, double& minY) const {
    if (m_points.empty()) {
        maxX = maxY = minX = minY = 0.0;
        return;
    }
    maxX = m_box[0];
    maxY = m_box[1];
    minX = m_box[2];
    minY = m_box[3];
}

bool Na2DNurbsCurve::evalHomogeneous(double* out, double t, int k, double* basisSum) const {
    return NaNurbsDetail::evalCurveHomogeneous<3>(out, t, k, m_knots, m_points, m_degree, basisSum);
}

bool Na2DNurbsCurve::getHPoint(Na2DHPoint& p, double t) const {
    double t0, t1;
    // A NaN would pass through the clamp unchanged, so non-finite parameters are refused first.
    if (!getParamRange(t0, t1) || !std::isfinite(t)) return false;
    t = std::clamp(t, t0, t1);
    double h[3], sum = 0.0;
    if (!evalHomogeneous(h, t, 0, &sum)) return false;
    if (std::fabs(sum - 1.0) > NaEpsilon) return false;
    p = NaNurbsDetail::makeH2(h);
    return true;
}

bool Na2DNurbsCurve::getPoint(Na2DPoint& p, double t) const {
    Na2DHPoint h;
    if (!getHPoint(h, t)) return false;
    if (std::fabs(h[2]) < NaEpsilon) return false;
    p = Na2DPoint(h[0] / h[2], h[1] / h[2]);
    return true;
}

bool Na2DNurbsCurve::getCartesianDerivative(Na2DPoint& d, double t, int k) const {
    if (k < 0 || k > m_degree) return false;
    // One row per order from 0 to k, because the quotient rule needs the lower orders as well. The
    // result is the last row: for k = 2 it sits at c[4] and c[5].
    std::vector<double> h(static_cast<size_t>(k + 1) * 3), c(static_cast<size_t>(k + 1) * 2);
    if (!evalHomogeneous(h.data(), t, k, nullptr) ||
        !NaNurbsDetail::rationalDerivatives<3>(c.data(), h.data(), k))
        return false;
    d = Na2DPoint(c[static_cast<size_t>(k) * 2], c[static_cast<size_t>(k) * 2 + 1]);
    return true;
}

bool Na2DNurbsCurve::sampleUniform(std::vector<Na2DPoint>& points, int count) const {
    points.clear();
    if (count == 0 || m_degree == 0) return false;
    double t0, t1;
    getParamRange(t0, t1);
    for (int i = 0; i <= count; ++i) {
        Na2DPoint q;
        // Parameters that cannot be evaluated are skipped, so fewer than count + 1 points may come
        // back. Rounding past the range end is absorbed by the clamp in getHPoint.
        if (getPoint(q, t0 + i * (t1 - t0) / count)) points.push_back(q);
    }
    return true;
}
