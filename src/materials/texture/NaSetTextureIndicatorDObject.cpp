/*
 * Draws the wire shape of a texture projection with immediate-mode OpenGL lines and reports a
 * world box for it. setPlacement stores the method, the frame box and the matrix; drawElement and
 * getBoundingBox both work from those stored values, so it has to be called again whenever the
 * placement changes. Shapes are built in frame coordinates, and each vertex passes through world()
 * just before it goes to OpenGL. Lighting is turned off for the lines and on again at the end.
 */
#include "materials/texture/NaSetTextureIndicatorDObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "figures/NaModelTolerance.h"
#include "foundation/NaConstants.h"
#include "view/NaOpenGLFrame.h"

namespace {

// In radians; 36 of these steps make the full turn used for the circles below.
constexpr double kTenDegrees = 0.17453292519943278;

}  // namespace

NaSetTextureIndicatorDObject::NaSetTextureIndicatorDObject(int mode) {
    m_mode = mode;
}

// The six numbers are stored unchecked, maxima first. They all have the same type, so a caller
// that swaps the two groups still compiles and gets an inverted box.
void NaSetTextureIndicatorDObject::setPlacement(int method, double maxX, double maxY, double maxZ,
                                                double minX, double minY, double minZ,
                                                const Na3DTMatrix& frameToWorld) {
    m_method = method;
    m_box[0] = maxX;
    m_box[1] = maxY;
    m_box[2] = maxZ;
    m_box[3] = minX;
    m_box[4] = minY;
    m_box[5] = minZ;
    m_frameToWorld = frameToWorld;
}

Na3DPoint NaSetTextureIndicatorDObject::world(double x, double y, double z) const {
    Na3DPoint p;
    m_frameToWorld.transformPoint(p, Na3DPoint(x, y, z));
    return p;
}

// All eight corners are needed because the matrix may rotate the box: the images of its two
// extreme corners alone would not bound the other six.
void NaSetTextureIndicatorDObject::getBoundingBox(double* maxX, double* maxY, double* maxZ,
                                                  double* minX, double* minY, double* minZ) {
    // Starting inverted lets the first corner replace both limits.
    double mx[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double mn[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    for (int k = 0; k < 8; ++k) {
        // The three bits of k choose maximum or minimum per axis: k = 5 gives maxX, minY, maxZ.
        const Na3DPoint p = world(k & 1 ? m_box[0] : m_box[3], k & 2 ? m_box[1] : m_box[4],
                                  k & 4 ? m_box[2] : m_box[5]);
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            mx[a] = std::max(mx[a], c[a]);
            mn[a] = std::min(mn[a], c[a]);
        }
    }
    *maxX = mx[0], *maxY = mx[1], *maxZ = mx[2];
    *minX = mn[0], *minY = mn[1], *minZ = mn[2];
}

void NaSetTextureIndicatorDObject::drawElement(int*, int, bool, bool, bool secondPass,
                                               NaOpenGLFrame* frame) {
    // Leaving before any OpenGL state is touched means the outline is drawn in one pass and needs
    // no cleanup in the other.
    if (secondPass) return;
    const double maxX = m_box[0], maxY = m_box[1], maxZ = m_box[2];
    const double minX = m_box[3], minY = m_box[4], minZ = m_box[5];
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2, cz = (minZ + maxZ) / 2;
    // The arrowheads keep their size on the screen.
    const double s = 0.025 * frame->getViewHalfSize();
    frame->setDepthOffset(1.0);
    frame->setColor(0xFFFFFF);
    // With lighting and texturing on, the lines would be shaded or textured instead of showing the
    // plain white set above.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    auto vertex = [this](double x, double y, double z) {
        const Na3DPoint p = world(x, y, z);
        glVertex3d(p.x, p.y, p.z);
    };
    // Emits two vertices and nothing else, so it has to be called between glBegin(GL_LINES) and
    // glEnd.
    auto line = [&](double ax, double ay, double az, double bx, double by, double bz) {
        vertex(ax, ay, az);
        vertex(bx, by, bz);
    };
    // Four strokes at 30 degrees round +y': the head points along -y', where the horizontal
    // coordinate starts growing.
    auto seamHead = [&](double x, double y, double z) {
        // 0.5 and 0.866 are the sine and cosine of 30 degrees, so each stroke has length s. The
        // head opens its own glBegin, which must not be nested in another one.
        const double d[4][3] = {
            {0.5, 0.866, 0}, {-0.5, 0.866, 0}, {0, 0.866, 0.5}, {0, 0.866, -0.5}};
        glBegin(GL_LINES);
        for (const auto& e : d) line(x, y, z, x + s * e[0], y + s * e[1], z + s * e[2]);
        glEnd();
    };
    // Four strokes round +z': the head points along -z', the projection direction.
    auto projectionHead = [&](double x, double y, double z) {
        const double d[4][3] = {
            {0.5, 0, 0.866}, {-0.5, 0, 0.866}, {0, 0.5, 0.866}, {0, -0.5, 0.866}};
        glBegin(GL_LINES);
        for (const auto& e : d) line(x, y, z, x + s * e[0], y + s * e[1], z + s * e[2]);
        glEnd();
    };

    switch (m_method) {
        case 0:  // the rectangle of the texture at mid-depth with a cross through its centre
            glBegin(GL_LINE_LOOP);
            vertex(minX, minY, cz);
            vertex(maxX, minY, cz);
            vertex(maxX, maxY, cz);
            vertex(minX, maxY, cz);
            glEnd();
            glBegin(GL_LINES);
            line(minX, cy, cz, maxX, cy, cz);
            line(cx, minY, cz, cx, maxY, cz);
            glEnd();
            break;
        case 1: {  // the cylinder through the corners of the box's x'y' rectangle
            const double hx = 0.5 * (maxX - minX), hy = 0.5 * (maxY - minY);
            // Half the diagonal of the rectangle: half sides of 3 and 4 give a radius of 5.
            const double r = std::sqrt(hx * hx + hy * hy);
            // The quarter turn subtracted here puts step 0 at the −x' side, (cx − r, cy), and step
            // 9 at (cx, cy + r).
            auto at = [&](int i, double& x, double& y) {
                const double w = i * kTenDegrees - 1.570796326794895;
                x = cx + r * std::sin(w);
                y = cy + r * std::cos(w);
            };
            glBegin(GL_LINES);
            for (int i = 1; i <= 36; ++i) {
                double x0, y0, x1, y1;
                at(i - 1, x0, y0);
                at(i, x1, y1);
                line(x0, y0, minZ, x1, y1, minZ);
                line(x0, y0, maxZ, x1, y1, maxZ);
            }
            double q[4][2];
            // Steps 9, 18, 27 and 36 are the +y', +x', −y' and −x' points. Entries two apart are
            // therefore opposite each other, which the diameters below rely on.
            for (int k = 0; k < 4; ++k) at(9 * (k + 1), q[k][0], q[k][1]);
            for (int k = 0; k < 4; ++k) line(q[k][0], q[k][1], minZ, q[k][0], q[k][1], maxZ);
            for (double z : {minZ, maxZ}) {
                line(q[0][0], q[0][1], z, q[2][0], q[2][1], z);
                line(q[1][0], q[1][1], z, q[3][0], q[3][1], z);
            }
            glEnd();
            seamHead(cx - r, cy, minZ);
            seamHead(cx - r, cy, maxZ);
            break;
        }
        case 2: {  // three great circles of the sphere round the box
            const double hx = 0.5 * (maxX - minX), hy = 0.5 * (maxY - minY),
                         hz = 0.5 * (maxZ - minZ);
            // Half the space diagonal, so the sphere passes through the box's corners: half sides
            // 1, 2 and 2 give 3.
            const double R = std::sqrt(hx * hx + hy * hy + hz * hz);
            for (int circle = 0; circle < 3; ++circle) {
                glBegin(GL_LINE_LOOP);
                // Stops at step 35 because GL_LINE_LOOP joins the last point to the first.
                for (int k = 0; k < 36; ++k) {
                    const double a = k * kTenDegrees, c = R * std::cos(a), sn = R * std::sin(a);
                    if (circle == 0)
                        vertex(cx + c, cy + sn, cz);
                    else if (circle == 1)
                        vertex(cx, cy + c, cz + sn);
                    else
                        vertex(cx + sn, cy, cz + c);
                }
                glEnd();
            }
            seamHead(cx - R, cy, cz);
            break;
        }
        case 3: {  // the box with crosses on its bottom and top faces
            const double x[2] = {minX, maxX}, y[2] = {minY, maxY}, z[2] = {minZ, maxZ};
            for (int k = 0; k < 2; ++k) {
                glBegin(GL_LINE_LOOP);
                vertex(x[0], y[0], z[k]);
                vertex(x[1], y[0], z[k]);
                vertex(x[1], y[1], z[k]);
                vertex(x[0], y[1], z[k]);
                glEnd();
            }
            glBegin(GL_LINES);
            // The four upright edges that join the two rectangles.
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) line(x[i], y[j], minZ, x[i], y[j], maxZ);
            for (double zz : {minZ, maxZ}) {
                line(minX, cy, zz, maxX, cy, zz);
                line(cx, minY, zz, cx, maxY, zz);
            }
            glEnd();
            break;
        }
        default:
            break;
    }

    // The projection arrow: through the centre along z', beyond the box by a tenth of its depth
    // (of its larger side when it is flat).
    projectionHead(cx, cy, maxZ);
    // A depth of 10 makes the arrow overshoot by 1 at each end. A flat box with sides 4 and 6 uses
    // 6 instead and overshoots by 0.6, so the arrow does not shrink to a point.
    double L = maxZ - minZ;
    if (L < naLengthTolerance(5 * NaEpsilon, std::max(maxX - minX, maxY - minY)))
        L = std::max(maxX - minX, maxY - minY);
    const double e = 0.1 * L;
    glBegin(GL_LINES);
    line(cx, cy, minZ - e, cx, cy, maxZ + e);
    glEnd();
    projectionHead(cx, cy, minZ - e);

    // Ends the depth setting made before drawing, so that it does not carry over to what is drawn
    // next.
    frame->restoreDepthRange();
    glEnable(GL_LIGHTING);
}
