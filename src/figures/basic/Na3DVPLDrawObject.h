#pragma once

#include "figures/basic/NaBasicDrawObject.h"

#include "figures/basic/Na3DViewPolyLine.h"

// Draws a polyline figure in the first pass, one element per segment: the segment in the
// selection, part-selection or material colour, an arrowhead at its end when the view shows
// figure directions, and with the last segment every vertex as a dot when the figure asks.
class Na3DVPLDrawObject : public NaBasicDrawObject<Na3DViewPolyLine> {
public:
    using NaBasicDrawObject::NaBasicDrawObject;
    int getElementCount() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override {
        int cost = 1;
        drawElement(&cost, index, wireframe, true, false, frame);
    }
};
