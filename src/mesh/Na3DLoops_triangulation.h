/*
 * Turns closed loops into triangles whose corners are the loops' own points. Points and segments
 * become index lists, fillLoopsInTheirPlane fills them, and triangulateToTriangles looks the
 * resulting indices up in m_points, so the numbering has to follow the order of m_points.
 */
#pragma once
#include "mesh/Na3DLoops.h"  // self-contained when opened alone
// Na3DLoops<T>::Triangulation and the indexed segments it fills; included by Na3DLoops.h only.

#include <unordered_map>

#include "mesh/NaPlanarLoopFill.h"

template <typename T>
void Na3DLoops<T>::getIndexedSegments(std::vector<Na3DPoint>& points, std::vector<int>& starts,
                                      std::vector<int>& ends) const {
    // Finds a segment's end indices without searching m_points for every end.
    std::unordered_map<const PointTag*, int> number;
    number.reserve(m_points.size());
    points.clear();
    points.reserve(m_points.size());
    for (const PointTag* p : m_points) {
        number.emplace(p, static_cast<int>(points.size()));
        points.emplace_back(p->x, p->y, p->z);
    }
    starts.clear();
    ends.clear();
    starts.reserve(m_segments.size());
    ends.reserve(m_segments.size());
    for (const SegmentTag* s : m_segments) {
        starts.push_back(number[s->start]);
        ends.push_back(number[s->end]);
    }
}

template <typename T>
bool Na3DLoops<T>::Triangulation(std::vector<int>& first, std::vector<int>& second,
                                 std::vector<int>& third) {
    // An open chain bounds no area, so it is refused before the output is touched.
    if (!isClosed()) return false;
    std::vector<Na3DPoint> points;
    std::vector<int> starts, ends;
    getIndexedSegments(points, starts, ends);
    return fillLoopsInTheirPlane(points, starts, ends, first, second, third);
}

template <typename T>
bool Na3DLoops<T>::triangulateToTriangles(std::vector<Na3DTriangle>& out) {
    std::vector<int> a, b, c;
    if (!Triangulation(a, b, c)) return false;
    // The new triangles go behind those already in out.
    out.reserve(out.size() + a.size());
    for (size_t k = 0; k < a.size(); ++k)
        out.emplace_back(*m_points[a[k]], *m_points[b[k]], *m_points[c[k]]);
    return true;
}
