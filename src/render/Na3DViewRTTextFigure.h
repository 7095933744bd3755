#pragma once

#include "figures/basic/NaTextRectangle.h"
#include "render/NaRTSimpleObject.h"

class Na3DViewTextFigure;

// The ray-tracing part of a text figure: its rectangle, hit where a glyph covers it, from either
// side with the text's front normal. A hit shades as an emitting, opaque surface in the
// material's diffuse colour (black ambient, diffuse and specular, the diffuse colour as emission
// of strength 1, no reflection) and reflects no light itself. Shadow rays pass through texts.
class Na3DViewRTTextFigure : public NaRTSurfaceObject {
public:
    explicit Na3DViewRTTextFigure(Na3DViewTextFigure* figure);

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
    bool isSolid() const override { return false; }
    void addDirectLight(double* color, const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal,
                        const NaRTLightLists& lights, const Na3DPoint& rayOrigin,
                        const Na3DPoint& rayDirection, const NaRTMaterial& material,
                        const float* ambientLight, NaRTExtraData* extra) const override;

    const NaTextRectangle& rectangle() const { return m_rectangle; }

private:
    NaTextRectangle m_rectangle;
    Na3DPoint m_normal;
};
