#pragma once

#include "figures/basic/NaBasicDrawObject.h"

#include "figures/basic/Na3DViewTriangle.h"

// Draws a triangle figure: filled and lit with its material (and its texture mapping when the
// object's textured flag is set) in the first pass when opaque, in the second when transparent
// (its outline then in the first); only the outline in wireframe views. The highlight is an
// inset outline just off both faces; picking draws the bare triangle and its outline.
class Na3DVTDrawObject : public NaBasicDrawObject<Na3DViewTriangle> {
public:
    Na3DVTDrawObject(Na3DViewTriangle* figure, int mode, bool textured)
        : NaBasicDrawObject(figure, mode), m_textured(textured) {}
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void drawElementBothPasses(int index, bool linesOnly, NaOpenGLFrame* frame) override;

    bool m_textured;
};
