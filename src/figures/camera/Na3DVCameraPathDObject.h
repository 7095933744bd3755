#pragma once

#include <cstdint>

#include "figures/basic/NaBasicDrawObject.h"
#include "figures/camera/Na3DViewCameraPath.h"

// Draws a camera path in the first pass, one element per key: the line to the next key's eye,
// an arrowhead at that eye when the view shows figure directions, and a bent line from the key's
// up point through its eye to its look-at point. Yellow, or the frame's selection colour.
class Na3DVCameraPathDObject : public NaBasicDrawObject<Na3DViewCameraPath> {
public:
    Na3DVCameraPathDObject(Na3DViewCameraPath* figure, int mode)
        : NaBasicDrawObject(figure, mode) {}

    int getElementCount() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override {
        (void)wireframe;
        int cost = 1;
        drawElement(&cost, index, true, true, false, frame);
    }
    void setFigure(Na3DViewCameraPath* figure) { m_figure = figure; }

    uint32_t m_pathColor = 0x0000FFFF;  // yellow (0x00BBGGRR)
};
