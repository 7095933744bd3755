#pragma once

#include "view/Na3DVVertexDrawObject.h"

class Na3DViewSDivSurf;

// The marker of one control vertex of a subdivision surface. It reads the vertex position through
// the figure's control mesh each time, so an index that an edit took away draws nothing.
class Na3DVSDivSurfVDrawObject : public Na3DVVertexDrawObject {
public:
    Na3DVSDivSurfVDrawObject(int mode, Na3DViewSDivSurf* figure, int vertexIndex);

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    Na3DPoint getPosition() override;

    Na3DViewSDivSurf* m_sdivFigure;
};
