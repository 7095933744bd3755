#pragma once

#include "render/NaRTExtraData.h"
#include "render/NaRTSimpleObject.h"

class NaRTFigureBlock;

// The record a part reference returns with a hit: the part of the nested scene that was hit
// (an element, or the element of a deeper nested scene). Not owned.
class Na3DVRTBlockRef_ExtraData : public NaRTExtraData {
public:
    explicit Na3DVRTBlockRef_ExtraData(const NaRTObject* hitPart) : part(hitPart) {}
    const NaRTObject* part;
};

// One part reference: it maps rays into its definition's coordinates, asks the shared nested
// scene for the nearest hit and maps the answer back. The mapped direction is not normalised,
// so a ray parameter means the same point in both spaces; normals go back through the inverse
// transpose of the placement and are brought to unit length.
class Na3DVRTBlockRef : public NaRTSurfaceObject {
public:
    // The placement of the reference: position, rotation angles (radians, Rz*Ry*Rx) and scale.
    Na3DVRTBlockRef(Na3DViewFigureBase* referenceFigure, const NaRTFigureBlock* scene,
                    const Na3DPoint& position, const double* angles, const Na3DPoint& scale);

    using NaRTSurfaceObject::getBoundingBox;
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
    void addDirectLight(double* color, const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal,
                        const NaRTLightLists& lights, const Na3DPoint& rayOrigin,
                        const Na3DPoint& rayDirection, const NaRTMaterial& material,
                        const float* ambientLight, NaRTExtraData* extra) const override;
    Na3DViewMaterial* getMaterial() const override { return noMaterial(); }
    bool castsShadows() const override { return true; }

    const NaRTFigureBlock* scene;
    double worldToDefinition[12];  // 3 x 4, row by row
    double normalTransform[9];     // 3 x 3, row by row

private:
    Na3DPoint mapPoint(const Na3DPoint& p) const;
    Na3DPoint mapNormal(const Na3DPoint& n) const;
};
