#pragma once
// Coincident points of a point list, found the way the triangle solid joins sides: two points
// are one when every coordinate differs by at most NaEpsilon / 10. Lets a caller that has a
// point grid and corner-index triplets build the solid through the indexed rebuild and still get
// what adding the triangles one by one would give.

#include <vector>

#include "foundation/Na3DPoint.h"

// representative[i] is the first point (lowest index) that point i coincides with, i itself
// when none does. False (the output unspecified) when the coincidences are not clean: two points
// within the joining tolerance that differ by 1e-7 or more in a coordinate (the solid would
// keep both, with a tiny side between them), a point near two points of different groups, or a
// coordinate that is not finite or too large to place. Expected linear time.
bool weldCoincidentPoints(std::vector<int>& representative, const std::vector<Na3DPoint>& points);
