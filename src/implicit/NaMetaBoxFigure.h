#pragma once

#include "implicit/NaMetaShapedFactor.h"

// The factor of a box metaball: the cubic-norm distance from a core box shrunk by the roundness,
// so that the faces are flat and the edges and corners rounded. At weight 1 the visible faces
// lie at the offsets size / 2 - R + h * R from the centre along the local axes.
class NaMetaBoxFigure : public NaMetaShapedFactor {
public:
    // Softness is clamped into [0, 1]; the roundness is lowered to half the smallest size.
    NaMetaBoxFigure(double weight, double sizeX, double sizeY, double sizeZ, double roundness,
                    double angleX, double angleY, double angleZ, double softness,
                    const Na3DPoint& centre, unsigned char red, unsigned char green,
                    unsigned char blue, Na3DViewFigureBase* owner);
    // Shares the warp pointer; the copy has no group.
    NaMetaBoxFigure(const NaMetaBoxFigure& other);
    NaMetaBoxFigure& operator=(const NaMetaBoxFigure& other);

    // Stores the values unchecked (the figure keeps them within limits) and recomputes.
    void setShape(double sizeX, double sizeY, double sizeZ, double roundness, double angleX,
                  double angleY, double angleZ, const Na3DPoint& centre);
    double getSizeX() const { return m_size[0]; }
    double getSizeY() const { return m_size[1]; }
    double getSizeZ() const { return m_size[2]; }
    double getRoundness() const { return m_roundness; }

    double evaluate(double x, double y, double z) const override;
    bool getCentre(double& x, double& y, double& z) const override;
    void updateBounds() override;

    // 1 - (1/h)^3: below it every profile is 0.
    static constexpr double kCutOff = -9.67217207579641;

protected:
    void localHalfExtents(double& hx, double& hy, double& hz) const override;
    // u from the sum S = 1 - sum of the cubes of the counted terms.
    double fromTerms(double s, bool counted) const;

    double m_size[3] = {0, 0, 0};
    double m_roundness = 0;
    double m_offset[3] = {0, 0, 0};
    double m_inverseRounding = 0;
    // Pyramid side planes (unused by the box).
    double m_ax = 0, m_ay = 0, m_bx = 0, m_by = 0, m_cx = 0, m_cy = 0;
};

// The factor of a pyramid metaball: the box's rule with four slanted side planes through the
// apex and the base edges, and the base plane; the apex is rounded where the sides meet.
class NaMetaPyramidFigure : public NaMetaBoxFigure {
public:
    using NaMetaBoxFigure::NaMetaBoxFigure;
    NaMetaPyramidFigure(const NaMetaPyramidFigure& other) = default;
    NaMetaPyramidFigure& operator=(const NaMetaPyramidFigure& other) = default;

    double evaluate(double x, double y, double z) const override;
};
