#pragma once

#include <vector>

#include "mesh/NaTPolyMesh.h"

// The records and numeric primitives that the triangle-count reduction of the mesh operations
// shares with the kernel: the plane quadric of a triangle, the error of a collapse, the order
// of collapse candidates, the move of merged points and the recording of a step.

// On a triangle: whether it belongs to the part being reduced, and its plane quadric, the upper
// triangle row by row of (a, b, c, d)^T (a, b, c, d) for its unit plane a x + b y + c z + d = 0:
// a^2, ab, ac, ad, b^2, bc, bd, c^2, cd, d^2.
class NaTPolyMesh_TriAddedDataForReduction : public NaTSolidBase_AddedData {
public:
    bool inPart = false;
    float quadric[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// On a point.
class NaTPolyMesh_VertAddedDataForReduction : public NaTSolidBase_AddedData {
public:
    std::vector<NaTSolidBase_SideTag_tag<char>*> sides;          // sides around the point
    std::vector<NaTSolidBase_TriangleTag_tag<char>*> triangles;  // triangles around the point
    std::vector<NaTSolidBase_PointTag_tag<char>*> mergedPoints;  // points merged into this one
    NaTSolidBase_PointTag_tag<char>* mergedInto = nullptr;       // null while it stands for itself
    bool busy = false;
    int index = 0;  // position in the point list
    bool collapsible = false;

    // Moves every point merged into this one, and those merged into them, to the position.
    void moveMergedPoints(const Na3DPoint& position);
};

// A collapse candidate: the error of moving one end of a side onto the other.
struct NaTPolyMeshReductionCandidate {
    float error = 0.0f;
    NaTSolidBase_SideTag_tag<char>* side = nullptr;
    bool end = false;
};

// Candidates go by error, equal errors by the shorter side. (A tolerance on the error would not
// be an order: near-equal errors do not chain, and the result would depend on the container.)
bool reductionCandidateLess(const NaTPolyMeshReductionCandidate& x,
                            const NaTPolyMeshReductionCandidate& y);

// The record of a triangle-count reduction: per step an offset and the indices of the moved
// point and of the point it moves onto.
class NaTPolyMeshReductionRecord {
public:
    std::vector<Na3DPoint> offsets;
    std::vector<int> movedPoints;
    std::vector<int> targetPoints;
    int stepCount = 0;

    // Appends a step with offset (0, 0, 0); returns true.
    bool appendStep(int moved, int target);
};

// Fills the quadric of the triangle's NaTPolyMesh_TriAddedDataForReduction (zeros for a
// triangle without a normal).
void setTriangleQuadric(NaTSolidBase_TriangleTag_tag<char>* triangle);
// The error of moving the side's end (end true) or start onto the point the other end stands
// for: the summed squared distances of the moved point from the planes of that point's
// triangles, each taken through the other end (every one of them has a corner at its position).
// The points carry NaTPolyMesh_VertAddedDataForReduction records and the triangles quadrics.
double getCollapseError(const NaTSolidBase_SideTag_tag<char>* side, bool end);
