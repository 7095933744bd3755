// One step of corner-cutting subdivision on the chosen part: a face point per triangle leaning
// towards its flatter sides, an edge point per side between two chosen triangles, inner
// vertices moved halfway towards their face points, and the chosen triangles rebuilt from them.
#include <cmath>

#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "mesh/NaMeshWorkFrame.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "mesh/NaTPolyMesh_SplitPatterns.h"

namespace {

using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

class NaTPolyMesh_VertAddedDataForCutCorner : public NaTSolidBase_AddedData {
public:
    // Starts as the point's own position and stays there unless the vertex step moves it, so the
    // rebuild can read it for moved and unmoved corners alike. The mesh point itself is not
    // touched before the rebuild, which keeps the face, edge and vertex steps working from the old
    // shape.
    Na3DPoint position;
    // Cleared when a triangle around the point is not processed or a side around it is open. The
    // ends of an uncut side are therefore pinned, and that side stays exactly where its neighbour
    // expects it.
    bool movable = true;
};

// Shared by the two triangles of a side, so both see the same edge point and the same cut decision
// and their replacements meet without a gap.
class NaTPolyMesh_EdgeAddedDataForCutCorner : public NaTSolidBase_AddedData {
public:
    Na3DPoint edgePoint;
    // The second normal and the second opposite corner are filled only when the side has a second
    // triangle; facePoint skips open sides before reading them.
    Na3DPoint normal1, normal2;
    Na3DPoint opposite1, opposite2;
    bool cut = true;
};

class NaTPolyMesh_TAddedDataForCutCorner : public NaTSolidBase_AddedData {
public:
    Na3DPoint facePoint;
    // Only carried along: the bit is handed to the triangles that replace this one. Which
    // triangles are rebuilt depends on toProcess and the cut sides.
    bool selected = false;
    bool toProcess = false;
};

NaTPolyMesh_VertAddedDataForCutCorner* vrec(const Point* p) {
    return static_cast<NaTPolyMesh_VertAddedDataForCutCorner*>(p->addedData);
}
NaTPolyMesh_EdgeAddedDataForCutCorner* srec(const Side* s) {
    return static_cast<NaTPolyMesh_EdgeAddedDataForCutCorner*>(s->addedData);
}
NaTPolyMesh_TAddedDataForCutCorner* trec(const Tri* t) {
    return static_cast<NaTPolyMesh_TAddedDataForCutCorner*>(t->addedData);
}

// An open side has no fold angle, so it weighs as much as a fold of pi/2 would under the 1/theta
// rule, about 0.64.
constexpr double kOpenSideWeight = 2.0 / 3.14159265358979323846;

// Where side k of t crosses the line through the corners opposite it (in t and across it);
// the side's midpoint when the two lines are parallel.
Na3DPoint crossingOnSide(const Tri* t, int k) {
    // Only the side's record enters the result, not the rest of t. Two neighbours that both pick
    // this side get the same point, which the equality tests on face and edge points later rely
    // on. The side needs a second triangle, as flat sides have.
    const Side* s = t->sides[k];
    const Na3DSegment side(*s->start, *s->end);
    const Na3DSegment across(srec(s)->opposite1, srec(s)->opposite2);
    Na3DPoint x;
    if (intersectLines(x, side, across)) return x;
    return s->midpoint();
}

// Averages the side midpoints, each weighted by 1/theta for the angle theta between the normals
// across it: 0.1 gives 10, 1.0 gives 1, so the point leans towards the flatter side. A flat side
// would divide by zero, hence the separate cases by number of flat sides.
Na3DPoint facePoint(const Tri* t) {
    double weight[3] = {0, 0, 0};
    bool flat[3] = {false, false, false};
    int flats = 0;
    Na3DPoint mid[3];
    double length[3];
    for (int k = 0; k < 3; ++k) {
        const Side* s = t->sides[k];
        mid[k] = s->midpoint();
        length[k] = (*s->end - *s->start).length();
        if (!s->secondTriangle) {
            weight[k] = kOpenSideWeight;
            continue;
        }
        double theta = 0;
        // A side beside a degenerate triangle (no normal) counts as flat.
        if (!getAngleBetween(theta, srec(s)->normal1, srec(s)->normal2)) theta = 0;
        if (theta < NaEpsilon) {
            flat[k] = true;
            ++flats;
        } else {
            weight[k] = 1.0 / theta;
        }
    }
    // Each weight is positive here, so the sum can be divided by. With three open sides the
    // weights are equal and the result is the centroid.
    if (flats == 0) {
        const double w = weight[0] + weight[1] + weight[2];
        return (mid[0] * weight[0] + mid[1] * weight[1] + mid[2] * weight[2]) * (1.0 / w);
    }
    if (flats == 1) {
        const int k = flat[0] ? 0 : (flat[1] ? 1 : 2);
        return crossingOnSide(t, k);
    }
    // k is the one side that is not flat; a and b are the flat ones. The longer of them takes the
    // point, and lengths within NaEpsilon of each other give the middle between their midpoints.
    if (flats == 2) {
        const int k = !flat[0] ? 0 : (!flat[1] ? 1 : 2);
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        if (length[a] > length[b] + NaEpsilon) return crossingOnSide(t, a);
        if (length[b] > length[a] + NaEpsilon) return crossingOnSide(t, b);
        return (mid[a] + mid[b]) * 0.5;
    }
    // With three flat sides only a single clearly longest side takes the point: lengths 5, 4, 3
    // pick the 5, while 5, 5, 3 pick none and fall through to the centroid.
    for (int k = 0; k < 3; ++k)
        if (length[k] > length[(k + 1) % 3] + NaEpsilon &&
            length[k] > length[(k + 2) % 3] + NaEpsilon)
            return crossingOnSide(t, k);
    return (mid[0] + mid[1] + mid[2]) * (1.0 / 3.0);
}

// Looks for the same point object first, then for a corner at an equal position; -1 when neither
// exists, which the caller skips.
int cornerOf(const Tri* t, const Point* p) {
    for (int k = 0; k < 3; ++k)
        if (t->getCorner(k) == p) return k;
    for (int k = 0; k < 3; ++k)
        if (*t->getCorner(k) == *p) return k;
    return -1;
}

// The replacement of a processed triangle with at least one cut side.
void replace(std::vector<Na3DTriangle>& out, const bool cut[3], const Na3DPoint V[3],
             const Na3DPoint E[3], const Na3DPoint& F, const Na3DPoint P[3]) {
    // Bit k stands for side k, which runs from corner k to corner k + 1, so E[k] lies between V[k]
    // and V[(k + 1) % 3]. Cuts on sides 0 and 2 give 1 + 4 = 5. The caller keeps triangles without
    // a cut, so mask 0 does not arrive.
    const int mask = (cut[0] ? 1 : 0) | (cut[1] ? 2 : 0) | (cut[2] ? 4 : 0);
    // Dot product of the two old edges leaving corner k: near zero or negative for a right or
    // obtuse corner.
    auto corner = [&](int k) { return dotProduct(P[(k + 1) % 3] - P[k], P[(k + 2) % 3] - P[k]); };
    switch (mask) {
        // One cut side: its edge point is joined to the corner opposite, giving two triangles. The
        // face point plays no part.
        case 1:
            out.emplace_back(V[0], E[0], V[2]);
            out.emplace_back(E[0], V[1], V[2]);
            return;
        case 2:
            out.emplace_back(V[0], V[1], E[1]);
            out.emplace_back(V[0], E[1], V[2]);
            return;
        case 4:
            out.emplace_back(V[0], V[1], E[2]);
            out.emplace_back(V[1], V[2], E[2]);
            return;
        // Two cut sides meeting at V[1]. The uncut side V[2]-V[0] stays whole because the triangle
        // beyond it, if there is one, is not split there. Three triangles are fixed; the rest
        // around V[1] is divided by one of two diagonals.
        case 3: {
            out.emplace_back(V[0], E[0], F);
            out.emplace_back(E[1], V[2], F);
            out.emplace_back(V[2], V[0], F);
            // The diagonal E[0]-E[1] cuts off the corner at V[1]. If F lies inside that cut-off
            // piece, the triangle on F would fold over it, so the diagonal V[1]-F is used instead,
            // as it is for right and obtuse corners.
            const bool first =
                corner(1) < NaEpsilon || isPointInTriangle(F, Na3DTriangle(E[0], V[1], E[1]));
            if (first) {
                out.emplace_back(E[0], V[1], F);
                out.emplace_back(V[1], E[1], F);
            } else {
                out.emplace_back(E[0], E[1], F);
                out.emplace_back(E[0], V[1], E[1]);
            }
            return;
        }
        // The same pattern turned to the shared corner V[0], with side 1 left whole.
        case 5: {
            out.emplace_back(E[0], V[1], F);
            out.emplace_back(V[1], V[2], F);
            out.emplace_back(V[2], E[2], F);
            const bool first =
                corner(0) < NaEpsilon || isPointInTriangle(F, Na3DTriangle(V[0], E[0], E[2]));
            if (first) {
                out.emplace_back(V[0], E[0], F);
                out.emplace_back(E[2], V[0], F);
            } else {
                out.emplace_back(E[0], F, E[2]);
                out.emplace_back(V[0], E[0], E[2]);
            }
            return;
        }
        // The same pattern turned to the shared corner V[2], with side 0 left whole.
        case 6: {
            out.emplace_back(E[2], V[0], F);
            out.emplace_back(V[1], E[1], F);
            out.emplace_back(V[0], V[1], F);
            const bool first =
                corner(2) < NaEpsilon || isPointInTriangle(F, Na3DTriangle(V[2], E[2], E[1]));
            if (first) {
                out.emplace_back(V[2], E[2], F);
                out.emplace_back(E[1], V[2], F);
            } else {
                out.emplace_back(E[1], E[2], F);
                out.emplace_back(V[2], E[2], E[1]);
            }
            return;
        }
        default:
            break;
    }
    // Three cut sides: a face point on an edge point (a flat side) fans from that edge point.
    if (F == E[0]) {
        // E[0] doubles as the face point, so four triangles do: E[0] is joined to V[2], E[1] and
        // E[2], and no triangle of zero area arises between F and E[0].
        out.emplace_back(V[0], E[0], E[2]);
        out.emplace_back(E[0], V[1], E[1]);
        out.emplace_back(E[0], E[1], V[2]);
        out.emplace_back(E[0], V[2], E[2]);
    } else if (F == E[1]) {
        out.emplace_back(V[0], E[1], E[2]);
        out.emplace_back(V[0], E[0], E[1]);
        out.emplace_back(E[0], V[1], E[1]);
        out.emplace_back(E[1], V[2], E[2]);
    } else if (F == E[2]) {
        out.emplace_back(V[0], E[0], E[2]);
        out.emplace_back(E[0], V[1], E[2]);
        out.emplace_back(V[1], E[1], E[2]);
        out.emplace_back(E[1], V[2], E[2]);
    } else {
        splitAllThreeSides(out, V, E, P);
    }
}

}  // namespace

// The selection is input and output: it comes in with a bit per old triangle and leaves with a bit
// per triangle of the rebuilt mesh, in the new order. Old triangle indices no longer hold after
// the call.
void NaTPolyMesh::cutCorner(std::vector<bool>& selection, const std::vector<bool>& toProcess) {
    // The flat sides, the wide corners and the rebuild judge alike at any size (NaMeshWorkFrame).
    const NaMeshWorkFrame<char> frame(*this);
    const int nT = getTriangleCount();
    // An index beyond the end of the list reads as false, so a short or empty list is accepted.
    auto bit = [](const std::vector<bool>& bits, int i) {
        return static_cast<size_t>(i) < bits.size() && bits[static_cast<size_t>(i)];
    };

    // ---- Records.
    std::vector<NaTPolyMesh_VertAddedDataForCutCorner> vertRecs(m_points.size());
    // The record vectors get their full size at once and are not resized, since the mesh elements
    // hold pointers into them.
    std::vector<NaTPolyMesh_EdgeAddedDataForCutCorner> sideRecs(m_sides.size());
    std::vector<NaTPolyMesh_TAddedDataForCutCorner> triRecs(static_cast<size_t>(nT));
    for (size_t i = 0; i < m_points.size(); ++i) {
        vertRecs[i].position = *m_points[i];
        m_points[i]->addedData = &vertRecs[i];
    }
    for (size_t i = 0; i < m_sides.size(); ++i) m_sides[i]->addedData = &sideRecs[i];
    for (int i = 0; i < nT; ++i) {
        auto& r = triRecs[static_cast<size_t>(i)];
        r.selected = bit(selection, i);
        r.toProcess = bit(toProcess, i);
        m_triangles[i]->addedData = &r;
    }
    // The old bits now live in the triangle records; the list is emptied here and refilled during
    // the rebuild.
    selection.clear();

    // ---- Sides: normals and opposite corners of both triangles, and which sides are cut.
    auto opposite = [](const Tri* t, const Side* s) {
        // Side k joins corners k and k + 1, so the corner it does not touch is k + 2, modulo 3.
        return *t->getCorner((t->sideIndexOf(s) + 2) % 3);
    };
    for (Side* s : m_sides) {
        auto* r = srec(s);
        r->normal1 = s->firstTriangle->geometry().getNormal().normalized();
        r->opposite1 = opposite(s->firstTriangle, s);
        if (s->secondTriangle) {
            r->normal2 = s->secondTriangle->geometry().getNormal().normalized();
            r->opposite2 = opposite(s->secondTriangle, s);
        }
        // Both triangles must be processed for a cut. Splitting a side for one of them alone would
        // leave a vertex in the middle of the other's unbroken side.
        if (!s->secondTriangle || !trec(s->firstTriangle)->toProcess ||
            !trec(s->secondTriangle)->toProcess)
            r->cut = false;
    }

    // ---- Face points, then edge points.
    for (Tri* t : m_triangles) trec(t)->facePoint = facePoint(t);
    for (Side* s : m_sides) {
        auto* r = srec(s);
        if (!r->cut) continue;
        const Na3DPoint& f1 = trec(s->firstTriangle)->facePoint;
        const Na3DPoint& f2 = trec(s->secondTriangle)->facePoint;
        // Equal face points mean that both triangles chose the crossing on this side; copying it
        // unblended lets replace find F == E[k]. Otherwise a side midpoint (0, 0, 0) with face
        // points (0, 1, -1) and (0, -1, -1) gives (0, 0, -0.5), which lowers the ridge.
        r->edgePoint = f1 == f2 ? f1 : f1 * 0.25 + s->midpoint() * 0.5 + f2 * 0.25;
    }

    // ---- Vertex points: inner vertices halfway towards the angle-weighted face points.
    std::vector<TriangleIterator> fan;
    std::vector<SideIterator> around;
    for (Point* p : m_points) {
        auto* r = vrec(p);
        fan.clear();
        around.clear();
        getTrianglesAroundPoint(fan, {p, this, -1});
        getSidesAroundPoint(around, {p, this, -1});
        for (const TriangleIterator& t : fan) r->movable = r->movable && trec(t.tag)->toProcess;
        for (const SideIterator& s : around) r->movable = r->movable && s.tag->secondTriangle;
        if (!r->movable || fan.empty()) continue;
        Na3DPoint sum;
        double weights = 0;
        for (const TriangleIterator& it : fan) {
            const int k = cornerOf(it.tag, p);
            if (k < 0) continue;
            double theta = 0;
            const Na3DPoint a = *it.tag->getCorner((k + 1) % 3) - *p;
            const Na3DPoint b = *it.tag->getCorner((k + 2) % 3) - *p;
            if (!getAngleBetween(theta, a, b)) continue;
            // Weighted by the triangle's angle at the point: a corner of 90 degrees counts twice
            // as much as one of 45.
            sum += trec(it.tag)->facePoint * theta;
            weights += theta;
        }
        if (!(weights > 0)) continue;
        const Na3DPoint u = sum * (1.0 / weights);
        // Goes into the record, not the mesh point, because the points handled after this one
        // still measure their angles from the old positions. A point at (0, 0, 4) with average (0,
        // 0, 0) moves to (0, 0, 2).
        if (!(u == *p)) r->position = *p * 0.5 + u * 0.5;
    }

    // ---- New triangles: kept ones first, then the replacements.
    std::vector<Na3DTriangle> kept, made;
    std::vector<bool> keptBits, madeBits;
    for (Tri* t : m_triangles) {
        auto* r = trec(t);
        bool cut[3];
        for (int k = 0; k < 3; ++k) cut[k] = srec(t->sides[k])->cut;
        // The old geometry is right for a kept triangle: either it is not processed or its three
        // sides are uncut, and in both cases its corners are not movable.
        if (!r->toProcess || (!cut[0] && !cut[1] && !cut[2])) {
            kept.push_back(t->geometry());
            keptBits.push_back(r->selected);
            continue;
        }
        Na3DPoint P[3], V[3], E[3];
        for (int k = 0; k < 3; ++k) {
            P[k] = *t->getCorner(k);
            V[k] = vrec(t->getCorner(k))->position;
            E[k] = srec(t->sides[k])->edgePoint;
        }
        const size_t before = made.size();
        replace(made, cut, V, E, r->facePoint, P);
        // Repeats the old triangle's bit for each triangle replace has just appended: two for one
        // cut side, five for two.
        madeBits.insert(madeBits.end(), made.size() - before, r->selected);
    }

    // ---- Rebuild.
    for (Point* p : m_points) p->addedData = nullptr;
    for (Side* s : m_sides) s->addedData = nullptr;
    for (Tri* t : m_triangles) t->addedData = nullptr;
    clear();
    // A bit is stored only when addTriangle reports success; a bit for a refused triangle would
    // shift the ones after it against their triangles.
    for (size_t i = 0; i < kept.size(); ++i)
        if (addTriangle(kept[i], 0)) selection.push_back(keptBits[i]);
    for (size_t i = 0; i < made.size(); ++i)
        if (addTriangle(made[i], 0)) selection.push_back(madeBits[i]);
    lock();
}
