#pragma once

#include <vector>

// The data of a rational NURBS curve in the plane (HPoint Na2DHPoint, Dim 3) or in space
// (Na3DHPoint, Dim 4): knot vector, homogeneous control points, degree and the open/closed flag,
// with the validity rules and accessors both curves share. Valid data: the counts fit the degree
// and flag, the knots do not decrease and are finite, every coordinate is finite and every
// weight above NaEpsilon.
template <class HPoint, int Dim>
class NaNurbsCurveData {
public:
    const std::vector<double>& getKnots() const { return m_knots; }
    const std::vector<HPoint>& getHControlPoints() const { return m_points; }
    int getDegree() const { return m_degree; }
    bool isClosed() const { return m_closed; }
    int getKnotCount() const { return static_cast<int>(m_knots.size()); }
    int getControlPointCount() const { return static_cast<int>(m_points.size()); }

    // [knot[p], knot[N - p - 1]]; false for the empty curve.
    bool getParamRange(double& t0, double& t1) const;
    bool getKnot(double& k, unsigned i) const;
    bool getHControlPoint(HPoint& p, unsigned i) const;
    // False when out of range or the point is not usable (see the class comment).
    bool setHControlPoint(const HPoint& p, unsigned i);

protected:
    NaNurbsCurveData() = default;
    // Invalid data (including an open curve with p >= n) is stored as the empty curve.
    NaNurbsCurveData(const std::vector<double>& knots, const std::vector<HPoint>& points,
                     int degree, bool closed, bool enforceSpacing, double minSpacing);

    // Replaces the data when valid (the knots spaced when asked); false and unchanged otherwise.
    bool replaceData(const std::vector<double>& knots, const std::vector<HPoint>& points,
                     int degree, bool closed, bool enforceSpacing, double minSpacing);
    // The same, taking the vectors over when the data is valid (left as they were otherwise).
    bool replaceData(std::vector<double>&& knots, std::vector<HPoint>&& points, int degree,
                     bool closed, bool enforceSpacing, double minSpacing);

    std::vector<double> m_knots;
    std::vector<HPoint> m_points;
    int m_degree = 0;
    bool m_closed = false;
};
