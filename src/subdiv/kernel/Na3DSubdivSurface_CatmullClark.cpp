// The Catmull-Clark step and the linear split of the control mesh.
#include <algorithm>

#include "subdiv/kernel/Na3DSubdivSurface.h"

namespace {

using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

// Per old vertex: the sums of the vertex rule.
struct CCVRec : NaHalfEdgeStructBase_AddedData {
    Na3DPoint newPos;
    Na3DPoint faceSum;
    Na3DPoint midSum;
    Vertex* sharp[2] = {nullptr, nullptr};
    int faces = 0;
    int edges = 0;
    int sharpCount = 0;
    bool moves = true;
};

// Per old face: its face point, its face vertex and its number (the centre texture coordinates
// are kept per face and channel in one array).
struct CCFRec : NaHalfEdgeStructBase_AddedData {
    Na3DPoint point;
    Vertex* faceVertex = nullptr;
    size_t index = 0;
};

// Per old half-edge: the edge point (held by one half-edge of each edge), its two halves, the
// edge vertex, its number and whether its midpoint texture coordinates (kept per half-edge and
// channel in one array) were computed.
struct CCERec : NaHalfEdgeStructBase_AddedData {
    bool visited = false;
    bool hasPoint = false;
    Na3DPoint point;
    HalfEdge* a = nullptr;  // old origin -> edge vertex
    HalfEdge* b = nullptr;  // edge vertex -> old end
    HalfEdge* c = nullptr;  // edge vertex -> face vertex
    HalfEdge* d = nullptr;  // face vertex -> edge vertex
    Vertex* edgeVertex = nullptr;
    size_t index = 0;
    bool hasMid = false;
};

CCVRec* vrec(const Vertex* v) {
    return static_cast<CCVRec*>(v->addedData);
}
CCFRec* frec(const Face* f) {
    return static_cast<CCFRec*>(f->addedData);
}
CCERec* erec(const HalfEdge* h) {
    return static_cast<CCERec*>(h->addedData);
}

void link(HalfEdge* a, HalfEdge* b) {
    a->nextInLoop = b;
    b->prevInLoop = a;
}

}  // namespace

void Na3DSubdivSurface::subdivideOnce() {
    catmullClarkStep(true, nullptr);
}

void Na3DSubdivSurface::splitFacesLinear() {
    catmullClarkStep(false, nullptr);
}

void Na3DSubdivSurface::catmullClarkStep(bool smooth, const Face* onlyMove) {
    const int channels = m_channelCount;
    std::vector<Vertex*> verts;
    std::vector<HalfEdge*> hes;
    std::vector<Face*> faces;
    verts.reserve(static_cast<size_t>(vertexCount()));
    hes.reserve(static_cast<size_t>(halfEdgeCount()));
    faces.reserve(static_cast<size_t>(faceCount()));
    for (Vertex* v = firstVertex(); v; v = v->next) verts.push_back(v);
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) hes.push_back(h);
    for (Face* f = firstFace(); f; f = f->next) faces.push_back(f);
    std::vector<CCVRec> vr(verts.size());
    std::vector<CCFRec> fr(faces.size());
    std::vector<CCERec> er(hes.size());
    for (size_t i = 0; i < verts.size(); ++i) verts[i]->addedData = &vr[i];
    for (size_t i = 0; i < faces.size(); ++i) {
        faces[i]->addedData = &fr[i];
        fr[i].index = i;
    }
    for (size_t i = 0; i < hes.size(); ++i) {
        hes[i]->addedData = &er[i];
        er[i].index = i;
    }
    const size_t ch = static_cast<size_t>(std::max(channels, 0));
    // Face centres and side middles in texture space, per element and channel.
    std::vector<float> faceU, faceV, midU, midV;
    if (channels > 0) {
        faceU.assign(faces.size() * ch, 0.0f);
        faceV.assign(faces.size() * ch, 0.0f);
    }

    // Face points and the centre texture coordinates.
    std::vector<HalfEdge*> loop;
    for (Face* f : faces) {
        loop.clear();
        getFaceHalfEdges(loop, f);
        const size_t n = loop.size();
        CCFRec* r = frec(f);
        Na3DPoint sum;
        for (HalfEdge* h : loop) sum += pos(h->origin);
        r->point = sum * (1.0 / static_cast<double>(n));
        for (HalfEdge* h : loop) {
            CCVRec* v = vrec(h->origin);
            v->faceSum += r->point;
            ++v->faces;
        }
        const SFace* s = sf(f);
        if (channels > 0 && !s->texData.empty()) {
            float* cu = &faceU[r->index * ch];
            float* cv = &faceV[r->index * ch];
            const float inv = static_cast<float>(1.0 / static_cast<double>(n));
            for (int c = 0; c < channels; ++c) {
                const auto& t = s->texData[static_cast<size_t>(c)];
                if (!t) continue;
                float su = 0.0f, svv = 0.0f;
                for (size_t k = 0; k < n; ++k) {
                    su += t->u[k];
                    svv += t->v[k];
                }
                cu[c] = su * inv;
                cv[c] = svv * inv;
            }
        }
    }
    if (onlyMove) {
        for (CCVRec& v : vr) v.moves = false;
        loop.clear();
        getFaceHalfEdges(loop, onlyMove);
        for (HalfEdge* h : loop) vrec(h->origin)->moves = true;
    }

    // Edge points, and the vertex sums that belong to edges.
    for (HalfEdge* h : hes) {
        CCERec* r = erec(h);
        if (r->visited) continue;
        r->visited = true;
        Vertex* o = h->origin;
        Vertex* e = endOf(h);
        CCVRec* vo = vrec(o);
        CCVRec* ve = vrec(e);
        ++vo->edges;
        ++ve->edges;
        const Na3DPoint mid = (pos(o) + pos(e)) * 0.5;
        HalfEdge* t = h->twin;
        r->hasPoint = true;
        if (smooth && t && !se(h)->crease) {
            r->point = (pos(o) + pos(e) + frec(h->face)->point + frec(t->face)->point) * 0.25;
            vo->midSum += mid;
            ve->midSum += mid;
            erec(t)->visited = true;
            erec(t)->hasPoint = false;
        } else {
            r->point = mid;
            if (t) {
                CCERec* tr = erec(t);
                tr->visited = true;
                tr->hasPoint = true;
                tr->point = mid;
            }
            if (smooth) {
                if (vo->sharpCount < 2) vo->sharp[vo->sharpCount] = e;
                ++vo->sharpCount;
                vo->midSum += mid;
                if (ve->sharpCount < 2) ve->sharp[ve->sharpCount] = o;
                ++ve->sharpCount;
                ve->midSum += mid;
            }
        }
    }

    // Midpoint texture coordinates, each half-edge from its own face.
    if (channels > 0) {
        for (Face* f : faces) {
            const SFace* s = sf(f);
            if (s->texData.empty() || !naTexArrayHasData(s->texData)) continue;
            loop.clear();
            getFaceHalfEdges(loop, f);
            const size_t n = loop.size();
            if (midU.empty()) {
                midU.assign(hes.size() * ch, 0.0f);
                midV.assign(hes.size() * ch, 0.0f);
            }
            for (size_t k = 0; k < n; ++k) {
                const size_t k1 = k + 1 == n ? 0 : k + 1;
                CCERec* r = erec(loop[k]);
                r->hasMid = true;
                float* mu = &midU[r->index * ch];
                float* mv = &midV[r->index * ch];
                for (int c = 0; c < channels; ++c) {
                    const auto& t = s->texData[static_cast<size_t>(c)];
                    if (!t) continue;
                    mu[c] = (t->u[k] + t->u[k1]) * 0.5f;
                    mv[c] = (t->v[k] + t->v[k1]) * 0.5f;
                }
            }
        }
    }

    // Vertex points.
    for (Vertex* v : verts) {
        CCVRec* r = vrec(v);
        const Na3DPoint& p = pos(v);
        r->newPos = p;
        if (!smooth || !r->moves || sv(v)->cusp || r->sharpCount > 2) continue;
        if (r->sharpCount == 2) {
            r->newPos = (pos(r->sharp[0]) + p * 4.0 + pos(r->sharp[1])) * (1.0 / 6.0);
            continue;
        }
        // A vertex without faces or edges has nothing to average: it stays.
        if (r->faces == 0 || r->edges == 0) continue;
        const Na3DPoint q = r->faceSum * (1.0 / r->faces);
        const Na3DPoint twoR = r->midSum * (2.0 / r->edges);
        r->newPos = (q + twoR + p * static_cast<double>(std::max(r->faces - 3, 0))) *
                    (1.0 / static_cast<double>(std::max(r->faces, 3)));
    }

    // New elements: halves of every old half-edge with the edge vertices.
    std::vector<Vertex*> edgeVerts;
    for (HalfEdge* h : hes) {
        CCERec* r = erec(h);
        HalfEdge* t = h->twin;
        Vertex* ev = t ? erec(t)->edgeVertex : nullptr;
        bool made = false;
        if (!ev) {
            ev = newVertex();
            pos(ev) = r->hasPoint ? r->point : erec(t)->point;
            edgeVerts.push_back(ev);
            made = true;
        }
        r->edgeVertex = ev;
        r->a = newHalfEdge();
        se(r->a)->crease = se(h)->crease;
        r->a->origin = h->origin;
        r->b = newHalfEdge();
        se(r->b)->crease = se(h)->crease;
        r->b->origin = ev;
        if (made) ev->halfEdge = r->b;
    }
    for (HalfEdge* h : hes) {
        if (!h->twin) continue;
        erec(h)->a->twin = erec(h->twin)->b;
        erec(h)->b->twin = erec(h->twin)->a;
    }
    std::vector<Vertex*> faceVerts;
    faceVerts.reserve(faces.size());
    for (Face* f : faces) {
        Vertex* fv = newVertex();
        pos(fv) = frec(f)->point;
        frec(f)->faceVertex = fv;
        faceVerts.push_back(fv);
    }
    for (Vertex* v : verts) {
        pos(v) = vrec(v)->newPos;
        if (v->halfEdge) v->halfEdge = erec(v->halfEdge)->a;
    }

    // Inner half-edges and the quads.
    std::vector<HalfEdge*> innerOrder;
    std::vector<Face*> newFaces;
    innerOrder.reserve(hes.size() * 2);
    newFaces.reserve(hes.size());
    for (Face* f : faces) {
        loop.clear();
        getFaceHalfEdges(loop, f);
        const size_t n = loop.size();
        Vertex* fv = frec(f)->faceVertex;
        for (HalfEdge* h : loop) {
            CCERec* r = erec(h);
            r->c = newHalfEdge();
            r->c->origin = r->edgeVertex;
            r->d = newHalfEdge();
            r->d->origin = fv;
            r->c->twin = r->d;
            r->d->twin = r->c;
            innerOrder.push_back(r->c);
            innerOrder.push_back(r->d);
        }
        fv->halfEdge = erec(loop[0])->d;
        const SFace* old = sf(f);
        const bool hasTex = channels > 0 && !old->texData.empty();
        for (size_t k = 0; k < n; ++k) {
            HalfEdge* h = loop[k];
            HalfEdge* p = loop[k == 0 ? n - 1 : k - 1];
            CCERec* rh = erec(h);
            CCERec* rp = erec(p);
            SFace* q = sf(newFace());
            link(rp->b, rh->a);
            link(rh->a, rh->c);
            link(rh->c, rp->d);
            link(rp->d, rp->b);
            rp->b->face = rh->a->face = rh->c->face = rp->d->face = q;
            q->halfEdge = rh->a;
            q->cornerCount = 4;
            q->subMaterial = old->subMaterial;
            if (channels > 0) {
                q->texData = emptyTexArray();
                if (hasTex) {
                    const size_t fi = frec(f)->index * ch;
                    const size_t hi = rh->index * ch, pi = rp->index * ch;
                    for (int c = 0; c < channels; ++c) {
                        const auto& t = old->texData[static_cast<size_t>(c)];
                        if (!t || !rh->hasMid || !rp->hasMid) continue;
                        const size_t cc = static_cast<size_t>(c);
                        q->texData[cc] = std::make_unique<Na3DSubdivSurface_TexData>(
                            t->texture,
                            std::vector<float>{t->u[k], midU[hi + cc], faceU[fi + cc], midU[pi + cc]},
                            std::vector<float>{t->v[k], midV[hi + cc], faceV[fi + cc], midV[pi + cc]});
                    }
                }
            }
            newFaces.push_back(q);
        }
    }

    // Replace the old half-edges and faces, in the documented order.
    std::vector<HalfEdge*> halves;
    halves.reserve(hes.size() * 2);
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
    for (Vertex* v : verts) v->addedData = nullptr;
    for (HalfEdge* h : halves) appendHalfEdge(h);
    for (HalfEdge* h : innerOrder) appendHalfEdge(h);
    for (Face* f : newFaces) appendFace(f);
    for (Vertex* v : edgeVerts) appendVertex(v);
    for (Vertex* v : faceVerts) appendVertex(v);
}
