// Erasing faces, turning the surface over and cutting it.
#include <algorithm>
#include <cmath>

#include "foundation/Na3DTriangle.h"
#include "foundation/NaDirection.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"
#include "subdiv/edit/NaSDivSurfFans.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/NaSlotIndex.h"

namespace {
using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;
}  // namespace

// Decides the fate of every vertex while the links are still whole, then cuts the erased faces
// loose and deletes vertices, half-edges and faces. Indices out of range are ignored and repeated
// ones do no harm, as they only set a flag.
void NaSDivSurfFigure::eraseSelectedPart(const std::vector<int>& faces) {
    NaSlotIndex<Face> fi(firstFace());
    std::vector<char> erased(fi.size(), 0);
    for (int f : faces)
        if (f >= 0 && static_cast<size_t>(f) < erased.size()) erased[static_cast<size_t>(f)] = 1;
    auto faceErased = [&](const HalfEdge* h) {
        return erased[static_cast<size_t>(NaSlotIndex<Face>::of(h->face))] != 0;
    };
    std::vector<Vertex*> verts;
    for (Vertex* v = firstVertex(); v; v = v->next) verts.push_back(v);
    std::vector<std::vector<HalfEdge*>> outgoing;
    {
        NaSlotIndex<Vertex> vi(firstVertex());
        outgoing =
            naOutgoingByVertex(*this, [](const Vertex* v) { return NaSlotIndex<Vertex>::of(v); });
    }

    // Decide every vertex: keep, drop, or split into one vertex per remaining fan of faces.
    std::vector<Vertex*> dropped;
    std::vector<Vertex*> added;
    for (size_t i = 0; i < verts.size(); ++i) {
        Vertex* v = verts[i];
        const std::vector<HalfEdge*>& out = outgoing[i];
        if (out.empty()) continue;
        bool any = false;
        // A vertex none of whose faces is erased is left alone, even if its faces already touch
        // only at that point.
        for (HalfEdge* h : out) any = any || faceErased(h);
        if (!any) continue;
        const std::vector<NaVertexFan> fans = naVertexFans(v, out);
        const auto runs = naFanRuns(
            fans, [&](const HalfEdge* h) { return !faceErased(h); }, true);
        if (runs.empty()) {
            dropped.push_back(v);
        } else if (runs.size() == 1) {
            // The vertex stays; it needs another outgoing half-edge only if its own is about to be
            // deleted with an erased face.
            if (!v->halfEdge || faceErased(v->halfEdge)) v->halfEdge = runs[0].front();
        } else {
            // The remaining faces touch only at v: one vertex per fan of them, each keeping the
            // position and the cusp flag.
            dropped.push_back(v);
            for (const auto& run : runs) {
                Vertex* c = newVertex();
                copyVertexData(v, c);
                c->halfEdge = run.front();
                // Only the half-edges of staying faces move to the copy; those of erased faces
                // keep the old origin and are deleted along with it below.
                for (HalfEdge* h : run) h->origin = c;
                added.push_back(c);
            }
        }
    }

    // The loops of erased faces go; their neighbours get border half-edges.
    std::vector<HalfEdge*> erasedHalfEdges;
    std::vector<Face*> erasedFaces;
    std::vector<HalfEdge*> loop;
    for (Face* f : fi.elements()) {
        if (!erased[static_cast<size_t>(NaSlotIndex<Face>::of(f))]) continue;
        erasedFaces.push_back(f);
        loop.clear();
        getFaceHalfEdges(loop, f);
        for (HalfEdge* h : loop) {
            erasedHalfEdges.push_back(h);
            // The neighbour loses its twin and so becomes a border half-edge. Between two erased
            // faces the first visit clears both sides and the second finds nothing to do.
            if (h->twin) h->twin->twin = nullptr;
            h->twin = nullptr;
        }
    }
    fi.release();
    for (Vertex* v : dropped) {
        unlinkVertex(v);
        delete v;
    }
    // Half-edges in list order.
    std::sort(erasedHalfEdges.begin(), erasedHalfEdges.end());
    // Collected before anything is deleted, because the walk reads each element's next link. The
    // sorted array serves only for the lookup.
    std::vector<HalfEdge*> inOrder;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next)
        if (std::binary_search(erasedHalfEdges.begin(), erasedHalfEdges.end(), h))
            inOrder.push_back(h);
    for (HalfEdge* h : inOrder) {
        unlinkHalfEdge(h);
        delete h;
    }
    for (Face* f : erasedFaces) deleteFace(f);
    // Appending in the order of the vertices they came from puts the copies behind all the old
    // vertices, whose indices close up over the dropped ones.
    for (Vertex* v : added) appendVertex(v);
    rebuildIndexTables();
}

// Each half-edge keeps its origin and its face but changes direction, so the faces' and vertices'
// own half-edges remain valid. No element is added, removed or moved, which is why the index
// tables are not rebuilt.
void NaSDivSurfFigure::turnOver() {
    // Texture coordinates: corner 0 stays, corner k takes corner n - k.
    for (Face* f = firstFace(); f; f = f->next) {
        for (auto& t : sf(f)->texData) {
            if (!t) continue;
            const size_t n = t->u.size();
            std::vector<float> u(n), v(n);
            for (size_t k = 0; k < n; ++k) {
                // With four corners the old order 0, 1, 2, 3 is read as 0, 3, 2, 1.
                u[k] = t->u[k == 0 ? 0 : n - k];
                v[k] = t->v[k == 0 ? 0 : n - k];
            }
            t->u = std::move(u);
            t->v = std::move(v);
        }
    }
    // Each half-edge takes the place of the reversed edge of its old predecessor.
    struct Rec {
        HalfEdge* twin;
        unsigned char crease;
    };
    std::vector<HalfEdge*> hes = halfEdgeList();
    std::vector<Rec> recs(hes.size());
    for (size_t i = 0; i < hes.size(); ++i) {
        HalfEdge* p = hes[i]->prevInLoop;
        // After the turn a half-edge runs back along its old predecessor p and takes p's crease.
        // On the other side, the edge of p's twin is run back by the half-edge that followed that
        // twin, so that one becomes the new twin; a border stays a border. All this must be
        // recorded before the first swap, which destroys the links it is read from.
        recs[i] = {p->twin ? p->twin->nextInLoop : nullptr, se(p)->crease};
    }
    for (size_t i = 0; i < hes.size(); ++i) {
        HalfEdge* h = hes[i];
        std::swap(h->prevInLoop, h->nextInLoop);
        h->twin = recs[i].twin;
        se(h)->crease = recs[i].crease;
    }
}

// The new face takes corners a to b and the old one keeps the rest, with both corners of the cut
// in each. For n = 6, a = 1, b = 4 the new face gets 1, 2, 3, 4 and the old one keeps 0, 1, 4, 5.
// The index tables are left to the caller.
void NaSDivSurfFigure::splitFaceAtCorners(Face* face, int a, int b, HalfEdge* newOwnOfNewFace) {
    (void)newOwnOfNewFace;
    std::vector<HalfEdge*> loop;
    getFaceHalfEdges(loop, face);
    const int n = static_cast<int>(loop.size());
    if (a > b) std::swap(a, b);
    // Neighbouring corners, including the first and last, are already joined by an edge; they and
    // corners out of range leave the face as it is.
    if (a < 0 || b >= n || b - a < 2 || (a == 0 && b == n - 1)) return;
    SFace* old = sf(face);
    SFace* g = sf(newFace());
    appendFace(g);
    g->subMaterial = old->subMaterial;
    g->cornerCount = b - a + 1;
    if (m_channelCount > 0) g->texData = emptyTexArray();
    for (size_t c = 0; c < old->texData.size(); ++c) {
        auto& t = old->texData[c];
        if (!t) continue;
        std::vector<float> nu(t->u.begin() + a, t->u.begin() + b + 1);
        std::vector<float> nv(t->v.begin() + a, t->v.begin() + b + 1);
        g->texData[c] =
            std::make_unique<Na3DSubdivSurface_TexData>(t->texture, std::move(nu), std::move(nv));
        // The old face's coordinates are its corners 0 to a followed by b to the end; the new
        // face's part was copied out before they are overwritten.
        std::vector<float> ou(t->u.begin(), t->u.begin() + a + 1);
        std::vector<float> ov(t->v.begin(), t->v.begin() + a + 1);
        ou.insert(ou.end(), t->u.begin() + b, t->u.end());
        ov.insert(ov.end(), t->v.begin() + b, t->v.end());
        t->u = std::move(ou);
        t->v = std::move(ov);
    }
    HalfEdge* ha = loop[static_cast<size_t>(a)];
    HalfEdge* hb = loop[static_cast<size_t>(b)];
    HalfEdge* pa = ha->prevInLoop;
    HalfEdge* pb = hb->prevInLoop;
    // q runs from corner a to corner b and closes the old face; r runs back and closes the new
    // one.
    HalfEdge* q = newHalfEdge();
    HalfEdge* r = newHalfEdge();
    appendHalfEdge(q);
    appendHalfEdge(r);
    q->origin = ha->origin;
    r->origin = hb->origin;
    q->twin = r;
    r->twin = q;
    pa->nextInLoop = q;
    q->prevInLoop = pa;
    q->nextInLoop = hb;
    hb->prevInLoop = q;
    pb->nextInLoop = r;
    r->prevInLoop = pb;
    r->nextInLoop = ha;
    ha->prevInLoop = r;
    q->face = face;
    for (HalfEdge* h = r;;) {
        h->face = g;
        h = h->nextInLoop;
        if (h == r) break;
    }
    // Starting at ha makes corner a the new face's corner 0, in step with its texture coordinates.
    g->halfEdge = ha;
    // With a == 0 the old face's own half-edge has gone to the new face; q starts at the same
    // vertex and keeps corner 0 in place.
    if (a == 0) face->halfEdge = q;
    old->cornerCount = n - (b - a) + 1;
}

// Finds the face through the index table, so the tables must be current on entry. The new face can
// be addressed by number only after the rebuild.
void NaSDivSurfFigure::divideFace(int cornerA, int cornerB, int face) {
    if (face < 0 || face >= tableFaceCount()) return;
    splitFaceAtCorners(faceAt(face), cornerA, cornerB, nullptr);
    rebuildIndexTables();
}

namespace {

// The cut's record on a half-edge: where the cut crosses it, and whether the cut made it.
struct CutRec : NaHalfEdgeStructBase_AddedData {
    bool crossed = false;
    // The crossing as a fraction of the way from this half-edge's origin to its end; a crossing at
    // 0.25 is at 0.75 on the twin.
    float t = 0.0f;
    bool madeByCut = false;
};

}  // namespace

// Runs in three passes that share the records hung on the half-edges: find where each edge meets
// the sight surface, split the edges there, then divide the faces between two marked corners. The
// records are local, so addedData is cleared on both ways out.
bool NaSDivSurfFigure::cut(const std::vector<Na3DSegment>& sight, bool frontOnly, bool connect) {
    std::vector<HalfEdge*> hes = halfEdgeList();
    std::vector<CutRec> recs(hes.size());
    std::vector<CutRec> madeRecs;
    for (size_t i = 0; i < hes.size(); ++i) hes[i]->addedData = &recs[i];
    auto rec = [](const HalfEdge* h) { return static_cast<CutRec*>(h->addedData); };

    // The cut judges the mesh and the sight in the frame that brings a mesh of another size into
    // 1..1024 units (moved to the origin and scaled by a power of two; exact for the mesh): its
    // crossings and their ends, the fixed lengths below. A mesh drawn in metres or in
    // millimetres is judged as the same mesh of ordinary size; a mesh of that size is judged
    // where it is. Only parameters along the half-edges leave the frame.
    NaPointBounds bounds;
    for (Vertex* v = firstVertex(); v; v = v->next) bounds.add(pos(v));
    NaModelFrame frame = NaModelFrame::into(bounds);
    if (frame.scale() == 1) frame = NaModelFrame();
    auto inFrame = [&frame](const Na3DPoint& p) { return frame.toFrame(p); };

    // Face normals for the front test, each judged against the sides it is summed from.
    std::vector<Na3DPoint> normals;
    NaSlotIndex<Face> fi(firstFace());
    if (frontOnly) {
        std::vector<Vertex*> corners;
        for (Face* f : fi.elements()) {
            corners.clear();
            getFaceVertices(corners, f);
            const size_t n = corners.size();
            Na3DPoint sum;
            double size = 0;
            for (size_t k = 0; k < n; ++k) {
                const Na3DPoint ePrev = pos(corners[k]) - pos(corners[(k + n - 1) % n]);
                const Na3DPoint eCur = pos(corners[(k + 1) % n]) - pos(corners[k]);
                // The cross products of consecutive sides add up to the face's direction. A
                // counterclockwise unit square in the xy plane gives the sum (0, 0, 4) and the
                // size 4. Unframed positions serve here, since moving and even scaling do not turn
                // a normal.
                sum += crossProduct(ePrev, eCur);
                size += ePrev.length() * eCur.length();
            }
            const Na3DPoint u = naDirection(sum, size);
            normals.emplace_back(static_cast<float>(u.x), static_cast<float>(u.y),
                                 static_cast<float>(u.z));
        }
    }
    auto facesViewer = [&](const Face* f, const Na3DPoint& d1, const Na3DPoint& d2) {
        const Na3DPoint& n = normals[static_cast<size_t>(NaSlotIndex<Face>::of(f))];
        // The normal must oppose both sight lines, so a face seen edge-on along either of them
        // does not count as facing.
        return dotProduct(n, d1) <= -NaEpsilon && dotProduct(n, d2) <= -NaEpsilon;
    };

    // Crossings.
    bool any = false;
    for (HalfEdge* h : hes) {
        if (h->twin && rec(h->twin)->crossed) {
            const float t = rec(h->twin)->t;
            // The twin's crossing is reused as 1 - t, so both sides agree on one point. If it lies
            // at the twin's origin, that is this half-edge's end, and it is not recorded here.
            if (t >= 0.00001f) {
                rec(h)->crossed = true;
                rec(h)->t = 1.0f - t;
            }
            continue;
        }
        const Na3DPoint o = inFrame(pos(h->origin));
        const Na3DPoint e = inFrame(pos(endOf(h)));
        const Na3DSegment seg(o, e);
        const double len = (e - o).length();
        for (size_t k = 1; k < sight.size(); ++k) {
            const Na3DSegment s0(inFrame(sight[k - 1].getPoint0()),
                                 inFrame(sight[k - 1].getPoint1()));
            const Na3DSegment s1(inFrame(sight[k].getPoint0()), inFrame(sight[k].getPoint1()));
            // Judged anew for each pair of sight lines, as their directions may differ. Border
            // edges skip the test and can be cut from either side.
            if (frontOnly && h->twin) {
                const Na3DPoint d1 = s0.getPoint1() - s0.getPoint0();
                const Na3DPoint d2 = s1.getPoint1() - s1.getPoint0();
                if (!facesViewer(h->face, d1, d2) && !facesViewer(h->twin->face, d1, d2)) continue;
            }
            // The strip between two neighbouring sight lines is tested as two triangles sharing a
            // diagonal.
            const Na3DTriangle tris[2] = {
                Na3DTriangle(s0.getPoint0(), s1.getPoint0(), s0.getPoint1()),
                Na3DTriangle(s1.getPoint0(), s1.getPoint1(), s0.getPoint1())};
            bool recorded = false;
            for (const Na3DTriangle& tri : tris) {
                Na3DPoint x;
                if (!intersectSegmentTrianglePlane(x, seg, tri) || !isPointInTriangle(x, tri))
                    continue;
                // A crossing at the end belongs to the next half-edge, which starts there.
                if (x == e) break;
                rec(h)->crossed = true;
                // A fraction is the same in the frame and in the mesh, so it can be applied to the
                // real positions later. An edge too short to divide by is cut in the middle.
                rec(h)->t = len < NaEpsilon ? 0.5f : static_cast<float>((x - o).length() / len);
                recorded = true;
                break;
            }
            // The first crossing found settles the edge, so an edge is split at most once even if
            // the cut line passes it again.
            if (recorded) {
                any = true;
                break;
            }
        }
    }
    if (!any) {
        for (HalfEdge* h : hes) h->addedData = nullptr;
        return false;
    }

    // Splitting the crossed edges.
    madeRecs.reserve(hes.size() * 2);
    std::vector<HalfEdge*> created;
    for (HalfEdge* h : hes) {
        CutRec* r = rec(h);
        if (!r || !r->crossed || r->madeByCut) continue;
        const float t = r->t;
        // A crossing at the origin needs no new vertex. Its mark stays set, so the existing corner
        // can serve as an end of the dividing line.
        if (t < 0.00001f || t > 0.99999f) continue;
        HalfEdge* tw = h->twin;
        // Must run before splitEdge, while the corner counted here still matches the texture
        // arrays. The new value lies between corner a and the next one; from the last corner of
        // four, a = 3, it is taken towards corner 0 and inserted at index 4.
        auto insertCorner = [&](HalfEdge* e, float param) {
            SFace* f = sf(e->face);
            int p = 0;
            for (HalfEdge* x = f->halfEdge; x != e; x = x->nextInLoop) ++p;
            for (auto& td : f->texData) {
                if (!td) continue;
                const size_t n = td->u.size();
                const size_t a = static_cast<size_t>(p), b = (a + 1) % n;
                td->u.insert(td->u.begin() + static_cast<long>(a) + 1,
                             td->u[a] + (td->u[b] - td->u[a]) * param);
                td->v.insert(td->v.begin() + static_cast<long>(a) + 1,
                             td->v[a] + (td->v[b] - td->v[a]) * param);
            }
            ++f->cornerCount;
        };
        insertCorner(h, t);
        if (tw) {
            insertCorner(tw, 1.0f - t);
            // Cleared so that the loop does not split the same edge again when it reaches the
            // twin.
            if (rec(tw)) rec(tw)->crossed = false;
        }
        Vertex* v = newVertex();
        appendVertex(v);
        // Taken before splitEdge, while endOf(h) still gives the old end of the edge.
        pos(v) = pos(h->origin) + (pos(endOf(h)) - pos(h->origin)) * static_cast<double>(t);
        HalfEdge* p = newHalfEdge();
        se(p)->crease = se(h)->crease;
        madeRecs.emplace_back();
        // The mark passes from the old half-edges to the new ones, which the dividing pass then
        // finds in the face loops.
        madeRecs.back().crossed = true;
        madeRecs.back().madeByCut = true;
        p->addedData = &madeRecs.back();
        created.push_back(p);
        HalfEdge* q = nullptr;
        if (tw) {
            q = newHalfEdge();
            se(q)->crease = se(h)->crease;
            madeRecs.emplace_back();
            madeRecs.back().crossed = true;
            madeRecs.back().madeByCut = true;
            q->addedData = &madeRecs.back();
            created.push_back(q);
        }
        splitEdge(p, q, v, h);
        r->crossed = false;
    }
    for (HalfEdge* h : created) appendHalfEdge(h);

    // Dividing every face crossed twice.
    std::vector<Face*> faceList;
    // A fixed list, since dividing appends faces that must not be visited in this pass.
    for (Face* f = firstFace(); f; f = f->next) faceList.push_back(f);
    std::vector<HalfEdge*> loop;
    for (Face* f : faceList) {
        loop.clear();
        getFaceHalfEdges(loop, f);
        int marks[2] = {-1, -1};
        int count = 0;
        for (size_t k = 0; k < loop.size(); ++k) {
            CutRec* r = rec(loop[k]);
            if (!r || !r->crossed) continue;
            if (count < 2) marks[count] = static_cast<int>(k);
            ++count;
        }
        // A square cut across two opposite sides has six corners by now, with marks such as 1 and
        // 4, and falls into two quads. A face with one mark, or with more than two, stays whole,
        // since the pair to join would be missing or unclear.
        if (connect && count == 2) splitFaceAtCorners(f, marks[0], marks[1], nullptr);
    }
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) h->addedData = nullptr;
    rebuildIndexTables();
    return true;
}
