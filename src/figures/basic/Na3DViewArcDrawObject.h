#pragma once

#include "figures/basic/NaBasicDrawObject.h"

#include "figures/basic/Na3DViewArc.h"

// Draws an arc figure in the first pass as a line strip in the arc's own frame (x along the
// start vector, z along the normal), with an arrowhead along its last chord when the view shows
// figure directions. The highlight pass keeps the interface's default (nothing).
class Na3DViewArcDrawObject : public NaBasicDrawObject<Na3DViewArc> {
public:
    using NaBasicDrawObject::NaBasicDrawObject;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int, bool, NaOpenGLFrame*) override {}
};
