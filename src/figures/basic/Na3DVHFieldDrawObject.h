#pragma once

#include "figures/basic/NaBasicDrawObject.h"

#include "figures/basic/Na3DViewHField.h"

// Draws a height field one row strip at a time (element j is the band between rows j and j + 1,
// of cost columns / 5): smooth (vertex normals) or flat (corner normals of each quad), lit, with
// the texture of the channel the main view shows; grid lines in wireframe views; the outline of
// the height box for outline-only figures and as the selection mark. The vertex data go to
// OpenGL as float arrays, one strip per call.
class Na3DVHFieldDrawObject : public NaBasicDrawObject<Na3DViewHField> {
public:
    Na3DVHFieldDrawObject(Na3DViewHField* figure, int mode, bool textures)
        : NaBasicDrawObject(figure, mode), m_textures(textures) {}
    int getElementCount() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame* frame) override;

    bool m_textures;

private:
    void drawOutline();
};
