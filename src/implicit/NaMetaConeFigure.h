#pragma once

#include "implicit/NaMetaAxialFactor.h"

// The factor of a cone metaball (apex up along local z): the box factor's cubic-norm rule in the
// axial half-plane, with the slanted side, the side mirrored across the axis (which rounds the
// apex) and the base.
class NaMetaConeFigure : public NaMetaAxialFactor {
public:
    // Softness is clamped into [0, 1]; the roundness is lowered to min(radius, height / 2).
    NaMetaConeFigure(double weight, double radius, double height, double roundness, double angleX,
                     double angleY, double angleZ, double softness, const Na3DPoint& centre,
                     unsigned char red, unsigned char green, unsigned char blue,
                     Na3DViewFigureBase* owner);
    NaMetaConeFigure(const NaMetaConeFigure& other);
    NaMetaConeFigure& operator=(const NaMetaConeFigure& other);

    double evaluate(double x, double y, double z) const override;
    void updateBounds() override;

private:
    double m_inverseRounding = 0;
    double m_halfHeight = 0;  // D = H/2 - R + R h
    double m_baseRadius = 0;  // r' = r - R + R h
    double m_a = 0, m_b = 0, m_c = 0;
};
