/*
 * Manages a single position with a radius and draws it as a marker. The position lives in the
 * geometry, the radius in the figure itself, so copying and bounding boxes have to bring the two
 * together. Drawing happens in the first pass, unlit, and takes one of two routes: a square dot of
 * fixed pixel size, or a cross scaled to the view with optional radius circles.
 */
#include "figures/basic/Na3DViewPoint.h"
#include "figures/NaOwnDrawObject.h"

#include <GL/gl.h>

#include <algorithm>

#include "document/NaChangeFigureCommand.h"
#include "document/NaPointTransfer.h"
#include "figures/basic/Na3DVPDrawObject.h"
#include "figures/basic/Na3DVPointCPropCommand.h"
#include "foundation/NaAngleTables.h"
#include "foundation/NaConstants.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaOpenGLFrame.h"

// The point is copied into a geometry of the figure's own, while the material is kept as the
// pointer given.
Na3DViewPoint::Na3DViewPoint(const Na3DPoint& point, Na3DViewMaterial* material) {
    m_geometry = new Na3DPoint(point);
    m_material = material;
}

Na3DViewPoint::Na3DViewPoint(Na3DViewFigureBase* other) {
    assign(other);
}

void Na3DViewPoint::setGeometry(Na3DFigure* geometry) {
    Na3DViewFigureBase::setGeometry(geometry);
    getDrawObject();
}

void Na3DViewPoint::copyDisplayAttributes(Na3DViewFigureBase* other) {
    if (auto* p = dynamic_cast<Na3DViewPoint*>(other)) m_radius = p->m_radius;
}

namespace {
// Pushes both ends out by w, so the box grows by 2 * w along each axis.
void widen(double& maxX, double& maxY, double& maxZ, double& minX, double& minY, double& minZ,
           double w) {
    maxX += w;
    maxY += w;
    maxZ += w;
    minX -= w;
    minY -= w;
    minZ -= w;
}
}  // namespace

void Na3DViewPoint::getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ, const Na3DTMatrix& m) {
    m_geometry->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
    // The radius is added after the matrix has been applied and is not scaled by it: under a
    // scaling by 2, a radius of 3 still adds 3. NaEpsilon is the least margin, so a point of
    // radius 0 still gets a box with some extent.
    widen(maxX, maxY, maxZ, minX, minY, minZ, std::max<double>(NaEpsilon, m_radius));
}

void Na3DViewPoint::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                   double& minY, double& minZ) {
    m_geometry->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    widen(maxX, maxY, maxZ, minX, minY, minZ, std::max<double>(NaEpsilon, m_radius));
}

void Na3DViewPoint::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    out.push_back(position());
}

Na3DFigure* Na3DViewPoint::cloneGeometry() {
    return m_geometry ? new Na3DPoint(position()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewPoint::getDrawObject() {
    return naOwnDrawObject<Na3DVPDrawObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewPoint::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DVPDrawObject>(this, mode, true);
}

void Na3DViewPoint::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                      const std::vector<int>& indices, bool) {
    // There is one control point, number 0, so just the first index and offset are looked at; an
    // empty list or another index changes nothing.
    if (!indices.empty() && indices[0] == 0 && !offsets.empty()) position() += offsets[0];
}

std::vector<Na3DPoint*> Na3DViewPoint::controlPoints() {
    return {&position()};
}

Na3DViewFigureBase* Na3DViewPoint::clone() {
    // Needs a geometry, as position() reads through it. The copy gets its own point but shares the
    // material.
    auto* c = new Na3DViewPoint(position(), m_material);
    copyBaseTo(c);
    c->m_radius = m_radius;
    return c;
}

void Na3DViewPoint::assign(Na3DViewFigureBase* other) {
    assignBaseKeepingDrawObject(other);
    // Base state is taken from a figure of another kind too, but then the radius stays as it was.
    if (auto* p = dynamic_cast<Na3DViewPoint*>(other)) m_radius = p->m_radius;
}

// ---- drawing ----

void Na3DVPDrawObject::drawElement(int*, int, bool, bool selected, bool secondPass,
                                   NaOpenGLFrame* frame) {
    if (secondPass) return;
    const Na3DPoint& p = m_figure->position();
    const uint32_t colour =
        selected ? frame->m_selectionColor : naDiffuseOf(m_figure->getMaterial());
    const double size = naPointSizeSetting();
    const double h = frame->getViewHalfSize();
    if (naPointRectSetting()) {
        // The point size is OpenGL state that outlasts this call, so the old value is read here
        // and put back after the dot.
        GLfloat before = 1;
        glGetFloatv(GL_POINT_SIZE, &before);
        frame->setPointSize(static_cast<float>(size));
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        frame->setColor(colour);
        glBegin(GL_POINTS);
        glVertex3d(p.x, p.y, p.z);
        glEnd();
        glEnable(GL_LIGHTING);
        frame->setPointSize(before);
        // Leaving here means that the dot style shows no radius circles.
        return;
    }
    // The arm grows with the visible range, which keeps the cross the same size on screen. With a
    // size of 5 and a half size of 100, d is 1 and the cross is 2 long.
    const double d = h * size / 500.0;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(colour);
    glBegin(GL_LINES);
    glVertex3d(p.x + d, p.y, p.z);
    glVertex3d(p.x - d, p.y, p.z);
    glVertex3d(p.x, p.y + d, p.z);
    glVertex3d(p.x, p.y - d, p.z);
    glVertex3d(p.x, p.y, p.z + d);
    glVertex3d(p.x, p.y, p.z - d);
    glEnd();
    const double r = m_figure->getRadius();
    // A radius up to a hundredth of the half view size is not drawn: at a half size of 100, radius
    // 1 gives no circles and 1.5 does.
    if (r > 0.01 * h) {
        // One table of 24 steps of 15 degrees serves the circles in the xy, yz and zx planes. It
        // ends at 345 degrees because the line loop closes the last gap itself.
        float c[24], s[24];
        for (int k = 0; k < 24; ++k) {
            c[k] = static_cast<float>(r * cosDeg(k * 15));
            s[k] = static_cast<float>(r * sinDeg(k * 15));
        }
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y),
                    z = static_cast<float>(p.z);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 24; ++k) glVertex3f(x + c[k], y + s[k], z);
        glEnd();
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 24; ++k) glVertex3f(x, y + c[k], z + s[k]);
        glEnd();
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 24; ++k) glVertex3f(x + s[k], y, z + c[k]);
        glEnd();
    }
    glEnable(GL_LIGHTING);
}
