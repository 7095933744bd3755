#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"

class Na3DViewNurbsSurface;

// Draws a surface figure from its display data: an untrimmed surface has one element per cell of
// the control net, which shades its knot-span patch (when the cell is one), draws the patch's
// break lines and the cell's net edges; a trimmed surface has one element per triangle (at least
// one), element 0 drawing the trim outlines. Shading goes into the pass that matches the
// material's opacity (first pass opaque, second transparent); lines and the net go into the
// first pass, unlit.
class Na3DVNSurfaceDrawObject : public NaOpenGLFrame_DrawObject {
public:
    Na3DVNSurfaceDrawObject(int mode, Na3DViewNurbsSurface* figure);

    NA_DRAW_OBJECT_ELEMENT_OVERRIDES;
    // The listed elements in order; a trimmed surface draws its outlines once for the call.
    NA_DRAW_OBJECT_PASS_OVERRIDES;
    NA_DRAW_OBJECT_BOX_OVERRIDES;

    // Texture display of the main view's channel (set by the figure's getDrawObjectWithMode).
    bool m_textured = false;

private:
    // Sets the material for shaded drawing; returns whether a texture is bound.
    bool setUpShading(bool secondPass, NaOpenGLFrame* frame);
    bool shadesInPass(bool wireframe, bool secondPass) const;
    void drawCell(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                  NaOpenGLFrame* frame);
    void drawTrimmed(int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame, bool outlines);
    void drawOutlines(bool wireframe, bool selected, NaOpenGLFrame* frame);

    Na3DViewNurbsSurface* m_figure;
    // Drawing for picking treats every material as opaque.
    bool m_forceOpaque = false;
};
