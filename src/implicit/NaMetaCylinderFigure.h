#pragma once

#include "implicit/NaMetaAxialFactor.h"

// The factor of a cylinder metaball along local z with rounded rims. Each end face may be open:
// with one end open the field is a thick-walled cup, with both open a tube (the wall's inner face
// follows a cavity term). At weight 1 the visible shape is the rounded cylinder of radius
// R - u + h u and height H - 2u + 2h u with rims of radius h u.
class NaMetaCylinderFigure : public NaMetaAxialFactor {
public:
    // Softness is clamped into [0, 1]; the roundness is lowered to min(radius, height / 2).
    NaMetaCylinderFigure(double weight, double radius, double height, double roundness,
                         double angleX, double angleY, double angleZ, double softness,
                         const Na3DPoint& centre, bool topClosed, bool bottomClosed,
                         unsigned char red, unsigned char green, unsigned char blue,
                         Na3DViewFigureBase* owner);
    NaMetaCylinderFigure(const NaMetaCylinderFigure& other);
    NaMetaCylinderFigure& operator=(const NaMetaCylinderFigure& other);

    // The start point, closed at both ends: the middle of the box. Otherwise a point in the
    // middle of the wall at mid-height, at an angle drawn from the shared quasi-random sequence.
    double evaluate(double x, double y, double z) const override;
    bool getCentre(double& x, double& y, double& z) const override;
    void updateBounds() override;

    // Read at every evaluation; the figure writes them directly.
    bool m_topClosed = true;
    bool m_bottomClosed = true;

private:
    double m_rimScale = 0;       // 1 / g, g = h u
    double m_surfaceHalf = 0;    // B
    double m_surfaceRadius = 0;  // A
    double m_cavityRadius = 0;   // C
    double m_cavityHalf = 0;     // D
};
