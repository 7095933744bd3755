#include "mesh/CutLineDataForOneTriangle.h"

#include <cmath>
#include <map>
#include <utility>

#include "foundation/Na2DPoint.h"
#include "foundation/NaIntersection.h"
#include "mesh/NaPlanarTriangulation.h"

template <typename T>
CutLineDataForOneTriangle<T>::CutLineDataForOneTriangle(NaTSolidBase_TriangleTag_tag<T>* t)
    : triangle(t), value(t->value)
{
    for (int k = 0; k < 3; ++k) corners[k] = *t->getCorner(k);
    boundaryPieces = {Na3DSegment(corners[0], corners[1]), Na3DSegment(corners[1], corners[2]),
                      Na3DSegment(corners[2], corners[0])};
    normal = crossProduct(corners[1] - corners[0], corners[2] - corners[0]);
    basePoint = corners[0];
}

namespace {

void pushPiece(std::vector<Na3DSegment>& out, const Na3DPoint& a, const Na3DPoint& b)
{
    if ((b - a).length() > NaEpsilon) out.emplace_back(a, b);
}

}  // namespace

template <typename T>
bool addCutSegment(int& outIndex, CutLineDataForOneTriangle<T>& target, const Na3DSegment& segment,
                   CutLineDataForOneTriangle<T>* partner, int partnerIndex)
{
    const Na3DPoint& p0 = segment.getPoint0();
    const Na3DPoint& p1 = segment.getPoint1();
    for (size_t i = 0; i < target.cutSegments.size(); ++i) {
        const Na3DSegment& s = target.cutSegments[i];
        if ((s.getPoint0() == p0 && s.getPoint1() == p1) || (s.getPoint0() == p1 && s.getPoint1() == p0)) {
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
            if (isPointOnSegment(p0, s)) {
                pushPiece(pieces, a, p0);
                pushPiece(pieces, p0, b);
            } else {
                pieces.push_back(s);
            }
            continue;
        }
        const bool on0 = isPointOnClosedSegment(p0, s);
        const bool on1 = isPointOnClosedSegment(p1, s);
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

namespace {

// A record whose cut segments all lie along its edges (the other surface touches the triangle
// along an edge) has nothing to divide: the triangle comes back whole and each cut segment names
// the side along it. False when a cut segment lies elsewhere.
template <typename T>
bool keepWholeTriangle(NaTSolidBase<T>& solid, CutLineDataForOneTriangle<T>& record)
{
    if (!solid.addTriangle(Na3DTriangle(record.corners[0], record.corners[1], record.corners[2]),
                           record.value))
        return false;
    NaTSolidBase_TriangleTag_tag<T>* t = solid.getTriangleTag(solid.getTriangleCount() - 1);
    bool ok = true;
    for (size_t j = 0; j < record.cutSegments.size(); ++j) {
        const Na3DPoint& a = record.cutSegments[j].getPoint0();
        const Na3DPoint& b = record.cutSegments[j].getPoint1();
        NaTSolidBase_SideTag_tag<T>* along = nullptr;
        for (int k = 0; k < 3; ++k) {
            const Na3DPoint& s0 = *t->sides[k]->start;
            const Na3DPoint& s1 = *t->sides[k]->end;
            if ((s0 == a && s1 == b) || (s0 == b && s1 == a)) along = t->sides[k];
        }
        record.sides[j] = along;
        ok &= along != nullptr;
    }
    return ok;
}

}  // namespace

template <typename T>
bool retriangulateCutTriangle(NaTSolidBase<T>& solid, CutLineDataForOneTriangle<T>& record)
{
    record.sides.assign(record.cutSegments.size(), nullptr);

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

    // Cut segments are constraints carrying their index. Boundary pieces are constraints too,
    // carrying -(2 + piece index), so that the edges of the triangle are kept whatever the
    // rounding of the points on them; -1 marks the free edges.
    std::vector<Na2DPoint> points;
    std::vector<int> starts, ends, values;
    std::vector<char> shortSegment(record.cutSegments.size(), 0);
    for (size_t j = 0; j < record.cutSegments.size(); ++j) {
        const Na3DSegment& s = record.cutSegments[j];
        points.push_back(to2D(s.getPoint0()));
        points.push_back(to2D(s.getPoint1()));
        // A piece of the curve shorter than the merge distance collapses into one vertex.
        if ((s.getPoint1() - s.getPoint0()).length() <= NaEpsilon) {
            shortSegment[j] = 1;
            continue;
        }
        starts.push_back(static_cast<int>(points.size()) - 2);
        ends.push_back(static_cast<int>(points.size()) - 1);
        values.push_back(static_cast<int>(j));
    }
    std::vector<Na2DPoint> pieceDir;
    for (size_t i = 0; i < record.boundaryPieces.size(); ++i) {
        const Na2DPoint a = to2D(record.boundaryPieces[i].getPoint0());
        const Na2DPoint b = to2D(record.boundaryPieces[i].getPoint1());
        points.push_back(a);
        points.push_back(b);
        starts.push_back(static_cast<int>(points.size()) - 2);
        ends.push_back(static_cast<int>(points.size()) - 1);
        values.push_back(-2 - static_cast<int>(i));
        pieceDir.emplace_back(b.x - a.x, b.y - a.y);
    }

    // The planar triangulation sometimes stops part-way on input it handles on another call
    // (its result depends on where its elements were allocated): a second and third attempt,
    // the last one with the enclosing rectangle, before the cut is given up.
    Na2DHalfEdgeStruct graph;
    NaPlanarGraphStatus status = NaPlanarGraphStatus::Partial;
    for (int attempt = 0; attempt < 3 && status != NaPlanarGraphStatus::Clean; ++attempt) {
        graph.clear();
        if (!triangulatePlanarGraph(graph, points, starts, ends, values, -1, false, attempt == 2,
                                    &status))
            return keepWholeTriangle(solid, record);
    }
    std::vector<Na2DPoint> pos;
    std::vector<int> c0, c1, c2, v01, v12, v20;
    graph.getTriangles(pos, c0, c1, c2, v01, v12, v20);
    const size_t nf = c0.size();

    // Keep the faces inside the triangle: seed from the faces on the inner side of a boundary
    // piece and spread across edges that are no boundary piece.
    std::vector<signed char> side(nf, 0);  // 1 inside, -1 outside, 0 not reached
    std::map<std::pair<int, int>, std::vector<size_t>> byEdge;
    std::vector<size_t> stack;
    for (size_t f = 0; f < nf; ++f) {
        const int vid[3] = {c0[f], c1[f], c2[f]};
        const int val[3] = {v01[f], v12[f], v20[f]};
        for (int k = 0; k < 3; ++k) {
            const int a = vid[k], b = vid[(k + 1) % 3];
            byEdge[{std::min(a, b), std::max(a, b)}].push_back(f);
            if (val[k] <= -2 && side[f] == 0) {
                const Na2DPoint& d = pieceDir[static_cast<size_t>(-2 - val[k])];
                const double along = (pos[b].x - pos[a].x) * d.x + (pos[b].y - pos[a].y) * d.y;
                side[f] = along > 0 ? 1 : -1;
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
            if (val[k] <= -2) continue;
            const int a = vid[k], b = vid[(k + 1) % 3];
            for (size_t g : byEdge[{std::min(a, b), std::max(a, b)}]) {
                if (side[g] != 0) continue;
                side[g] = side[f];
                stack.push_back(g);
            }
        }
    }

    std::vector<Na3DPoint> pos3;
    pos3.reserve(pos.size());
    for (const Na2DPoint& p : pos) pos3.push_back(o + u * p.x + v * p.y);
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
        for (int k = 0; k < 3; ++k)
            if (val[k] >= 0) record.sides[static_cast<size_t>(val[k])] = t->sides[k];
    }
    for (size_t j = 0; j < record.sides.size(); ++j)
        if (!record.sides[j] && !shortSegment[j]) ok = false;
    return ok;
}

class NaOpenGLFrame_TextureData;
template class CutLineDataForOneTriangle<char>;
template class CutLineDataForOneTriangle<NaOpenGLFrame_TextureData*>;
template bool addCutSegment(int&, CutLineDataForOneTriangle<char>&, const Na3DSegment&,
                            CutLineDataForOneTriangle<char>*, int);
template bool addCutSegment(int&, CutLineDataForOneTriangle<NaOpenGLFrame_TextureData*>&,
                            const Na3DSegment&, CutLineDataForOneTriangle<NaOpenGLFrame_TextureData*>*,
                            int);
template bool retriangulateCutTriangle(NaTSolidBase<char>&, CutLineDataForOneTriangle<char>&);
template bool retriangulateCutTriangle(NaTSolidBase<NaOpenGLFrame_TextureData*>&,
                                       CutLineDataForOneTriangle<NaOpenGLFrame_TextureData*>&);
