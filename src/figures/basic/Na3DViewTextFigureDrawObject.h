#pragma once

#include "figures/basic/NaBasicDrawObject.h"

#include "figures/basic/Na3DViewTextFigure.h"

// Draws a text figure as one quad textured with its text image in the material's diffuse
// colour (first pass when opaque, both passes when translucent), outlined in the selection
// colour when selected. Picking draws the textured quad, so the whole rectangle picks.
class Na3DViewTextFigureDrawObject : public NaBasicDrawObject<Na3DViewTextFigure> {
public:
    using NaBasicDrawObject::NaBasicDrawObject;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame* frame) override {
        NaOpenGLFrame_DrawObject::drawElementBothPasses(index, wireframe, frame);
    }
};
