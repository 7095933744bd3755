#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"
#include "view/Na3DVVertexDrawObject.h"

class Na3DViewJointFigure;

// Draws a joint figure: a symbol per joint kind sized to stay the same on screen (arrow and
// value cross for translation and scale, axis, arm and circle for rotation, arm and three
// circles for free rotation, the path and a cross at the value for a path joint), and lines from
// the joint's handle to its child joints. Read on the drawing thread while the scene is locked.
class Na3DVJointFigureDObject : public NaOpenGLFrame_DrawObject {
public:
    Na3DVJointFigureDObject(Na3DViewJointFigure* figure, int mode);

    bool isSelected() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    // Where the lines to the child joints start: the value point of translation and scale
    // joints, the arm's end of a free rotation joint, the path point of a path joint (the world
    // origin without a path), the centre otherwise.
    Na3DPoint getHandlePosition() const;

private:
    Na3DViewJointFigure* m_figure;
};

// The marker of one of the three control points of a joint figure: 0 the centre, 1 the X tip,
// 2 the Z tip.
class Na3DVJointFigureVDObject : public Na3DVVertexDrawObject {
public:
    Na3DVJointFigureVDObject(Na3DViewJointFigure* figure, int index);
    Na3DPoint getPosition() override;

private:
    Na3DViewJointFigure* m_joint;
};
