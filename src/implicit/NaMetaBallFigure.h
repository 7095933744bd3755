#pragma once

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"
#include "implicit/Na3DVImplicitFactorBase.h"
#include "implicit/NaPotentialFunc.h"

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

    // transform moves the centre; the radius is not scaled.
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;
    bool getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    double evaluate(double x, double y, double z) const override;
    // The ball as plain terms (centre, squared field radius, weight) when its value is the plain
    // profile about its centre: no warp, softness 1 and the shared profile. False otherwise.
    bool plainTerms(double centre[3], double& radiusSquared, double& weight) const;
    // What evaluate gives at a point for a ball with those terms, step for step, without its
    // calls: the polygoniser evaluates balls per lattice corner and per normal.
    static double plainValue(const double centre[3], double radiusSquared, double weight, double x,
                             double y, double z) {
        const float dx = static_cast<float>(x - centre[0]);
        const float dy = static_cast<float>(y - centre[1]);
        const float dz = static_cast<float>(z - centre[2]);
        const double d2 = double(dx) * dx + double(dy) * dy + double(dz) * dz;
        return weight * NaGWyvillPotFunc::atSquared(d2 / radiusSquared);
    }
    bool getCentre(double& x, double& y, double& z) const override;
    void updateBounds() override;

private:
    float m_box[6] = {0, 0, 0, 0, 0, 0};
    double m_radius = 0.00005;
    double m_radiusSquared = 0.00005 * 0.00005;
    Na3DPoint m_centre;
    Na3DPoint m_effectiveCentre;
};
