#pragma once

// The parts of a scene as bounds that a whole bundle of shadow segments is tested against at
// once. The segments from one surface point toward the sample points of an area light all lie
// in the frustum between the point and the light's quadrilateral; when no part's bounds reach
// into that frustum, none of the segments can meet anything and their tests can be left out
// (each would have found the light unblocked).
//
// The answer is conservative: "clear" only when every part is separated from the frustum with
// room for the rounding of the segments and for the tolerances of the parts' own crossing
// tests; any doubt answers "not clear", and the segments are then traced as usual.

#include <vector>

#include "foundation/Na3DPoint.h"

class NaRTObject;

class NaShadowCasterBounds {
public:
    explicit NaShadowCasterBounds(const std::vector<NaRTObject*>& parts);

    // Whether no part can meet a segment from apex + s (q - apex) to q, for q in the convex
    // quadrilateral `corners` (four, in order around it) and s from nearFraction (above 0: the
    // segments start off the apex's surface) up.
    bool frustumClear(const Na3DPoint& apex, const Na3DPoint* corners, double nearFraction) const;

private:
    struct Bound {
        double lo[3], hi[3];  // the box, grown by the slack
        bool triangle;
        double vertex[3][3];
        double normal[3];  // unit normal of a triangle's plane (zero when degenerate)
        double offset;     // normal . x + offset is the signed distance from the plane
        double slack;      // how far outside its triangle a part's crossing may be reported
    };
    std::vector<Bound> m_bounds;
    double m_tolerance = 0;  // rounding room for points of the scene's size
};
