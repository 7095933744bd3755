/*
 * Draws and locates the marker of a control vertex by looking the vertex up in the figure's
 * current control mesh at each call and leaving the drawing itself to the base class.
 */
#include "figures/subdiv/Na3DVSDivSurfVDrawObject.h"

#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

Na3DVSDivSurfVDrawObject::Na3DVSDivSurfVDrawObject(int mode, Na3DViewSDivSurf* figure,
                                                   int vertexIndex)
    : Na3DVVertexDrawObject(mode, figure, vertexIndex, nullptr), m_sdivFigure(figure) {}

Na3DPoint Na3DVSDivSurfVDrawObject::getPosition() {
    NaSDivSurfFigure* c = m_sdivFigure->controlMesh();
    // A missing mesh or an index out of range gives a default-constructed point, not an error.
    if (!c || m_index < 0 || m_index >= c->tableVertexCount()) return Na3DPoint();
    return *c->getVertexPosition(m_index);
}

void Na3DVSDivSurfVDrawObject::drawElement(int* cost, int index, bool wireframe, bool selected,
                                           bool secondPass, NaOpenGLFrame* frame) {
    NaSDivSurfFigure* c = m_sdivFigure->controlMesh();
    if (!c || m_index < 0 || m_index >= c->tableVertexCount()) return;
    Na3DVVertexDrawObject::drawElement(cost, index, wireframe, selected, secondPass, frame);
}
