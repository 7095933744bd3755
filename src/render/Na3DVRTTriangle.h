#pragma once

#include "render/NaRTSimpleObject.h"

class Na3DViewTriangle;
struct NaTriangleTexCoords;

// The flat triangle of a triangle figure, optionally textured (its standard texture mapping):
// hit from both sides with the same normal (p1 - p0) x (p2 - p0); a texel of the texture's
// clipping colour cuts a hole, one of its transparent colour shows the material instead.
class Na3DVRTTriangle : public NaRTSimpleObject {
public:
    // The texture mapping is taken as the figure shows it when the part is made.
    explicit Na3DVRTTriangle(Na3DViewTriangle* figure);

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
    bool isSolid() const override { return false; }
    bool isTriangle() const override { return true; }
    bool getTriangle(double* corners, double* plane) const override;

    // False when the texture's clipping colour cuts the triangle away at the point with the
    // barycentric weights b0 (of p0) and b1 (of p1).
    bool isPresentAt(double b0, double b1) const;

private:
    // The barycentric crossing; false for a miss.
    bool cross(double& t, double& b0, double& b1, Na3DPoint& normal, const Na3DPoint& origin,
               const Na3DPoint& direction) const;
    // The texture colour at the weights (byte / 255 x strength); false when the texture does
    // not change the colour there (no texture, or its transparent colour).
    bool textureColor(float* color, double b0, double b1) const;

    const NaTriangleTexCoords* m_mapping;
};
