#pragma once

// The 3D-grid walk shared by the nearest-hit search and the shadow segments (internal to the
// ray tracer's source files).

#include <limits>

#include "foundation/Na3DGridInt.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"
#include "render/NaRayTrace.h"
#include "render/NaRayTraceScratch.h"

// The nearest hit so far of a nearest-hit search (through the 3D grid or the screen grid),
// written straight into the search's outputs.
struct NaRTNearestHit {
    NaRTExtraData*& extra;
    Na3DPoint& shadingNormal;
    Na3DPoint& geometricNormal;
    NaRTMaterial& material;
    const NaRTObject* best = nullptr;
    double t = std::numeric_limits<double>::infinity();

    // A part's hit at hitT: taken, with its extra data, when the caller keeps it and it is
    // nearer than the best so far (true); otherwise its extra data is deleted. (Inlined: the
    // searches ask it for every part's hit.)
    __attribute__((always_inline)) bool take(bool keep, const NaRTObject* part, double hitT, NaRTExtraData* hitExtra,
              const Na3DPoint& sn, const Na3DPoint& gn, const NaRTMaterial& m) {
        if (!(keep && hitT < t)) {
            delete hitExtra;
            return false;
        }
        delete extra;
        extra = hitExtra;
        best = part;
        t = hitT;
        shadingNormal = sn;
        geometricNormal = gn;
        material = m;
        return true;
    }
    // Forgets the best hit (and deletes its extra data).
    void clear() {
        delete extra;
        extra = nullptr;
        best = nullptr;
        t = std::numeric_limits<double>::infinity();
    }
};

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
