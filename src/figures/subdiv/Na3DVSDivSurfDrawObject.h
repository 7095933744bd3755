#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"

class Na3DViewSDivSurf;

// Draws one subdivision-surface figure: the surface of its display mesh (flat or smooth, with
// the texture of the displayed channel), the refined control edges as wireframe, the control
// polygon, and on request face normals and the part selection. Element i stands for display
// face i and, below the control-face count, control face i too; in display mode 2 (control
// polygon only) the elements are the control faces.
//
// Each face's surface is drawn in the pass of its own material: translucent materials (alpha at
// most 0.999), the figure's or a face's sub-material, in the second pass, the rest in the first.
// Lines and normals are drawn in the first pass only.
class Na3DVSDivSurfDrawObject : public NaOpenGLFrame_DrawObject {
public:
    Na3DVSDivSurfDrawObject(int mode, Na3DViewSDivSurf* figure, bool showTextures);

    bool isSelected() override;
    int getElementCount() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    Na3DViewSDivSurf* m_figure;
    bool m_showTextures;
};
