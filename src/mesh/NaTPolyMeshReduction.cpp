#include "mesh/NaTPolyMeshReduction.h"

#include <cmath>

#include "mesh/NaReductionLimits.h"

namespace {

NaTPolyMesh_VertAddedDataForReduction* vertRecord(const NaTSolidBase_PointTag_tag<char>* p) {
    return static_cast<NaTPolyMesh_VertAddedDataForReduction*>(p->addedData);
}

}  // namespace

void NaTPolyMesh_VertAddedDataForReduction::moveMergedPoints(const Na3DPoint& position) {
    for (NaTSolidBase_PointTag_tag<char>* q : mergedPoints) {
        q->x = position.x;
        q->y = position.y;
        q->z = position.z;
        NaTPolyMesh_VertAddedDataForReduction* r = vertRecord(q);
        r->busy = true;
        r->moveMergedPoints(position);
        r->busy = false;
    }
}

bool reductionCandidateLess(const NaTPolyMeshReductionCandidate& x,
                            const NaTPolyMeshReductionCandidate& y) {
    if (x.error != y.error) return x.error < y.error;
    const double lx = (*x.side->end - *x.side->start).squaredLength();
    const double ly = (*y.side->end - *y.side->start).squaredLength();
    return lx < ly;
}

bool NaTPolyMeshReductionRecord::appendStep(int moved, int target) {
    offsets.emplace_back(0.0, 0.0, 0.0);
    movedPoints.push_back(moved);
    targetPoints.push_back(target);
    return true;
}

void setTriangleQuadric(NaTSolidBase_TriangleTag_tag<char>* triangle) {
    auto* r = static_cast<NaTPolyMesh_TriAddedDataForReduction*>(triangle->addedData);
    const Na3DTriangle t = triangle->geometry();
    Na3DPoint n = t.getNormal();
    // Without a plane, judged against the triangle's own sides (naReductionWithoutPlane), so that
    // the triangles of a small model keep theirs.
    if (naReductionWithoutPlane(n, t.getPoint0(), t.getPoint1(), t.getPoint2())) {
        for (float& q : r->quadric) q = 0.0f;
        return;
    }
    n = n * (1.0 / n.length());
    const double a = n.x, b = n.y, c = n.z;
    const double d = -(a * t.getPoint0().x + b * t.getPoint0().y + c * t.getPoint0().z);
    const double q[10] = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
    for (int i = 0; i < 10; ++i) r->quadric[i] = static_cast<float>(q[i]);
}

double getCollapseError(const NaTSolidBase_SideTag_tag<char>* side, bool end) {
    const Na3DPoint p = end ? *side->end : *side->start;
    const NaTSolidBase_PointTag_tag<char>* o = end ? side->start : side->end;
    const NaTPolyMesh_VertAddedDataForReduction* r = vertRecord(o);
    // Merged-into links end at a point that stands for itself.
    for (size_t guard = 0; r->mergedInto && guard < 1u << 20; ++guard)
        r = vertRecord(r->mergedInto);
    // Measured from the removed point, through which the planes of its triangles pass: the
    // planes' offsets from the origin, and the rounding that grows with them, drop out.
    const double x = p.x - o->x, y = p.y - o->y, z = p.z - o->z;
    double error = 0.0;
    for (const NaTSolidBase_TriangleTag_tag<char>* t : r->triangles) {
        const float* q =
            static_cast<const NaTPolyMesh_TriAddedDataForReduction*>(t->addedData)->quadric;
        const double aa = q[0], ab = q[1], ac = q[2], bb = q[4], bc = q[5], cc = q[7];
        error += x * (x * aa + y * ab + z * ac) + y * (x * ab + y * bb + z * bc) +
                 z * (x * ac + y * bc + z * cc);
    }
    return error;
}
