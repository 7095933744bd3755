#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DTMatrix.h"

// The part every draw object of a basic figure shares: the mode it was made with, the figure it
// draws (not owned: the figure owns its draw object), the figure's selection and boxes, and the
// highlight that draws element 0 wireframe and selected in the first pass.
template <class Figure>
class NaBasicDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaBasicDrawObject(Figure* figure, int mode) : m_figure(figure) { m_mode = mode; }

    bool isSelected() override { return m_figure->isSelected(); }
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override {
        (void)index;
        (void)wireframe;
        int cost = 1;
        drawElement(&cost, 0, true, true, false, frame);
    }
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override {
        m_figure->getBoundingBoxUnder(*maxX, *maxY, *maxZ, *minX, *minY, *minZ, m);
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        m_figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
    }
    Figure* figure() const { return m_figure; }

protected:
    Figure* m_figure;
};
