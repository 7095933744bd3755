#pragma once

#include "figures/basic/NaBasicDrawObject.h"

#include "figures/basic/Na3DViewPoint.h"

// Draws a point figure in the first pass: a three-axis cross of half length (view half size *
// point size / 500) with three circles of the rendering radius when it exceeds 1/100 of the
// view half size, or only a square dot of the point size when the point setting asks for dots.
class Na3DVPDrawObject : public NaBasicDrawObject<Na3DViewPoint> {
public:
    using NaBasicDrawObject::NaBasicDrawObject;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
};
