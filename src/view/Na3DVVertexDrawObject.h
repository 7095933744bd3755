#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"

class Na3DViewFigureBase;

// A marker of one vertex or control point that a figure hands out for editing. The position is
// read through a pointer into the figure (not owned). Picked like any object (its mode is the
// name), drawn in the first pass only.
class Na3DVVertexDrawObject : public NaOpenGLFrame_DrawObject {
public:
    Na3DVVertexDrawObject(int mode, Na3DViewFigureBase* figure, int index, Na3DPoint* point);

    bool isSelected() override { return m_selected; }
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // The position as a box of zero size.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;
    virtual Na3DPoint getPosition();

    bool m_selected = false;
    Na3DViewFigureBase* m_figure;
    int m_index;
    Na3DPoint* m_point;
};
