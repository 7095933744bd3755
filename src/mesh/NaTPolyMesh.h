#pragma once

#include "mesh/NaTSolidBase.h"

// The triangle solid of the polygon-mesh figure; the mesh operations work on it. It adds nothing
// to the solid's data.
class NaTPolyMesh : public NaTSolidBase<char> {
public:
    NaTPolyMesh() = default;
    NaTPolyMesh(const NaTPolyMesh& other) : NaTSolidBase<char>(other) {}
    NaTPolyMesh& operator=(const NaTPolyMesh& other)
    {
        assign(other);
        return *this;
    }
    ~NaTPolyMesh() override = default;
};
