#pragma once

#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"

class Na3DTMatrix;

// Rational tensor-product NURBS surface. Directions u and v each follow the curve rules of
// Na3DNurbsCurve (range [knot[p], knot[N - p - 1]], span i uses control indexes (i - p .. i)
// mod n, closed directions store their points once). A direction argument of 1 means u, any
// other value v.
//
// The net holds nu * nv homogeneous points; point (iu, iv) is at index iu + iv * nu (u fastest).
//
// Validity. The net size must be nu * nv in every case (closed directions included); each
// direction needs n >= 1, p >= 1 and N = n + p + 1 (open) or N >= n + p + 1 and n >= p (closed);
// knots must not decrease; weights must be above NaEpsilon. Invalid data empties the surface
// (degrees and counts 0, no knots, no net; the closed flags keep their values), both in the
// constructor and in setData, which then returns false.
//
// The cached box is rebuilt by construction, copy, assignment and a successful setData;
// transform and the control-point setters leave it stale until recalcBoundingBox.
// Evaluation only reads the surface: several threads may evaluate one surface at once.
class Na3DNurbsSurface : public Na3DFigure {
public:
    Na3DNurbsSurface();
    Na3DNurbsSurface(const std::vector<double>& knotsU, const std::vector<double>& knotsV,
                     int countU, int countV, const std::vector<Na3DHPoint>& net, int degreeU,
                     int degreeV, bool closedU, bool closedV, bool enforceSpacing = false,
                     double minSpacing = 0.1);
    Na3DNurbsSurface(const Na3DNurbsSurface& other);
    Na3DNurbsSurface& operator=(const Na3DNurbsSurface& other);
    ~Na3DNurbsSurface() override;

    bool setData(const std::vector<double>& knotsU, const std::vector<double>& knotsV, int countU,
                 int countV, const std::vector<Na3DHPoint>& net, int degreeU, int degreeV,
                 bool closedU, bool closedV, bool enforceSpacing = false, double minSpacing = 0.1);

    int getDegree(int dir) const { return dir == 1 ? m_degreeU : m_degreeV; }
    int getControlPointCount(int dir) const { return dir == 1 ? m_countU : m_countV; }
    bool isClosed(int dir) const { return dir == 1 ? m_closedU : m_closedV; }
    const std::vector<double>& getKnots(int dir) const { return dir == 1 ? m_knotsU : m_knotsV; }
    int getKnotCount(int dir) const { return static_cast<int>(getKnots(dir).size()); }
    const std::vector<Na3DHPoint>& getHControlNet() const { return m_net; }
    bool isEmpty() const { return m_degreeU == 0 || m_degreeV == 0; }

    bool getKnot(double& k, unsigned i, int dir) const;
    bool getParamRange(double& t0, double& t1, int dir) const;
    int getKnotMultiplicity(double t, int dir) const;

    bool getHControlPoint(Na3DHPoint& p, unsigned iu, unsigned iv) const;
    // False when out of range or the weight is not above NaEpsilon.
    bool setHControlPoint(const Na3DHPoint& p, unsigned iu, unsigned iv);
    Na3DHPoint* getHControlPointPtr(unsigned iu, unsigned iv);
    bool getControlPoint(Na3DPoint& p, unsigned iu, unsigned iv) const;
    bool setControlPoint(const Na3DPoint& p, unsigned iu, unsigned iv);

    // Parameters are clamped into the ranges.
    bool getHPoint(Na3DHPoint& p, double u, double v) const;
    bool getPoint(Na3DPoint& p, double u, double v) const;
    // Homogeneous derivatives: table[l][k] is of order l in v and k in u, for l + k <= d
    // (other entries zero). Parameters are not clamped.
    bool getDerivatives(std::vector<std::vector<Na3DHPoint>>& table, int d, double u,
                        double v) const;
    bool getPartialDerivatives(Na3DHPoint& du, Na3DHPoint& dv, double u, double v) const;
    // Cartesian derivatives in the same layout; entries above the degrees are zero.
    bool getCartesianDerivatives(std::vector<std::vector<Na3DPoint>>& table, double u, double v,
                                 int d) const;
    // Point and unit normal (zero normal where the tangents are parallel, e.g. at a pole).
    // Parameters are clamped.
    bool getPointAndNormal(Na3DPoint& point, Na3DPoint& normal, double u, double v) const;

    void recalcBoundingBox();
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    void reverse(int dir);

private:
    void makeEmpty();
    // Homogeneous derivatives up to total order d into out[(l * (d + 1) + k) * 4 + c].
    bool evalDerivs(double* out, int d, double u, double v) const;
    void clampParams(double& u, double& v) const;

    int m_degreeU = 0;
    int m_degreeV = 0;
    std::vector<double> m_knotsU;
    std::vector<double> m_knotsV;
    int m_countU = 0;
    int m_countV = 0;
    std::vector<Na3DHPoint> m_net;
    bool m_closedU = false;
    bool m_closedV = false;
    double m_box[6] = {0, 0, 0, 0, 0, 0};
};
