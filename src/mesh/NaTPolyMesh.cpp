#include "mesh/NaTPolyMesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "foundation/NaAngleTables.h"

namespace {

// calcNVectors' record on every triangle.
class NaTPolyMesh_VertAddedDataForNVectors : public NaTSolidBase_AddedData {
public:
    int index = 0;
    Na3DPoint normal;
    double angles[3] = {0, 0, 0};
};

// GetEdgeDivData's record on every side: its division parameter, -1 when not divided.
class NaTPolyMesh_EAddedData_GetEdgeDivData : public NaTSolidBase_AddedData {
public:
    double parameter = -1.0;
};

using Tri = NaTSolidBase_TriangleTag_tag<char>;

NaTPolyMesh_VertAddedDataForNVectors* normalRecord(const Tri* t) {
    return static_cast<NaTPolyMesh_VertAddedDataForNVectors*>(t->addedData);
}

// The angle between two unit sides at a corner, from the arc cosine table. Below about 3e-4
// radians the cosine rounds to 1 as a float and the table gives 0: the corners of a fan of tens of
// thousands of triangles would then weigh nothing and their sum vanish, so such an angle is taken
// in doubles.
double cornerAngle(const Na3DPoint& a, const Na3DPoint& b) {
    const double table = acosByTable(static_cast<float>(dotProduct(a, b)));
    if (table != 0.0) return table;
    return std::atan2(crossProduct(a, b).length(), dotProduct(a, b));
}

}  // namespace

void NaTPolyMesh::calcNVectors(std::vector<float>& normals, double smoothingAngle) const {
    const double cosLimit = std::cos((smoothingAngle - NaEpsilon * 1000) * 0.0174532925199433);
    for (int i = 0; i < getTriangleCount(); ++i) {
        Tri* t = m_triangles[i];
        auto* r = new NaTPolyMesh_VertAddedDataForNVectors;
        r->index = i;
        const Na3DPoint p[3] = {*t->getCorner(0), *t->getCorner(1), *t->getCorner(2)};
        Na3DPoint d[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
        // A side has no direction when it is too short beside the triangle's longest side, not
        // beside a fixed length: the sides of a small triangle are scaled by a power of two
        // (exactly, so the unit vectors keep every bit) until the longest is at least 1.
        const double longest =
            std::max({d[0].squaredLength(), d[1].squaredLength(), d[2].squaredLength()});
        if (longest < 1 && longest > 0x1p-1000) {
            const double up = std::ldexp(1.0, (1 - std::ilogb(longest)) / 2);
            for (Na3DPoint& v : d) v = v * up;
        }
        const Na3DPoint e[3] = {d[0].normalized(), d[1].normalized(), d[2].normalized()};
        r->normal = crossProduct(e[2], e[0]).normalized();
        r->angles[0] = cornerAngle(-e[2], e[0]);
        r->angles[1] = cornerAngle(-e[0], e[1]);
        r->angles[2] = cornerAngle(-e[1], e[2]);
        t->addedData = r;
    }
    normals.assign(static_cast<size_t>(getTriangleCount()) * 9, 0.0f);
    // Which corners a group has written: a group whose weighted sum vanishes writes the zero
    // normal, and taking that for "not yet written" would walk its whole fan again from each
    // of its corners.
    std::vector<bool> written(static_cast<size_t>(getTriangleCount()) * 3, false);
    std::vector<std::pair<const Tri*, int>> members;
    for (const Tri* c : m_triangles) {
        for (int K = 0; K < 3; ++K) {
            if (written[static_cast<size_t>(normalRecord(c)->index) * 3 + K]) continue;
            members.assign(1, {c, K});
            Na3DPoint sum = normalRecord(c)->normal * normalRecord(c)->angles[K];
            bool closed = false;
            // Across the leaving sides, comparing each neighbour with the previous one.
            const Tri* u = c;
            int k = K;
            Na3DPoint prev = normalRecord(c)->normal;
            for (int guard = 0; guard < getTriangleCount(); ++guard) {
                const auto* side = u->sides[k];
                const Tri* v = side->otherTriangle(u);
                if (!v) break;
                if (v == c) {
                    closed = true;
                    break;
                }
                if (!(dotProduct(prev, normalRecord(v)->normal) > cosLimit)) break;
                const int kv = (v->sideIndexOf(side) + 1) % 3;
                sum += normalRecord(v)->normal * normalRecord(v)->angles[kv];
                prev = normalRecord(v)->normal;
                members.emplace_back(v, kv);
                u = v;
                k = kv;
            }
            // Across the arriving sides.
            u = c;
            k = K;
            prev = normalRecord(c)->normal;
            for (int guard = 0; !closed && guard < getTriangleCount(); ++guard) {
                const auto* side = u->sides[(k + 2) % 3];
                const Tri* v = side->otherTriangle(u);
                if (!v || v == c) break;
                if (!(dotProduct(prev, normalRecord(v)->normal) > cosLimit)) break;
                const int kv = v->sideIndexOf(side);
                sum += normalRecord(v)->normal * normalRecord(v)->angles[kv];
                prev = normalRecord(v)->normal;
                members.emplace_back(v, kv);
                u = v;
                k = kv;
            }
            const Na3DPoint n = sum.normalized();
            for (const auto& [t, corner] : members) {
                const size_t to = static_cast<size_t>(normalRecord(t)->index) * 9 + 3 * corner;
                normals[to] = static_cast<float>(n.x);
                normals[to + 1] = static_cast<float>(n.y);
                normals[to + 2] = static_cast<float>(n.z);
                written[static_cast<size_t>(normalRecord(t)->index) * 3 + corner] = true;
            }
        }
    }
    for (Tri* t : m_triangles) {
        delete t->addedData;
        t->addedData = nullptr;
    }
}

void NaTPolyMesh::getPartSelectionVertices(std::vector<int>& out,
                                           const std::vector<bool>& selection) const {
    out.clear();
    if (selection.empty()) return;
    std::unordered_set<const PointTag*> selected;
    for (int i = 0; i < getTriangleCount() && i < static_cast<int>(selection.size()); ++i)
        if (selection[i])
            for (int k = 0; k < 3; ++k) selected.insert(m_triangles[i]->getCorner(k));
    for (int i = 0; i < getPointCount(); ++i)
        if (selected.count(m_points[i])) out.push_back(i);
}

bool NaTPolyMesh::getPartBoundaryCentre(Na3DPoint& out, const std::vector<bool>& selection) const {
    std::unordered_set<const TriangleTag*> selected;
    for (int i = 0; i < getTriangleCount() && i < static_cast<int>(selection.size()); ++i)
        if (selection[i]) selected.insert(m_triangles[i]);
    std::unordered_set<const PointTag*> border;
    for (const SideTag* s : m_sides) {
        if (!s->secondTriangle) continue;
        if (selected.count(s->firstTriangle) != selected.count(s->secondTriangle)) {
            border.insert(s->start);
            border.insert(s->end);
        }
    }
    if (border.empty()) return false;
    Na3DPoint sum;
    // In point-list order, so that the rounding does not depend on hashing.
    for (const PointTag* p : m_points)
        if (border.count(p)) sum += *p;
    out = sum * (1.0 / static_cast<double>(border.size()));
    return true;
}

void NaTPolyMesh::GetEdgeDivData(std::vector<int>& triangles, std::vector<int>& codes,
                                 std::vector<double>& p0, std::vector<double>& p1,
                                 std::vector<double>& p2, const std::vector<int>& sideIndices,
                                 const std::vector<double>& parameters) const {
    for (SideTag* s : m_sides) s->addedData = new NaTPolyMesh_EAddedData_GetEdgeDivData;
    auto param = [](const SideTag* s) {
        return static_cast<NaTPolyMesh_EAddedData_GetEdgeDivData*>(s->addedData)->parameter;
    };
    for (size_t j = 0; j < sideIndices.size() && j < parameters.size(); ++j)
        if (sideIndices[j] >= 0 && sideIndices[j] < getSideCount())
            static_cast<NaTPolyMesh_EAddedData_GetEdgeDivData*>(m_sides[sideIndices[j]]->addedData)
                ->parameter = parameters[j];
    std::vector<double>* lists[3] = {&p0, &p1, &p2};
    for (int i = 0; i < getTriangleCount(); ++i) {
        const TriangleTag* t = m_triangles[i];
        const double p[3] = {param(t->sides[0]), param(t->sides[1]), param(t->sides[2])};
        if (p[0] < 0 && p[1] < 0 && p[2] < 0) continue;
        int code = 0;
        for (int k = 0; k < 3; ++k) {
            if (p[k] > 0) {
                code |= 1 << k;
                lists[k]->push_back(t->sides[k]->firstTriangle == t ? p[k] : 1.0 - p[k]);
            } else {
                lists[k]->push_back(-1.0);
            }
        }
        triangles.push_back(i);
        codes.push_back(code);
    }
    for (SideTag* s : m_sides) {
        delete s->addedData;
        s->addedData = nullptr;
    }
}
