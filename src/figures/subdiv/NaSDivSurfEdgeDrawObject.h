#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"

class Na3DViewSDivSurf;

// One control edge of a subdivision surface as a pickable line (its mode is its pick name): the
// face-divide tool offers the edges for deletion, the crease tool for selection, drawn thick in
// the control-point colours by selection.
class NaSDivSurfEdgeDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaSDivSurfEdgeDrawObject(int mode, Na3DViewSDivSurf* figure, int halfEdge, int origin, int end,
                             bool thick)
        : m_figure(figure), m_halfEdge(halfEdge), m_origin(origin), m_end(end), m_thick(thick) {
        m_mode = mode;
    }

    bool isSelected() override { return false; }
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    Na3DViewSDivSurf* m_figure;
    int m_halfEdge;
    int m_origin;
    int m_end;
    bool m_thick;
    bool m_selected = false;
};
