/*
 * Works out where a joint's marker stands and draws it there as a small cube or a single point.
 * The place is never stored: the box and the drawing both call getPosition, which reads the node's
 * centre, axes and values afresh, so no update call is needed after the joint moves. The node is
 * held by plain pointer, so it must be non-null and outlive this object.
 */
#include "figures/joint/NaJointVDrawObject.h"

#include <GL/gl.h>

#include "document/Na3DViewFigureGroup.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaViewDisplaySettings.h"

NaJointVDrawObject::NaJointVDrawObject(Na3DViewFigureGroup* node, bool showEnd, int mode)
    : m_node(node), m_showEnd(showEnd) {
    m_mode = mode;
}

Na3DPoint NaJointVDrawObject::getPosition() const {
    const Na3DViewFigureGroup& n = *m_node;
    const Na3DPoint& c = n.m_centre;
    if (!m_showEnd) return c;
    const Na3DPoint& X = n.m_xAxisVector;
    switch (n.getKind()) {
        case 0: return c + X;
        // The value adds to the full arm: with X = (2, 0, 0) and value 0.5 the end lies 3 from the
        // centre, where kind 3 below gives 1.
        case 1: return c + X + X * n.m_value1;
        case 2: {
            Na3DTMatrix m;
            setIdentityMatrix(m);
            setRotateAxisMatrix(m, n.m_value1, n.m_zAxisVector);
            Na3DPoint d;
            m.transformPoint(d, X);
            return c + d;
        }
        case 3: return c + X * n.m_value1;
        // The entries taken from r weigh the joint's own axes, so the turn happens in its frame;
        // with both values 0 the end is m_xAxis times the length of X.
        case 4: {
            Na3DTMatrix rz, rx;
            setRotateXYZMatrix(rz, 0, 0, n.m_value1);
            setRotateXYZMatrix(rx, n.m_value2, 0, 0);
            const Na3DTMatrix r = rx * rz;
            const Na3DPoint y = crossProduct(n.m_zAxis, n.m_xAxis);
            const Na3DPoint d = n.m_xAxis * r.get(0, 0) + y * r.get(1, 0) + n.m_zAxis * r.get(2, 0);
            return c + d * X.length();
        }
        case 5: {
            const Na3DNurbsCurve* path = n.getPath();
            double u0 = 0, u1 = 0;
            Na3DPoint p;
            // The value is a share of the parameter range: 0.25 on a range of 2 to 6 evaluates the
            // path at 3. Without a usable path the marker falls back to the centre.
            if (!path || !path->getParamRange(u0, u1) ||
                !path->getPoint(p, u0 + n.m_value1 * (u1 - u0)))
                return c;
            const Na3DPoint y = crossProduct(n.m_zAxis, n.m_xAxis);
            return c + n.m_xAxis * p.x + y * p.y + n.m_zAxis * p.z;
        }
        default: return c;
    }
}

void NaJointVDrawObject::setLocked(bool lock) {
    m_node->setIKLock(lock);
}

void NaJointVDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                        double* minY, double* minZ) {
    const Na3DPoint p = getPosition();
    *maxX = *minX = p.x;
    *maxY = *minY = p.y;
    *maxZ = *minZ = p.z;
}

void NaJointVDrawObject::drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) {
    if (secondPass) return;
    const NaViewDisplaySettings& settings = naViewDisplaySettings();
    glDisable(GL_LIGHTING);
    // Selection wins over the lock, so a locked joint still shows as selected.
    const uint32_t colour = m_selected           ? frame->m_selectedControlPointColor
                            : m_node->m_ikLocked ? 0x00808080u
                                                 : frame->m_controlPointColor;
    frame->setColor(colour);
    const Na3DPoint p = getPosition();
    if (settings.controlPointCube) {
        if (settings.controlPointThisSide)
            frame->setTopDepthRange();
        else
            frame->setDepthOffset(1);
        // With a view half size of 40, h is 1 and the cube is 2 wide.
        const double h = 0.025 * frame->getViewHalfSize();
        const double x0 = p.x - h, x1 = p.x + h, y0 = p.y - h, y1 = p.y + h, z0 = p.z - h,
                     z1 = p.z + h;
        // Five vertex pairs circle the X direction, the last repeating the first to close the four
        // sides; the quads below add the ends at x0 and x1.
        glBegin(GL_QUAD_STRIP);
        glVertex3d(x0, y0, z0), glVertex3d(x1, y0, z0), glVertex3d(x0, y0, z1);
        glVertex3d(x1, y0, z1), glVertex3d(x0, y1, z1), glVertex3d(x1, y1, z1);
        glVertex3d(x0, y1, z0), glVertex3d(x1, y1, z0), glVertex3d(x0, y0, z0);
        glVertex3d(x1, y0, z0);
        glEnd();
        glBegin(GL_QUADS);
        glVertex3d(x0, y0, z0), glVertex3d(x0, y0, z1), glVertex3d(x0, y1, z1);
        glVertex3d(x0, y1, z0), glVertex3d(x1, y0, z0), glVertex3d(x1, y1, z0);
        glVertex3d(x1, y1, z1), glVertex3d(x1, y0, z1);
        glEnd();
    } else {
        if (settings.controlPointThisSide)
            frame->setTopDepthRange();
        else
            frame->setDepthOffset(1);
        glBegin(GL_POINTS);
        glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    // Undoes whichever depth setting was chosen above, so later drawing is unaffected.
    frame->restoreDepthRange();
    glEnable(GL_LIGHTING);
}
