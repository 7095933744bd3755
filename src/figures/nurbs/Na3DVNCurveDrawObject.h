#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"

class Na3DViewNurbsCurve;

// Draws a curve figure: element a (below the edge count) is edge a of the control polygon, with
// its direction arrow, together with span a of the curve; the last element is the break points
// (green at corners, the part-selection colour where selected). Drawn in the first pass only,
// unlit and untextured.
class Na3DVNCurveDrawObject : public NaOpenGLFrame_DrawObject {
public:
    Na3DVNCurveDrawObject(int mode, Na3DViewNurbsCurve* figure);

    // The elements are the control points, plus 1 for a closed curve.
    bool isSelected() override;
    int getElementCount() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

private:
    Na3DViewNurbsCurve* m_figure;
};
