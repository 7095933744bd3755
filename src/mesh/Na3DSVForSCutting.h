#pragma once

#include <vector>

#include "foundation/Na3DTriangle.h"
#include "mesh/Na3DSegmentVector.h"

// The cut lines of a triangle figure being cut: the triangle's edges (split where cut segments
// end on them) and the cut segments, added with value 0. divideIntoTriangles divides the plane
// regions they bound into triangles; the segments it adds carry -1.
class Na3DSVForSCutting : public Na3DSegmentVector<int> {
public:
    Na3DSVForSCutting() = default;
    ~Na3DSVForSCutting() override = default;

    // Appends the triangles of every region, each counter-clockwise about the normal (any
    // length), with the values of its sides P-Y, Y-Z and Z-P. Reorders the point list and the
    // points' segment lists and adds diagonals. Ends on any input (each step adds a segment
    // between two points not yet connected). Regions are judged alike whatever the lines' size
    // and wherever they lie; the points keep their positions.
    void divideIntoTriangles(std::vector<Na3DTriangle>& triangles, std::vector<int>& firstValues,
                             std::vector<int>& secondValues, std::vector<int>& thirdValues,
                             const Na3DPoint& normal);

    // The segment joining a and b in either direction, or null.
    SegmentTag* findSegment(const PointTag* a, const PointTag* b) const;
    bool areConnected(const PointTag* a, const PointTag* b) const {
        return findSegment(a, b) != nullptr;
    }
    // A new segment a->b appended to the segment list and to the end of both points' lists.
    SegmentTag* appendSegment(PointTag* a, PointTag* b, int value);
    // A new segment a->b appended to the segment list and inserted into both points' lists by
    // its angle about the normal.
    SegmentTag* insertSegmentByAngle(PointTag* a, PointTag* b, int value, const Na3DPoint& normal);

private:
    // divideIntoTriangles on the points in the frame, about the unit normal n.
    void divideInFrame(std::vector<Na3DTriangle>& triangles, std::vector<int>& firstValues,
                       std::vector<int>& secondValues, std::vector<int>& thirdValues,
                       const Na3DPoint& n);
    void sortByAngle(PointTag* p, const Na3DPoint& n) const;
    void insertByAngle(PointTag* e, SegmentTag* s, const Na3DPoint& n) const;
};

// q lies in the triangle or on its border, within 0.001 of the triangle's doubled area.
bool isPointInTriangleRelative(const Na3DTriangle& triangle, const Na3DPoint& q);
