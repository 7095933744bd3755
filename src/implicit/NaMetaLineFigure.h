#pragma once

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "implicit/Na3DVImplicitFactorBase.h"

// The factor of a line metaball: a field about a segment with its own field radius at each end,
// a capsule when the radii are equal, otherwise two end spheres joined by their tangent cone. Its
// warp works about the segment's midpoint in world axes.
class NaMetaLineFigure : public Na3DFigure, public Na3DVImplicitFactorBase {
public:
    // The radii are stored unchanged; softness is clamped into [0, 1].
    NaMetaLineFigure(double weight, double startRadius, double endRadius, double softness,
                     const Na3DSegment& segment, unsigned char red, unsigned char green,
                     unsigned char blue, Na3DViewFigureBase* owner);
    NaMetaLineFigure(const NaMetaLineFigure& other);
    NaMetaLineFigure& operator=(const NaMetaLineFigure& other);

    void setSegment(const Na3DSegment& s);
    const Na3DSegment& getSegment() const { return m_segment; }

    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;
    bool getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    // updateBounds is public: the figure writes the radii directly and then calls it.
    double evaluate(double x, double y, double z) const override;
    bool getCentre(double& x, double& y, double& z) const override;
    void updateBounds() override;

    double m_startRadius = 0;
    double m_endRadius = 0;

private:
    float m_box[6] = {0, 0, 0, 0, 0, 0};
    Na3DSegment m_segment;
    bool m_equalRadii = true;
    double m_smallest = NaEpsilon;  // see Na3DVImplicitFactorBase::smallestLength
    double m_length = 0, m_lengthSquared = 0, m_twiceLength = 0;
    double m_radiusSquared = 0;
    Na3DPoint m_midpoint;
    Na3DPoint m_effectiveCentre;
};
