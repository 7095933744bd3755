/*
 * Holds the cursor's angles in radians, converting at the degree accessors, and draws the box from
 * them. drawElement builds a rotation matrix from the angles and takes its three axes scaled to
 * half the edge lengths. A corner is then the centre plus or minus these three vectors, so
 * rotation needs no further arithmetic.
 */
#include "view/Na3DCursorDObject.h"

#include <GL/gl.h>

#include "foundation/Na3DTMatrix.h"
#include "view/NaOpenGLFrame.h"

Na3DCursorDObject::Na3DCursorDObject(const Na3DPoint& centre, double sizeX, double sizeY,
                                     double sizeZ, int mode)
    : m_center(centre), m_sizeX(sizeX), m_sizeY(sizeY), m_sizeZ(sizeZ) {
    // m_mode belongs to the base class, so it is assigned here and cannot stand in the initialiser
    // list.
    m_mode = mode;
}

void Na3DCursorDObject::getAnglesDeg(double& x, double& y, double& z) const {
    // The factor is 180/pi and setAnglesDeg uses its inverse: 90 degrees is stored as about 1.5708
    // and reads back as 90 within rounding.
    x = m_angleX * 57.29577951308230155;
    y = m_angleY * 57.29577951308230155;
    z = m_angleZ * 57.29577951308230155;
}

void Na3DCursorDObject::setAnglesDeg(double x, double y, double z) {
    m_angleX = x * 0.0174532925199433;
    m_angleY = y * 0.0174532925199433;
    m_angleZ = z * 0.0174532925199433;
}

void Na3DCursorDObject::getAngles(double& x, double& y, double& z) const {
    x = m_angleX;
    y = m_angleY;
    z = m_angleZ;
}

void Na3DCursorDObject::setAngles(double x, double y, double z) {
    m_angleX = x;
    m_angleY = y;
    m_angleZ = z;
}

void Na3DCursorDObject::drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) {
    if (secondPass) return;
    Na3DTMatrix r;
    setRotateXYZMatrix(r, m_angleX, m_angleY, m_angleZ);
    Na3DHVector col;
    r.getXAxis(col, m_sizeX / 2);
    const Na3DPoint ax(col);
    r.getYAxis(col, m_sizeY / 2);
    const Na3DPoint ay(col);
    r.getZAxis(col, m_sizeZ / 2);
    const Na3DPoint az(col);
    const Na3DPoint& c = m_center;
    auto v = [](const Na3DPoint& p) { glVertex3d(p.x, p.y, p.z); };

    frame->setDepthOffset(1);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(0x00FFFFFF);
    glBegin(GL_LINES);
    // The negative half of each axis is drawn in the box's colour; the positive halves follow
    // below in a colour of their own, which shows the orientation.
    v(c), v(c - ax);
    v(c), v(c - ay);
    v(c), v(c - az);
    glEnd();
    // The order runs round the rectangle, so the line loop draws its sides and not its diagonals.
    // Unrotated with sizes 2 and 4, the corners are (-1,-2), (1,-2), (1,2) and (-1,2).
    const Na3DPoint corners[4] = {-1.0 * ax - ay, ax - ay, ax + ay, -1.0 * ax + ay};
    for (double s : {-1.0, 1.0}) {
        glBegin(GL_LINE_LOOP);
        for (const auto& k : corners) v(c + k + s * az);
        glEnd();
    }
    glBegin(GL_LINES);
    // Four edges along the third axis join the two loops, completing the box's twelve.
    for (const auto& k : corners) v(c + k - az), v(c + k + az);
    glEnd();
    const uint32_t colors[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
    const Na3DPoint* axes[3] = {&ax, &ay, &az};
    for (int i = 0; i < 3; ++i) {
        frame->setColor(colors[i]);
        glBegin(GL_LINES);
        v(c), v(c + *axes[i]);
        glEnd();
    }
    frame->restoreDepthRange();
    glEnable(GL_LIGHTING);
}

void Na3DCursorDObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                       double* minY, double* minZ) {
    *maxX = m_center.x + m_sizeX / 2;
    *maxY = m_center.y + m_sizeY / 2;
    *maxZ = m_center.z + m_sizeZ / 2;
    *minX = m_center.x - m_sizeX / 2;
    *minY = m_center.y - m_sizeY / 2;
    *minZ = m_center.z - m_sizeZ / 2;
}
