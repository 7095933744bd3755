#pragma once

#include <vector>

#include "mesh/NaTSolidBase.h"

// The triangle solid of the polygon-mesh figure; the mesh operations work on it. It adds nothing
// to the solid's data. The queries below use the tags' added-data slots for the length of one
// call and leave them null.
class NaTPolyMesh : public NaTSolidBase<char> {
public:
    NaTPolyMesh() = default;
    NaTPolyMesh(const NaTPolyMesh& other) : NaTSolidBase<char>(other) {}
    NaTPolyMesh& operator=(const NaTPolyMesh& other) {
        assign(other);
        return *this;
    }
    ~NaTPolyMesh() override = default;

    // One normal per triangle corner, 9 floats per triangle (element 9t + 3k + a: axis a of
    // corner k of triangle t). Around each vertex, neighbours whose unit normals turn by less
    // than the smoothing angle (degrees, less 0.05) share the corner-angle weighted mean; a
    // sharper crease splits the vertex. Degenerate triangles get zero normals and weights.
    void calcNVectors(std::vector<float>& normals, double smoothingAngle) const;

    // The point indices (ascending) of the corners of the selected triangles (bit i for
    // triangle i; at least one bit per triangle). Emptied first.
    void getPartSelectionVertices(std::vector<int>& out, const std::vector<bool>& selection) const;
    // The mean of the points on shared sides between selected and unselected triangles; false
    // (output untouched) when there is none.
    bool getPartBoundaryCentre(Na3DPoint& out, const std::vector<bool>& selection) const;
    // For every triangle with a listed side: its index, a code (bit k when side k is divided,
    // that is its parameter is above 0) and the parameter of each side measured from the
    // triangle's corner k (1 - p where the triangle runs the side backwards; -1 when not
    // divided). Parameters are given per side index, from the side's start. Appends.
    void GetEdgeDivData(std::vector<int>& triangles, std::vector<int>& codes,
                        std::vector<double>& p0, std::vector<double>& p1, std::vector<double>& p2,
                        const std::vector<int>& sideIndices,
                        const std::vector<double>& parameters) const;
};
