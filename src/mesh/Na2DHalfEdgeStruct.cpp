#include "mesh/Na2DHalfEdgeStruct.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_set>
#include <utility>

#include "foundation/NaIntersection.h"
#include "foundation/NaTolerance.h"
#include "mesh/Na2DPQuadtree.h"
#include "mesh/NaExactPredicates.h"
#include "mesh/NaPlanarGeometry.h"
#include "mesh/NaPlanarTriangulation.h"

using NaPlanar::cross;

// ---------------------------------------------------------------------------------------------
// Memory

Na2DHalfEdgeStruct::~Na2DHalfEdgeStruct() {
    // The pool goes before the base destructor runs: the lists must be empty by then.
    clear();
}

void Na2DHalfEdgeStruct::clear() {
    // When every block of the pool is a listed element (none made and not yet listed, none
    // lent to a structure sharing the memory), the elements need no visit: their destructors
    // free nothing.
    const size_t listed = static_cast<size_t>(vertexCount()) + halfEdgeCount() + faceCount();
    if (m_memory == &m_pool && m_pool.liveBlocks() == listed) {
        forgetElements();
        m_pool.release();
        return;
    }
    NaHalfEdgeStructBase::clear();
}

void Na2DHalfEdgeStruct::reserve(size_t vertices, size_t halfEdges, size_t faces) {
    constexpr NaTagPool::Fit fit = Na2DHalfEdgeStruct_Vertex::kFit;
    m_memory->reserve(NaTagPool::pagesFor(sizeof(Na2DHalfEdgeStruct_Vertex), vertices, fit) +
                      NaTagPool::pagesFor(sizeof(Na2DHalfEdgeStruct_HalfEdge), halfEdges, fit) +
                      NaTagPool::pagesFor(sizeof(Na2DHalfEdgeStruct_Face), faces, fit));
}

// ---------------------------------------------------------------------------------------------
// Queries and the triangle builder

bool Na2DHalfEdgeStruct::getTriangles(std::vector<Na2DPoint>& points, std::vector<int>& corner0,
                                      std::vector<int>& corner1, std::vector<int>& corner2,
                                      std::vector<int>& value01, std::vector<int>& value12,
                                      std::vector<int>& value20) {
    int n = 0;
    for (Vertex* v = firstVertex(); v; v = v->next) {
        V(v)->number = n++;
        points.push_back(pos(v));
    }
    for (Face* f = firstFace(); f; f = f->next) {
        HalfEdge* h0 = f->halfEdge;
        if (!h0 || !h0->nextInLoop || !h0->nextInLoop->nextInLoop) continue;
        HalfEdge* h1 = h0->nextInLoop;
        HalfEdge* h2 = h1->nextInLoop;
        if (h2->nextInLoop != h0) continue;
        corner0.push_back(V(h0->origin)->number);
        corner1.push_back(V(h1->origin)->number);
        corner2.push_back(V(h2->origin)->number);
        value01.push_back(value(h0));
        value12.push_back(value(h1));
        value20.push_back(value(h2));
    }
    return true;
}

bool Na2DHalfEdgeStruct::setTriangles(const std::vector<Na2DPoint>& points,
                                      const std::vector<int>& corner0,
                                      const std::vector<int>& corner1,
                                      const std::vector<int>& corner2) {
    if (corner0.empty() || corner0.size() != corner1.size() || corner0.size() != corner2.size())
        return false;
    const size_t np = points.size();
    for (size_t j = 0; j < corner0.size(); ++j)
        if (static_cast<unsigned>(corner0[j]) >= np || static_cast<unsigned>(corner1[j]) >= np ||
            static_cast<unsigned>(corner2[j]) >= np)
            return false;
    std::vector<Vertex*> vertices;
    vertices.reserve(np);
    for (const Na2DPoint& p : points) {
        Vertex* v = newVertex();
        V(v)->position = p;
        vertices.push_back(v);
    }
    std::vector<std::vector<int>> loops;
    std::vector<Face*> faces;
    loops.reserve(corner0.size());
    faces.reserve(corner0.size());
    for (size_t j = 0; j < corner0.size(); ++j) {
        loops.push_back({corner0[j], corner1[j], corner2[j]});
        faces.push_back(newFace());
    }
    if (!init(vertices, loops, faces)) {
        // Indices were checked above, so this does not happen; free what init left to us.
        for (Vertex* v : vertices) delete v;
        return false;
    }
    int n = 0;
    for (Vertex* v = firstVertex(); v; v = v->next) V(v)->number = n++;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) value(h) = 0;
    return true;
}

void Na2DHalfEdgeStruct::getVertexIndices(std::vector<int>& out) const {
    for (Vertex* v = firstVertex(); v; v = v->next) out.push_back(V(v)->number);
}

void Na2DHalfEdgeStruct::getVertexPositions(std::vector<std::unique_ptr<Na2DPoint>>& out) const {
    for (Vertex* v = firstVertex(); v; v = v->next)
        out.push_back(std::make_unique<Na2DPoint>(pos(v)));
}

void Na2DHalfEdgeStruct::getFaceVertexLoops(std::vector<std::vector<int>>& out) {
    out.clear();
    int n = 0;
    for (Vertex* v = firstVertex(); v; v = v->next) V(v)->number = n++;
    for (Face* f = firstFace(); f; f = f->next) {
        std::vector<int> loop;
        HalfEdge* h = f->halfEdge;
        if (h) {
            do {
                loop.push_back(V(h->origin)->number);
                h = h->nextInLoop;
            } while (h && h != f->halfEdge);
        }
        out.push_back(std::move(loop));
    }
}

void Na2DHalfEdgeStruct::deleteFaces(const std::vector<Face*>& faces) {
    if (faces.empty()) return;
    for (Vertex* v = firstVertex(); v; v = v->next) v->halfEdge = nullptr;
    for (Face* f : faces) {
        std::vector<HalfEdge*> loop;
        getFaceHalfEdges(loop, f);
        for (HalfEdge* h : loop) {
            if (h->twin) h->twin->twin = nullptr;
            unlinkHalfEdge(h);
        }
        for (HalfEdge* h : loop) delete h;
        unlinkFace(f);
        delete f;
    }
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) h->origin->halfEdge = h;
    for (Vertex* v = firstVertex(); v;) {
        Vertex* nx = v->next;
        if (!v->halfEdge) {
            unlinkVertex(v);
            delete v;
        }
        v = nx;
    }
}

// ---------------------------------------------------------------------------------------------
// Delaunay flips

namespace {

// The flips' limits are absolute (a point lies on the far side of a circle by more than
// NaEpsilon) and suit drawings of 1 to 1024 units: a drawing of another size, or far from
// the origin, is flipped moved near the origin and scaled by a power of two into that range,
// exact both ways, so that it is flipped as the same drawing there. (A drawing already in the
// range near the origin is flipped as it is.)
constexpr double kPlanarSmallest = 1;
constexpr double kPlanarLargest = 1024;

template <class Points>
NaModelFrame planarFrame(const Points& points) {
    NaPointBounds box;
    for (const Na2DPoint& p : points) box.add(p.x, p.y, 0);
    return NaModelFrame::into(box, kPlanarSmallest, kPlanarLargest);
}
Na2DPoint toPlanarFrame(const NaModelFrame& frame, const Na2DPoint& p) {
    const Na3DPoint q = frame.toFrame(Na3DPoint(p.x, p.y, 0));
    return Na2DPoint(q.x, q.y);
}
Na2DPoint fromPlanarFrame(const NaModelFrame& frame, const Na2DPoint& p) {
    const Na3DPoint q = frame.fromFrame(Na3DPoint(p.x, p.y, 0));
    return Na2DPoint(q.x, q.y);
}

}  // namespace

void Na2DHalfEdgeStruct::flipToDelaunay() {
    std::vector<Na2DPoint> positions;
    for (Vertex* v = firstVertex(); v; v = v->next) positions.push_back(pos(v));
    const NaModelFrame frame = planarFrame(positions);
    if (!frame.isIdentity())
        for (Vertex* v = firstVertex(); v; v = v->next)
            V(v)->position = toPlanarFrame(frame, pos(v));
    flipToDelaunayAsGiven();
    if (!frame.isIdentity())
        for (Vertex* v = firstVertex(); v; v = v->next)
            V(v)->position = fromPlanarFrame(frame, pos(v));
}

void Na2DHalfEdgeStruct::flipToDelaunayAsGiven() {
    std::deque<HalfEdge*> queue;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) value(h) = 0;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) {
        value(h) = 1;
        if (h->twin && value(h->twin) == 0) queue.push_back(h);
    }
    const long long half = halfEdgeCount() / 2;
    const long long limit = half * half;
    if (limit == 0) return;
    HalfEdge* stall = nullptr;
    long long steps = 0;
    std::vector<HalfEdge*> removedH;
    std::vector<Vertex*> removedV;
    while (!queue.empty()) {
        HalfEdge* o = queue.front();
        queue.pop_front();
        HalfEdge* t = o->twin;
        Vertex* A = o->origin;
        Vertex* B = o->nextInLoop->origin;
        Vertex* C = o->prevInLoop->origin;
        Vertex* D = t->prevInLoop->origin;
        const Na2DPoint &a = pos(A), &b = pos(B), &c = pos(C), &d = pos(D);
        double s = 0, u = 0;
        const bool flippable = intersect2DSegments(s, u, a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y) &&
                               s >= NaEpsilon && s <= 1 - NaEpsilon && u >= NaEpsilon &&
                               u <= 1 - NaEpsilon;
        if (!flippable) {
            if (o == stall) break;
            if (!stall) stall = o;
            queue.push_back(o);
        } else {
            value(o) = 0;
            value(t) = 0;
            stall = nullptr;
            double mx, my;
            if (NaPlanar::getCircumcentre2D(mx, my, a.x, b.x, c.x, a.y, b.y, c.y)) {
                const double ra = (a.x - mx) * (a.x - mx) + (a.y - my) * (a.y - my);
                const double rd = (d.x - mx) * (d.x - mx) + (d.y - my) * (d.y - my);
                if (ra - NaEpsilon > rd) {
                    Face* of = o->face;
                    Face* tf = t->face;
                    removeEdge(removedH, removedV, o, of);
                    splitFace(o, t, of, tf, C, D, of);
                    for (HalfEdge* e :
                         {o->nextInLoop, o->prevInLoop, t->nextInLoop, t->prevInLoop}) {
                        if (value(e) == 0) {
                            queue.push_back(e);
                            value(e) = 1;
                            if (e->twin) value(e->twin) = 1;
                        }
                    }
                }
            }
        }
        if (++steps >= limit) break;
    }
}

// ---------------------------------------------------------------------------------------------
// Ear clipping

namespace {

// The corners of a polygon, for the question whether any lies in a closed triangle. A k-d tree
// whose nodes keep the box of their corners: a node whose box lies wholly on the outer side of
// one of the triangle's edges (all four box corners, decided exactly) holds no corner in it. An
// axis-aligned box query would hand out every corner in the ear's box, and on a long thin
// polygon (a flat convex chain cut by a chord) that is most of them for every ear.
class CornerTree {
public:
    explicit CornerTree(const std::vector<NaHalfEdgeStructBase_HalfEdge*>& loop) {
        items_.reserve(loop.size());
        for (NaHalfEdgeStructBase_HalfEdge* h : loop)
            items_.push_back({Na2DHalfEdgeStruct::pos(h->origin), h->origin});
        nodes_.reserve(2 * loop.size() / kLeaf + 2);
        build(0, items_.size());
    }

    // True when a corner other than the three given vertices lies in the closed triangle
    // (p, w, n), counter-clockwise. `looked` counts the nodes and corners tested.
    bool anyInTriangle(const Na2DPoint& p, const Na2DPoint& w, const Na2DPoint& n,
                       const NaHalfEdgeStructBase_Vertex* pv, const NaHalfEdgeStructBase_Vertex* wv,
                       const NaHalfEdgeStructBase_Vertex* nv, unsigned long long& looked) const {
        const Na2DPoint* edge[3][2] = {{&p, &w}, {&w, &n}, {&n, &p}};
        stack_.clear();
        if (!nodes_.empty()) stack_.push_back(0);
        while (!stack_.empty()) {
            const Node& node = nodes_[stack_.back()];
            stack_.pop_back();
            ++looked;
            bool outside = false;
            for (int e = 0; e < 3 && !outside; ++e) {
                const Na2DPoint &a = *edge[e][0], &b = *edge[e][1];
                outside = orient2DSign(a, b, Na2DPoint(node.x0, node.y0)) < 0 &&
                          orient2DSign(a, b, Na2DPoint(node.x1, node.y0)) < 0 &&
                          orient2DSign(a, b, Na2DPoint(node.x0, node.y1)) < 0 &&
                          orient2DSign(a, b, Na2DPoint(node.x1, node.y1)) < 0;
            }
            if (outside) continue;
            if (node.left < 0) {
                looked += node.hi - node.lo;
                for (size_t i = node.lo; i < node.hi; ++i) {
                    const Item& it = items_[i];
                    if (it.v == pv || it.v == wv || it.v == nv) continue;
                    if (orient2DSign(p, w, it.q) >= 0 && orient2DSign(w, n, it.q) >= 0 &&
                        orient2DSign(n, p, it.q) >= 0)
                        return true;
                }
                continue;
            }
            stack_.push_back(static_cast<size_t>(node.left));
            stack_.push_back(static_cast<size_t>(node.right));
        }
        return false;
    }

private:
    static constexpr size_t kLeaf = 8;
    struct Item {
        Na2DPoint q;
        const NaHalfEdgeStructBase_Vertex* v;
    };
    struct Node {
        double x0, y0, x1, y1;
        size_t lo, hi;
        int left = -1, right = -1;
    };

    int build(size_t lo, size_t hi) {
        Node node{items_[lo].q.x, items_[lo].q.y, items_[lo].q.x, items_[lo].q.y, lo, hi};
        for (size_t i = lo; i < hi; ++i) {
            node.x0 = std::min(node.x0, items_[i].q.x);
            node.y0 = std::min(node.y0, items_[i].q.y);
            node.x1 = std::max(node.x1, items_[i].q.x);
            node.y1 = std::max(node.y1, items_[i].q.y);
        }
        const int at = static_cast<int>(nodes_.size());
        nodes_.push_back(node);
        if (hi - lo <= kLeaf) return at;
        const bool byX = node.x1 - node.x0 >= node.y1 - node.y0;
        const size_t mid = lo + (hi - lo) / 2;
        std::nth_element(
            items_.begin() + static_cast<std::ptrdiff_t>(lo),
            items_.begin() + static_cast<std::ptrdiff_t>(mid),
            items_.begin() + static_cast<std::ptrdiff_t>(hi),
            [byX](const Item& a, const Item& b) { return byX ? a.q.x < b.q.x : a.q.y < b.q.y; });
        const int left = build(lo, mid);
        const int right = build(mid, hi);
        nodes_[static_cast<size_t>(at)].left = left;
        nodes_[static_cast<size_t>(at)].right = right;
        return at;
    }

    std::vector<Item> items_;
    std::vector<Node> nodes_;
    mutable std::vector<size_t> stack_;
};

}  // namespace

bool Na2DHalfEdgeStruct::triangulateFace(Face* face, int val) {
    std::vector<HalfEdge*> collected;
    getFaceHalfEdges(collected, face);
    // The corners that may block an ear (those of the whole loop, also once clipped): all of
    // them for a small polygon, else those a tree of their boxes cannot rule out.
    const size_t corners = collected.size();
    const bool small = corners <= 64;
    std::unique_ptr<CornerTree> index;
    if (!small) index = std::make_unique<CornerTree>(collected);
    for (HalfEdge* h : collected) h->face = nullptr;
    int remaining = static_cast<int>(collected.size()) - 2;
    int failures = 0;
    bool complete = true;
    std::vector<HalfEdge*> stack{face->halfEdge};
    while (!stack.empty()) {
        HalfEdge* t = stack.back();
        stack.pop_back();
        if (t->nextInLoop->nextInLoop->nextInLoop == t) continue;
        Vertex* Wv = t->origin;
        Vertex* Nv = t->nextInLoop->origin;
        Vertex* Pv = t->prevInLoop->origin;
        const Na2DPoint &W = pos(Wv), &N = pos(Nv), &P = pos(Pv);
        // Exact tests: a corner is convex when it turns strictly left, and any other vertex
        // inside the ear or on its border blocks it. Tolerances here would make nearly
        // straight or very small polygons unclippable.
        const bool convex = orient2DSign(P, W, N) > 0;
        bool cut = false;
        if (convex) {
            bool blocked = false;
            if (index) {
                blocked = index->anyInTriangle(P, W, N, Pv, Wv, Nv, m_searchSteps);
            } else {
                for (size_t i = 0; i < corners && !blocked; ++i) {
                    ++m_searchSteps;
                    Vertex* o = collected[i]->origin;
                    if (o == Wv || o == Nv || o == Pv) continue;
                    const Na2DPoint& q = pos(o);
                    blocked = orient2DSign(P, W, q) >= 0 && orient2DSign(W, N, q) >= 0 &&
                              orient2DSign(N, P, q) >= 0;
                }
            }
            if (!blocked) {
                HalfEdge* tp = t->prevInLoop;
                HalfEdge* tpp = tp->prevInLoop;
                HalfEdge* tn = t->nextInLoop;
                HalfEdge* X = newHalfEdge();
                HalfEdge* Y = newHalfEdge();
                X->origin = Nv;
                X->prevInLoop = t;
                X->nextInLoop = tp;
                Y->origin = Pv;
                Y->prevInLoop = tpp;
                Y->nextInLoop = tn;
                X->twin = Y;
                Y->twin = X;
                value(X) = val;
                value(Y) = val;
                tn->prevInLoop = Y;
                tpp->nextInLoop = Y;
                t->nextInLoop = X;
                tp->prevInLoop = X;
                appendHalfEdge(X);
                appendHalfEdge(Y);
                collected.push_back(X);
                collected.push_back(Y);
                --remaining;
                failures = 0;
                stack.push_back(Y);
                cut = true;
            }
        }
        if (!cut) {
            // A corner that is reflex, or convex but holding another vertex, is a failure; a
            // whole turn around the remaining polygon without a cut ends the clipping.
            if (++failures > remaining + 2) {
                complete = false;
                break;
            }
            stack.push_back(t->nextInLoop);
        }
    }
    for (HalfEdge* h : collected) {
        if (h->face) continue;
        Face* f = newFace();
        f->halfEdge = h;
        HalfEdge* e = h;
        do {
            e->face = f;
            e = e->nextInLoop;
        } while (e != h);
        appendFace(f);
    }
    unlinkFace(face);
    delete face;
    return complete;
}

// ---------------------------------------------------------------------------------------------
// Planar graph from segments

namespace {

// Pseudo-angle of a unit direction: increases by 4 over one clockwise turn, starting at
// (-1, 0). With lowerIncludesAxis, y = 0 counts as the lower half-plane, so (-1, 0) gives 4.
double pseudoAngle(const Na2DPoint& d, bool lowerIncludesAxis) {
    const bool upper = lowerIncludesAxis ? d.y > 0 : d.y >= 0;
    return upper ? 1 + d.x : 3 - d.x;
}

Na2DPoint unitDir(const Na2DPoint& from, const Na2DPoint& to) {
    return (to - from).normalized();
}

}  // namespace

bool Na2DHalfEdgeStruct::buildPlanarGraph(const std::vector<Na2DPoint>& starts,
                                          const std::vector<Na2DPoint>& ends) {
    if (starts.empty() || starts.size() != ends.size()) return false;
    Na2DPQuadtree<Vertex*> index;

    // The gap at vertex v for a new edge leaving in unit direction n: the pair (G, I) of
    // consecutive outgoing half-edges between which the new edge belongs.
    auto gapSearch = [&](Vertex* v, const Na2DPoint& n, HalfEdge*& gG, HalfEdge*& gI) {
        const double N = pseudoAngle(n, false);
        HalfEdge* G = v->halfEdge;
        for (;;) {
            HalfEdge* I = G->twin->nextInLoop;
            const Na2DPoint g = unitDir(pos(v), pos(G->twin->origin));
            const Na2DPoint i = unitDir(pos(v), pos(I->twin->origin));
            if (std::fabs(dotProduct(g, i) - 1) > NaEpsilon) {
                double L = pseudoAngle(g, true), M = pseudoAngle(i, false);
                if (L > M) {
                    if (L <= N)
                        M += 4;
                    else
                        L -= 4;
                }
                if (L <= N && N <= M) {
                    gG = G;
                    gI = I;
                    return;
                }
            }
            if (I == v->halfEdge) {
                gG = v->halfEdge;
                gI = v->halfEdge->twin->nextInLoop;
                return;
            }
            G = I;
        }
    };
    auto addVertex = [&](const Na2DPoint& p) {
        Vertex* v = newVertex();
        V(v)->position = p;
        appendVertex(v);
        index.insert(p.x, p.y, v);
        return v;
    };
    // A new pair of twin half-edges, A leaving `from` and B leaving `to`.
    auto newTwins = [&](Vertex* from, Vertex* to) {
        HalfEdge* A = newHalfEdge();
        HalfEdge* B = newHalfEdge();
        A->origin = from;
        B->origin = to;
        A->twin = B;
        B->twin = A;
        return std::pair{A, B};
    };
    auto link = [](HalfEdge* a, HalfEdge* b) {
        a->nextInLoop = b;
        b->prevInLoop = a;
    };

    for (size_t i = 0; i < starts.size(); ++i) {
        const Na2DPoint& S = starts[i];
        const Na2DPoint& E = ends[i];
        if (S == E) continue;
        Vertex* vs = nullptr;
        Vertex* ve = nullptr;
        const bool hasS = index.findFirstInBox(vs, S.x + NaEpsilon, S.y + NaEpsilon,
                                               S.x - NaEpsilon, S.y - NaEpsilon);
        const bool hasE = index.findNear(ve, E.x, E.y);
        if (hasS && hasE) {
            if (vs == ve) continue;
            std::vector<HalfEdge*> around;
            getHalfEdgesAroundVertex(around, vs);
            bool exists = false;
            for (HalfEdge* h : around)
                if (h->origin == ve) exists = true;
            if (exists) continue;
            HalfEdge *sG, *sI, *eG, *eI;
            gapSearch(vs, unitDir(pos(vs), pos(ve)), sG, sI);
            gapSearch(ve, unitDir(pos(ve), pos(vs)), eG, eI);
            const auto [A, B] = newTwins(vs, ve);
            link(sG->twin, A);
            link(A, eI);
            link(eG->twin, B);
            link(B, sI);
            appendHalfEdge(A);
            appendHalfEdge(B);
        } else if (hasS || hasE) {
            Vertex* w = hasS ? vs : ve;
            const Na2DPoint& other = hasS ? E : S;
            HalfEdge *G, *I;
            gapSearch(w, unitDir(pos(w), other), G, I);
            Vertex* nv = addVertex(other);
            const auto [A, B] = newTwins(w, nv);
            link(G->twin, A);
            link(A, B);
            link(B, I);
            nv->halfEdge = B;
            appendHalfEdge(A);
            appendHalfEdge(B);
        } else {
            Vertex* a = addVertex(S);
            Vertex* b = addVertex(E);
            const auto [A, B] = newTwins(a, b);
            link(A, B);
            link(B, A);
            a->halfEdge = A;
            b->halfEdge = B;
            appendHalfEdge(A);
            appendHalfEdge(B);
        }
    }
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) h->face = nullptr;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) {
        if (h->face) continue;
        Face* f = newFace();
        f->halfEdge = h;
        HalfEdge* e = h;
        do {
            e->face = f;
            e = e->nextInLoop;
        } while (e != h);
        appendFace(f);
    }
    return true;
}
