#pragma once

#include "figures/basic/NaBasicDrawObject.h"

#include "figures/basic/Na3DViewSegment.h"

// Draws a segment figure in the first pass: the line, an arrowhead at its end when the view
// shows figure directions, and a wire tube of the rendering radius when the radius exceeds
// 1/100 of the view half size.
class Na3DVSDrawObject : public NaBasicDrawObject<Na3DViewSegment> {
public:
    using NaBasicDrawObject::NaBasicDrawObject;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
};
