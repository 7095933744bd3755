#pragma once

#include <vector>

#include "foundation/Na3DSegment.h"
#include "mesh/NaTSForCutting.h"

// The cut segments found on one triangle of a cutting solid, and the triangle's boundary split
// where they end on it. Lives for one cutting run. Its limits (NaEpsilon as a length) are those
// of a solid of about a thousand units: the cut by a sheet works in such a frame.
//
// cutSegments, partners and partnerIndices grow together; sides lists, after
// retriangulateCutTriangle, every side of the new triangles that lies on a cut segment (a cut
// segment crossed or overlapped by others lies on several). The triangle's corners and value are
// copied at construction, because the triangle itself is erased before it is re-triangulated.
template <typename T>
class CutLineDataForOneTriangle {
public:
    explicit CutLineDataForOneTriangle(NaTSolidBase_TriangleTag_tag<T>* t);

    // A record is cut when it has a cut segment or its boundary is no longer three pieces.
    bool isCut() const { return !cutSegments.empty() || boundaryPieces.size() != 3; }

    std::vector<Na3DSegment> boundaryPieces;  // starts as (c0,c1), (c1,c2), (c2,c0)
    NaTSolidBase_TriangleTag_tag<T>* triangle;
    Na3DPoint normal;     // (c1 - c0) x (c2 - c0), not normalised
    Na3DPoint basePoint;  // c0
    Na3DPoint corners[3];
    T value;
    std::vector<Na3DSegment> cutSegments;
    std::vector<CutLineDataForOneTriangle*> partners;
    std::vector<int> partnerIndices;
    std::vector<NaTSolidBase_SideTag_tag<T>*> sides;
};

// Adds a segment of the intersection to target, splitting the boundary pieces where its ends lie
// on them (a piece covered by the segment is dropped). An equal or reversed segment already
// listed gives its index and changes nothing. A degenerate segment (ends equal within 1e-7) only
// splits the boundary and returns false. outIndex gets the segment's index.
template <typename T>
bool addCutSegment(int& outIndex, CutLineDataForOneTriangle<T>& target, const Na3DSegment& segment,
                   CutLineDataForOneTriangle<T>* partner, int partnerIndex);

// Adds to the solid the triangles that fill the record's triangle and follow its cut segments
// (split where they cross or overlap each other), and lists in the record's sides those that
// lie on cut segments. False when the planar triangulation could not honour every segment or a
// piece was lost; the triangles made are added all the same.
template <typename T>
bool retriangulateCutTriangle(NaTSolidBase<T>& solid, CutLineDataForOneTriangle<T>& record);
