#pragma once

#include <algorithm>
#include <vector>

#include "foundation/Na3DHVector.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"

// Pieces shared by the containers of individually allocated tags (triangle solid, loop set,
// segment vector).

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
