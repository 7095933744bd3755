#pragma once

#include <vector>

#include "mesh/Na3DLoops.h"

// The geometry of the polyline figure: a loop set whose segments carry a byte each.
class NaPolyLine : public Na3DLoops<char> {
public:
    NaPolyLine() = default;
    // A copy is exact: the same points in the same order, joined by the same segments.
    NaPolyLine(const NaPolyLine& other) : Na3DLoops<char>() { assign(other); }
    NaPolyLine& operator=(const NaPolyLine& other) {
        assign(other);
        return *this;
    }
    ~NaPolyLine() override = default;

    // The mitre data of segment i for a tube: at an open end the end is free and its normal
    // points along the segment outwards; at a joint the normal is that of the plane halving the
    // angle between the two segments (the fallback, the segment's own direction, when they run
    // back along each other). False for an index out of range.
    bool getSegmentJoints(bool& startFree, bool& endFree, Na3DPoint& startNormal,
                          Na3DPoint& endNormal, int i) const;

    // Splits the set into separate polylines at the first vertices equal to the given points
    // (each at most one vertex): every output is a maximal run of segments through no split
    // vertex; a loop with one split vertex or none stays closed. Appends new objects (owned by
    // the caller); this set does not change.
    void divPLine(std::vector<NaPolyLine*>& out, const std::vector<Na3DPoint>& points) const;

    // For every point with one segment, in point order: its index and the vector from the far end
    // of that segment to the point.
    void getOpenEnds(std::vector<int>& indices, std::vector<Na3DPoint>& directions) const;
};
