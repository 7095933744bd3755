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

    bool isSelected() override;
    int getElementCount() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    // The listed elements in order; a trimmed surface draws its outlines once for the call.
    void drawElementList(const std::vector<int>& indices, bool wireframe, bool selected,
                         bool secondPass, NaOpenGLFrame* frame) override;
    void drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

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
