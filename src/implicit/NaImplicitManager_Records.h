#pragma once

#include <new>

#include "implicit/Na3DViewImplicitColorParam.h"

// The records the polygoniser keeps its surface in. A stored cell owns everything it points to;
// vertices are never shared between cells (two cells meeting at a crossed lattice edge each hold
// their own vertex there, at the same position).

// A field sample: as a corner record the value is field minus iso level at a lattice point
// (negative outside the surface) with the blended colour; as a vertex colour record the value is
// 0 and the colour is the vertex colour.
template <class T>
struct NaImplicitManager_VertexData {
    double value = 0.0;
    T colour{};
};

// A surface vertex: position and normal in single precision, the position measured from the
// polygoniser's vertex origin (NaImplicitManager::vertexOrigin, positionOf). Normals are zero
// until a normal is given (smooth mode gives every vertex the field gradient; flat mode leaves
// them zero and gives each polygon its own normal).
struct NaImplicitManager_FPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
};

// One polygon of a cell. Its vertices run so that the normal points out of the surface. The two
// arrays point into the cell that owns the polygon. `normal` is the flat normal of the polygon
// (computed from its first three vertices when the smooth flag is clear; zero otherwise).
struct NaImplicitManager_Polygon {
    int count = 0;
    NaImplicitManager_VertexData<Na3DViewImplicitColorParam>** colours = nullptr;
    NaImplicitManager_FPoint** vertices = nullptr;
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

// A stored lattice cell (i, j, k): one vertex and one colour record per crossed lattice edge, and
// the polygons through them. Destroying the cell frees all of them.
template <class T>
struct NaImplicitManager_Voxel {
    NaImplicitManager_Voxel(int ci, int cj, int ck) : i(ci), j(cj), k(ck) {}
    ~NaImplicitManager_Voxel() { ::operator delete(storage); }
    NaImplicitManager_Voxel(const NaImplicitManager_Voxel&) = delete;
    NaImplicitManager_Voxel& operator=(const NaImplicitManager_Voxel&) = delete;

    int i, j, k;
    int vertexCount = 0;
    int polygonCount = 0;
    NaImplicitManager_FPoint* vertices = nullptr;
    NaImplicitManager_VertexData<T>* colours = nullptr;
    NaImplicitManager_Polygon* polygons = nullptr;
    // Backing of the polygons' pointer arrays, one slot per polygon corner.
    NaImplicitManager_FPoint** vertexPointers = nullptr;
    NaImplicitManager_VertexData<T>** colourPointers = nullptr;
    // One block holding all five arrays above (the records are plain data).
    void* storage = nullptr;
};
