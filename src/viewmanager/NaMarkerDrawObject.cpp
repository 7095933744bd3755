/*
 * Keeps its own copy of up to three points and draws them in immediate mode, the corner count
 * choosing between point, line and closed loop; the bounding box comes from the same points.
 */
#include "viewmanager/NaMarkerDrawObject.h"

#include <GL/gl.h>

#include <algorithm>

#include "view/NaOpenGLFrame.h"

// The count is forced into 1 to 3, so p must hold at least one point.
NaMarkerDrawObject::NaMarkerDrawObject(int n, const Na3DPoint* p, uint32_t c)
    : corners(std::clamp(n, 1, 3)), color(c) {
    for (int i = 0; i < corners; ++i) points[i] = p[i];
}

void NaMarkerDrawObject::drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) {
    if (secondPass) return;
    glDisable(GL_LIGHTING);
    frame->setColor(color);
    // Has to be set before glBegin, and matters only for the one-corner marker.
    glPointSize(5.0f);
    glBegin(corners == 1 ? GL_POINTS : corners == 2 ? GL_LINES : GL_LINE_LOOP);
    for (int i = 0; i < corners; ++i) glVertex3d(points[i].x, points[i].y, points[i].z);
    glEnd();
    glEnable(GL_LIGHTING);
}

void NaMarkerDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                        double* minY, double* minZ) {
    *maxX = *maxY = *maxZ = -1e300;
    *minX = *minY = *minZ = 1e300;
    // The limits start inverted, so the first point replaces all six.
    for (int i = 0; i < corners; ++i) {
        *maxX = std::max(*maxX, points[i].x);
        *maxY = std::max(*maxY, points[i].y);
        *maxZ = std::max(*maxZ, points[i].z);
        *minX = std::min(*minX, points[i].x);
        *minY = std::min(*minY, points[i].y);
        *minZ = std::min(*minZ, points[i].z);
    }
}
