#pragma once

// The parts of a scene as bounds that a whole bundle of shadow segments is tested against at
// once. The segments from one surface point toward the sample points of an area light all lie
// in the frustum between the point and the light's quadrilateral; when no part's bounds reach
// into that frustum, none of the segments can meet anything and their tests can be left out
// (each would have found the light unblocked); when a few parts do, a segment need ask only them.
//
// The answer is conservative: "clear" only when every part is separated from the frustum with
// room for the rounding of the segments and for the tolerances of the parts' own crossing
// tests; any doubt answers "not clear", and the segments are then traced as usual.

#include <vector>

#include "foundation/Na3DPoint.h"

class NaRTObject;
class NaShadowCasterBounds;

// The parts a bundle of shadow segments may meet (their numbers in the scene's parts), as
// frustumParts finds them for the bundle's frustum.
struct NaShadowCandidates {
    static constexpr int kCapacity = 16;
    int parts[kCapacity];
    int count = -1;  // -1: not known, any part may be met
    // Each of them stops the light wherever a segment crosses it (whatever it crossed before),
    // so a segment is blocked as soon as one of them is crossed, in whatever order they are asked.
    bool stopping = false;
    // Where the part that blocks a segment is noted, when the caller keeps it.
    int* lastBlocker = nullptr;
    // The bounds they were found with (see NaShadowCasterBounds::mayMeet).
    const NaShadowCasterBounds* bounds = nullptr;
};

class NaShadowCasterBounds {
public:
    // Whether every crossing of the part by a shadow segment blocks the segment, whatever it
    // crossed before (the count of a crossing in NaRayTrace::traceShadowRay): an opaque surface,
    // or a refracting one where refracting surfaces block (with caustics, or without transparent
    // shadows). Only kinds whose crossing takes its opacity and refractive index from the part's
    // material, with no plug-in to change them, are known to.
    static bool stopsLight(const NaRTObject* part, bool causticMode, bool transparentShadows);

    // stopping: per part, whether it stops the light wherever a segment crosses it (empty: none
    // is known to).
    explicit NaShadowCasterBounds(const std::vector<NaRTObject*>& parts,
                                  std::vector<bool> stopping = {});

    // Whether no part can meet a segment from apex + s (q - apex) to q, for q in the convex
    // quadrilateral `corners` (four, in order around it) and s from nearFraction (above 0: the
    // segments start off the apex's surface) up.
    bool frustumClear(const Na3DPoint& apex, const Na3DPoint* corners, double nearFraction) const;
    // The parts (their numbers in the order they were given) whose bounds reach into that
    // frustum: no other part can meet one of its segments. Only the parts `among` lists are
    // looked at (all of them for null). The count, with the numbers written to `found`; -1 when
    // there are more than `capacity`, or when the frustum itself is in doubt.
    int frustumParts(const Na3DPoint& apex, const Na3DPoint* corners, double nearFraction,
                     const int* among, int amongCount, int* found, int capacity) const;
    // The same into `candidates` (capacity NaShadowCandidates::kCapacity), with whether every
    // part found stops the light.
    void frustumParts(const Na3DPoint& apex, const Na3DPoint* corners, double nearFraction,
                      NaShadowCandidates& candidates) const;

    // A segment start + t * vector (t in 0..1) as mayMeet takes it.
    struct Segment {
        Segment(const Na3DPoint& start, const Na3DPoint& vector);
        double start[3], vector[3], inverse[3];
        bool still[3];  // moves too little along the axis to divide by
        double room;    // rounding room for points of the segment's size (negative: in doubt)
    };
    // Whether the segment may meet a triangle part's bounds: false only where it passes them by
    // more than the rounding room, so that the part cannot report a crossing of it. True for
    // other parts, whose own test is as quick.
    bool mayMeet(int part, const Segment& segment) const;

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
    std::vector<bool> m_stopping;
    double m_tolerance = 0;  // rounding room for points of the scene's size
};
