#pragma once

#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"
#include "nurbs/NaNurbsCurveData.h"

class Na3DTMatrix;

// Rational NURBS curve in space: knot vector, homogeneous control points (w·x, w·y, w·z, w),
// degree p and an open/closed flag. A plain value type.
//
// Layouts. An open curve has N = n + p + 1 knots and p < n. A closed (periodic) curve stores its
// n distinct control points once and N >= n + p + 1 knots (the operations of this library always
// give it N = n + 2p + 1 knots whose intervals repeat with period n); span i combines the control
// points (i - p .. i) mod n. The parameter range is [knot[p], knot[N - p - 1]].
//
// Validity. Besides the counts, data is refused when a knot vector decreases or is not finite,
// when a weight is not above NaEpsilon, when there are no control points, or when a closed curve
// has fewer points than its degree. The data constructor stores invalid data as the empty curve
// (degree 0, no knots, no points); setData refuses it and keeps the old data.
//
// The cached box (max x, max y, max z, min x, min y, min z of the Cartesian control points) is
// rebuilt by construction, copy, assignment and a successful setData; transform and the control
// point setters leave it stale until recalcBoundingBox.
//
// Evaluation only reads the curve and keeps its scratch arrays local: several threads may read
// one curve while nobody changes it.
class Na3DNurbsCurve : public Na3DFigure, public NaNurbsCurveData<Na3DHPoint, 4> {
public:
    Na3DNurbsCurve();
    Na3DNurbsCurve(const std::vector<double>& knots, const std::vector<Na3DHPoint>& points,
                   int degree, bool closed, bool enforceSpacing = false, double minSpacing = 0.1);
    Na3DNurbsCurve(const Na3DNurbsCurve& other);
    Na3DNurbsCurve& operator=(const Na3DNurbsCurve& other);
    ~Na3DNurbsCurve() override;

    // Replaces the data when it is valid (see the class comment); false and unchanged otherwise.
    // Unlike the constructor it accepts an open curve with p = n when the knot count matches.
    bool setData(const std::vector<double>& knots, const std::vector<Na3DHPoint>& points,
                 int degree, bool closed, bool enforceSpacing = false, double minSpacing = 0.1);
    // The same, taking the vectors over when the data is valid (left as they were otherwise).
    bool setData(std::vector<double>&& knots, std::vector<Na3DHPoint>&& points, int degree,
                 bool closed, bool enforceSpacing = false, double minSpacing = 0.1);

    // The raw data (getKnots, getHControlPoints, ...) is read by the operations library.
    bool isEmpty() const { return m_degree == 0; }

    // Number of knots equal to t (within NaEpsilon) inside the index window 1 .. N - p - 1.
    int getKnotMultiplicity(double t) const;

    Na3DHPoint* getHControlPointPtr(unsigned i);
    bool getWeight(double& w, unsigned i) const;
    bool getControlPoint(Na3DPoint& p, unsigned i) const;
    bool setControlPoint(const Na3DPoint& p, unsigned i);

    bool getHPoint(Na3DHPoint& p, double t) const;
    bool getPoint(Na3DPoint& p, double t) const;
    // k-th derivative of the homogeneous curve; false when k > p or k < 0.
    bool getDerivative(Na3DHPoint& d, double t, int k) const;
    // k-th derivative of the Cartesian curve; false when k > p, k < 0 or the weight vanishes.
    bool getCartesianDerivative(Na3DPoint& d, double t, int k) const;
    // Cartesian derivatives of orders 0 .. k in one pass (ders must hold k + 1 points).
    bool getCartesianDerivatives(Na3DPoint* ders, double t, int k) const;

    void recalcBoundingBox();
    // transform maps every control point as a Cartesian point and keeps its weight. The box is
    // left stale.
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    // Reverses the parameter direction (the shape stays).
    void reverse();

    // Appends a polyline approximation whose segments turn by at most maxAngle radians: points,
    // their parameters and break flags (true at multiple knots and at both ends). False when
    // maxAngle < NaEpsilon or the curve is empty. Pieces shorter than NaEpsilon are not turned
    // for a curve whose control points span 1 to 1024 units; for a smaller or larger curve that
    // limit keeps its share of the curve, so the curve is sampled as at unit size.
    bool sampleByAngle(std::vector<Na3DPoint>& points, std::vector<double>& params,
                       std::vector<bool>& breaks, double maxAngle) const;

private:
    // Homogeneous derivatives of orders 0..k at t, as k + 1 rows of four doubles.
    bool evalHomogeneous(double* out, double t, int k) const;

    double m_box[6] = {0, 0, 0, 0, 0, 0};
};
