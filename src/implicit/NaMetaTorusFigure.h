#pragma once

#include "implicit/NaMetaShapedFactor.h"

// The factor of a torus metaball: a ring in the local xy plane whose field depends on the
// distance from its centre circle of radius (Ro + Ri) / 2, with the tube's reach radius
// (Ro - Ri) / 2. At weight 1 the visible ring has the outer radius Rc + h rt and the inner
// radius Rc - h rt.
class NaMetaTorusFigure : public NaMetaShapedFactor {
public:
    // Softness is clamped into [0, 1]; the radii are stored unchanged.
    NaMetaTorusFigure(double weight, double outerRadius, double innerRadius, double angleX,
                      double angleY, double angleZ, double softness, const Na3DPoint& centre,
                      unsigned char red, unsigned char green, unsigned char blue,
                      Na3DViewFigureBase* owner);
    NaMetaTorusFigure(const NaMetaTorusFigure& other);
    NaMetaTorusFigure& operator=(const NaMetaTorusFigure& other);

    void setShape(double outerRadius, double innerRadius, double angleX, double angleY,
                  double angleZ, const Na3DPoint& centre);
    double getOuterRadius() const { return m_outer; }
    double getInnerRadius() const { return m_inner; }

    // A tube without thickness contributes nothing (instead of dividing by zero). The start
    // point is a point of the centre circle at an angle drawn from the shared quasi-random
    // sequence.
    double evaluate(double x, double y, double z) const override;
    bool getCentre(double& x, double& y, double& z) const override;
    void updateBounds() override;

protected:
    void localHalfExtents(double& hx, double& hy, double& hz) const override;

private:
    double m_outer = 0, m_inner = 0;
    double m_ringRadius = 0;
    double m_tubeRadiusSquared = 0;
    bool m_noTube = true;  // the tube is thinner than the smallest length of the ring's size
};
