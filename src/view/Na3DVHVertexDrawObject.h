#pragma once

#include "foundation/Na3DHPoint.h"
#include "view/Na3DVVertexDrawObject.h"

// The marker of one NURBS control point: the position is read through a pointer to the
// homogeneous point inside the figure's geometry (not owned), divided by its weight. The pointer
// stays valid while the geometry keeps its control points; markers are made afresh after edits.
class Na3DVHVertexDrawObject : public Na3DVVertexDrawObject {
public:
    Na3DVHVertexDrawObject(int mode, Na3DViewFigureBase* figure, int index, Na3DHPoint* point)
        : Na3DVVertexDrawObject(mode, figure, index, nullptr), m_hpoint(point) {}

    // The Cartesian position; the origin when the weight vanishes.
    Na3DPoint getPosition() override;

    Na3DHPoint* m_hpoint;
};
