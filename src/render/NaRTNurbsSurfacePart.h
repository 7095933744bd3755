#pragma once

#include "render/NaRTSurfaceTriangle.h"

class Na3DViewNurbsSurface;

// One triangle of a NURBS surface's tessellation: always smooth (the tessellation's corner
// normals), the figure's material, and per texture channel one placement for the whole surface
// (the corners' normalised surface parameters, or their trimmed texture coordinates, scaled and
// offset). Weights up to NaEpsilon outside the triangle still hit.
class NaRTNurbsSurfacePart : public NaRTSurfaceTriangle<NaRTNurbsSurfacePart> {
public:
    static constexpr double kTolerance = 5e-05;

    NaRTNurbsSurfacePart(Na3DViewNurbsSurface* figure, int triangle);

    void corners(Na3DPoint* p) const;
    void cornerNormals(Na3DPoint* n) const;
    bool smooth() const { return true; }
    const NaOpenGLTexture* channel(int c, double (*uv)[2]) const;
    Na3DViewMaterial* hitMaterial() const { return getMaterial(); }

private:
    Na3DViewNurbsSurface* surface() const;
};
