#include "view/Na3DVDPlaneDrawObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaViewDisplaySettings.h"

Na3DVDPlaneDrawObject::Na3DVDPlaneDrawObject(Na3DTriangle* plane, double spacing)
    : m_gridSpacing(spacing), m_plane(plane) {
    m_mode = 0;
    updateAxes(true);
}

bool Na3DVDPlaneDrawObject::updateAxes(bool zeroTest) {
    const Na3DPoint& p0 = m_plane->getPoint0();
    const Na3DPoint a = m_plane->getPoint1() - p0, b = m_plane->getPoint2() - p0;
    const Na3DPoint n = crossProduct(a, b);
    // Degenerate by the angle between the plane's sides, whatever their lengths (a plane put
    // through three points of a part drawn in metres is small, but a plane).
    if (zeroTest && !(n.length() > 1e-12 * a.length() * b.length())) {
        m_axisU = Na3DPoint(1, 0, 0);
        m_axisV = Na3DPoint(0, 1, 0);
        return false;
    }
    m_axisU = naUnitDirection(a);
    m_axisV = naUnitDirection(crossProduct(naScaledDirection(n), m_axisU));
    return true;
}

bool Na3DVDPlaneDrawObject::setGridSpacing(double spacing) {
    if (spacing < 0) return false;
    m_gridSpacing = spacing;
    return true;
}

void Na3DVDPlaneDrawObject::getAxes(Na3DPoint& u, Na3DPoint& v) const {
    const Na3DPoint& p0 = m_plane->getPoint0();
    const Na3DPoint a = m_plane->getPoint1() - p0;
    const Na3DPoint n = crossProduct(a, m_plane->getPoint2() - p0);
    u = naUnitDirection(a);
    v = naUnitDirection(crossProduct(naScaledDirection(n), u));
}

bool Na3DVDPlaneDrawObject::snapToGrid(double& i, double& j, const Na3DPoint& point) {
    const double s = m_gridSpacing;
    if (!(s > 0) || !std::isfinite(s)) return false;
    // On the plane: within a millionth of a grid step, or within rounding at the coordinates
    // (a crossing of the plane far from the origin is on it only that far).
    const Na3DPoint& p0 = m_plane->getPoint0();
    const double onPlane = std::max(
        1e-6 * s,
        naRoundingAllowance(std::max(naLargestCoordinate(point), naLargestCoordinate(p0))));
    if (!(std::fabs(getSignedDistanceToPlane(point, *m_plane)) <= onPlane)) return false;
    const Na3DPoint d = point - p0;
    const Na3DPoint& u = m_axisU;
    const Na3DPoint& v = m_axisV;
    double a, b;
    auto solve = [&](double u1, double u2, double v1, double v2, double d1, double d2) {
        const double det = u1 * v2 - u2 * v1;
        a = (d1 * v2 - d2 * v1) / det / s;
        b = (u1 * d2 - u2 * d1) / det / s;
    };
    // The axes are unit vectors: these determinants are sines of angles, whatever the plane's
    // size.
    if (std::fabs(u.x * v.y - u.y * v.x) > NaEpsilon)
        solve(u.x, u.y, v.x, v.y, d.x, d.y);
    else if (std::fabs(u.y * v.z - v.y * u.z) > NaEpsilon)
        solve(u.y, u.z, v.y, v.z, d.y, d.z);
    else if (std::fabs(u.x * v.z - v.x * u.z) >= NaEpsilon)
        solve(u.x, u.z, v.x, v.z, d.x, d.z);
    else
        return false;
    // Beyond 2^52 a double no longer tells neighbouring grid lines apart.
    constexpr double kLargestIndex = 0x1p52;
    if (!(std::fabs(a) < kLargestIndex) || !(std::fabs(b) < kLargestIndex)) return false;
    auto nearest = [](double x) {
        const double c = std::ceil(x), f = std::floor(x);
        return std::fabs(x - c) < std::fabs(x - f) ? c : f;
    };
    i = nearest(a);
    j = nearest(b);
    return true;
}

bool Na3DVDPlaneDrawObject::snapToGrid(int& i, int& j, const Na3DPoint& point) {
    double a = 0, b = 0;
    if (!snapToGrid(a, b, point)) return false;
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    if (!(a >= kLow && a <= kHigh && b >= kLow && b <= kHigh)) return false;
    i = static_cast<int>(a);
    j = static_cast<int>(b);
    return true;
}

void Na3DVDPlaneDrawObject::getGridPoint(Na3DPoint& point, double i, double j) {
    updateAxes(false);
    point = m_plane->getPoint0() + m_axisU * (i * m_gridSpacing) + m_axisV * (j * m_gridSpacing);
}

void Na3DVDPlaneDrawObject::drawElement(int*, int, bool, bool, bool secondPass,
                                        NaOpenGLFrame* frame) {
    if (secondPass) return;
    if (!updateAxes(true)) return;
    const Na3DPoint& U = m_axisU;
    const Na3DPoint& V = m_axisV;
    double scale, sx, sy;
    frame->getScaleAndShift(scale, sx, sy);
    Na3DTMatrix w;
    frame->getViewToWorldMatrix(w);
    Na3DPoint b(sx, sy, 0), o(0, 0, 0);
    b.transform(w);
    o.transform(w);
    const Na3DPoint shift = b - o;
    const Na3DPoint n = crossProduct(U, V);
    Na3DSegment line(shift, shift + n);
    Na3DPoint q;
    double ic = 0, jc = 0;
    if (intersectLineTrianglePlane(q, line, *m_plane)) snapToGrid(ic, jc, q);
    // Indices in 64 bits: a fine grid far from the plane's origin counts beyond an int.
    const long long count = static_cast<long long>(m_gridCount);
    const long long i0 = static_cast<long long>(ic) - count / 2;
    const long long j0 = static_cast<long long>(jc) - count / 2;
    m_lastI0 = i0;
    m_lastJ0 = j0;
    const double s = m_gridSpacing;
    const Na3DPoint c = m_plane->getPoint0() + U * (static_cast<double>(i0) * s) +
                        V * (static_cast<double>(j0) * s);

    // The grid lies in the plane with its depth pushed away from the eye, so that figures lying
    // in the plane (lines on its grid lines, faces across it) are drawn over it, seen from
    // either side, while figures behind the plane stay hidden by its lines. The push is in the
    // projection (clip z + push * w), the same share of the depth range at every distance in
    // a parallel and a perspective view: lines take no polygon offset. 0.00016 in clip depth
    // is 0.00008 of the depth range, as far back as figure edges are pulled forward
    // (NaOpenGLFrame::setDepthOffset).
    constexpr GLdouble kDepthPush = 0.00016;
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const GLdouble push[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, kDepthPush, 1};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(push);
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    GLfloat savedWidth = 1;
    glGetFloatv(GL_LINE_WIDTH, &savedWidth);
    frame->setColor(naViewDisplaySettings().drawingPlaneColor);
    auto v = [](const Na3DPoint& p) { glVertex3d(p.x, p.y, p.z); };
    for (bool thick : {false, true}) {
        glLineWidth(thick ? 4.0f : 2.0f);
        glBegin(GL_LINES);
        for (long long k = 0; k <= count; ++k) {
            if (((i0 + k) % 5 == 0) == thick) {
                v(c + U * (k * s));
                v(c + U * (k * s) + V * (count * s));
            }
            if (((j0 + k) % 5 == 0) == thick) {
                v(c + V * (k * s));
                v(c + V * (k * s) + U * (count * s));
            }
        }
        glEnd();
    }
    glLineWidth(savedWidth);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
