#include "mesh/NaPlanarTriangulation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "mesh/Na2DPQuadtree.h"
#include "mesh/Na2DQuadtree.h"
#include "mesh/NaExactPredicates.h"
#include "mesh/NaPlanarGeometry.h"
#include "mesh/NaSimplexKernel.h"

using NaPlanar::cross;
using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;
using S2 = Na2DHalfEdgeStruct;

namespace {

bool isTriangle(const Face* f) {
    const HalfEdge* h = f->halfEdge;
    return h && h->nextInLoop && h->nextInLoop->nextInLoop &&
           h->nextInLoop->nextInLoop->nextInLoop == h;
}

// Fisher-Yates shuffle drawing from the private generator (two draws give 30 bits).
void shuffle(std::vector<int>& v, NaPlanar::Random15& rng) {
    for (size_t i = v.size(); i > 1; --i) {
        const unsigned r = (static_cast<unsigned>(rng()) << 15) | static_cast<unsigned>(rng());
        std::swap(v[i - 1], v[r % i]);
    }
}

struct Box {
    float maxX, maxY, minX, minY;
};

Box faceBox(Face* f) {
    HalfEdge* h = f->halfEdge;
    const Na2DPoint& a = S2::pos(h->origin);
    const Na2DPoint& b = S2::pos(h->nextInLoop->origin);
    const Na2DPoint& c = S2::pos(h->nextInLoop->nextInLoop->origin);
    return Box{static_cast<float>(std::max({a.x, b.x, c.x})),
               static_cast<float>(std::max({a.y, b.y, c.y})),
               static_cast<float>(std::min({a.x, b.x, c.x})),
               static_cast<float>(std::min({a.y, b.y, c.y}))};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Point classification

bool locatePointInTriangle(const Na2DPoint& p, const Na2DPoint& a, const Na2DPoint& b,
                           const Na2DPoint& c, int& kind, int& which) {
    if (p == a) {
        kind = 2;
        which = 1;
        return true;
    }
    if (p == b) {
        kind = 2;
        which = 2;
        return true;
    }
    if (p == c) {
        kind = 2;
        which = 3;
        return true;
    }
    const double Sab = std::fabs(cross(a - p, b - p));
    const double Sbc = std::fabs(cross(b - p, c - p));
    const double Sca = std::fabs(cross(c - p, a - p));
    const double S = std::fabs(cross(b - a, c - a));
    if (std::fabs(S - Sab - Sbc - Sca) > S * NaEpsilon) return false;
    kind = 0;
    if ((b - a).length() * NaEpsilon > Sab) {
        kind = 1;
        which = 1;
    } else if ((c - b).length() * NaEpsilon > Sbc) {
        kind = 1;
        which = 2;
    } else if ((c - a).length() * NaEpsilon > Sca) {
        kind = 1;
        which = 3;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Remaining-point insertion

namespace {

// Turns the edge of h (A->B, triangle A B C) and its twin (B->A, triangle B A D) into the edge
// C-D: h then runs D->C in h's face (C A D) and its twin C->D in the twin's face (D B C).
void flipEdge(HalfEdge* h) {
    HalfEdge* t = h->twin;
    HalfEdge* h1 = h->nextInLoop;  // B->C
    HalfEdge* h2 = h->prevInLoop;  // C->A
    HalfEdge* t1 = t->nextInLoop;  // A->D
    HalfEdge* t2 = t->prevInLoop;  // D->B
    Vertex* A = h->origin;
    Vertex* B = t->origin;
    Vertex* C = h2->origin;
    Vertex* D = t2->origin;
    Face* f1 = h->face;
    Face* f2 = t->face;
    h->origin = D;
    t->origin = C;
    h2->nextInLoop = t1;
    t1->prevInLoop = h2;
    t1->nextInLoop = h;
    h->prevInLoop = t1;
    h->nextInLoop = h2;
    h2->prevInLoop = h;
    t2->nextInLoop = h1;
    h1->prevInLoop = t2;
    h1->nextInLoop = t;
    t->prevInLoop = h1;
    t->nextInLoop = t2;
    t2->prevInLoop = t;
    t1->face = f1;
    t2->face = f2;
    h1->face = f2;
    h2->face = f1;
    f1->halfEdge = h;
    f2->halfEdge = t;
    if (A->halfEdge == h) A->halfEdge = t1;
    if (B->halfEdge == t) B->halfEdge = h1;
}

}  // namespace

bool insertRemainingPoints(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                           const std::vector<int>& indices, unsigned seed) {
    if (points.empty() || result.vertexCount() < 3 || points.size() != indices.size())
        return false;
    NaPlanar::Random15 rng(seed);
    std::vector<int> order(points.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    shuffle(order, rng);

    // Centre the work so that float boxes keep their precision.
    double mnx = NaHugeValue, mny = NaHugeValue, mxx = -NaHugeValue, mxy = -NaHugeValue;
    auto widen = [&](const Na2DPoint& p) {
        mnx = std::min(mnx, p.x);
        mny = std::min(mny, p.y);
        mxx = std::max(mxx, p.x);
        mxy = std::max(mxy, p.y);
    };
    for (const Na2DPoint& p : points) widen(p);
    for (Vertex* v = result.firstVertex(); v; v = v->next) widen(S2::pos(v));
    const Na2DPoint c((mnx + mxx) / 2, (mny + mxy) / 2);
    for (Vertex* v = result.firstVertex(); v; v = v->next) S2::V(v)->position -= c;
    const double grow = 0.01 * std::max(mxx - mnx, mxy - mny);
    Na2DQuadtree<Face*> faces(static_cast<float>(mxx - c.x + grow),
                              static_cast<float>(mxy - c.y + grow),
                              static_cast<float>(mnx - c.x - grow),
                              static_cast<float>(mny - c.y - grow));
    auto enter = [&](Face* f) {
        const Box b = faceBox(f);
        faces.insert(b.maxX, b.maxY, b.minX, b.minY, f);
    };
    auto leave = [&](Face* f) {
        const Box b = faceBox(f);
        faces.erase(b.maxX, b.maxY, b.minX, b.minY, f);
    };
    for (Face* f = result.firstFace(); f; f = f->next) enter(f);

    std::vector<Face*> candidates;
    std::vector<HalfEdge*> flips;
    for (int oi : order) {
        const Na2DPoint p = points[oi] - c;
        candidates.clear();
        faces.findInBox(candidates, static_cast<float>(p.x + NaEpsilon),
                        static_cast<float>(p.y + NaEpsilon), static_cast<float>(p.x - NaEpsilon),
                        static_cast<float>(p.y - NaEpsilon), 2);
        Face* f = nullptr;
        int kind = 0, which = 0;
        for (Face* cand : candidates) {
            HalfEdge* h0 = cand->halfEdge;
            if (locatePointInTriangle(p, S2::pos(h0->origin), S2::pos(h0->nextInLoop->origin),
                                      S2::pos(h0->nextInLoop->nextInLoop->origin), kind,
                                      which)) {
                f = cand;
                break;
            }
        }
        if (!f || kind == 2) continue;  // outside, or on an existing vertex: dropped
        Na2DHalfEdgeStruct_Vertex* nv = S2::V(result.newVertex());
        nv->position = p;
        nv->number = indices[oi];
        result.appendVertex(nv);
        flips.clear();

        if (kind == 1) {
            HalfEdge* e = f->halfEdge;
            for (int k = 1; k < which; ++k) e = e->nextInLoop;
            HalfEdge* t = e->twin;
            leave(f);
            if (t) leave(t->face);
            HalfEdge* eOpp1 = e->nextInLoop;  // B->C
            HalfEdge* eOpp2 = e->prevInLoop;  // C->A
            HalfEdge* p1 = result.newHalfEdge();
            HalfEdge* q1 = result.newHalfEdge();
            result.splitEdge(p1, q1, nv, e);
            S2::value(p1) = S2::value(e);
            if (t) S2::value(q1) = S2::value(t);
            result.appendHalfEdge(p1);
            // Connect the new vertex to the opposite corner on e's side.
            {
                HalfEdge* a = result.newHalfEdge();
                HalfEdge* b = result.newHalfEdge();
                Face* g = result.newFace();
                result.splitFace(a, b, f, g, nv, eOpp2->origin, f);
                result.appendHalfEdge(a);
                result.appendHalfEdge(b);
                result.appendFace(g);
                enter(f);
                enter(g);
            }
            if (t) {
                HalfEdge* tOpp1 = t->nextInLoop->nextInLoop;  // after q: A->D
                HalfEdge* tOpp2 = t->prevInLoop;               // D->B
                result.appendHalfEdge(q1);
                Face* tf = t->face;
                HalfEdge* a = result.newHalfEdge();
                HalfEdge* b = result.newHalfEdge();
                Face* g = result.newFace();
                result.splitFace(a, b, tf, g, nv, tOpp2->origin, tf);
                result.appendHalfEdge(a);
                result.appendHalfEdge(b);
                result.appendFace(g);
                enter(tf);
                enter(g);
                flips = {eOpp1, eOpp2, tOpp1, tOpp2};
            } else {
                delete q1;
                flips = {eOpp1, eOpp2};
            }
        } else {
            leave(f);
            HalfEdge* hs[3] = {f->halfEdge, f->halfEdge->nextInLoop,
                               f->halfEdge->nextInLoop->nextInLoop};
            HalfEdge* toV[3];    // end of hs[i] -> new vertex
            HalfEdge* fromV[3];  // new vertex -> origin of hs[i]
            Face* nf[3];
            for (int i = 0; i < 3; ++i) {
                toV[i] = result.newHalfEdge();
                fromV[i] = result.newHalfEdge();
                nf[i] = result.newFace();
            }
            for (int i = 0; i < 3; ++i) {
                HalfEdge* h = hs[i];
                toV[i]->origin = hs[(i + 1) % 3]->origin;
                fromV[i]->origin = nv;
                h->nextInLoop = toV[i];
                toV[i]->prevInLoop = h;
                toV[i]->nextInLoop = fromV[i];
                fromV[i]->prevInLoop = toV[i];
                fromV[i]->nextInLoop = h;
                h->prevInLoop = fromV[i];
                h->face = toV[i]->face = fromV[i]->face = nf[i];
                nf[i]->halfEdge = h;
            }
            for (int i = 0; i < 3; ++i) {
                toV[i]->twin = fromV[(i + 1) % 3];
                fromV[(i + 1) % 3]->twin = toV[i];
            }
            nv->halfEdge = fromV[0];
            result.unlinkFace(f);
            delete f;
            for (int i = 0; i < 3; ++i) {
                S2::value(toV[i]) = S2::value(hs[i]);
                S2::value(fromV[i]) = S2::value(hs[i]);
                result.appendHalfEdge(toV[i]);
                result.appendHalfEdge(fromV[i]);
                result.appendFace(nf[i]);
                enter(nf[i]);
            }
            flips = {hs[0], hs[1], hs[2]};
        }

        // Legalise the edges facing the new vertex (last in, first out). Only edges away from
        // the new vertex are ever queued and each flip adds an edge at it, so this ends.
        while (!flips.empty()) {
            HalfEdge* h = flips.back();
            flips.pop_back();
            HalfEdge* t = h->twin;
            if (!t) continue;
            const Na2DPoint& A = S2::pos(h->origin);
            const Na2DPoint& B = S2::pos(t->origin);
            const Na2DPoint& P = S2::pos(t->prevInLoop->origin);
            if (h->prevInLoop->origin != nv) continue;
            // Flip when P lies strictly inside the circle through the new vertex, A and B,
            // decided exactly. Never turn an edge of a non-convex quadrilateral: it would
            // invert a triangle.
            if (inCircleSign(p, A, B, P) <= 0) continue;
            if (!(orient2DSign(p, P, A) < 0 && orient2DSign(p, P, B) > 0)) continue;
            leave(h->face);
            leave(t->face);
            HalfEdge* far1 = t->nextInLoop;  // A->P
            HalfEdge* far2 = t->prevInLoop;  // P->B
            flipEdge(h);
            enter(h->face);
            enter(t->face);
            flips.push_back(far1);
            flips.push_back(far2);
        }
    }
    for (Vertex* v = result.firstVertex(); v; v = v->next) S2::V(v)->position += c;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Point triangulation

bool triangulatePoints(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                       unsigned seed) {
    NaSimplexKernel kernel;
    NaPlanar::Random15 rng(seed);
    const double theta = 0.1 + rng() * 0.2 / 32767 * 3.14159265358979;
    const double cs = std::cos(theta), sn = std::sin(theta);
    const int n = static_cast<int>(points.size());
    std::vector<double> rotated(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        rotated[2 * i] = points[i].x * cs - points[i].y * sn;
        rotated[2 * i + 1] = points[i].x * sn + points[i].y * cs;
    }
    std::vector<int> tris;
    if (!kernel.run(tris, 2, rotated.data(), n)) return false;

    // Vertices of the points the kernel used.
    std::vector<Na2DHalfEdgeStruct_Vertex*> vert(n, nullptr);
    for (int idx : tris)
        if (!vert[idx]) {
            Na2DHalfEdgeStruct_Vertex* v = S2::V(result.newVertex());
            const double x = rotated[2 * idx], y = rotated[2 * idx + 1];
            v->position.set(x * cs + y * sn, y * cs - x * sn);
            v->number = idx;
            vert[idx] = v;
        }

    // Half-edges a->b->c per triangle; twins through the per-vertex lists of leaving half-edges
    // (a compressed table: first[v] .. first[v + 1]).
    const size_t nt = tris.size() / 3;
    std::vector<HalfEdge*> hes(tris.size());
    std::vector<int> first(n + 1, 0);
    for (int idx : tris) ++first[idx + 1];
    for (int i = 0; i < n; ++i) first[i + 1] += first[i];
    std::vector<int> fill(first.begin(), first.end() - 1);
    std::vector<int> leaving(tris.size());
    for (size_t t = 0; t < nt; ++t) {
        HalfEdge* h[3];
        for (int j = 0; j < 3; ++j) {
            h[j] = result.newHalfEdge();
            const int idx = tris[3 * t + j];
            h[j]->origin = vert[idx];
            vert[idx]->halfEdge = h[j];
            hes[3 * t + j] = h[j];
            leaving[fill[idx]++] = static_cast<int>(3 * t + j);
        }
        for (int j = 0; j < 3; ++j) {
            h[j]->nextInLoop = h[(j + 1) % 3];
            h[j]->prevInLoop = h[(j + 2) % 3];
        }
    }
    for (size_t i = 0; i < hes.size(); ++i) {
        HalfEdge* h = hes[i];
        if (h->twin) continue;
        const int a = tris[i];
        const int d = tris[3 * (i / 3) + (i % 3 + 1) % 3];
        for (int k = first[a]; k < first[a + 1]; ++k) {
            HalfEdge* m = hes[leaving[k]];
            if (m == h) continue;
            HalfEdge* pm = m->prevInLoop;
            if (pm->origin == vert[d] && !pm->twin) {
                h->twin = pm;
                pm->twin = h;
                break;
            }
        }
    }
    std::vector<Face*> faces;
    faces.reserve(nt);
    for (size_t t = 0; t < nt; ++t) {
        Face* f = result.newFace();
        f->halfEdge = hes[3 * t];
        for (int j = 0; j < 3; ++j) hes[3 * t + j]->face = f;
        faces.push_back(f);
    }

    std::vector<Na2DPoint> missing;
    std::vector<int> missingIdx;
    for (int i = 0; i < n; ++i) {
        if (vert[i]) {
            result.appendVertex(vert[i]);
        } else {
            missing.push_back(points[i]);
            missingIdx.push_back(i);
        }
    }
    for (HalfEdge* h : hes) result.appendHalfEdge(h);
    for (Face* f : faces) result.appendFace(f);
    if (!missing.empty()) insertRemainingPoints(result, missing, missingIdx, seed + 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Constrained triangulation

namespace {

struct SegmentInput {
    const std::vector<Na2DPoint>& points;
    const std::vector<int>& starts;
    const std::vector<int>& ends;
    const std::vector<int>& values;
    int freeValue;
};

// True when the segments form a clean planar graph: no two cross in their interiors and no
// point lies inside a segment it does not end.
bool segmentsAreClean(const SegmentInput& in, double mnx, double mny, double mxx, double mxy) {
    const auto& P = in.points;
    const size_t ns = in.starts.size();
    if (ns == 0) return true;
    Na2DQuadtree<int> tree(static_cast<float>(mxx), static_cast<float>(mxy),
                           static_cast<float>(mnx), static_cast<float>(mny));
    auto box = [&](size_t k, float& ax, float& ay, float& ix, float& iy) {
        const Na2DPoint& s = P[in.starts[k]];
        const Na2DPoint& e = P[in.ends[k]];
        ax = static_cast<float>(std::max(s.x, e.x));
        ay = static_cast<float>(std::max(s.y, e.y));
        ix = static_cast<float>(std::min(s.x, e.x));
        iy = static_cast<float>(std::min(s.y, e.y));
    };
    for (size_t k = 0; k < ns; ++k) {
        float ax, ay, ix, iy;
        box(k, ax, ay, ix, iy);
        tree.insert(ax, ay, ix, iy, static_cast<int>(k));
    }
    std::vector<int> found;
    for (size_t k = 0; k < ns; ++k) {
        float ax, ay, ix, iy;
        box(k, ax, ay, ix, iy);
        found.clear();
        tree.findInBox(found, ax, ay, ix, iy, 2);
        const Na2DPoint& s1 = P[in.starts[k]];
        const Na2DPoint u = P[in.ends[k]] - s1;
        for (int j : found) {
            if (j == static_cast<int>(k)) continue;
            const Na2DPoint& s2 = P[in.starts[j]];
            const Na2DPoint v = P[in.ends[j]] - s2;
            const double d = cross(u, v);
            if (std::fabs(d) < NaEpsilon) continue;
            const Na2DPoint w = s2 - s1;
            const double t = cross(w, v) / d;
            const double s = cross(w, u) / d;
            if (t > NaEpsilon && t < 1 - NaEpsilon && s > NaEpsilon && s < 1 - NaEpsilon)
                return false;
        }
    }
    for (size_t p = 0; p < P.size(); ++p) {
        const Na2DPoint& q = P[p];
        found.clear();
        tree.findInBox(found, static_cast<float>(q.x + NaEpsilon),
                       static_cast<float>(q.y + NaEpsilon), static_cast<float>(q.x - NaEpsilon),
                       static_cast<float>(q.y - NaEpsilon), 0);
        for (int k : found) {
            if (in.starts[k] == static_cast<int>(p) || in.ends[k] == static_cast<int>(p)) continue;
            const Na2DPoint& s = P[in.starts[k]];
            const Na2DPoint& e = P[in.ends[k]];
            double t;
            if (NaPlanar::getParameterOnLine2D(t, q.x, q.y, s.x, s.y, e.x, e.y, NaEpsilon) &&
                t > NaEpsilon && t < 1 - NaEpsilon)
                return false;
        }
    }
    return true;
}

enum class InsertResult { Done, DoneWithSkips, Aborted };

// Lawson flips restricted to the given diagonals (both half-edges of each listed), which lie
// inside one re-triangulated polygon: the polygon becomes its constrained Delaunay
// triangulation while its outline, and so every segment, stays. Exact predicates make every
// flip raise the lifted surface, so the flips end; the step bound is only a guard.
void restoreDelaunay(const std::vector<HalfEdge*>& diagonals) {
    std::unordered_set<HalfEdge*> flippable(diagonals.begin(), diagonals.end());
    std::vector<HalfEdge*> stack(diagonals.begin(), diagonals.end());
    const size_t limit = 4 * (diagonals.size() + 1) * (diagonals.size() + 1);
    for (size_t steps = 0; !stack.empty() && steps < limit; ++steps) {
        HalfEdge* h = stack.back();
        stack.pop_back();
        HalfEdge* t = h->twin;
        if (!t || !isTriangle(h->face) || !isTriangle(t->face)) continue;
        const Na2DPoint& A = S2::pos(h->origin);
        const Na2DPoint& B = S2::pos(t->origin);
        const Na2DPoint& C = S2::pos(h->prevInLoop->origin);
        const Na2DPoint& D = S2::pos(t->prevInLoop->origin);
        if (inCircleSign(A, B, C, D) <= 0) continue;
        if (!(orient2DSign(C, D, A) < 0 && orient2DSign(C, D, B) > 0)) continue;
        HalfEdge* around[4] = {h->nextInLoop, h->prevInLoop, t->nextInLoop, t->prevInLoop};
        flipEdge(h);
        for (HalfEdge* e : around)
            if (flippable.count(e)) stack.push_back(e);
    }
}

// Makes every segment an edge chain of the triangulation (walk across the triangles the
// segment crosses, merge them, cut the polygon along the segment, ear-clip both sides).
InsertResult insertSegments(Na2DHalfEdgeStruct& result, const SegmentInput& in) {
    Na2DPQuadtree<Vertex*> index;
    for (Vertex* v = result.firstVertex(); v; v = v->next)
        index.insert(S2::pos(v).x, S2::pos(v).y, v);
    bool skipped = false;
    std::vector<HalfEdge*> around, removedH;
    std::vector<Vertex*> removedV;
    std::unordered_set<Vertex*> gone;  // vertices deleted during the insertion
    std::vector<Vertex*> found;
    auto lookup = [&](const Na2DPoint& p) -> Vertex* {
        found.clear();
        index.findInBox(found, p.x + NaEpsilon, p.y + NaEpsilon, p.x - NaEpsilon,
                        p.y - NaEpsilon);
        for (Vertex* v : found)
            if (!gone.count(v)) return v;
        return nullptr;
    };

    for (size_t K = 0; K < in.starts.size(); ++K) {
        const int value = in.values[K];
        const Na2DPoint& S = in.points[in.starts[K]];
        const Na2DPoint& E = in.points[in.ends[K]];
        Vertex* A = lookup(S);
        Vertex* B = lookup(E);
        if (!A || !B) return InsertResult::Aborted;
        if (A == B) continue;
        if (!A->halfEdge) {
            skipped = true;
            continue;
        }

        // Existing edge.
        around.clear();
        result.getHalfEdgesAroundVertex(around, A);
        bool existing = false;
        for (HalfEdge* h : around) {
            Vertex* o = h->origin;
            Vertex* d = h->nextInLoop->origin;
            if ((o == A && d == B) || (o == B && d == A)) {
                S2::value(h) = value;
                if (h->twin) S2::value(h->twin) = value;
                existing = true;
                break;
            }
        }
        if (existing) continue;

        // The triangle in which the segment leaves A: the first edge clockwise of the segment.
        const Na2DPoint u = (E - S).normalized();
        HalfEdge* h = nullptr;
        double best = -2;
        for (HalfEdge* c : around) {
            if (c->origin != A) continue;
            const Na2DPoint t = (S2::pos(c->nextInLoop->origin) - S).normalized();
            if (cross(u, t) > 0) continue;
            const double dt = dotProduct(u, t);
            if (dt > best) {
                best = dt;
                h = c;
            }
        }
        if (!h) {
            skipped = true;
            continue;
        }
        Vertex* C = h->nextInLoop->origin;
        {
            double t;
            const Na2DPoint& a = S2::pos(A);
            const Na2DPoint& b = S2::pos(B);
            const Na2DPoint& cp = S2::pos(C);
            if (NaPlanar::getParameterOnLine2D(t, cp.x, cp.y, a.x, a.y, b.x, b.y, 1e-6) ||
                cp == E) {
                skipped = true;
                continue;
            }
        }

        // Walk across the crossed edges, merging their triangles into one polygon.
        Face* poly = h->face;
        HalfEdge* cur = h->nextInLoop;
        HalfEdge* m = cur;
        const double segLen = (E - S).length();
        bool aborted = false;
        for (;;) {
            const Na2DPoint& P = S2::pos(cur->origin);
            const Na2DPoint& Q = S2::pos(cur->nextInLoop->origin);
            const Na2DPoint se = E - S, qp = Q - P;
            const double d = cross(se, qp);
            bool crosses = false;
            if (std::fabs(d) >= NaEpsilon) {
                const Na2DPoint w = P - S;
                const double ts = cross(w, qp) / d;
                const double te = cross(w, se) / d;
                const double es = segLen * 1e-9, ee = qp.length() * 1e-9;
                crosses = ts > es && ts < 1 - es && te > ee && te < 1 - ee;
            }
            HalfEdge* nxt;
            if (crosses) {
                HalfEdge* tw = cur->twin;
                if (!tw) {
                    aborted = true;
                    break;
                }
                m = tw->nextInLoop;
                while (m->twin && m->twin->face == poly) m = m->nextInLoop;
                Face* other = tw->face;
                result.removeEdge(removedH, removedV, cur, poly);
                for (HalfEdge* r : removedH) {
                    result.unlinkHalfEdge(r);
                    delete r;
                }
                for (Vertex* r : removedV) {
                    result.unlinkVertex(r);
                    gone.insert(r);
                    delete r;
                }
                result.unlinkHalfEdge(cur);
                result.unlinkHalfEdge(tw);
                delete cur;
                delete tw;
                if (other != poly) {
                    result.unlinkFace(other);
                    delete other;
                }
                nxt = m;
            } else {
                nxt = cur->nextInLoop;
            }
            if (nxt->origin == B) break;
            if (m == nxt->nextInLoop) {
                aborted = true;
                break;
            }
            cur = nxt;
        }
        if (aborted) {
            // Fill the merged polygon again so that no hole is left behind.
            if (!isTriangle(poly)) result.triangulateFace(poly, in.freeValue);
            return InsertResult::Aborted;
        }

        // Cut the polygon along the segment and ear-clip both sides.
        HalfEdge* a = result.newHalfEdge();
        HalfEdge* b = result.newHalfEdge();
        Face* g = result.newFace();
        S2::value(a) = value;
        S2::value(b) = value;
        result.splitFace(a, b, poly, g, A, B, poly);
        result.appendHalfEdge(a);
        result.appendHalfEdge(b);
        result.appendFace(g);
        HalfEdge* lastBefore = result.lastHalfEdge();
        for (HalfEdge* side : {a, b})
            if (!isTriangle(side->face))
                if (!result.triangulateFace(side->face, in.freeValue)) skipped = true;
        // The ear-clipping diagonals are the half-edges appended after lastBefore.
        std::vector<HalfEdge*> diagonals;
        for (HalfEdge* e = lastBefore->next; e; e = e->next) diagonals.push_back(e);
        restoreDelaunay(diagonals);
    }
    return skipped ? InsertResult::DoneWithSkips : InsertResult::Done;
}

// Deletes the triangles outside the segment loops: the parity of ray crossings decides one
// triangle, and a flood across free edges carries the decision to its neighbours.
void removeOutside(Na2DHalfEdgeStruct& result, const SegmentInput& in) {
    for (Face* f = result.firstFace(); f; f = f->next) S2::F(f)->mark = 0;
    struct EndHit {
        double x;
        bool above;
    };
    std::vector<EndHit> hits;
    std::vector<HalfEdge*> stack;
    for (Face* f = result.firstFace(); f; f = f->next) {
        if (S2::F(f)->mark != 0) continue;
        HalfEdge* h0 = f->halfEdge;
        const Na2DPoint& a = S2::pos(h0->origin);
        const Na2DPoint& b = S2::pos(h0->nextInLoop->origin);
        const Na2DPoint& c = S2::pos(h0->nextInLoop->nextInLoop->origin);
        if (std::fabs(cross(b - a, c - a)) / 2 < NaEpsilon) continue;
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        int count = 0;
        hits.clear();
        for (size_t k = 0; k < in.starts.size(); ++k) {
            const Na2DPoint& S = in.points[in.starts[k]];
            const Na2DPoint& E = in.points[in.ends[k]];
            const double dy = E.y - S.y;
            if (std::fabs(dy) < NaEpsilon) continue;
            const double t = (cy - S.y) / dy;
            if (t < -NaEpsilon || t > 1 + NaEpsilon) continue;
            const double x = S.x + (E.x - S.x) * t;
            if (!(x > cx)) continue;
            if (t < NaEpsilon)
                hits.push_back({x, dy > 0});
            else if (t > 1 - NaEpsilon)
                hits.push_back({x, dy < 0});
            else
                ++count;
        }
        std::stable_sort(hits.begin(), hits.end(),
                         [](const EndHit& p, const EndHit& q) { return p.x < q.x; });
        for (size_t i = 0; i < hits.size();) {
            const double x0 = hits[i].x;
            bool up = false, down = false;
            size_t j = i;
            for (; j < hits.size() && hits[j].x - x0 <= NaEpsilon; ++j)
                (hits[j].above ? up : down) = true;
            if (up && down) ++count;
            i = j;
        }
        if (count == 0 && !hits.empty()) continue;
        const int cls = (count % 2 == 1) ? 1 : -1;
        S2::F(f)->mark = cls;
        stack.clear();
        for (HalfEdge* e : {h0, h0->nextInLoop, h0->nextInLoop->nextInLoop})
            if (S2::value(e) == in.freeValue && e->twin) stack.push_back(e->twin);
        while (!stack.empty()) {
            HalfEdge* u = stack.back();
            stack.pop_back();
            if (S2::F(u->face)->mark != 0) continue;
            S2::F(u->face)->mark = cls;
            for (HalfEdge* e : {u->nextInLoop, u->nextInLoop->nextInLoop})
                if (S2::value(e) == in.freeValue && e->twin) stack.push_back(e->twin);
        }
    }
    std::vector<Face*> outside;
    for (Face* f = result.firstFace(); f; f = f->next)
        if (S2::F(f)->mark == -1) outside.push_back(f);
    result.deleteFaces(outside);
}

}  // namespace

bool triangulatePlanarGraph(Na2DHalfEdgeStruct& result, const std::vector<Na2DPoint>& points,
                            const std::vector<int>& starts, const std::vector<int>& ends,
                            const std::vector<int>& values, int freeValue, bool removeOutside,
                            bool enclose, NaPlanarGraphStatus* status) {
    if (starts.size() != ends.size() || starts.size() != values.size()) return false;
    const size_t np = points.size();
    for (size_t k = 0; k < starts.size(); ++k)
        if (static_cast<unsigned>(starts[k]) >= np || static_cast<unsigned>(ends[k]) >= np)
            return false;
    double mxx = -NaHugeValue, mxy = -NaHugeValue, mnx = NaHugeValue, mny = NaHugeValue;
    for (const Na2DPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        mxx = std::max(mxx, p.x);
        mxy = std::max(mxy, p.y);
        mnx = std::min(mnx, p.x);
        mny = std::min(mny, p.y);
    }
    if (points.empty()) return false;

    const SegmentInput in{points, starts, ends, values, freeValue};
    const bool clean = segmentsAreClean(in, mnx, mny, mxx, mxy);

    std::vector<Na2DPoint> copy(points);
    if (enclose) {
        const double e = 10 * std::max(mxx - mnx, mxy - mny);
        copy.emplace_back(mnx - e, mny - e);
        copy.emplace_back(mxx + e, mny - e);
        copy.emplace_back(mnx - e, mxy + e);
        copy.emplace_back(mxx + e, mxy + e);
    }
    Na2DHalfEdgeStruct work;
    if (!triangulatePoints(work, copy)) return false;

    if (enclose) {
        // The corners carry the indices after the input points.
        std::vector<Face*> touching;
        for (Face* f = work.firstFace(); f; f = f->next) {
            HalfEdge* h = f->halfEdge;
            for (int j = 0; j < 3; ++j, h = h->nextInLoop)
                if (S2::V(h->origin)->number >= static_cast<int>(np)) {
                    touching.push_back(f);
                    break;
                }
        }
        work.deleteFaces(touching);
    }
    for (HalfEdge* h = work.firstHalfEdge(); h; h = h->next) S2::value(h) = freeValue;

    NaPlanarGraphStatus st = NaPlanarGraphStatus::Clean;
    if (!clean) {
        st = NaPlanarGraphStatus::Unconstrained;
    } else if (!starts.empty() && work.faceCount() > 0) {
        const InsertResult r = insertSegments(work, in);
        if (r == InsertResult::Aborted) {
            st = NaPlanarGraphStatus::Partial;
        } else {
            if (r == InsertResult::DoneWithSkips) st = NaPlanarGraphStatus::Partial;
            if (removeOutside) ::removeOutside(work, in);
        }
    }

    // Hand the elements over to the caller's structure.
    while (Vertex* v = work.firstVertex()) {
        work.unlinkVertex(v);
        result.appendVertex(v);
    }
    while (HalfEdge* h = work.firstHalfEdge()) {
        work.unlinkHalfEdge(h);
        result.appendHalfEdge(h);
    }
    while (Face* f = work.firstFace()) {
        work.unlinkFace(f);
        result.appendFace(f);
    }
    if (status) *status = st;
    return true;
}
