#pragma once

#include "render/NaRTSimpleObject.h"

class Na3DViewSegment;

// The closed cylinder (flat end caps) of a segment figure: axis = the segment, radius = its
// width (made only for a width of at least NaEpsilon). All normals point out of the cylinder.
class Na3DVRTCylinder : public NaRTSimpleObject {
public:
    explicit Na3DVRTCylinder(Na3DViewSegment* figure);

    bool transform(const Na3DTMatrix& m) override;
    using NaRTSimpleObject::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;
    bool intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                            Na3DPoint& geometricNormal, double& refractiveIndex,
                            const Na3DPoint& origin, const Na3DPoint& segment,
                            const Na3DPoint& lightDirection, const float* lightColor,
                            unsigned char lightFlag, unsigned char angleSwitch,
                            const double* angleFactor) const override;
    bool intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                   NaRTMaterial& material, NaRTExtraData*& extra, const Na3DPoint& origin,
                   const Na3DPoint& direction) const override;
    bool isSolid() const override { return true; }

    // Where a ray enters and leaves (either may be missing), with the outward normals.
    struct Crossings {
        bool hasEntry = false, hasExit = false;
        double entryT = 0, exitT = 0;
        Na3DPoint entryNormal, exitNormal;
    };
    // The crossing test of the capped cylinder around A..B; u is a unit direction of the ray,
    // tmin the smallest accepted parameter. False when there is no crossing at all.
    static bool crossCylinder(Crossings& out, const Na3DPoint& A, const Na3DPoint& B, double r2,
                              const Na3DPoint& O, const Na3DPoint& D, const Na3DPoint& u,
                              double tmin);

    float squaredRadius;
};
