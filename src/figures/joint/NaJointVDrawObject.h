#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"

class Na3DViewFigureGroup;

// The inverse-kinematics tool's marker of one joint: on its centre or on its moving end (the
// tip of the arm its values turn, slide, scale or carry along the path). Grey while the joint is
// locked for the solver, in the selected colour while it is being dragged. Sized as a share of
// the view, so it keeps its size on screen.
class NaJointVDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaJointVDrawObject(Na3DViewFigureGroup* node, bool showEnd, int mode = 0);

    // The marker's place, read from the node at the time of the call.
    Na3DPoint getPosition() const;
    // Locks or frees the joint for the solver.
    void setLocked(bool lock);

    bool isSelected() override { return m_selected; }
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // The position as a box of zero size.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    Na3DViewFigureGroup* node() const { return m_node; }
    bool showsEnd() const { return m_showEnd; }
    bool m_selected = false;

private:
    Na3DViewFigureGroup* m_node;
    bool m_showEnd;
};
