#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "view/Na3DVVertexDrawObject.h"

class Na3DViewBlockRef;

// Draws a part reference: the part's shown figures through their own draw objects under the
// reference's matrix (element i is figure i), and the part's box with its three axes while the
// reference is selected or shows only its box (then it has the one element 0).
class Na3DVBlockRefDrawObject : public NaOpenGLFrame_DrawObject {
public:
    Na3DVBlockRefDrawObject(Na3DViewBlockRef* figure, int mode);

    // The highlight pass draws the box's edges in the selection colour.
    bool isSelected() override;
    int getElementCount() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void drawElementList(const std::vector<int>& indices, bool wireframe, bool selected,
                         bool secondPass, NaOpenGLFrame* frame) override;
    void drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

private:
    void drawPartFigure(int index, bool wireframe, bool secondPass, NaOpenGLFrame* frame);

    Na3DViewBlockRef* m_figure;
};

// The one marker of a part reference: the part's base point where the reference places it.
class Na3DVBlockRefVDrawObject : public Na3DVVertexDrawObject {
public:
    Na3DVBlockRefVDrawObject(int mode, Na3DViewBlockRef* figure);
    Na3DPoint getPosition() override;

private:
    Na3DViewBlockRef* m_reference;
};
