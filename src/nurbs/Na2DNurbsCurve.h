#pragma once

#include <vector>

#include "foundation/Na2DHPoint.h"
#include "foundation/Na2DPoint.h"
#include "nurbs/NaNurbsCurveData.h"

// Rational NURBS curve in a plane: trim and parameter-space curves of surfaces (in u, v), curves
// read from exchange files and animation curves. Control points are (w·x, w·y, w).
//
// Representation, validity rules and evaluation follow Na3DNurbsCurve with two coordinates:
// invalid data (counts, decreasing knots, weights not above NaEpsilon, no points) is stored as
// the empty curve by the constructor and refused by setData. Unlike the 3D curve, getHPoint
// clamps its parameter into the range. The cached box is max x, max y, min x, min y of the
// Cartesian control points.
class Na2DNurbsCurve : public NaNurbsCurveData<Na2DHPoint, 3> {
public:
    Na2DNurbsCurve() { recalcBoundingBox(); }
    Na2DNurbsCurve(const std::vector<double>& knots, const std::vector<Na2DHPoint>& points,
                   int degree, bool closed, bool enforceSpacing = false, double minSpacing = 0.1);
    Na2DNurbsCurve(const Na2DNurbsCurve& other);
    Na2DNurbsCurve& operator=(const Na2DNurbsCurve& other);
    virtual ~Na2DNurbsCurve();

    bool setData(const std::vector<double>& knots, const std::vector<Na2DHPoint>& points,
                 int degree, bool closed, bool enforceSpacing = false, double minSpacing = 0.1);

    bool getControlPoint(Na2DPoint& p, unsigned i) const;
    bool setControlPoint(const Na2DPoint& p, unsigned i);
    void recalcBoundingBox();
    // max x, max y, min x, min y; zeros for an empty curve.
    void getBoundingBox(double& maxX, double& maxY, double& minX, double& minY) const;

    // Parameter clamped into the range. False (output untouched) on an empty curve or when the
    // basis values do not sum to 1 within NaEpsilon.
    bool getHPoint(Na2DHPoint& p, double t) const;
    bool getPoint(Na2DPoint& p, double t) const;
    // k-th derivative of the Cartesian curve (parameter not clamped); false when k > p.
    bool getCartesianDerivative(Na2DPoint& d, double t, int k) const;
    // count + 1 points at equal parameter steps over the range (the vector is cleared first).
    // False for count 0 or an empty curve.
    bool sampleUniform(std::vector<Na2DPoint>& points, int count) const;

private:
    bool evalHomogeneous(double* out, double t, int k, double* basisSum) const;

    double m_box[4] = {0, 0, 0, 0};
};
