// The Doo-Sabin step.
#include "subdiv/kernel/Na3DSubdivSurface.h"

namespace {

using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

// Replaces the mesh by its next Doo-Sabin refinement, in which old faces shrink, old edges become
// quads and old vertices become faces. Scratch records in local vectors hang on addedData and
// carry results from phase to phase: first the new points, then the shrunken faces with their
// reverse half-edges, which the edge quads pick up, then the quads' free sides, which the vertex
// faces take as twins. The phases have to run in that order. The loop links of the old half-edges
// stay intact until the end, because turning around a vertex still reads them.
struct DSFRec : NaHalfEdgeStructBase_AddedData {
    Na3DPoint point;
};

// Per half-edge: its corner point (or quarter point for an outside half-edge), the X half-edge
// that leaves that point in its face, and the E-face half-edge kept for the V-faces.
struct DSERec : NaHalfEdgeStructBase_AddedData {
    Vertex* point = nullptr;
    // Stays null on an outside half-edge, which has no face to hold an X.
    HalfEdge* x = nullptr;
    // Doubles as the mark that the edge has its E-face, since both halves get theirs in the same
    // step.
    HalfEdge* kept = nullptr;
};

// The cast is unchecked, so it holds only for half-edges from hes, once their addedData points
// into er.
DSERec* erec(const HalfEdge* h) {
    return static_cast<DSERec*>(h->addedData);
}

void link(HalfEdge* a, HalfEdge* b) {
    a->nextInLoop = b;
    b->prevInLoop = a;
}

void makeTwins(HalfEdge* a, HalfEdge* b) {
    a->twin = b;
    b->twin = a;
}

}  // namespace

void Na3DSubdivSurface::subdivideDooSabin() {
    std::vector<Vertex*> oldVerts;
    std::vector<Face*> faces;
    std::vector<HalfEdge*> hes;
    // New elements wait in local lists until the end, so these snapshots hold the old ones alone.
    for (Vertex* v = firstVertex(); v; v = v->next) oldVerts.push_back(v);
    for (Face* f = firstFace(); f; f = f->next) faces.push_back(f);
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) hes.push_back(h);

    // Close the border with half-edges outside every face.
    const size_t inside = hes.size();
    // The bound is the old count because hes grows inside the loop. Afterwards every old half-edge
    // has a twin, and a null face tells an outside one from the rest.
    for (size_t i = 0; i < inside; ++i) {
        HalfEdge* l = hes[i];
        if (l->twin) continue;
        HalfEdge* m = newHalfEdge();
        // m runs against l, so it starts where l ends. Its loop links are not set, so any turn
        // around a vertex has to stop on reaching it.
        m->origin = endOf(l);
        makeTwins(l, m);
        hes.push_back(m);
    }

    // Sized once, because addedData keeps the addresses of the elements.
    std::vector<DSFRec> fr(faces.size());
    std::vector<HalfEdge*> loop;
    for (size_t i = 0; i < faces.size(); ++i) {
        faces[i]->addedData = &fr[i];
        loop.clear();
        getFaceHalfEdges(loop, faces[i]);
        Na3DPoint s;
        for (HalfEdge* h : loop) s += pos(h->origin);
        fr[i].point = s * (1.0 / static_cast<double>(loop.size()));
    }
    // Made after the border is closed, so that outside half-edges get a record too.
    std::vector<DSERec> er(hes.size());
    for (size_t i = 0; i < hes.size(); ++i) hes[i]->addedData = &er[i];

    // New points.
    std::vector<Vertex*> newVerts;
    for (HalfEdge* h : hes) {
        Vertex* p = newVertex();
        if (h->face) {
            const Na3DPoint& v = pos(h->origin);
            const Na3DPoint& a = pos(h->prevInLoop->origin);
            const Na3DPoint& b = pos(endOf(h));
            // The mean of the vertex, the midpoints of its two sides and the face point. In a
            // square of side 4 with v at (0,0), the sum is (0,0) + (2,2) + (2,2), and a quarter of
            // it puts the point at (1,1).
            pos(p) =
                (v * 2.0 + (a + b) * 0.5 + static_cast<DSFRec*>(h->face->addedData)->point) * 0.25;
        } else {
            // A quarter of the way along the border edge, seen from this half-edge's origin. If
            // the inner half-edge runs from 0 to 4, the outside one starts at 4 and gets 3; the
            // point at 1 is made with the E-face.
            pos(p) = (pos(h->origin) * 3.0 + pos(h->twin->origin)) * 0.25;
        }
        erec(h)->point = p;
        newVerts.push_back(p);
    }

    // F-faces: every old face shrinks onto its corner points.
    std::vector<HalfEdge*> created;
    for (Face* f : faces) {
        loop.clear();
        getFaceHalfEdges(loop, f);
        const size_t n = loop.size();
        std::vector<HalfEdge*> xs(n);
        for (size_t k = 0; k < n; ++k) {
            HalfEdge* hk = loop[k];
            HalfEdge* hk1 = loop[(k + 1) % n];
            HalfEdge* x = newHalfEdge();
            x->origin = erec(hk)->point;
            x->face = f;
            // y is the reverse of x and has no face yet; the E-face of this edge claims it.
            HalfEdge* y = newHalfEdge();
            y->origin = erec(hk1)->point;
            makeTwins(x, y);
            erec(hk)->point->halfEdge = x;
            erec(hk)->x = x;
            xs[k] = x;
            created.push_back(x);
            created.push_back(y);
        }
        // Linked in a second pass, when all the X half-edges of the face exist.
        for (size_t k = 0; k < n; ++k) link(xs[k], xs[(k + 1) % n]);
        SFace* s = sf(f);
        // The face object lives on with a new loop, so from here getFaceHalfEdges no longer yields
        // the old one.
        f->halfEdge = xs[0];
        s->cornerCount = static_cast<int>(n);
        for (auto& t : s->texData) t.reset();
    }

    // E-faces: one per old edge.
    auto Y = [](HalfEdge* h) { return erec(h)->x->twin; };
    std::vector<Face*> eFaces;
    std::vector<Vertex*> quarterPoints;
    for (size_t i = 0; i < inside; ++i) {
        HalfEdge* B = hes[i];
        // The twin came first and has already made the quad.
        if (erec(B)->kept) continue;
        HalfEdge* T = B->twin;
        SFace* e = sf(newFace());
        e->cornerCount = 4;
        if (m_channelCount > 0) e->texData = emptyTexArray();
        if (T->face) {
            // The quad runs from B's corner point across to the face of T (D), along that face
            // (yT), back across at the other end (E) and along B's face (yB). D therefore lies at
            // the origin of B and E at the origin of T, which is why each is kept under that
            // half-edge.
            HalfEdge* D = newHalfEdge();
            D->origin = erec(B)->point;
            HalfEdge* E = newHalfEdge();
            E->origin = erec(T)->point;
            HalfEdge* yT = Y(T);
            HalfEdge* yB = Y(B);
            link(D, yT);
            link(yT, E);
            link(E, yB);
            link(yB, D);
            D->face = yT->face = E->face = yB->face = e;
            e->halfEdge = D;
            erec(B)->kept = D;
            erec(T)->kept = E;
            created.push_back(D);
            created.push_back(E);
        } else {
            Vertex* bP = newVertex();
            // For an edge from 0 to 4 this is the point at 1; together with T's point at 3 it
            // bounds the outer side x3, which gets no twin and so forms the new border.
            pos(bP) = (pos(B->origin) * 3.0 + pos(endOf(B))) * 0.25;
            quarterPoints.push_back(bP);
            Vertex* bQ = erec(T)->point;
            HalfEdge* x1 = newHalfEdge();
            x1->origin = erec(B)->point;
            HalfEdge* x3 = newHalfEdge();
            x3->origin = bP;
            HalfEdge* x2 = newHalfEdge();
            x2->origin = bQ;
            bP->halfEdge = x3;
            bQ->halfEdge = x2;
            HalfEdge* yB = Y(B);
            link(x1, x3);
            link(x3, x2);
            link(x2, yB);
            link(yB, x1);
            x1->face = x3->face = x2->face = yB->face = e;
            e->halfEdge = x1;
            // As above, the kept side is the one at the origin of its half-edge: x1 for B, x2 for
            // T.
            erec(B)->kept = x1;
            erec(T)->kept = x2;
            created.push_back(x1);
            created.push_back(x3);
            created.push_back(x2);
        }
        eFaces.push_back(e);
    }

    // V-faces: one per old vertex with faces.
    std::vector<Face*> vFaces;
    // A turn around a vertex meets no half-edge twice, so running out of steps means that the
    // links do not close.
    const int guardLimit = static_cast<int>(hes.size()) + 1;
    for (Vertex* v : oldVerts) {
        HalfEdge* start = v->halfEdge;
        if (!start) continue;
        // Turn around v; an outside half-edge (no face) means a border vertex.
        std::vector<HalfEdge*> leaving;
        bool closed = false;
        bool border = false;
        HalfEdge* h = start;
        for (int guard = 0; guard < guardLimit; ++guard) {
            if (!h->face) {
                border = true;
                break;
            }
            leaving.push_back(h);
            // The previous half-edge of the loop arrives at v, so its twin leaves v in the next
            // face.
            h = h->prevInLoop->twin;
            if (h == start) {
                closed = true;
                break;
            }
        }
        if (!closed && !border) continue;
        if (border) {
            // Start at the inner border half-edge leaving v and turn to the outside one.
            HalfEdge* w = start;
            HalfEdge* B = nullptr;
            for (int guard = 0; guard < guardLimit; ++guard) {
                HalfEdge* t = w->twin;
                if (!t->face) {
                    B = w;
                    break;
                }
                // The opposite turn: the twin arrives at v, and its successor leaves v.
                w = t->nextInLoop;
            }
            if (!B) continue;
            // The first turn began anywhere in the fan, so the list is rebuilt from one border
            // edge to the other. It ends with the outside half-edge, whose kept side gives the
            // last Z.
            leaving.clear();
            h = B;
            for (int guard = 0; guard < guardLimit; ++guard) {
                leaving.push_back(h);
                if (!h->face) break;
                h = h->prevInLoop->twin;
            }
            if (leaving.back()->face) continue;
        }
        SFace* face = sf(newFace());
        std::vector<HalfEdge*> zs;
        for (HalfEdge* l : leaving) {
            HalfEdge* d = erec(l)->kept;
            HalfEdge* z = newHalfEdge();
            // z is the reverse of d, so it starts where d ends. It ends at the corner point of l,
            // which is where the Z of the next entry starts, so the Zs chain up in the order of
            // leaving.
            z->origin = d->nextInLoop->origin;
            makeTwins(z, d);
            z->face = face;
            zs.push_back(z);
        }
        std::vector<HalfEdge*> ring;
        if (border) {
            // W closes the ring but gets no twin, so the border stays open here.
            HalfEdge* w = newHalfEdge();
            // W runs from the quarter point on the border edge arriving at v (where the last Z
            // ends) to the one on the border edge leaving v (where the first Z starts).
            w->origin = erec(leaving.back())->kept->origin;
            w->face = face;
            ring.push_back(w);
        }
        for (HalfEdge* z : zs) ring.push_back(z);
        for (size_t k = 0; k < ring.size(); ++k) link(ring[k], ring[(k + 1) % ring.size()]);
        face->halfEdge = zs[0];
        // Four faces around an inner vertex give four corners. A border vertex with two faces has
        // three entries in leaving, which with W make four as well.
        face->cornerCount = static_cast<int>(ring.size());
        if (m_channelCount > 0) face->texData = emptyTexArray();
        for (HalfEdge* z : zs) created.push_back(z);
        if (border) created.push_back(ring[0]);
        vFaces.push_back(face);
    }

    // Replace the old elements.
    for (Face* f : faces) f->addedData = nullptr;
    for (size_t i = 0; i < hes.size(); ++i) {
        // The outside half-edges were never in the list.
        if (i < inside) unlinkHalfEdge(hes[i]);
        delete hes[i];
    }
    for (Vertex* v : oldVerts) {
        unlinkVertex(v);
        delete v;
    }
    for (Vertex* v : newVerts) appendVertex(v);
    for (Vertex* v : quarterPoints) appendVertex(v);
    for (HalfEdge* h : created) appendHalfEdge(h);
    for (Face* f : eFaces) appendFace(f);
    for (Face* f : vFaces) appendFace(f);
}
