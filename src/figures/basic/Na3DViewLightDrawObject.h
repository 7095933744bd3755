#pragma once

#include "figures/basic/NaBasicDrawObject.h"

#include "figures/basic/Na3DViewLight.h"

// Draws a light figure in the first pass in its colour (or the selection colour): a cross at
// the position, and unless it is a point light a line to the target with an arrowhead there and
// the outline of its kind (area square, beam box or cylinder, spot cone base).
class Na3DViewLightDrawObject : public NaBasicDrawObject<Na3DViewLight> {
public:
    using NaBasicDrawObject::NaBasicDrawObject;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int, bool, NaOpenGLFrame*) override {}
};
