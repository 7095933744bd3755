#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"

// A draw object the views only show and never pick: neither the highlight pass nor the picking
// passes draw anything of it, so a click never lands on it (the 3D cursor, the axes of the
// coordinate system, the drawing plane, the tools' markers).
class NaUnpickedDrawObject : public NaOpenGLFrame_DrawObject {
public:
    void drawElementForPick(int, bool, NaOpenGLFrame*) override {}
    void drawElementBothPasses(int, bool, NaOpenGLFrame*) override {}
};
