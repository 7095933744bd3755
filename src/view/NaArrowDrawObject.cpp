/*
 * Draws a direction arrow as plain OpenGL lines. drawElement turns the segment's direction into
 * two angles and a rotation matrix, and from that builds the offsets shared by the heads and the
 * cross. Depth range, line width, lighting and texturing are changed before the drawing and put
 * back after it, so a return added in between would leak them into later drawing.
 */
#include "view/NaArrowDrawObject.h"

#include <GL/gl.h>

#include "document/Na3DViewMaterial.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "view/NaOpenGLFrame.h"

NaArrowDrawObject::NaArrowDrawObject(const Na3DSegment& segment, int mode,
                                     Na3DViewMaterial* material)
    : m_segment(segment), m_material(material) {
    m_mode = mode;
}

void NaArrowDrawObject::drawElementForPick(int, bool, NaOpenGLFrame* frame) {
    // drawElement ignores the cost and every flag but secondPass, so a pick draws the same lines
    // as the display.
    int cost = 1;
    drawElement(&cost, 0, true, true, false, frame);
}

void NaArrowDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                       double* minY, double* minZ) {
    m_segment.getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
}

void NaArrowDrawObject::drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) {
    if (secondPass) return;
    const Na3DPoint& p0 = m_segment.getPoint0();
    const Na3DPoint& p1 = m_segment.getPoint1();
    // Equal ends give no direction to normalise. Leaving before the state changes means there is
    // nothing to restore.
    if (p0 == p1) return;
    // Tools draw arrows amid other overlays: leave lighting and texturing as they were found.
    const GLboolean lighting = glIsEnabled(GL_LIGHTING), texturing = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(2 * width);
    frame->setTopDepthRange();
    frame->setColor(m_material ? m_material->m_diffuseColor : 0x00FFFFFF);

    // The direction alone, however short the arrow (a move of a part drawn in metres).
    Na3DPoint d = naScaledDirection(p1 - p0);
    d.normalize();
    double ax = 0, ay = 0;
    getRotateAnglesZToDirection(ax, ay, d);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, 0);
    // With a half size of 200, l is 5: each barb ends 2.5 off the shaft and 4.33 behind the tip,
    // along the local z that the matrix turns onto the arrow's direction.
    const double l = frame->getViewHalfSize() * 0.025, h = l / 2, back = -0.866 * l;
    // Subtracting the transformed origin keeps the rotation alone.
    auto rot = [&](double x, double y, double z) {
        Na3DPoint p(x, y, z), o(0, 0, 0);
        p.transform(r);
        o.transform(r);
        return p - o;
    };
    const Na3DPoint b[4] = {rot(h, 0, back), rot(-h, 0, back), rot(0, h, back), rot(0, -h, back)};
    auto v = [](const Na3DPoint& p) { glVertex3d(p.x, p.y, p.z); };
    auto head = [&](const Na3DPoint& tip, double sign) {
        glBegin(GL_LINES);
        for (const auto& bk : b) v(tip), v(tip + sign * bk);
        glEnd();
        glBegin(GL_LINE_LOOP);
        // The order 0, 2, 1, 3 walks round the head's base; 0, 1, 2, 3 would cut across the shaft.
        v(tip + sign * b[0]);
        v(tip + sign * b[2]);
        v(tip + sign * b[1]);
        v(tip + sign * b[3]);
        glEnd();
    };
    glBegin(GL_LINES);
    v(p0), v(p1);
    glEnd();
    head(p1, 1.0);
    // The sign -1 mirrors the barbs, so this head points away from the end point.
    if (m_doubleHeaded) head(p0, -1.0);
    if (m_midCross) {
        const Na3DPoint m = (p0 + p1) * 0.5;
        const Na3DPoint rx = rot(h, 0, 0), ry = rot(0, h, 0);
        glBegin(GL_LINES);
        v(m + rx), v(m - rx);
        v(m + ry), v(m - ry);
        glEnd();
    }
    if (lighting) glEnable(GL_LIGHTING);
    if (texturing) glEnable(GL_TEXTURE_2D);
    frame->restoreDepthRange();
    glLineWidth(width);
}
