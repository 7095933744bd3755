#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"

// The split of a triangle whose three sides all have a new point, shared by divPart and
// cutCorner: p are the corners to use, m the new points of sides 0, 1, 2 (side k from corner k
// to corner k + 1), and o the corners the wide-corner test looks at (the unmoved corners). A
// corner of 90 degrees or more (dot product of its two edges below NaEpsilon) is joined to the
// new point of its opposite side; otherwise the triangle becomes four.
inline void splitAllThreeSides(std::vector<Na3DTriangle>& out, const Na3DPoint p[3],
                               const Na3DPoint m[3], const Na3DPoint o[3]) {
    const double d0 = dotProduct(o[1] - o[0], o[2] - o[0]);
    const double d1 = dotProduct(o[2] - o[1], o[0] - o[1]);
    const double d2 = dotProduct(o[0] - o[2], o[1] - o[2]);
    if (d2 >= NaEpsilon && d0 < NaEpsilon) {
        out.emplace_back(p[0], m[1], m[2]);
        out.emplace_back(p[0], m[0], m[1]);
        out.emplace_back(m[0], p[1], m[1]);
        out.emplace_back(m[1], p[2], m[2]);
    } else if (d2 >= NaEpsilon && d1 < NaEpsilon) {
        out.emplace_back(p[0], m[0], m[2]);
        out.emplace_back(m[0], p[1], m[2]);
        out.emplace_back(p[1], m[1], m[2]);
        out.emplace_back(m[1], p[2], m[2]);
    } else if (d0 >= NaEpsilon && d1 >= NaEpsilon && d2 >= NaEpsilon) {
        out.emplace_back(p[0], m[0], m[2]);
        out.emplace_back(m[0], p[1], m[1]);
        out.emplace_back(m[1], p[2], m[2]);
        out.emplace_back(m[0], m[1], m[2]);
    } else {
        out.emplace_back(p[0], m[0], m[2]);
        out.emplace_back(m[0], p[1], m[1]);
        out.emplace_back(m[0], m[1], p[2]);
        out.emplace_back(m[0], p[2], m[2]);
    }
}
