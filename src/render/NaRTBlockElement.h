#pragma once

#include "render/NaRTSimpleObject.h"

// The wrapper of every part of a nested scene (a part definition's figures converted for the
// render): it owns the inner part and remembers the definition's figure it was made from; every
// operation is passed to the inner part unchanged.
class NaRTBlockElement : public NaRTSimpleObject {
public:
    // Takes ownership of `inner`.
    NaRTBlockElement(NaRTObject* inner, Na3DViewFigureBase* elementFigure);
    ~NaRTBlockElement() override;

    // Lends the wrapped part without giving up ownership; the pointer is valid only as long as
    // this wrapper lives.
    const NaRTObject* innerPart() const { return m_inner; }

    bool transform(const Na3DTMatrix& m) override;
    using NaRTSimpleObject::getBoundingBox;
    // This override alone would hide the base's other getBoundingBox overloads, which the
    // using-declaration above keeps callable.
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
    bool isSolid() const override;
    void addDirectLight(double* color, const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal,
                        const NaRTLightLists& lights, const Na3DPoint& rayOrigin,
                        const Na3DPoint& rayDirection, const NaRTMaterial& material,
                        const float* ambientLight, NaRTExtraData* extra) const override;
    Na3DViewMaterial* getMaterial() const override;
    // Can differ from getMaterial when the inner part is an NaRTSimpleObject with its own answer;
    // otherwise both give the same material.
    Na3DViewMaterial* shadingMaterial() const override;
    bool castsShadows() const override;
    bool isTriangle() const override;
    bool getTriangle(double* corners, double* plane) const override;
    bool hasVolumeEffect() const override;
    bool hasVolumeShadow() const override;
    // The changed flag is or-ed by the inner part, so a true set by an earlier call survives.
    void applyVolumeEffect(double* color, double* alpha, bool& changed, const NaRTObject* other,
                           const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal,
                           const Na3DPoint& geometricNormal, const Na3DPoint& origin,
                           const Na3DPoint& direction, NaRTExtraData* extra) const override;
    void applyVolumeShadow(double* absorption, bool& changed, const NaRTObject* other,
                           const Na3DPoint& crossingPoint, const Na3DPoint& shadingNormal,
                           const Na3DPoint& geometricNormal, const float* lightColor,
                           const Na3DPoint& previousPoint, const Na3DPoint& lightTravel,
                           unsigned char flag) const override;

private:
    // Owned and set once by the constructor; the methods dereference it without a test, so it must
    // not be null.
    NaRTObject* m_inner;
};
