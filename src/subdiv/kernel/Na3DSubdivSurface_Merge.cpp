// Joining pairs of triangles into quads.
#include <cmath>

#include "foundation/Na3DTriangle.h"
#include "foundation/NaDirection.h"
#include "subdiv/kernel/Na3DSubdivSurface.h"

namespace {

using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

// Joins neighbouring triangles into quads where the shared edge is flat enough and material, flag
// and texture agree on both sides. An edge moves through three passes by its state: first it is
// judged, then each triangle rejects all but its longest candidate, and last the remaining
// candidates are removed. The middle pass leaves a triangle with at most one candidate, so no face
// is joined twice. Both halves of an edge have to carry the same state until it is joined. Removed
// elements are deleted at the very end, as the list of half-edges is still being walked.
enum EdgeState : int { kUndecided = 0, kRejected = 1, kCandidate = 2 };

// Needed only while edges are judged; the faces let go of these records before the partners are
// chosen.
struct MergeFRec : NaHalfEdgeStructBase_AddedData {
    Na3DPoint normal;
    bool flag = false;
};

struct MergeERec : NaHalfEdgeStructBase_AddedData {
    int state = kUndecided;
};

MergeFRec* frec(const Face* f) {
    return static_cast<MergeFRec*>(f->addedData);
}
// Returned by reference so that it can be assigned; valid as long as addedData points into er.
int& state(const HalfEdge* h) {
    return static_cast<MergeERec*>(h->addedData)->state;
}

// Writes both halves, so that either one answers for the edge.
void setEdge(HalfEdge* h, int s) {
    state(h) = s;
    if (h->twin) state(h->twin) = s;
}

// The index of h in its face's loop (0 for the face's own half-edge).
int loopIndex(const HalfEdge* h) {
    int i = 0;
    // h has to be part of its face's loop, since the walk ends only on reaching it.
    for (const HalfEdge* e = h->face->halfEdge; e != h; e = e->nextInLoop) ++i;
    return i;
}

}  // namespace

// angleDeg is the largest angle allowed between the two normals. A null faceFlags, or one shorter
// than the face list, leaves the remaining flags false.
void Na3DSubdivSurface::mergeTrianglePairsToQuads(double angleDeg,
                                                  const std::vector<bool>* faceFlags) {
    // The small allowance lets an angle right at the limit pass the strict comparison: 0 degrees
    // gives slightly less than 1, so coplanar triangles still qualify.
    const double threshold = std::cos(angleDeg * 0.0174532925199433) - NaEpsilon;
    std::vector<Face*> faces;
    for (Face* f = firstFace(); f; f = f->next) faces.push_back(f);
    std::vector<HalfEdge*> hes;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) hes.push_back(h);
    std::vector<MergeFRec> fr(faces.size());
    std::vector<MergeERec> er(hes.size());
    for (size_t i = 0; i < hes.size(); ++i) hes[i]->addedData = &er[i];

    // Unit normals and flags of the triangles.
    for (size_t i = 0; i < faces.size(); ++i) {
        Face* f = faces[i];
        f->addedData = &fr[i];
        // Other faces keep a zero normal, which does not matter because their corner count rules
        // them out below.
        if (sf(f)->cornerCount != 3) continue;
        const HalfEdge* h = f->halfEdge;
        // Judged against the triangle's own sides: a fine mesh of a small part keeps its
        // normals.
        fr[i].normal = naTriangleUnitNormal(pos(h->origin), pos(h->nextInLoop->origin),
                                            pos(h->prevInLoop->origin));
        if (faceFlags && i < faceFlags->size()) fr[i].flag = (*faceFlags)[i];
    }

    // Candidate edges.
    for (HalfEdge* h : hes) {
        // Already settled from the twin's side.
        if (state(h) != kUndecided) continue;
        HalfEdge* t = h->twin;
        if (!t) {
            state(h) = kRejected;
            continue;
        }
        const SFace* F = sf(h->face);
        const SFace* G = sf(t->face);
        // Written as a negated greater-than, so a dot product that is not a number rejects the
        // edge as well.
        if (F->cornerCount != 3 || G->cornerCount != 3 || frec(F)->flag != frec(G)->flag ||
            !(dotProduct(frec(F)->normal, frec(G)->normal) > threshold) ||
            F->subMaterial != G->subMaterial) {
            setEdge(h, kRejected);
            continue;
        }
        bool ok = true;
        if (m_channelCount > 0 && !F->texData.empty() && !G->texData.empty()) {
            // The twin runs the other way, so corner o of F meets the corner after tw in G. With o
            // = 0 and tw = 2, corner 0 is compared with 0, and 1 with 2.
            const int o = loopIndex(h);
            const int o1 = (o + 1) % 3;
            const int tw = loopIndex(t);
            const int tw1 = (tw + 1) % 3;
            for (int c = 0; c < m_channelCount && ok; ++c) {
                const auto& a = F->texData[static_cast<size_t>(c)];
                const auto& b = G->texData[static_cast<size_t>(c)];
                // A channel that is empty on both sides is no obstacle, but one filled on a single
                // side is, since the quad could not be given four matching corners.
                if (!a && !b) continue;
                if (!a || !b || a->texture != b->texture) {
                    ok = false;
                    break;
                }
                const float eps = static_cast<float>(NaEpsilon);
                if (std::fabs(a->u[o] - b->u[tw1]) > eps || std::fabs(a->v[o] - b->v[tw1]) > eps ||
                    std::fabs(a->u[o1] - b->u[tw]) > eps || std::fabs(a->v[o1] - b->v[tw]) > eps)
                    ok = false;
            }
        } else if (m_channelCount > 0 && (F->texData.empty() != G->texData.empty())) {
            // Only one face has an array at all. That blocks the join only if the array really
            // holds data.
            const SFace* withData = F->texData.empty() ? G : F;
            if (naTexArrayHasData(withData->texData)) ok = false;
        }
        setEdge(h, ok ? kCandidate : kRejected);
    }
    for (Face* f : faces) f->addedData = nullptr;

    // One partner per triangle: its longest candidate edge.
    for (Face* f : faces) {
        if (sf(f)->cornerCount != 3) continue;
        HalfEdge* e[3] = {f->halfEdge, f->halfEdge->nextInLoop,
                          f->halfEdge->nextInLoop->nextInLoop};
        int count = 0;
        for (HalfEdge* h : e)
            if (state(h) == kCandidate) ++count;
        // With one candidate or none there is nothing to choose.
        if (count < 2) continue;
        HalfEdge* best = nullptr;
        // Below any length, so even an edge of length zero can become the best. The strict
        // comparison keeps the first of equal lengths.
        double bestLength = -1.0;
        for (HalfEdge* h : e) {
            if (state(h) != kCandidate) continue;
            const double len = (pos(endOf(h)) - pos(h->origin)).length();
            if (len > bestLength) {
                bestLength = len;
                best = h;
            }
        }
        // The neighbour across a rejected edge loses it too, so it may end up without a partner
        // and stay a triangle. The result therefore depends on the order of the faces.
        for (HalfEdge* h : e)
            if (h != best && state(h) == kCandidate) setEdge(h, kRejected);
    }

    // Joining.
    std::vector<HalfEdge*> removedHalfEdges;
    std::vector<Face*> removedFaces;
    std::vector<NaHalfEdgeStructBase_Vertex*> danglingVertices;
    std::vector<HalfEdge*> danglingHalfEdges;
    for (HalfEdge* h : hes) {
        if (state(h) != kCandidate) continue;
        HalfEdge* t = h->twin;
        SFace* F = sf(h->face);
        SFace* G = sf(t->face);
        // The four corners before the loops change: h runs from corner hi to hi + 1 of F, the
        // third corner of F is hi + 2, and G's far corner is ti + 2 of G.
        const int hi = loopIndex(h);
        const int ti = loopIndex(t);
        const NaHalfEdgeStructBase_Vertex* vA = h->origin;
        const NaHalfEdgeStructBase_Vertex* vB = t->origin;
        const NaHalfEdgeStructBase_Vertex* vC = h->prevInLoop->origin;
        const NaHalfEdgeStructBase_Vertex* vG = t->prevInLoop->origin;
        if (vC == vG) {
            // Two triangles over the same three corners: no quad to make.
            setEdge(h, kRejected);
            continue;
        }
        // F takes over the joined loop and G drops out. G's texture data is still read below, so G
        // is only noted for deletion.
        removeEdge(danglingHalfEdges, danglingVertices, h, F);
        F->cornerCount = 4;
        if (m_channelCount > 0 && !F->texData.empty()) {
            // Built aside, because the old three-corner arrays of F are read until all channels
            // are done.
            NaSubdivTexArray quadTex = emptyTexArray();
            std::vector<HalfEdge*> loop;
            getFaceHalfEdges(loop, F);
            for (int c = 0; c < m_channelCount; ++c) {
                const size_t cc = static_cast<size_t>(c);
                const auto& a = F->texData[cc];
                if (!a) continue;
                const Na3DSubdivSurface_TexData* b =
                    G->texData.empty() ? nullptr : G->texData[cc].get();
                std::vector<float> u, v;
                // Corners are matched by vertex, so the result does not depend on where the joined
                // loop starts. With hi = 1, vA, vB and vC are corners 1, 2 and 0 of F; any other
                // vertex must be G's far corner.
                for (const HalfEdge* q : loop) {
                    int fi = -1;
                    if (q->origin == vA)
                        fi = hi;
                    else if (q->origin == vB)
                        fi = (hi + 1) % 3;
                    else if (q->origin == vC)
                        fi = (hi + 2) % 3;
                    if (fi >= 0) {
                        u.push_back(a->u[static_cast<size_t>(fi)]);
                        v.push_back(a->v[static_cast<size_t>(fi)]);
                    } else {
                        const size_t gi = static_cast<size_t>((ti + 2) % 3);
                        u.push_back(b ? b->u[gi] : 0.0f);
                        v.push_back(b ? b->v[gi] : 0.0f);
                    }
                }
                quadTex[cc] = std::make_unique<Na3DSubdivSurface_TexData>(a->texture, std::move(u),
                                                                          std::move(v));
            }
            F->texData = std::move(quadTex);
        }
        removedHalfEdges.push_back(h);
        removedHalfEdges.push_back(t);
        // The loop reaches t later or has passed it; this stops it from joining the same edge
        // again.
        state(t) = kRejected;
        removedFaces.push_back(G);
    }
    // Comes before the deletions, since hes still lists the removed half-edges. The ones that stay
    // must not point into er after the return.
    for (HalfEdge* h : hes) h->addedData = nullptr;
    for (HalfEdge* h : removedHalfEdges) {
        unlinkHalfEdge(h);
        delete h;
    }
    for (Face* g : removedFaces) {
        unlinkFace(g);
        delete g;
    }
}
