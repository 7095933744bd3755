#pragma once

#include <algorithm>
#include <vector>

#include "foundation/Na3DHVector.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DPoint.h"
#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

// Pieces shared by the containers of individually allocated tags (triangle solid, loop set,
// segment vector).

// The sizes of drawing for which the reach within which the ends of a drawing's segments join
// is NaEpsilon as it stands. A drawing of another extent (the longest side of its box) takes the
// reach times NaTagList_joinUnit, the power of two that carries it out of these sizes, so that a
// part drawn in metres joins as drawn in millimetres, and ends apart by a millionth of a large
// site's size still join.
inline constexpr double kNaDrawingJoinSmallest = 1;
inline constexpr double kNaDrawingJoinLargest = 20;
inline double NaTagList_joinUnit(double extent) {
    return 1.0 / naPowerOfTwoScale(extent, kNaDrawingJoinSmallest, kNaDrawingJoinLargest);
}

// The resolved extent (naResolvedExtent) of a kernel box grown by two points, without changing
// the box.
inline double NaTagList_extentWith(const double* box, const Na3DPoint& a, const Na3DPoint& b) {
    const double grown[6] = {std::max({box[0], a.x, b.x}), std::max({box[1], a.y, b.y}),
                             std::max({box[2], a.z, b.z}), std::min({box[3], a.x, b.x}),
                             std::min({box[4], a.y, b.y}), std::min({box[5], a.z, b.z})};
    return naResolvedExtent(grown);
}

// Position of the tag in its list, -1 when absent. Linear.
template <typename Tag>
int NaTagList_indexOf(const std::vector<Tag*>& list, const Tag* tag) {
    auto it = std::find(list.begin(), list.end(), tag);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Moves an iterator {tag, owner, index} to the next element of the owner's list: by its index
// when known, else after looking the tag up (an iterator whose tag is gone stays as it is).
// After the last element the tag becomes null.
template <typename Iterator, typename IndexOf, typename At>
void NaTagList_advance(Iterator& it, IndexOf indexOf, At at) {
    if (!it.tag || !it.owner) return;
    if (it.index < 0) {
        const int k = indexOf(it.tag);
        if (k < 0) return;
        it.index = k;
    }
    ++it.index;
    it.tag = at(it.index);
}

// Box (max x, y, z, min x, y, z) of points taken as (x, y, z, 1) times the matrix, without
// division by w; the empty box without points.
template <typename Points>
void NaTagList_boxUnder(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Points& points, const Na3DTMatrix& m) {
    NaPointBounds box;
    for (const auto* p : points) {
        Na3DHVector v;
        v.set(p->x, p->y, p->z, 1.0);
        const Na3DHVector r = m * v;
        box.add(r.x, r.y, r.z);
    }
    naReportBox(box, maxX, maxY, maxZ, minX, minY, minZ);
}
