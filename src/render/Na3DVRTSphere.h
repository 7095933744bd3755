#pragma once

#include "render/NaRTSimpleObject.h"

class Na3DViewPoint;

// The sphere of a point figure: centre = the point, radius = its render size (made only for a
// size of at least NaEpsilon). Both normals point out of the sphere, whether a ray enters or
// leaves. A ray starting inside meets the sphere where it leaves.
class Na3DVRTSphere : public NaRTSimpleObject {
public:
    explicit Na3DVRTSphere(Na3DViewPoint* figure);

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

    float squaredRadius;

protected:
    void getPluginBox(double* box) const override;

private:
    const Na3DPoint& centre() const;
    float radius() const;
    // The two roots along origin + t * direction; false when the line misses.
    bool roots(double& nearT, double& farT, const Na3DPoint& origin,
               const Na3DPoint& direction) const;
    Na3DPoint normalAt(const Na3DPoint& p) const;
};
