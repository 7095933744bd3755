#pragma once

#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/NaBoxValues.h"
#include "foundation/Na3DPoint.h"
#include "mesh/NaHalfEdgeStructBase.h"

// A vertex of a half-edge mesh in space.
class Na3DHalfEdgeStruct_Vertex : public NaHalfEdgeStructBase_Vertex {
public:
    // The subdivision surface's cusp flag (a cusp keeps its position through every step). It is
    // declared here, ahead of the position, to fill the byte the base vertex leaves free: after
    // the position it would make the surface's vertex 80 bytes instead of 72.
    unsigned char cusp = 0;
    Na3DPoint position;
};

// A half-edge mesh whose vertices have 3D positions, with a cached bounding box. The base of the
// subdivision-surface control mesh.
//
// The cached box is refreshed only by updateBoundingBox: transform and every edit leave it as it
// was, so callers that move or edit vertices refresh it when they are done.
class Na3DHalfEdgeStruct : public Na3DFigure, public NaHalfEdgeStructBase {
public:
    using VertexType = Na3DHalfEdgeStruct_Vertex;

    Na3DHalfEdgeStruct() = default;
    ~Na3DHalfEdgeStruct() override = default;

    Vertex* newVertex() override { return new Na3DHalfEdgeStruct_Vertex; }
    void copyVertexData(const Vertex* src, Vertex* dst) override;

    // Every vertex position p becomes M * (p, 1); the cached box stays.
    bool transform(const Na3DTMatrix& m) override;
    // Box of the transformed vertex positions (empty box without vertices).
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    // The cached box.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    // Recomputes the cached box from the vertex positions (the empty box without vertices).
    void updateBoundingBox();

    // Appends every vertex position in vertex-list order.
    void getVertexPositions(std::vector<Na3DPoint>& out) const;
    // Assigns the positions in vertex-list order; false and nothing changed when the count
    // differs from the vertex count. The box stays.
    bool setVertexPositions(const std::vector<Na3DPoint>& positions);

    static Na3DPoint& pos(Vertex* v) {
        return static_cast<Na3DHalfEdgeStruct_Vertex*>(v)->position;
    }
    static const Na3DPoint& pos(const Vertex* v) {
        return static_cast<const Na3DHalfEdgeStruct_Vertex*>(v)->position;
    }

protected:
    // The box of the positions, empty at +-infinity (NaBoxValues.h).
    double m_box[6] = {-NaEmptyBoxBound, -NaEmptyBoxBound, -NaEmptyBoxBound,
                       NaEmptyBoxBound,  NaEmptyBoxBound,  NaEmptyBoxBound};
};
