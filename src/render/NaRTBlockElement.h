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

    const NaRTObject* innerPart() const { return m_inner; }

    bool transform(const Na3DTMatrix& m) override;
    NA_RT_PART_HIT_OVERRIDES(NaRTSimpleObject);
    bool isSolid() const override;
    NA_RT_PART_LIGHT_OVERRIDE;
    Na3DViewMaterial* getMaterial() const override;
    Na3DViewMaterial* shadingMaterial() const override;
    bool castsShadows() const override;
    bool isTriangle() const override;
    bool getTriangle(double* corners, double* plane) const override;
    NA_RT_PART_VOLUME_OVERRIDES;

private:
    NaRTObject* m_inner;
};
