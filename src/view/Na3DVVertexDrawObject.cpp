/*
 * Draws an editing marker and reports its box, both through the virtual getPosition(), so a
 * derived marker that overrides it is drawn and boxed at its own place. Drawing chooses the colour
 * by selection, then the depth treatment and the shape by the display settings. The depth range
 * and lighting are put back at the end, for whatever is drawn next.
 */
#include "view/Na3DVVertexDrawObject.h"

#include <GL/gl.h>

#include "view/NaOpenGLFrame.h"
#include "view/NaViewDisplaySettings.h"

Na3DVVertexDrawObject::Na3DVVertexDrawObject(int mode, Na3DViewFigureBase* figure, int index,
                                             Na3DPoint* point)
    : m_figure(figure), m_index(index), m_point(point) {
    m_mode = mode;
}

Na3DPoint Na3DVVertexDrawObject::getPosition() {
    // A marker without a point reports a default position, so callers need no null check.
    return m_point ? *m_point : Na3DPoint();
}

void Na3DVVertexDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                           double* minY, double* minZ) {
    const Na3DPoint p = getPosition();
    *maxX = *minX = p.x;
    *maxY = *minY = p.y;
    *maxZ = *minZ = p.z;
}

void Na3DVVertexDrawObject::drawElement(int*, int, bool, bool, bool secondPass,
                                        NaOpenGLFrame* frame) {
    if (secondPass) return;
    const NaViewDisplaySettings& settings = naViewDisplaySettings();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // The marker's own m_selected decides; the selected argument is ignored.
    frame->setColor(m_selected ? frame->m_selectedControlPointColor : frame->m_controlPointColor);
    const Na3DPoint p = getPosition();
    // Either the marker is put in front of the scene or it is only offset in depth, so nearer
    // figures can hide it. restoreDepthRange below ends both.
    if (settings.controlPointThisSide)
        frame->setTopDepthRange();
    else
        frame->setDepthOffset(1);
    if (settings.controlPointCube) {
        // Half the edge is 2.5 percent of the view's half size, so the cube follows the zoom: a
        // half size of 200 gives h = 5, a cube 10 wide.
        const float h = static_cast<float>(frame->getViewHalfSize() * 0.025);
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        const float z = static_cast<float>(p.z);
        // Five vertex pairs make the four faces round the X axis; the last pair repeats the first
        // to close the ring.
        glBegin(GL_QUAD_STRIP);
        glVertex3f(x - h, y - h, z - h);
        glVertex3f(x + h, y - h, z - h);
        glVertex3f(x - h, y - h, z + h);
        glVertex3f(x + h, y - h, z + h);
        glVertex3f(x - h, y + h, z + h);
        glVertex3f(x + h, y + h, z + h);
        glVertex3f(x - h, y + h, z - h);
        glVertex3f(x + h, y + h, z - h);
        glVertex3f(x - h, y - h, z - h);
        glVertex3f(x + h, y - h, z - h);
        glEnd();
        // The two remaining faces, at x - h and x + h.
        glBegin(GL_QUADS);
        glVertex3f(x - h, y - h, z - h);
        glVertex3f(x - h, y - h, z + h);
        glVertex3f(x - h, y + h, z + h);
        glVertex3f(x - h, y + h, z - h);
        glVertex3f(x + h, y - h, z - h);
        glVertex3f(x + h, y + h, z - h);
        glVertex3f(x + h, y + h, z + h);
        glVertex3f(x + h, y - h, z + h);
        glEnd();
    } else {
        glBegin(GL_POINTS);
        glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    frame->restoreDepthRange();
    glEnable(GL_LIGHTING);
}
