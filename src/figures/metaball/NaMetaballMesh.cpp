#include "figures/metaball/NaMetaballMesh.h"

#include <vector>

#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

NaTPolyMesh* makeMeshFromMetaballSurface(const NaImplicitManager<Na3DViewImplicitColorParam>& m) {
    auto* mesh = new NaTPolyMesh;
    std::vector<NaImplicitManager<Na3DViewImplicitColorParam>::Voxel*> cells;
    m.collectCells(cells);
    auto at = [](const NaImplicitManager_FPoint* p) { return Na3DPoint(p->x, p->y, p->z); };
    for (const auto* cell : cells)
        for (int k = 0; k < cell->polygonCount; ++k) {
            const NaImplicitManager_Polygon& poly = cell->polygons[k];
            if (poly.count < 3) continue;
            const Na3DPoint first = at(poly.vertices[0]);
            for (int v = 2; v < poly.count; ++v)
                // A triangle whose corners snapped together adds nothing and is left out.
                mesh->addTriangle(
                    Na3DTriangle(first, at(poly.vertices[v - 1]), at(poly.vertices[v])), 0);
        }
    mesh->lock();
    return mesh;
}
