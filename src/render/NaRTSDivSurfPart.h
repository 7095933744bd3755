#pragma once

#include <cstdint>

#include "render/NaRTSurfaceTriangle.h"

class Na3DViewSDivSurf;

// One triangle of a subdivision surface's display mesh: always smooth, textured per face from
// the face's four corner coordinates (interpolated bilinearly over the face parameters of the
// hit), and governed in intersect and the shadow test by the face's sub-material when it has one
// (the figure's material everywhere else). Weights up to NaEpsilon outside still hit.
class NaRTSDivSurfPart : public NaRTSurfaceTriangle<NaRTSDivSurfPart> {
public:
    static constexpr double kTolerance = 5e-05;

    NaRTSDivSurfPart(Na3DViewSDivSurf* figure, int triangle);

    void corners(Na3DPoint* p) const;
    void cornerNormals(Na3DPoint* n) const;
    bool smooth() const { return true; }
    const NaOpenGLTexture* channel(int c, double (*uv)[2]) const;
    Na3DViewMaterial* hitMaterial() const;
    Na3DViewMaterial* shadingMaterial() const override { return hitMaterial(); }
    void texturePoint(int c, const double* w, double (*uv)[2], double& u, double& v) const;

private:
    struct Triangle;
    void read(Triangle& t) const;
    Na3DViewSDivSurf* surface() const;
};
