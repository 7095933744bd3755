/*
 * Supplies the surface-triangle template with the data of one mesh triangle when a ray or shadow
 * segment is tested. Two corners are copied at construction; the last corner, the normals, texture
 * coordinates and material are looked up in the figure by triangleIndex at each call. The figure
 * must therefore outlive the part and keep its triangle numbering.
 */
#include "render/NaRTTPolyMeshPart.h"

#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na3DGridInt.h"
#include "foundation/NaDirection.h"

static_assert(sizeof(NaRTTPolyMeshPart) <= Na3DGridInt::kObjectBytes,
              "the grid's walk asks the memory for the part's first kObjectBytes");

NaRTTPolyMeshPart::NaRTTPolyMeshPart(Na3DViewTPolyMesh* figure, int triangle)
    : NaRTSurfaceTriangle(figure, triangle) {
    const auto* tag = figure->getSolid()->getTriangleTag(triangle);
    for (int k = 0; k < 2; ++k) {
        // The copies do not follow the mesh: if its points move, the parts must be built again, or
        // two old corners would be joined to a new third one.
        const Na3DPoint& c = *tag->getCorner(k);
        m_corner[k][0] = c.x;
        m_corner[k][1] = c.y;
        m_corner[k][2] = c.z;
    }
}

Na3DViewTPolyMesh* NaRTTPolyMeshPart::mesh() const {
    return static_cast<Na3DViewTPolyMesh*>(m_figure);
}

const Na3DPoint& NaRTTPolyMeshPart::meshLastCorner() const {
    return *mesh()->getSolid()->getTriangleTag(triangleIndex)->getCorner(2);
}

bool NaRTTPolyMeshPart::smooth() const {
    return mesh()->isSmoothDrawing();
}

void NaRTTPolyMeshPart::cornerNormals(Na3DPoint* n) const {
    const float* f = nullptr;
    const auto* draw = static_cast<const Na3DVTPMDrawObject*>(mesh()->m_drawObject);
    if (draw && draw->getCornerNormals(triangleIndex, f)) {
        for (int k = 0; k < 3; ++k) n[k].set(f[3 * k], f[3 * k + 1], f[3 * k + 2]);
        return;
    }
    // Without the cache: the face normal at every corner.
    Na3DPoint p[3];
    // With three equal normals the weighted sum is that normal again, so a smooth mesh shades flat
    // here.
    corners(p);
    n[0] = n[1] = n[2] = naTriangleUnitNormal(p[0], p[1], p[2]);
}

bool NaRTTPolyMeshPart::mayBeTextured() const {
    return mesh()->hasAnyTexCoords();
}

const NaOpenGLTexture* NaRTTPolyMeshPart::channel(int c, double (*uv)[2]) const {
    // Every hit asks for all the channels, and most meshes have coordinates in none or one of
    // them: a channel without a list is answered before the triangle's record is looked for.
    if (!mesh()->getTexList(c)) return nullptr;
    const NaTriangleTexCoords* rec = mesh()->getTexCoords(triangleIndex, c);
    // On null, uv stays unwritten; texel reads it only after a texture came back.
    if (!rec || !rec->texture) return nullptr;
    for (int k = 0; k < 3; ++k) {
        uv[k][0] = rec->u[k];
        uv[k][1] = rec->v[k];
    }
    return rec->texture;
}

Na3DViewMaterial* NaRTTPolyMeshPart::hitMaterial() const {
    return mesh()->getEffectiveMaterial(triangleIndex);
}
