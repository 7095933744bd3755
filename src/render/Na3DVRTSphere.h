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
    NA_RT_PART_HIT_OVERRIDES(NaRTSimpleObject);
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
