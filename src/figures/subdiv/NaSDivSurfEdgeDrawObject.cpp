/*
 * Draws one edge of a figure's control mesh as a line and reports its bounding box. Both methods
 * look up the two end vertices by id on each call, so they follow the mesh as it is at that
 * moment.
 */
#include "figures/subdiv/NaSDivSurfEdgeDrawObject.h"

#include <GL/gl.h>

#include <algorithm>

#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "view/NaOpenGLFrame.h"

void NaSDivSurfEdgeDrawObject::drawElement(int*, int, bool, bool, bool secondPass,
                                           NaOpenGLFrame* frame) {
    if (secondPass) return;
    NaSDivSurfFigure* c = m_figure->controlMesh();
    if (!c) return;
    auto a = c->newVertexPointer(m_origin);
    auto b = c->newVertexPointer(m_end);
    if (!a || !b) return;
    GLfloat width = 1.0f;
    // Only a thick edge sets its own colour and depth offset; a thin one is drawn in the current
    // colour. The old line width is read first so that it can be restored, for example 1 to 2 and
    // back.
    if (m_thick) {
        frame->setColor(m_selected ? frame->m_selectedControlPointColor
                                   : frame->m_controlPointColor);
        frame->setDepthOffset(2.0);
        glGetFloatv(GL_LINE_WIDTH, &width);
        glLineWidth(width * 2.0f);
    }
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3d(a->position().x, a->position().y, a->position().z);
    glVertex3d(b->position().x, b->position().y, b->position().z);
    glEnd();
    // Lighting is switched on regardless of its state before the call.
    glEnable(GL_LIGHTING);
    if (m_thick) {
        frame->restoreDepthRange();
        glLineWidth(width);
    }
}

void NaSDivSurfEdgeDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ,
                                              double* minX, double* minY, double* minZ) {
    // An end that can't be found keeps the default point, which then counts towards the box.
    Na3DPoint a, b;
    if (NaSDivSurfFigure* c = m_figure->controlMesh()) {
        if (auto p = c->newVertexPointer(m_origin)) a = p->position();
        if (auto p = c->newVertexPointer(m_end)) b = p->position();
    }
    *maxX = std::max(a.x, b.x);
    *maxY = std::max(a.y, b.y);
    *maxZ = std::max(a.z, b.z);
    *minX = std::min(a.x, b.x);
    *minY = std::min(a.y, b.y);
    *minZ = std::min(a.z, b.z);
}
