#pragma once

#include "render/NaRTSurfaceTriangle.h"

class Na3DViewTPolyMesh;
class Na3DPoint;

// One triangle of a triangle-mesh figure: flat or smoothly shaded by the figure's switch (the
// draw object's corner normals), textured per triangle and channel, and governed in every
// operation by the triangle's sub-material when it has one (getMaterial still answers the
// figure's). Weights up to 5e-06 outside the triangle still hit.
//
// The part keeps copies of its first two corners, so that the exact test of a ray finds them in
// the part itself (which the grid's walk has asked the memory for) rather than after the part
// in the mesh's points. The last corner is the one the grid's triangle record holds, which the
// walk hands over (intersectTriangle); other callers have it looked up in the mesh. Two corners
// and not three keep the part at 72 bytes.
class NaRTTPolyMeshPart : public NaRTSurfaceTriangle<NaRTTPolyMeshPart> {
public:
    static constexpr double kTolerance = 5e-06;

    NaRTTPolyMeshPart(Na3DViewTPolyMesh* figure, int triangle);

    void corners(Na3DPoint* p) const { cornersWith(p, nullptr); }
    void cornersWith(Na3DPoint* p, const double* lastCorner) const {
        p[0].set(m_corner[0][0], m_corner[0][1], m_corner[0][2]);
        p[1].set(m_corner[1][0], m_corner[1][1], m_corner[1][2]);
        if (lastCorner)
            p[2].set(lastCorner[0], lastCorner[1], lastCorner[2]);
        else
            p[2] = meshLastCorner();
    }
    void cornerNormals(Na3DPoint* n) const;
    bool smooth() const;
    const NaOpenGLTexture* channel(int c, double (*uv)[2]) const;
    bool mayBeTextured() const;
    Na3DViewMaterial* hitMaterial() const;

    Na3DViewMaterial* shadingMaterial() const override { return hitMaterial(); }

protected:
    // The triangle's sub-material also runs the reflection and volume plug-ins.
    Na3DViewMaterial* pluginMaterial() const override { return hitMaterial(); }

private:
    Na3DViewTPolyMesh* mesh() const;
    const Na3DPoint& meshLastCorner() const;
    double m_corner[2][3];  // x, y, z (a point object would add its own table pointer)
};
