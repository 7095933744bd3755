/*
 * Supplies the shared triangle code with corners, normals and texture coordinates, read from the
 * figure on each call by triangle index.
 */
#include "render/NaRTNurbsSurfacePart.h"

#include "figures/nurbs/Na3DViewNurbsSurface.h"

NaRTNurbsSurfacePart::NaRTNurbsSurfacePart(Na3DViewNurbsSurface* figure, int triangle)
    : NaRTSurfaceTriangle(figure, triangle) {}

Na3DViewNurbsSurface* NaRTNurbsSurfacePart::surface() const {
    // The constructor accepts no other figure type, which makes the unchecked cast valid.
    return static_cast<Na3DViewNurbsSurface*>(m_figure);
}

void NaRTNurbsSurfacePart::corners(Na3DPoint* p) const {
    // getTriangle delivers points and normals together; the unwanted half goes into a local array.
    Na3DPoint n[3];
    surface()->getTriangle(p, n, triangleIndex);
}

void NaRTNurbsSurfacePart::cornerNormals(Na3DPoint* n) const {
    Na3DPoint p[3];
    surface()->getTriangle(p, n, triangleIndex);
}

const NaOpenGLTexture* NaRTNurbsSurfacePart::channel(int c, double (*uv)[2]) const {
    const Na3DViewNurbsSurface* s = surface();
    const NaSurfaceTexMapping* map = s->getTexture(c);
    // Without a texture the caller's uv stays unwritten.
    if (!map || !map->texture) return nullptr;
    float su[3], sv[3];
    if (s->isTrimmed()) {
        s->getTriangleTexCoords(su, sv, triangleIndex);
    } else {
        float uL, uR, vB, vT;
        bool first;
        s->getTriangleParams(uL, uR, vB, vT, first, triangleIndex);
        // Even triangles have the corners (c, r), (c + 1, r), (c, r + 1) of their cell, odd
        // ones (c + 1, r), (c + 1, r + 1), (c, r + 1).
        if (first) {
            su[0] = uL, sv[0] = vB, su[1] = uR, sv[1] = vB, su[2] = uL, sv[2] = vT;
        } else {
            su[0] = uR, sv[0] = vB, su[1] = uR, sv[1] = vT, su[2] = uL, sv[2] = vT;
        }
    }
    // Scale comes before offset: a parameter of 0.5 with scale 2 and offset 0.25 gives 1.25.
    for (int k = 0; k < 3; ++k) {
        uv[k][0] = double(su[k] * map->scaleU + map->offsetU);
        uv[k][1] = double(sv[k] * map->scaleV + map->offsetV);
    }
    return map->texture;
}
