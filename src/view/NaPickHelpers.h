#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"

// Whether the eye ray (start on the viewer's side, end giving the direction) meets the
// axis-aligned box (max x, max y, max z, min x, min y, min z) ahead of its start. A box holding
// the start strictly inside counts as not crossed; a box beyond the end counts as crossed.
bool isRayCrossingBox(const Na3DSegment& ray, const double* box);

// Whether the crossing of the eye ray with a plane is one to take: finite, and within ten million
// times the ray's length (the view's depth) of its start. A ray all but parallel to the plane
// meets it farther out, wherever the scene lies and whatever its size.
bool naSensiblePlaneCrossing(const Na3DPoint& crossing, const Na3DSegment& ray);

// Whether a point lies inside closed loops of segments in the xy plane, or on their boundary,
// by counting crossings along the point's horizontal line (z is ignored). place: 0 decided by
// counting, 1 on an edge (within 0.005 along x), 2 at a vertex. Segments that do not form
// closed loops give false and leave place as it was. Both counters come out as twice the
// winding number, so a hole is a loop running against its outer loop.
bool isPointInsideLoops(unsigned& place, const Na3DPoint& point,
                        const std::vector<Na3DSegment>& segments);
