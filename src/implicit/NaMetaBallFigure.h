#pragma once

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"
#include "implicit/Na3DVImplicitFactorBase.h"

// The factor of a ball metaball: (1 - d^2/R^2)^3 times the weight about the centre (softened by
// the softness), zero from the field radius R on. Its visible surface at weight 1 is the sphere
// of radius h * R.
class NaMetaBallFigure : public Na3DFigure, public Na3DVImplicitFactorBase {
public:
    // Softness is clamped into [0, 1]; a radius below 0.00005 is raised to it.
    NaMetaBallFigure(double weight, double radius, double softness, const Na3DPoint& centre,
                     unsigned char red, unsigned char green, unsigned char blue,
                     Na3DViewFigureBase* owner);
    // Shares the warp pointer; the copy has no group.
    NaMetaBallFigure(const NaMetaBallFigure& other);
    NaMetaBallFigure& operator=(const NaMetaBallFigure& other);

    void setRadius(double r);
    void setCentre(const Na3DPoint& p);
    double getRadius() const { return m_radius; }
    const Na3DPoint& getCentrePoint() const { return m_centre; }

    // Moves the centre; the radius is not scaled.
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;
    bool getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    double evaluate(double x, double y, double z) const override;
    bool getCentre(double& x, double& y, double& z) const override;
    void updateBounds() override;

private:
    float m_box[6] = {0, 0, 0, 0, 0, 0};
    double m_radius = 0.00005;
    double m_radiusSquared = 0.00005 * 0.00005;
    Na3DPoint m_centre;
    Na3DPoint m_effectiveCentre;
};
