#pragma once

// The 3D-grid walk shared by the nearest-hit search and the shadow segments (internal to the
// ray tracer's source files).

#include "foundation/Na3DGridInt.h"
#include "render/NaRayTrace.h"
#include "render/NaRayTraceScratch.h"

// Walks the segment start + t * vector (t in 0..1) through the grid with a context of the
// calling thread's scratch. visit(part, newCell, context, lastCorner) is called for each part once
// and ends the walk by returning false: first for the triangles of the grid's tree (newCell false,
// lastCorner the triangle's last corner for intersectTriangle), nearest boxes first, then for the
// parts listed in cells (lastCorner null), in the order the cells are entered. False when the
// segment meets no cell.
template <class Visit>
bool NaRayTrace::walkGrid(const Na3DPoint& start, const Na3DPoint& vector, Visit visit) const {
    if (!grid) return false;
    NaRayTraceScratch::Scoped<Na3DGridInt::RayContext> context(NaRayTraceScratch::walks());
    if (!grid->startRay(*context, start, vector)) return false;
    int id = 0;
    bool newCell = false;
    if (grid->hasTriangleTree()) {
        // The tree's triangles carry their parts (see buildGrid).
        const void* part = nullptr;
        const double* lastCorner = nullptr;
        while (grid->nextTriangle(&*context, id, part, lastCorner))
            if (!visit(static_cast<const NaRTObject*>(part), false, &*context, lastCorner))
                return true;
        if (!grid->cellsListParts()) return true;
    }
    while (grid->nextId(&*context, id, newCell))
        if (!visit(parts[size_t(id)], newCell, &*context, nullptr)) break;
    return true;
}
