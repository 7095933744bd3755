#pragma once
// Coincident points of a point list, found the way the triangle solid joins sides: two points
// are one when they coincide as corners of a triangle as large as the list's box
// (NaSolidJoinRule::coincide), and no other two lie within the join's tolerance of such a
// triangle (NaSolidJoinRule::bound). Lets a caller that has a point grid and corner-index
// triplets build the solid through the indexed rebuild and still get what adding the triangles
// one by one would give; both are judged against the size of the points' box, so that a grid at
// 1/1000 of its size welds as it does at unit size.

#include <vector>

#include "foundation/Na3DPoint.h"

// representative[i] is the first point (lowest index) that point i coincides with, i itself
// when none does. False (the output unspecified) when the coincidences are not clean: two points
// within the joining tolerance that do not coincide (the solid would keep both, with a tiny side
// between them), a point near two points of different groups, or a coordinate that is not
// finite or too large to place. Expected linear time.
bool weldCoincidentPoints(std::vector<int>& representative, const std::vector<Na3DPoint>& points);
