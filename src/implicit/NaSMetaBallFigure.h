#pragma once

#include "implicit/NaMetaShapedFactor.h"

// The factor of an ellipsoid metaball: three radii along the local axes and, per axis, an integer
// roundness exponent; with all exponents 2 an ellipsoid, larger exponents flatten it towards a
// box along that axis. At weight 1 the visible surface crosses the local axes at h times the
// radii, whatever the exponents.
class NaSMetaBallFigure : public NaMetaShapedFactor {
public:
    static constexpr double kSuperScale = 0.20629947397283596;  // h^2

    // Softness is clamped into [0, 1]; exponents are kept in 2..12 and radii at the smallest
    // length of the largest radius or more (see smallestLength) by every recomputation.
    NaSMetaBallFigure(double weight, double radiusX, double radiusY, double radiusZ, int roundnessX,
                      int roundnessY, int roundnessZ, double angleX, double angleY, double angleZ,
                      double softness, const Na3DPoint& centre, unsigned char red,
                      unsigned char green, unsigned char blue, Na3DViewFigureBase* owner);
    NaSMetaBallFigure(const NaSMetaBallFigure& other);
    NaSMetaBallFigure& operator=(const NaSMetaBallFigure& other);

    void setShape(double radiusX, double radiusY, double radiusZ, int roundnessX, int roundnessY,
                  int roundnessZ, double angleX, double angleY, double angleZ,
                  const Na3DPoint& centre);
    double getRadius(int axis) const { return m_radius[axis]; }
    int getRoundness(int axis) const { return static_cast<int>(m_roundness[axis]); }

    double evaluate(double x, double y, double z) const override;
    bool getCentre(double& x, double& y, double& z) const override;
    void updateBounds() override;

protected:
    void localHalfExtents(double& hx, double& hy, double& hz) const override;

private:
    double m_radius[3] = {1, 1, 1};
    unsigned m_roundness[3] = {2, 2, 2};
    bool m_allQuadratic = true;
};
