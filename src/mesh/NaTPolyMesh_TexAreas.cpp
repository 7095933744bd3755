// Per-texture vertex and index lists for the exchange formats: one area per texture (the
// untextured triangles first), a mesh point repeated only where the texture coordinates around
// it jump.
#include <cmath>
#include <set>

#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMeshOperations.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

// Scratch record of one triangle: vertex[k] is corner k's index in the vertex lists of its area,
// -1 until assigned.
class NaTPolyMesh_AddedDataForGetSameTexAreaData : public NaTSolidBase_AddedData {
public:
    int vertex[3] = {-1, -1, -1};
    const NaTriangleTexCoords* coords = nullptr;
    int area = 0;
};

// A point's index in m_points, so that a corner's tag leads to its number without a search.
class PointNumber : public NaTSolidBase_AddedData {
public:
    explicit PointNumber(int i) : index(i) {}
    int index;
};

NaTPolyMesh_AddedDataForGetSameTexAreaData* rec(const Tri* t) {
    return static_cast<NaTPolyMesh_AddedDataForGetSameTexAreaData*>(t->addedData);
}

// Null both without coordinates and with coordinates that name no texture, so both kinds land in
// the untextured area.
NaOpenGLTexture* textureOf(const Tri* t) {
    const NaTriangleTexCoords* c = rec(t)->coords;
    return c ? c->texture : nullptr;
}

int cornerAt(const Tri* t, const Point* p) {
    for (int k = 0; k < 3; ++k)
        if (t->getCorner(k) == p) return k;
    return -1;
}

}  // namespace

// Works in three passes: assign each triangle its area, walk the fan around each point to number
// its corners, then number the corners left over and write the triangle lists. It overwrites the
// addedData slots of the triangles and points, so no other algorithm's records may be in them.
void NaTPolyMesh::GetSameTexAreaData(std::vector<std::vector<int>>& vertexPoints,
                                     std::vector<std::vector<float>>& vertexU,
                                     std::vector<std::vector<float>>& vertexV,
                                     std::vector<std::vector<int>>& corner0,
                                     std::vector<std::vector<int>>& corner1,
                                     std::vector<std::vector<int>>& corner2,
                                     std::vector<std::vector<int>>& areaTriangles,
                                     const std::vector<NaTriangleTexCoords*>* channel) {
    const int nT = getTriangleCount();
    // An empty mesh leaves the output lists as they were passed in, not emptied.
    if (nT == 0) return;

    // ---- Records, the distinct textures (null, the untextured area, sorts first) and point
    // numbers.
    std::vector<NaTPolyMesh_AddedDataForGetSameTexAreaData> records(static_cast<size_t>(nT));
    std::set<NaOpenGLTexture*> textures;
    for (int i = 0; i < nT; ++i) {
        auto& r = records[static_cast<size_t>(i)];
        // Triangles beyond the end of a short channel keep null coords and count as untextured.
        if (channel && static_cast<size_t>(i) < channel->size()) r.coords = (*channel)[i];
        m_triangles[i]->addedData = &r;
        textures.insert(textureOf(m_triangles[i]));
    }
    for (size_t i = 0; i < m_points.size(); ++i)
        m_points[i]->addedData = new PointNumber(static_cast<int>(i));
    // Needs the finished set, since a texture found later can shift the positions: if A sorts
    // before B, null, A and B give areas 0, 1 and 2, but without null A is 0 and B is 1.
    for (Tri* t : m_triangles)
        rec(t)->area =
            static_cast<int>(std::distance(textures.begin(), textures.find(textureOf(t))));
    const size_t areas = textures.size();
    for (auto* out : {&vertexPoints, &corner0, &corner1, &corner2, &areaTriangles})
        out->assign(areas, {});
    vertexU.assign(areas, {});
    vertexV.assign(areas, {});

    auto uvAt = [](const Tri* t, int k, float& u, float& v) {
        const NaTriangleTexCoords* c = rec(t)->coords;
        if (c && c->texture) {
            u = c->u[k];
            v = c->v[k];
        } else {
            u = v = 0.0f;
        }
    };
    auto newVertex = [&](Tri* t, int k, int pointNumber) {
        const int a = rec(t)->area;
        float u, v;
        uvAt(t, k, u, v);
        vertexPoints[a].push_back(pointNumber);
        vertexU[a].push_back(u);
        vertexV[a].push_back(v);
        rec(t)->vertex[k] = static_cast<int>(vertexPoints[a].size()) - 1;
    };
    // Continuity across the side (P, Q) of two triangles: both untextured, or one texture with
    // equal coordinates (strictly within NaEpsilon) at both ends.
    auto continuous = [&](const Tri* m, const Tri* n, const Point* p, const Point* q) {
        NaOpenGLTexture* tm = textureOf(m);
        NaOpenGLTexture* tn = textureOf(n);
        if (!tm && !tn) return true;
        if (tm != tn) return false;
        for (const Point* x : {p, q}) {
            const int km = cornerAt(m, x), kn = cornerAt(n, x);
            if (km < 0 || kn < 0) return false;
            const NaTriangleTexCoords* a = rec(m)->coords;
            const NaTriangleTexCoords* b = rec(n)->coords;
            // Negated less-than, so that a NaN coordinate counts as a jump.
            if (!(std::fabs(a->u[km] - b->u[kn]) < NaEpsilon) ||
                !(std::fabs(a->v[km] - b->v[kn]) < NaEpsilon))
                return false;
        }
        return true;
    };

    // ---- One output vertex per run of continuous triangles around each point.
    std::vector<TriangleIterator> fan;
    for (Point* P : m_points) {
        fan.clear();
        getTrianglesAroundPoint(fan, {P, this, -1});
        if (fan.empty()) continue;
        const int pointNumber = static_cast<PointNumber*>(P->addedData)->index;
        // J is the triangle the numbering starts from. At an open side it is the triangle before
        // the gap, at a jump the one just past it. Starting in the middle of a run in a closed fan
        // would give that run one vertex at the start and another when the walk comes round.
        Tri* J = nullptr;
        for (const TriangleIterator& it : fan) {
            Tri* M = it.tag;
            const int k = cornerAt(M, P);
            if (k < 0) continue;
            const auto* leaving = M->sides[k];
            Tri* N = leaving->otherTriangle(M);
            if (!N) {
                J = M;
                break;
            }
            if (!continuous(M, N, P, M->sideEnd(k))) {
                J = N;
                break;
            }
        }
        if (!J) J = fan.front().tag;
        const int kJ = cornerAt(J, P);
        if (kJ < 0) continue;
        newVertex(J, kJ, pointNumber);

        // Walks from J across the sides leaving P (forward) or arriving at P (backward).
        auto walk = [&](bool forward) {
            Tri* current = J;
            NaOpenGLTexture* texture = textureOf(J);
            float u, v;
            uvAt(J, kJ, u, v);
            for (size_t guard = 0; guard <= m_triangles.size(); ++guard) {
                const int k = cornerAt(current, P);
                // Side k leaves corner k and side (k + 2) % 3 arrives there: for k = 0 that is
                // side 2, from corner 2 to corner 0.
                const auto* side = current->sides[forward ? k : (k + 2) % 3];
                Tri* next = side->otherTriangle(current);
                if (!next) return true;  // met an open side
                if (next == J) return false;
                const int kn = cornerAt(next, P);
                if (kn < 0) return false;
                const NaTriangleTexCoords* c = rec(next)->coords;
                bool continues;
                if (!c)
                    continues = texture == nullptr;
                else
                    continues = texture && texture == c->texture &&
                                std::fabs(c->u[kn] - u) <= NaEpsilon &&
                                std::fabs(c->v[kn] - v) <= NaEpsilon;
                if (continues && rec(next)->area == rec(current)->area) {
                    // On the forward walk the current run's vertex is the last one pushed into its
                    // area, so the size less one names it: with 5 vertices there, the corner gets
                    // 4.
                    rec(next)->vertex[kn] =
                        static_cast<int>(vertexPoints[rec(next)->area].size()) - 1;
                } else {
                    newVertex(next, kn, pointNumber);
                    // The reference changes only when a new vertex is made. Later triangles are
                    // compared with the run's first one, not with their neighbour, so small
                    // differences cannot add up along a run.
                    texture = textureOf(next);
                    uvAt(next, kn, u, v);
                }
                current = next;
            }
            return false;
        };
        // Only an open side leaves triangles behind J to visit; a walk that came back to J has
        // been all the way round.
        if (walk(true)) walk(false);
    }

    // ---- Corners no walk reached, then the triangle lists.
    for (int i = 0; i < nT; ++i) {
        Tri* t = m_triangles[i];
        auto* r = rec(t);
        // A point where several fans meet has only its incident triangle's fan walked. Each corner
        // still at -1 gets a vertex of its own here, so no -1 reaches the corner lists.
        for (int k = 0; k < 3; ++k)
            if (r->vertex[k] < 0)
                newVertex(t, k, static_cast<PointNumber*>(t->getCorner(k)->addedData)->index);
        corner0[r->area].push_back(r->vertex[0]);
        corner1[r->area].push_back(r->vertex[1]);
        corner2[r->area].push_back(r->vertex[2]);
        // Entry j of the three corner lists belongs to the mesh triangle named by entry j here.
        areaTriangles[r->area].push_back(i);
    }
    // The triangle records belong to the local vector and are only detached, while the point
    // numbers came from new and must be deleted.
    for (Tri* t : m_triangles) t->addedData = nullptr;
    for (Point* p : m_points) {
        delete p->addedData;
        p->addedData = nullptr;
    }
}
