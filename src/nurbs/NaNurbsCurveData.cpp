/*
 * Checks, stores and hands out the knots, control points, degree and closed flag of a rational
 * curve. Whole sets of data pass curveDataValid before they are kept, and a single new point
 * passes the same point rule, so the accessors can rely on counts that fit together. Degree 0
 * marks the empty curve. Refused data leaves a newly constructed curve empty, while a refused
 * replacement keeps the old data.
 */
#include "nurbs/NaNurbsCurveData.h"

#include <utility>

#include "foundation/Na2DHPoint.h"
#include "foundation/Na3DHPoint.h"
#include "nurbs/NaKnotBasis.h"
#include "nurbs/NaNurbsDetail.h"

namespace {

template <class HPoint, int Dim>
bool curveDataValid(const std::vector<double>& knots, const std::vector<HPoint>& points, int degree,
                    bool closed) {
    return NaNurbsDetail::countsValid(static_cast<int>(knots.size()),
                                      static_cast<int>(points.size()), degree, closed) &&
           NaCurveSurfaceOps::isKnotVectorNonDecreasing(knots) &&
           NaNurbsDetail::pointsUsable<HPoint, Dim>(points);
}

}  // namespace

template <class HPoint, int Dim>
NaNurbsCurveData<HPoint, Dim>::NaNurbsCurveData(const std::vector<double>& knots,
                                                const std::vector<HPoint>& points, int degree,
                                                bool closed, bool enforceSpacing, double minSpacing)
    : m_knots(knots), m_points(points), m_degree(degree), m_closed(closed) {
    // The count rule alone lets an open curve with p >= n through: n = 2, p = 3 and six knots
    // satisfy N = n + p + 1. The extra test makes such a curve empty.
    const bool valid = curveDataValid<HPoint, Dim>(knots, points, degree, closed) &&
                       (closed || degree < static_cast<int>(points.size()));
    if (!valid) {
        m_degree = 0;
        m_knots.clear();
        m_points.clear();
    } else if (enforceSpacing) {
        NaCurveSurfaceOps::enforceMinKnotSpacing(m_knots, minSpacing);
    }
}

template <class HPoint, int Dim>
bool NaNurbsCurveData<HPoint, Dim>::replaceData(const std::vector<double>& knots,
                                                const std::vector<HPoint>& points, int degree,
                                                bool closed, bool enforceSpacing,
                                                double minSpacing) {
    if (!curveDataValid<HPoint, Dim>(knots, points, degree, closed)) return false;
    m_degree = degree;
    m_knots = knots;
    // Spacing works on the stored copy, so the caller's vector stays as passed.
    if (enforceSpacing) NaCurveSurfaceOps::enforceMinKnotSpacing(m_knots, minSpacing);
    m_points = points;
    m_closed = closed;
    return true;
}

template <class HPoint, int Dim>
bool NaNurbsCurveData<HPoint, Dim>::replaceData(std::vector<double>&& knots,
                                                std::vector<HPoint>&& points, int degree,
                                                bool closed, bool enforceSpacing,
                                                double minSpacing) {
    // Must come before the moves: after a refusal the caller still owns both vectors with their
    // contents.
    if (!curveDataValid<HPoint, Dim>(knots, points, degree, closed)) return false;
    m_degree = degree;
    m_knots = std::move(knots);
    if (enforceSpacing) NaCurveSurfaceOps::enforceMinKnotSpacing(m_knots, minSpacing);
    m_points = std::move(points);
    m_closed = closed;
    return true;
}

template <class HPoint, int Dim>
bool NaNurbsCurveData<HPoint, Dim>::getParamRange(double& t0, double& t1) const {
    if (m_degree == 0) return false;
    // With p = 3 and knots 0 0 0 0 1 1 1 1 this reads indices 3 and 4, giving 0 and 1. Valid data
    // has at least p + 2 knots, so the unsigned subtraction cannot wrap.
    t0 = m_knots[m_degree];
    t1 = m_knots[m_knots.size() - m_degree - 1];
    return true;
}

template <class HPoint, int Dim>
bool NaNurbsCurveData<HPoint, Dim>::getKnot(double& k, unsigned i) const {
    if (i >= m_knots.size()) return false;
    k = m_knots[i];
    return true;
}

template <class HPoint, int Dim>
bool NaNurbsCurveData<HPoint, Dim>::getHControlPoint(HPoint& p, unsigned i) const {
    if (i >= m_points.size()) return false;
    p = m_points[i];
    return true;
}

template <class HPoint, int Dim>
bool NaNurbsCurveData<HPoint, Dim>::setHControlPoint(const HPoint& p, unsigned i) {
    if (i >= m_points.size() || !NaNurbsDetail::pointUsable<HPoint, Dim>(p)) return false;
    m_points[i] = p;
    return true;
}

// The member bodies live in this source, so a further point type needs its own instantiation here.
template class NaNurbsCurveData<Na2DHPoint, 3>;
template class NaNurbsCurveData<Na3DHPoint, 4>;
