/*
 * Draws three coloured lines from the origin of the current coordinate system. Both the drawing
 * and the bounding box get their frame through getFrame and userFrame, which ask the document
 * again on each call. No frame is kept here, so a changed coordinate system shows at the next
 * draw.
 */
#include "view/NaCoordSystemDObject.h"

#include <GL/gl.h>

#include "document/CTalvixDoc.h"
#include "view/Na3DViewHost.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaViewDisplaySettings.h"

NaCoordSystemDObject::NaCoordSystemDObject(int mode, Na3DViewHost* viewManager)
    : m_viewManager(viewManager) {
    m_mode = mode;
}

void NaCoordSystemDObject::getFrame(Na3DPoint& o, Na3DPoint& x, Na3DPoint& y, Na3DPoint& z) const {
    userFrame(m_viewManager, o, x, y, z);
}

void NaCoordSystemDObject::userFrame(Na3DViewHost* host, Na3DPoint& o, Na3DPoint& x, Na3DPoint& y,
                                     Na3DPoint& z) {
    CTalvixDoc* doc = host ? host->getDocument() : nullptr;
    if (doc) {
        doc->GetCurrentUCSFrame(o, x, y, z);
        return;
    }
    o = Na3DPoint(0, 0, 0);
    x = Na3DPoint(1, 0, 0);
    y = Na3DPoint(0, 1, 0);
    z = Na3DPoint(0, 0, 1);
}

void NaCoordSystemDObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                          double* minY, double* minZ) {
    Na3DPoint o, x, y, z;
    getFrame(o, x, y, z);
    *maxX = *minX = o.x;
    *maxY = *minY = o.y;
    *maxZ = *minZ = o.z;
}

void NaCoordSystemDObject::drawElement(int*, int, bool, bool, bool secondPass,
                                       NaOpenGLFrame* frame) {
    if (secondPass) return;
    // Taken from the view at each draw: a half size of 100 makes a unit axis 25 long, and zooming
    // leaves its size on the screen unchanged.
    const double l = frame->getViewHalfSize() * 0.25;
    Na3DPoint o, axes[3];
    getFrame(o, axes[0], axes[1], axes[2]);
    frame->setTopDepthRange();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    for (int i = 0; i < 3; ++i) {
        // Axis i takes colour i, read at each draw, so new settings need no new object.
        frame->setColor(naViewDisplaySettings().axisColors[i]);
        const Na3DPoint e = o + axes[i] * l;
        glBegin(GL_LINES);
        glVertex3d(o.x, o.y, o.z);
        glVertex3d(e.x, e.y, e.z);
        glEnd();
    }
    glEnable(GL_LIGHTING);
    frame->restoreDepthRange();
}
