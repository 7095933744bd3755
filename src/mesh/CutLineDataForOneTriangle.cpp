#include "mesh/CutLineDataForOneTriangle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "foundation/Na2DPoint.h"
#include "foundation/NaIntersection.h"
#include "mesh/NaPlanarTriangulation.h"

template <typename T>
CutLineDataForOneTriangle<T>::CutLineDataForOneTriangle(NaTSolidBase_TriangleTag_tag<T>* t)
    : triangle(t), value(t->value) {
    for (int k = 0; k < 3; ++k) corners[k] = *t->getCorner(k);
    boundaryPieces = {Na3DSegment(corners[0], corners[1]), Na3DSegment(corners[1], corners[2]),
                      Na3DSegment(corners[2], corners[0])};
    normal = crossProduct(corners[1] - corners[0], corners[2] - corners[0]);
    basePoint = corners[0];
}

namespace {

void pushPiece(std::vector<Na3DSegment>& out, const Na3DPoint& a, const Na3DPoint& b) {
    if ((b - a).length() > NaEpsilon) out.emplace_back(a, b);
}

// Ends lie on a boundary piece as the frame's unit measures (L = 1), like every other limit
// here: a short rim edge of a fine fan is judged by the same measure that drops a piece and
// merges two vertices of the arrangement below; measured against the edge's own length, an end
// that measure puts on the edge could stay off it, and the pieces would no longer agree.
constexpr double kFrameUnit = 1.0;

}  // namespace

template <typename T>
bool addCutSegment(int& outIndex, CutLineDataForOneTriangle<T>& target, const Na3DSegment& segment,
                   CutLineDataForOneTriangle<T>* partner, int partnerIndex) {
    const Na3DPoint& p0 = segment.getPoint0();
    const Na3DPoint& p1 = segment.getPoint1();
    for (size_t i = 0; i < target.cutSegments.size(); ++i) {
        const Na3DSegment& s = target.cutSegments[i];
        if ((s.getPoint0() == p0 && s.getPoint1() == p1) ||
            (s.getPoint0() == p1 && s.getPoint1() == p0)) {
            outIndex = static_cast<int>(i);
            return true;
        }
    }
    const bool degenerate = p0 == p1;
    std::vector<Na3DSegment> pieces;
    pieces.reserve(target.boundaryPieces.size() + 2);
    for (const Na3DSegment& s : target.boundaryPieces) {
        const Na3DPoint& a = s.getPoint0();
        const Na3DPoint& b = s.getPoint1();
        if (degenerate) {
            if (isPointOnSegment(p0, s, kFrameUnit)) {
                pushPiece(pieces, a, p0);
                pushPiece(pieces, p0, b);
            } else {
                pieces.push_back(s);
            }
            continue;
        }
        const bool on0 = isPointOnClosedSegment(p0, s, kFrameUnit);
        const bool on1 = isPointOnClosedSegment(p1, s, kFrameUnit);
        if (!on0 && !on1) {
            pieces.push_back(s);
        } else if (on0 != on1) {
            const Na3DPoint& p = on0 ? p0 : p1;
            pushPiece(pieces, a, p);
            pushPiece(pieces, p, b);
        } else {
            // The segment lies along the piece: keep what is before and after it.
            const double d0 = (p0 - a).length();
            const double d1 = (p1 - a).length();
            const Na3DPoint& nearP = d0 < d1 ? p0 : p1;
            const Na3DPoint& farP = d0 < d1 ? p1 : p0;
            pushPiece(pieces, a, nearP);
            pushPiece(pieces, farP, b);
        }
    }
    target.boundaryPieces.swap(pieces);
    if (degenerate) return false;
    target.cutSegments.push_back(segment);
    target.partners.push_back(partner);
    target.partnerIndices.push_back(partnerIndex);
    outIndex = static_cast<int>(target.cutSegments.size()) - 1;
    return true;
}

namespace {}  // namespace

namespace {

// The planar arrangement of a cut triangle's segments: every crossing and every end lying on
// another segment splits it, points within NaEpsilon are one vertex, and overlapping pieces are
// one edge. Each edge knows whether it lies on a cut segment and whether it lies along an edge
// of the triangle (with that edge's direction).
struct Arrangement {
    struct Edge {
        int a, b;
        bool onCut = false;
        int alongEdge = -1;  // 0..2: along that edge of the triangle, else -1
    };
    std::vector<Na2DPoint> points;
    std::vector<Na3DPoint> points3;  // where each vertex came from, or its place in the plane
    std::vector<Edge> edges;

    int vertex(const Na2DPoint& p, const Na3DPoint& p3) {
        for (size_t i = 0; i < points.size(); ++i)
            if (std::fabs(points[i].x - p.x) <= NaEpsilon &&
                std::fabs(points[i].y - p.y) <= NaEpsilon)
                return static_cast<int>(i);
        points.push_back(p);
        points3.push_back(p3);
        return static_cast<int>(points.size()) - 1;
    }
};

double cross2(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Parameter of p on a->b when p lies within NaEpsilon of the segment's inside (ends excluded).
bool paramInside(double& t, const Na2DPoint& p, const Na2DPoint& a, const Na2DPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len <= NaEpsilon) return false;
    const double dist = std::fabs(cross2(dx, dy, p.x - a.x, p.y - a.y)) / len;
    t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (len * len);
    return dist <= NaEpsilon && t * len > NaEpsilon && (1.0 - t) * len > NaEpsilon;
}

template <typename Lift>
Arrangement arrange(const std::vector<std::pair<Na2DPoint, Na2DPoint>>& segs,
                    const std::vector<std::pair<Na3DPoint, Na3DPoint>>& segs3,
                    const std::vector<char>& isCut, const Na2DPoint tri[3], Lift lift) {
    const size_t n = segs.size();
    std::vector<std::vector<double>> ts(n, std::vector<double>{0.0, 1.0});
    for (size_t i = 0; i < n; ++i) {
        const Na2DPoint& a1 = segs[i].first;
        const Na2DPoint& b1 = segs[i].second;
        for (size_t j = i + 1; j < n; ++j) {
            const Na2DPoint& a2 = segs[j].first;
            const Na2DPoint& b2 = segs[j].second;
            double t;
            if (paramInside(t, a2, a1, b1)) ts[i].push_back(t);
            if (paramInside(t, b2, a1, b1)) ts[i].push_back(t);
            if (paramInside(t, a1, a2, b2)) ts[j].push_back(t);
            if (paramInside(t, b1, a2, b2)) ts[j].push_back(t);
            // A proper crossing of the two insides.
            const double d1x = b1.x - a1.x, d1y = b1.y - a1.y, d2x = b2.x - a2.x, d2y = b2.y - a2.y;
            const double den = cross2(d1x, d1y, d2x, d2y);
            const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
            if (std::fabs(den) <= 1e-12 * l1 * l2) continue;
            const double u1 = cross2(a2.x - a1.x, a2.y - a1.y, d2x, d2y) / den;
            const double u2 = cross2(a2.x - a1.x, a2.y - a1.y, d1x, d1y) / den;
            if (u1 * l1 > NaEpsilon && (1 - u1) * l1 > NaEpsilon && u2 * l2 > NaEpsilon &&
                (1 - u2) * l2 > NaEpsilon) {
                ts[i].push_back(u1);
                ts[j].push_back(u2);
            }
        }
    }
    Arrangement arr;
    std::map<std::pair<int, int>, size_t> byEnds;
    for (size_t i = 0; i < n; ++i) {
        std::sort(ts[i].begin(), ts[i].end());
        const Na2DPoint& a = segs[i].first;
        const Na2DPoint& b = segs[i].second;
        int prev = arr.vertex(a, segs3[i].first);
        for (size_t k = 1; k < ts[i].size(); ++k) {
            const double t = ts[i][k];
            const Na2DPoint m(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            const int cur =
                k + 1 == ts[i].size() ? arr.vertex(b, segs3[i].second) : arr.vertex(m, lift(m));
            if (cur == prev) continue;
            const auto key = std::make_pair(std::min(prev, cur), std::max(prev, cur));
            auto it = byEnds.find(key);
            if (it == byEnds.end()) {
                it = byEnds.emplace(key, arr.edges.size()).first;
                arr.edges.push_back({prev, cur});
            }
            arr.edges[it->second].onCut |= isCut[i] != 0;
            prev = cur;
        }
    }
    // Edges along the triangle's edges bound the inside.
    for (Arrangement::Edge& e : arr.edges) {
        for (int k = 0; k < 3 && e.alongEdge < 0; ++k) {
            const Na2DPoint& a = tri[k];
            const Na2DPoint& b = tri[(k + 1) % 3];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= NaEpsilon) continue;
            auto off = [&](const Na2DPoint& p) {
                return std::fabs(cross2(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y)) / len;
            };
            if (off(arr.points[e.a]) <= NaEpsilon && off(arr.points[e.b]) <= NaEpsilon)
                e.alongEdge = k;
        }
    }
    return arr;
}

// A record whose cut segments all lie along its edges once points are merged (the other
// surface touches the triangle along an edge, or a piece of the curve shorter than NaEpsilon
// collapsed) has nothing to divide: the triangle comes back whole, and each arrangement edge on
// a cut segment names the side along it. False when such an edge lies elsewhere.
template <typename T>
bool keepWholeTriangle(NaTSolidBase<T>& solid, CutLineDataForOneTriangle<T>& record,
                       const Arrangement& arr) {
    if (!solid.addTriangle(Na3DTriangle(record.corners[0], record.corners[1], record.corners[2]),
                           record.value))
        return false;
    NaTSolidBase_TriangleTag_tag<T>* t = solid.getTriangleTag(solid.getTriangleCount() - 1);
    bool ok = true;
    for (const Arrangement::Edge& e : arr.edges) {
        if (!e.onCut) continue;
        if (e.alongEdge < 0) {
            ok = false;
            continue;
        }
        NaTSolidBase_SideTag_tag<T>* along = t->sides[e.alongEdge];
        if (std::find(record.sides.begin(), record.sides.end(), along) == record.sides.end())
            record.sides.push_back(along);
    }
    return ok;
}

}  // namespace

template <typename T>
bool retriangulateCutTriangle(NaTSolidBase<T>& solid, CutLineDataForOneTriangle<T>& record) {
    record.sides.clear();

    // Frame of the triangle's plane: u along the first edge, v = n x u, so that the triangle runs
    // counter-clockwise in the plane. A triangle too thin for a normal cannot be cut in a plane.
    const double nlen = record.normal.length();
    Na3DPoint u = record.corners[1] - record.corners[0];
    if (!(nlen > 1e-300) || u.length() < NaNormalizeLimit) return false;
    const Na3DPoint n = record.normal * (1.0 / nlen);
    u.normalize();
    const Na3DPoint v = crossProduct(n, u);
    const Na3DPoint& o = record.basePoint;
    auto to2D = [&](const Na3DPoint& p) {
        const Na3DPoint d = p - o;
        return Na2DPoint(dotProduct(d, u), dotProduct(d, v));
    };

    // Cut segments and boundary pieces, made into a planar arrangement: the segments may cross
    // or overlap each other (a triangle cut by several triangles of a self-touching surface, or
    // by triangles lying in its plane).
    auto lift = [&](const Na2DPoint& p) { return o + u * p.x + v * p.y; };
    std::vector<std::pair<Na2DPoint, Na2DPoint>> segs;
    std::vector<std::pair<Na3DPoint, Na3DPoint>> segs3;
    std::vector<char> isCut;
    for (const Na3DSegment& s : record.cutSegments) {
        segs.emplace_back(to2D(s.getPoint0()), to2D(s.getPoint1()));
        segs3.emplace_back(s.getPoint0(), s.getPoint1());
        isCut.push_back(1);
    }
    for (const Na3DSegment& s : record.boundaryPieces) {
        segs.emplace_back(to2D(s.getPoint0()), to2D(s.getPoint1()));
        segs3.emplace_back(s.getPoint0(), s.getPoint1());
        isCut.push_back(0);
    }
    const Na2DPoint tri2[3] = {to2D(record.corners[0]), to2D(record.corners[1]),
                               to2D(record.corners[2])};
    const Arrangement arr = arrange(segs, segs3, isCut, tri2, lift);
    if (arr.points.size() < 4) return keepWholeTriangle(solid, record, arr);
    std::vector<int> starts, ends, values;
    for (size_t i = 0; i < arr.edges.size(); ++i) {
        starts.push_back(arr.edges[i].a);
        ends.push_back(arr.edges[i].b);
        values.push_back(static_cast<int>(i));
    }

    Na2DHalfEdgeStruct graph;
    NaPlanarGraphStatus status = NaPlanarGraphStatus::Partial;
    if (!triangulatePlanarGraph(graph, arr.points, starts, ends, values, -1, false, false, &status))
        return keepWholeTriangle(solid, record, arr);
    std::vector<Na2DPoint> pos;
    std::vector<int> c0, c1, c2, v01, v12, v20;
    graph.getTriangles(pos, c0, c1, c2, v01, v12, v20);
    const size_t nf = c0.size();

    // Keep the faces inside the triangle: seed from the faces beside an edge along the
    // triangle's boundary and spread across every other edge.
    auto along = [&](int value) {
        return value >= 0 ? arr.edges[static_cast<size_t>(value)].alongEdge : -1;
    };
    std::vector<signed char> side(nf, 0);  // 1 inside, -1 outside, 0 not reached
    std::map<std::pair<int, int>, std::vector<size_t>> byEdge;
    std::vector<size_t> stack;
    for (size_t f = 0; f < nf; ++f) {
        const int vid[3] = {c0[f], c1[f], c2[f]};
        const int val[3] = {v01[f], v12[f], v20[f]};
        for (int k = 0; k < 3; ++k) {
            const int a = vid[k], b = vid[(k + 1) % 3];
            byEdge[{std::min(a, b), std::max(a, b)}].push_back(f);
            const int e = along(val[k]);
            if (e >= 0 && side[f] == 0) {
                const Na2DPoint& ta = tri2[e];
                const Na2DPoint& tb = tri2[(e + 1) % 3];
                const double dot =
                    (pos[b].x - pos[a].x) * (tb.x - ta.x) + (pos[b].y - pos[a].y) * (tb.y - ta.y);
                side[f] = dot > 0 ? 1 : -1;
                stack.push_back(f);
            }
        }
    }
    while (!stack.empty()) {
        const size_t f = stack.back();
        stack.pop_back();
        const int vid[3] = {c0[f], c1[f], c2[f]};
        const int val[3] = {v01[f], v12[f], v20[f]};
        for (int k = 0; k < 3; ++k) {
            if (along(val[k]) >= 0) continue;
            const int a = vid[k], b = vid[(k + 1) % 3];
            for (size_t g : byEdge[{std::min(a, b), std::max(a, b)}]) {
                if (side[g] != 0) continue;
                side[g] = side[f];
                stack.push_back(g);
            }
        }
    }

    // Vertices go back to the 3D points they came from, so that the new triangles meet their
    // neighbours and the other solid exactly where the cut found the curve (a point welded onto
    // a corner of the other solid lies slightly off this plane).
    std::vector<Na3DPoint> pos3;
    pos3.reserve(pos.size());
    for (const Na2DPoint& p : pos) {
        size_t best = 0;
        double bestD = NaHugeValue;
        for (size_t i = 0; i < arr.points.size(); ++i) {
            const double d = std::fabs(arr.points[i].x - p.x) + std::fabs(arr.points[i].y - p.y);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        pos3.push_back(bestD <= NaEpsilon ? arr.points3[best] : lift(p));
    }
    bool ok = status == NaPlanarGraphStatus::Clean;
    for (size_t f = 0; f < nf; ++f) {
        if (side[f] == 0) {
            ok = false;  // a face cut off from every boundary piece: the graph is not sound
            continue;
        }
        if (side[f] < 0) continue;
        if (!solid.addTriangle(Na3DTriangle(pos3[c0[f]], pos3[c1[f]], pos3[c2[f]]), record.value)) {
            ok = false;
            continue;
        }
        NaTSolidBase_TriangleTag_tag<T>* t = solid.getTriangleTag(solid.getTriangleCount() - 1);
        const int val[3] = {v01[f], v12[f], v20[f]};
        for (int k = 0; k < 3; ++k) {
            if (val[k] < 0 || !arr.edges[static_cast<size_t>(val[k])].onCut) continue;
            if (std::find(record.sides.begin(), record.sides.end(), t->sides[k]) ==
                record.sides.end())
                record.sides.push_back(t->sides[k]);
        }
    }
    return ok;
}

template class CutLineDataForOneTriangle<char>;
template class CutLineDataForOneTriangle<NaOpenGLFrame_TextureData*>;
template bool addCutSegment(int&, CutLineDataForOneTriangle<char>&, const Na3DSegment&,
                            CutLineDataForOneTriangle<char>*, int);
template bool addCutSegment(int&, CutLineDataForOneTriangle<NaOpenGLFrame_TextureData*>&,
                            const Na3DSegment&,
                            CutLineDataForOneTriangle<NaOpenGLFrame_TextureData*>*, int);
template bool retriangulateCutTriangle(NaTSolidBase<char>&, CutLineDataForOneTriangle<char>&);
template bool retriangulateCutTriangle(NaTSolidBase<NaOpenGLFrame_TextureData*>&,
                                       CutLineDataForOneTriangle<NaOpenGLFrame_TextureData*>&);
