// The Loop step of triangle meshes and the smoothing pass.
#include <algorithm>
#include <cmath>

#include "subdiv/kernel/Na3DSubdivSurface.h"

namespace {

using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

// Holds two passes over the mesh: one replaces each triangle by four, the other works out how far
// each vertex should move to smooth the surface. Both hang scratch records from local vectors on
// addedData. The split computes all new positions from the old ones before it writes any, then
// halves the edges, builds the new triangles from the halves and deletes the old elements last.
// Edges where the face flag changes are treated like the border, so the flags have to follow the
// order of the face list. The smoothing pass moves nothing and returns its result in vertex list
// order.
struct LoopFRec : NaHalfEdgeStructBase_AddedData {
    Na3DPoint point;
    bool flag = false;
};

// One per old half-edge. The edge point is stored on just one of two twins, the one with hasPoint
// set, while the halves and the texture midpoints belong to each half-edge by itself.
struct LoopERec : NaHalfEdgeStructBase_AddedData {
    bool visited = false;
    bool hasPoint = false;
    Na3DPoint point;
    // The half from the origin to the edge vertex; b is the half from there to the end.
    HalfEdge* a = nullptr;
    HalfEdge* b = nullptr;
    Vertex* edgeVertex = nullptr;
    // Midpoint coordinates per channel, taken from this half-edge's own face, so twins may differ
    // where the texture has a seam.
    std::vector<float> mu, mv;
};

LoopFRec* frec(const Face* f) {
    return static_cast<LoopFRec*>(f->addedData);
}
LoopERec* erec(const HalfEdge* h) {
    return static_cast<LoopERec*>(h->addedData);
}

void link(HalfEdge* a, HalfEdge* b) {
    a->nextInLoop = b;
    b->prevInLoop = a;
}

// The other end of a fan entry of v.
Vertex* otherEnd(const HalfEdge* h, const Vertex* v) {
    // A fan entry either leaves v or arrives at it, so the far end is the next origin or its own.
    return h->origin == v ? h->nextInLoop->origin : h->origin;
}

}  // namespace

// On entry flags holds one value per face in list order, and missing entries count as false. On
// return it holds one value per new face, in the new order.
void Na3DSubdivSurface::subdivideLoop(std::vector<bool>& flags) {
    std::vector<Vertex*> verts;
    std::vector<HalfEdge*> hes;
    std::vector<Face*> faces;
    for (Vertex* v = firstVertex(); v; v = v->next) verts.push_back(v);
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) hes.push_back(h);
    for (Face* f = firstFace(); f; f = f->next) {
        // The step is defined for triangles only; anything else is left alone.
        if (sf(f)->cornerCount != 3) return;
        faces.push_back(f);
    }
    const int channels = m_channelCount;
    std::vector<LoopFRec> fr(faces.size());
    std::vector<LoopERec> er(hes.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        Face* f = faces[i];
        f->addedData = &fr[i];
        const HalfEdge* h = f->halfEdge;
        fr[i].point = (pos(h->origin) + pos(h->nextInLoop->origin) + pos(h->prevInLoop->origin)) *
                      (1.0 / 3.0);
        fr[i].flag = i < flags.size() && flags[i];
    }
    // The old values now live in fr; the list is refilled as the new faces are made.
    flags.clear();
    for (size_t i = 0; i < hes.size(); ++i) hes[i]->addedData = &er[i];

    // Edge points and midpoint texture coordinates.
    for (HalfEdge* h : hes) {
        LoopERec* r = erec(h);
        if (r->visited) continue;
        r->visited = true;
        r->hasPoint = true;
        const Na3DPoint& o = pos(h->origin);
        const Na3DPoint& e = pos(endOf(h));
        HalfEdge* t = h->twin;
        // Across a border or a flag change the midpoint keeps the edge line free of the faces
        // beside it. Otherwise three times a face point is the sum of its corners, so the ends
        // weigh 3/8 each and the two far corners 1/8 each. With ends (0,0) and (8,0) and far
        // corners (4,8) and (4,-4) the point is (4,0.5).
        if (!t || frec(t->face)->flag != frec(h->face)->flag)
            r->point = (o + e) * 0.5;
        else
            r->point = (o + e + frec(h->face)->point * 3.0 + frec(t->face)->point * 3.0) * 0.125;
        if (t) {
            erec(t)->visited = true;
            // The twin finds the point through this half-edge when the edge vertex is made.
            erec(t)->hasPoint = false;
        }
    }
    if (channels > 0) {
        for (Face* f : faces) {
            const SFace* s = sf(f);
            if (!naTexArrayHasData(s->texData)) continue;
            // Corner k of the texture arrays belongs to the k-th half-edge of the loop, counted
            // from the face's own.
            HalfEdge* loop[3] = {f->halfEdge, f->halfEdge->nextInLoop, f->halfEdge->prevInLoop};
            for (size_t k = 0; k < 3; ++k) {
                const size_t k1 = (k + 1) % 3;
                LoopERec* r = erec(loop[k]);
                // Channels without data keep zeros, so the arrays can be indexed by any channel.
                r->mu.assign(static_cast<size_t>(channels), 0.0f);
                r->mv.assign(static_cast<size_t>(channels), 0.0f);
                for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
                    const auto& t = s->texData[c];
                    if (!t) continue;
                    r->mu[c] = (t->u[k] + t->u[k1]) * 0.5f;
                    r->mv[c] = (t->v[k] + t->v[k1]) * 0.5f;
                }
            }
        }
    }

    // Vertex points.
    std::vector<Na3DPoint> moved(verts.size());
    std::vector<HalfEdge*> fan;
    for (size_t i = 0; i < verts.size(); ++i) {
        Vertex* v = verts[i];
        const Na3DPoint& p = pos(v);
        moved[i] = p;
        fan.clear();
        getHalfEdgesAroundVertex(fan, v);
        if (fan.empty()) continue;
        int sharp = 0;
        Vertex* ends[2] = {nullptr, nullptr};
        for (HalfEdge* h : fan) {
            const bool border = !h->twin;
            // An edge with a twin turns up twice in the fan, leaving and arriving, so it is
            // counted on the leaving side alone. A border edge has a single half-edge and is
            // counted whichever way it runs.
            const bool flagBorder =
                h->twin && h->origin == v && frec(h->twin->face)->flag != frec(h->face)->flag;
            if (border || flagBorder) {
                if (sharp < 2) ends[sharp] = otherEnd(h, v);
                ++sharp;
            }
        }
        // Where more than two sharp edges meet, the vertex keeps its place.
        if (sharp > 2) continue;
        if (sharp == 2) {
            // Along a sharp line only the two neighbours on that line pull. With p at (4,4) and
            // neighbours (0,0) and (8,0) the result is (4,3).
            moved[i] = (p * 6.0 + pos(ends[0]) + pos(ends[1])) * 0.125;
            continue;
        }
        const size_t k = fan.size();
        const double n = static_cast<double>(k / 2);
        if (n < 1) continue;
        Na3DPoint s;
        for (HalfEdge* h : fan) s += pos(otherEnd(h, v));
        // With twins on all edges, each neighbour was summed once for the leaving and once for the
        // arriving half-edge. For the same reason n is half the fan size.
        s *= 0.5;
        double beta;
        // A fan of 6 means three neighbours. The formula below gives the same value: c is 0.375 -
        // 0.125 = 0.25, and (0.625 - 0.0625) / 3 = 0.1875.
        if (k == 6) {
            beta = 0.1875;
        } else {
            // Six neighbours give c = 0.5 and beta = 0.375 / 6 = 0.0625, which leaves the vertex
            // itself a weight of 0.625.
            const double c = 0.375 + 0.25 * std::cos(6.28318530717959 / n);
            beta = (0.625 - c * c) / n;
        }
        moved[i] = p * (1.0 - n * beta) + s * beta;
    }

    // Halves of the old edges and the edge vertices.
    std::vector<Vertex*> edgeVerts;
    for (HalfEdge* h : hes) {
        LoopERec* r = erec(h);
        HalfEdge* t = h->twin;
        // Twins share one edge vertex: the first of them to come up makes it, the second finds it
        // here.
        Vertex* ev = t ? erec(t)->edgeVertex : nullptr;
        bool made = false;
        if (!ev) {
            ev = newVertex();
            // Without a point of its own the half-edge must have a twin that holds it, so t is not
            // null in that case.
            pos(ev) = r->hasPoint ? r->point : erec(t)->point;
            edgeVerts.push_back(ev);
            made = true;
        }
        r->edgeVertex = ev;
        r->a = newHalfEdge();
        r->a->origin = h->origin;
        r->b = newHalfEdge();
        r->b->origin = ev;
        if (made) ev->halfEdge = r->b;
    }
    // A pass of its own, as both sides need their halves first. The first half of h lies against
    // the second half of its twin.
    for (HalfEdge* h : hes) {
        if (!h->twin) continue;
        erec(h)->a->twin = erec(h->twin)->b;
        erec(h)->b->twin = erec(h->twin)->a;
    }
    for (size_t i = 0; i < verts.size(); ++i) {
        // All edge and vertex points are fixed by now, so overwriting positions is harmless. The
        // vertex also moves on to the half that still leaves it, as the old half-edge gets
        // deleted.
        pos(verts[i]) = moved[i];
        if (verts[i]->halfEdge) verts[i]->halfEdge = erec(verts[i]->halfEdge)->a;
    }

    // Four triangles per old triangle.
    std::vector<HalfEdge*> inner;
    std::vector<Face*> newFaces;
    for (Face* f : faces) {
        HalfEdge* h[3] = {f->halfEdge, f->halfEdge->nextInLoop, f->halfEdge->prevInLoop};
        const SFace* old = sf(f);
        const bool flag = frec(f)->flag;
        HalfEdge* J[3];
        std::vector<SFace*> made;
        for (int k = 0; k < 3; ++k) {
            LoopERec* rk = erec(h[k]);
            // The edge that arrives at corner k; for k = 0 that is edge 2.
            LoopERec* rp = erec(h[(k + 2) % 3]);
            HalfEdge* I = newHalfEdge();
            I->origin = rk->edgeVertex;
            HalfEdge* Jk = newHalfEdge();
            Jk->origin = rp->edgeVertex;
            I->twin = Jk;
            Jk->twin = I;
            inner.push_back(I);
            inner.push_back(Jk);
            J[k] = Jk;
            SFace* q = sf(newFace());
            // The corner triangle runs from corner k to the middle of its leaving edge, across to
            // the middle of the arriving edge and back. Jk is the reverse of the crossing side and
            // goes to the middle triangle.
            link(rk->a, I);
            link(I, rp->b);
            link(rp->b, rk->a);
            rk->a->face = I->face = rp->b->face = q;
            q->halfEdge = rk->a;
            made.push_back(q);
        }
        SFace* mid = sf(newFace());
        // J[1] starts at the middle of edge 0 and ends at that of edge 1, so the loop order is 1,
        // 2, 0. Starting the face at J[1] makes its corners match the texture order of edges 0, 1,
        // 2 below.
        link(J[1], J[2]);
        link(J[2], J[0]);
        link(J[0], J[1]);
        J[0]->face = J[1]->face = J[2]->face = mid;
        mid->halfEdge = J[1];
        made.push_back(mid);
        for (size_t m = 0; m < made.size(); ++m) {
            SFace* q = made[m];
            q->cornerCount = 3;
            q->subMaterial = old->subMaterial;
            if (channels > 0) q->texData = emptyTexArray();
            // Pushed in the order in which the faces are appended, three corners and then the
            // middle, so entry i still belongs to face i.
            flags.push_back(flag);
            if (channels == 0 || !naTexArrayHasData(old->texData)) continue;
            for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
                const auto& t = old->texData[c];
                if (!t) continue;
                std::vector<float> u, v;
                if (m < 3) {
                    const LoopERec* rk = erec(h[m]);
                    const LoopERec* rp = erec(h[(m + 2) % 3]);
                    // The order corner, leaving midpoint, arriving midpoint follows the loop a, I,
                    // b. Corner values 0, 1, 0 give 0, 0.5, 0 for the first triangle and 0.5, 0.5,
                    // 0 for the middle one.
                    u = {t->u[m], rk->mu[c], rp->mu[c]};
                    v = {t->v[m], rk->mv[c], rp->mv[c]};
                } else {
                    u = {erec(h[0])->mu[c], erec(h[1])->mu[c], erec(h[2])->mu[c]};
                    v = {erec(h[0])->mv[c], erec(h[1])->mv[c], erec(h[2])->mv[c]};
                }
                q->texData[c] = std::make_unique<Na3DSubdivSurface_TexData>(
                    t->texture, std::move(u), std::move(v));
            }
        }
        for (SFace* q : made) newFaces.push_back(q);
    }

    // The halves are reached through the old half-edges, so they are gathered before those are
    // deleted.
    std::vector<HalfEdge*> halves;
    for (HalfEdge* h : hes) {
        halves.push_back(erec(h)->a);
        halves.push_back(erec(h)->b);
    }
    for (HalfEdge* h : hes) {
        unlinkHalfEdge(h);
        delete h;
    }
    for (Face* f : faces) {
        unlinkFace(f);
        delete f;
    }
    for (HalfEdge* h : halves) appendHalfEdge(h);
    for (HalfEdge* h : inner) appendHalfEdge(h);
    for (Face* f : newFaces) appendFace(f);
    for (Vertex* v : edgeVerts) appendVertex(v);
}

// Gives half the way from each vertex to its smoothed position, one entry per vertex in list
// order, and leaves the positions to the caller.
void Na3DSubdivSurface::smoothOnce(std::vector<Na3DPoint>& displacements) {
    std::vector<Face*> faces;
    for (Face* f = firstFace(); f; f = f->next) faces.push_back(f);
    std::vector<LoopFRec> fr(faces.size());
    std::vector<HalfEdge*> loop;
    for (size_t i = 0; i < faces.size(); ++i) {
        faces[i]->addedData = &fr[i];
        loop.clear();
        getFaceHalfEdges(loop, faces[i]);
        Na3DPoint s;
        for (HalfEdge* h : loop) s += pos(h->origin);
        fr[i].point = s * (1.0 / static_cast<double>(loop.size()));
    }
    displacements.clear();
    displacements.reserve(static_cast<size_t>(vertexCount()));
    std::vector<HalfEdge*> fan;
    for (Vertex* v = firstVertex(); v; v = v->next) {
        fan.clear();
        getHalfEdgesAroundVertex(fan, v);
        const Na3DPoint& p = pos(v);
        Na3DPoint q;
        int f = 0;
        Na3DPoint weighted, borderSum;
        double weight = 0.0;
        bool border = false;
        for (HalfEdge* h : fan) {
            if (h->origin == v) {
                q += frec(h->face)->point;
                ++f;
            }
            const Na3DPoint& w = pos(otherEnd(h, v));
            // An inner edge comes up twice in the fan and a border edge once, so weights of 0.5
            // and 1 count each neighbour once.
            if (h->twin) {
                weighted += w * 0.5;
                weight += 0.5;
            } else {
                weighted += w;
                weight += 1.0;
                borderSum += w;
                border = true;
            }
        }
        // A vertex without faces has nothing to move towards.
        if (f == 0 || weight <= 0.0) {
            // A zero entry keeps the result in step with the vertex list.
            displacements.emplace_back();
            continue;
        }
        q *= 1.0 / f;
        // The vertex plus the mean of its neighbours, which is twice the mean of the edge
        // midpoints. On the border only the two border neighbours count, so the rim is not drawn
        // inwards by this term.
        const Na3DPoint twoR = border ? p + borderSum * 0.5 : p + weighted * (1.0 / weight);
        // The weights add up to 1 for any face count. Four faces give (2 + 1 + 1) / 4, and with
        // fewer than three the vertex term drops out and the divisor stays 3.
        const Na3DPoint moved =
            (twoR + q + p * static_cast<double>(std::max(f - 3, 0))) * (1.0 / std::max(f, 3));
        displacements.push_back((moved - p) * 0.5);
    }
    // fr ends with this method, so the faces must not keep pointers into it.
    for (Face* f : faces) f->addedData = nullptr;
}
