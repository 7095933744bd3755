/*
 * Gives planar triangulation tests two views of a result. One walks the half-edge structure's own
 * linked lists and stops at the first broken rule, returning a message that says which. The other
 * copies the triangles out into index arrays, so a test can compare total area, look up a point's
 * index by its coordinates, and use those indices to read the value on a directed edge.
 */
#pragma once

// Checks shared by the planar triangulation tests.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mesh/Na2DHalfEdgeStruct.h"

// Full consistency check of a planar half-edge structure: list counts, loop links, twins
// running the other way, faces owning their loops, vertices owning their half-edges; with
// trianglesOnly, every face a counter-clockwise triangle of positive area.
inline ::testing::AssertionResult structureIsValid(const Na2DHalfEdgeStruct& s,
                                                   bool trianglesOnly) {
    using H = NaHalfEdgeStructBase_HalfEdge;
    int nv = 0, nh = 0, nf = 0;
    // Element addresses, kept so that the link checks below can tell whether a pointer leads to
    // something in the structure's own lists.
    std::set<const void*> vertices, halfEdges, faces;
    for (auto* v = s.firstVertex(); v; v = v->next, ++nv) vertices.insert(v);
    for (auto* h = s.firstHalfEdge(); h; h = h->next, ++nh) halfEdges.insert(h);
    for (auto* f = s.firstFace(); f; f = f->next, ++nf) faces.insert(f);
    if (nv != s.vertexCount() || nh != s.halfEdgeCount() || nf != s.faceCount())
        return ::testing::AssertionFailure() << "list counts differ";
    for (auto* h = s.firstHalfEdge(); h; h = h->next) {
        if (!h->nextInLoop || !h->prevInLoop || !h->origin || !h->face)
            return ::testing::AssertionFailure() << "half-edge with a null link";
        if (h->nextInLoop->prevInLoop != h || h->prevInLoop->nextInLoop != h)
            return ::testing::AssertionFailure() << "loop links disagree";
        if (!halfEdges.count(h->nextInLoop) || !vertices.count(h->origin) ||
            !faces.count(h->face))
            return ::testing::AssertionFailure() << "link to an element outside the lists";
        // Comparing neighbours is enough: the equality carries from one half-edge to the next
        // around the whole loop.
        if (h->nextInLoop->face != h->face)
            return ::testing::AssertionFailure() << "loop crosses faces";
        // A half-edge without a twin is accepted, as on an outer border.
        if (h->twin) {
            if (h->twin->twin != h) return ::testing::AssertionFailure() << "twin not mutual";
            if (h->twin->origin != h->nextInLoop->origin ||
                h->origin != h->twin->nextInLoop->origin)
                return ::testing::AssertionFailure() << "twin does not run the other way";
        }
    }
    for (auto* f = s.firstFace(); f; f = f->next) {
        if (!f->halfEdge || f->halfEdge->face != f)
            return ::testing::AssertionFailure() << "face does not own its half-edge";
        if (trianglesOnly) {
            H* h = f->halfEdge;
            // A loop of a single half-edge also returns to its start after three steps, but its
            // corners coincide, so the area test below rejects it.
            if (h->nextInLoop->nextInLoop->nextInLoop != h)
                return ::testing::AssertionFailure() << "face is not a triangle";
            const Na2DPoint& a = Na2DHalfEdgeStruct::pos(h->origin);
            const Na2DPoint& b = Na2DHalfEdgeStruct::pos(h->nextInLoop->origin);
            const Na2DPoint& c = Na2DHalfEdgeStruct::pos(h->prevInLoop->origin);
            // Twice the signed area: corners (0,0), (1,0), (0,1) give 1 * 1 - 0 * 0 = 1, and
            // swapping the last two gives -1.
            const double o = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            // Written as a negation so that a NaN area fails too.
            if (!(o > 0))
                return ::testing::AssertionFailure()
                       << "inverted or flat triangle (" << a.x << "," << a.y << ") (" << b.x
                       << "," << b.y << ") (" << c.x << "," << c.y << ")";
        }
    }
    // A vertex with no half-edge passes.
    for (auto* v = s.firstVertex(); v; v = v->next)
        if (v->halfEdge && v->halfEdge->origin != v)
            return ::testing::AssertionFailure() << "vertex half-edge does not start there";
    return ::testing::AssertionSuccess();
}

// Triangles read back through getTriangles.
struct TriangleSet {
    std::vector<Na2DPoint> points;
    std::vector<int> c0, c1, c2, v01, v12, v20;

    explicit TriangleSet(Na2DHalfEdgeStruct& s) { s.getTriangles(points, c0, c1, c2, v01, v12, v20); }
    size_t size() const { return c0.size(); }
    double area() const {
        double a = 0;
        for (size_t i = 0; i < size(); ++i) {
            const Na2DPoint &p = points[c0[i]], &q = points[c1[i]], &r = points[c2[i]];
            // Signed, so a clockwise triangle lowers the sum instead of adding to it.
            a += ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
        }
        return a;
    }
    // Value of every directed edge (from, to) in point numbering.
    std::map<std::pair<int, int>, int> edgeValues() const {
        // The key keeps direction: neighbours sharing an edge store (a, b) and (b, a) separately.
        // If two triangles run along an edge the same way, the later one overwrites the earlier.
        std::map<std::pair<int, int>, int> m;
        for (size_t i = 0; i < size(); ++i) {
            m[{c0[i], c1[i]}] = v01[i];
            m[{c1[i], c2[i]}] = v12[i];
            m[{c2[i], c0[i]}] = v20[i];
        }
        return m;
    }
};

// Index of the result point at exactly the given position, or -1.
inline int findPoint(const std::vector<Na2DPoint>& pts, const Na2DPoint& p) {
    // Exact comparison without tolerance, so pass coordinates that the triangulation leaves
    // unrounded; with duplicates the lowest index wins.
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].x == p.x && pts[i].y == p.y)
            return static_cast<int>(i);
    return -1;
}
