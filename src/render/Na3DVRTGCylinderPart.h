#pragma once

#include <cstdint>

#include "foundation/Na3DSegment.h"
#include "render/NaRTSimpleObject.h"

// One straight piece of a tube around a polyline, a NURBS curve's display polyline or an arc: a
// cylinder around the piece's segment whose ends are cut by planes that need not be
// perpendicular to it. At an inner joint the plane is shared with the neighbouring piece, so the
// tube has no gap and no overlap; only open ends are closed by caps. Near a blended joint the
// shading normal turns toward the neighbouring piece, so that a smooth curve shades without a
// seam.
//
// The end vectors are the unit normals of the end planes, pointing out of the piece (at an inner
// joint the end vector of one piece is the negated start vector of the next). The piece keeps
// its segment and vectors itself (the segment in single precision); of the figure it reads only
// the material and the box.
class Na3DVRTGCylinderPart : public NaRTSimpleObject {
public:
    // jointKind: 0 no blending, 1 at A, 2 at B, 3 at both ends.
    Na3DVRTGCylinderPart(float radius, bool startCap, bool endCap, const Na3DPoint& startVector,
                         const Na3DPoint& endVector, uint8_t jointKind, Na3DViewFigureBase* figure,
                         const Na3DSegment& segment);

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

    // The shading normal of a side hit at p with the radial normal n.
    Na3DPoint blendJointNormal(const Na3DPoint& radialNormal, const Na3DPoint& hitPoint) const;

    bool startCap;
    bool endCap;
    Na3DPoint startVector;
    Na3DPoint endVector;
    uint8_t jointKind;
    float radius;
    float squaredRadius;
    float A[3];
    float B[3];

private:
    struct Crossing {
        bool found = false;
        bool cap = false;
        double t = 0;
        Na3DPoint normal;  // the cap's end vector or the radial normal
    };
    // The entering and the leaving crossing for the unit ray direction u; false for neither.
    bool cross(Crossing& entering, Crossing& leaving, const Na3DPoint& O, const Na3DPoint& D,
               const Na3DPoint& u, double tmin) const;
    Na3DPoint pointA() const { return Na3DPoint(A[0], A[1], A[2]); }
    Na3DPoint pointB() const { return Na3DPoint(B[0], B[1], B[2]); }
};
