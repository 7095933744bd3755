/*
 * Draws a joint's symbol, works out its box and places its control-point markers, reading the
 * geometry from mirror(). m_kind selects the shape in each of these, and m_value1 and m_value2
 * give the joint's current position or turn. getHandlePosition() is the point from which the lines
 * to the child joints start, and the box of kind 4 uses it too. Drawing switches GL states and the
 * depth setting for its own needs and puts them back at its end.
 */
#include "figures/joint/Na3DVJointFigureDObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/CTalvixApp.h"
#include "app/NaAppSettings.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/joint/Na3DViewJointFigure.h"
#include "figures/joint/NaJointFigure.h"
#include "foundation/NaAngleTables.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "view/NaOpenGLFrame.h"

namespace {

void vertex(const Na3DPoint& p) {
    glVertex3d(p.x, p.y, p.z);
}

void line(const Na3DPoint& a, const Na3DPoint& b) {
    vertex(a);
    vertex(b);
}

// Columns of a frame applied to local coordinates.
struct Frame {
    Na3DPoint x, y, z;
    // Maps a direction and adds no origin, so callers add the centre themselves: f(1, 0, 2) is x +
    // 2z.
    Na3DPoint operator()(double a, double b, double c) const { return x * a + y * b + z * c; }
};

// Rotation of v by angle about axis (right-handed).
Na3DPoint rotated(const Na3DPoint& v, const Na3DPoint& axis, double angle) {
    Na3DTMatrix m;
    setIdentityMatrix(m);
    setRotateAxisMatrix(m, angle, axis);
    Na3DPoint out;
    m.transformPoint(out, v);
    return out;
}

// F * Rx(b) * Rz(a): the free rotation's turned frame.
Frame turnedFrame(const Frame& f, double a, double b) {
    Na3DTMatrix rz, rx;
    setRotateXYZMatrix(rz, 0, 0, a);
    setRotateXYZMatrix(rx, b, 0, 0);
    // Each column of r is a turned axis in local coordinates, which f then carries outwards. The
    // order matters: a turns about z first, then b about x. With a = 0 the x axis stays f.x
    // whatever b is.
    const Na3DTMatrix r = rx * rz;
    Frame out;
    out.x = f(r.get(0, 0), r.get(1, 0), r.get(2, 0));
    out.y = f(r.get(0, 1), r.get(1, 1), r.get(2, 1));
    out.z = f(r.get(0, 2), r.get(1, 2), r.get(2, 2));
    return out;
}

const NaAppSettings& appSettings() {
    // Stands in when there is no application object; static, because a reference to it is
    // returned.
    static const NaAppSettings defaults;
    const CTalvixApp* app = CTalvixApp::instance();
    return app ? app->settings() : defaults;
}

void widen(double* mx, double* mn, const Na3DPoint& p) {
    mx[0] = std::max(mx[0], p.x), mx[1] = std::max(mx[1], p.y), mx[2] = std::max(mx[2], p.z);
    mn[0] = std::min(mn[0], p.x), mn[1] = std::min(mn[1], p.y), mn[2] = std::min(mn[2], p.z);
}

}  // namespace

Na3DVJointFigureDObject::Na3DVJointFigureDObject(Na3DViewJointFigure* figure, int mode)
    : m_figure(figure) {
    m_mode = mode;
}

bool Na3DVJointFigureDObject::isSelected() {
    return m_figure->isSelected();
}

Na3DPoint Na3DVJointFigureDObject::getHandlePosition() const {
    const NaJointFigure* j = m_figure->mirror();
    const Na3DPoint& c = j->m_centre;
    switch (j->m_kind) {
        case 1:
        case 3:
            // m_value1 is a factor on the axis vector, not a length: for an axis of (4, 0, 0) the
            // value 0.5 puts the handle 2 from the centre.
            return c + j->m_xAxisVector * j->m_value1;
        case 4: {
            Frame f;
            j->frame(f.x, f.y, f.z);
            return c + turnedFrame(f, j->m_value1, j->m_value2).x * j->m_xAxisVector.length();
        }
        case 5: {
            Na3DPoint q;
            return j->pathPointAt(q, j->m_value1, true) ? q : Na3DPoint();
        }
        default:
            // Kind 2 turns about an axis through its centre, so the centre serves as its handle.
            return c;
    }
}

void Na3DVJointFigureDObject::drawElement(int*, int, bool, bool, bool secondPass,
                                          NaOpenGLFrame* frame) {
    const NaJointFigure* j = m_figure->mirror();
    if (secondPass || j->m_kind == 0) return;
    // Sizes follow the view, so the marks look equally large at any zoom: a half size of 200 gives
    // s = 5 and r = 2.5.
    const double s = 0.025 * frame->getViewHalfSize(), r = 0.5 * s;
    Frame f;
    j->frame(f.x, f.y, f.z);
    const Na3DPoint& c = j->m_centre;
    const Na3DPoint& X = j->m_xAxisVector;
    const Na3DPoint& Z = j->m_zAxisVector;
    const NaAppSettings& settings = appSettings();

    // Remembered so that only what was on is switched on again. Every case below leaves by break,
    // as a return would skip that and the depth reset.
    const GLboolean lighting = glIsEnabled(GL_LIGHTING), texturing = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(m_figure->isSelected() ? frame->m_selectionColor : settings.app.jointColor);
    if (settings.app.jointThisSide)
        frame->setTopDepthRange();
    else
        frame->setDepthOffset(1);

    auto loop = [&](auto point) {
        glBegin(GL_LINE_LOOP);
        // Twelve corners, 30 degrees apart, form a circle of radius r; the function passed in
        // chooses its plane.
        for (int a = 0; a < 360; a += 30) vertex(point(cosDeg(a) * r, sinDeg(a) * r));
        glEnd();
    };

    switch (j->m_kind) {
        case 1:
        case 3: {
            const Na3DPoint tip = c + X;
            const Na3DPoint m = c + X * j->m_value1;
            glBegin(GL_LINES);
            line(c, tip);
            // Four barbs of length s, 30 degrees off the axis (0.866 and 0.5 are cosine and sine).
            // With s = 10 they go back 8.66 and out 5.
            line(tip, tip + f(-0.866 * s, 0.5 * s, 0));
            line(tip, tip + f(-0.866 * s, -0.5 * s, 0));
            line(tip, tip + f(-0.866 * s, 0, 0.5 * s));
            line(tip, tip + f(-0.866 * s, 0, -0.5 * s));
            // Two crossed strokes mark the current position on the axis, each 2r long.
            line(m + f.y * r, m - f.y * r);
            line(m + f.z * r, m - f.z * r);
            glEnd();
            break;
        }
        case 2: {
            glBegin(GL_LINES);
            line(c - Z, c + Z);
            line(c, c + rotated(X, Z, j->m_value1));
            glEnd();
            loop([&](double a, double b) { return c + f(a, b, 0); });
            break;
        }
        case 4: {
            const Frame t = turnedFrame(f, j->m_value1, j->m_value2);
            glBegin(GL_LINES);
            line(c, c + t.x * X.length());
            glEnd();
            // One circle in each coordinate plane of the turned frame, so the three turn along
            // with the joint.
            loop([&](double a, double b) { return c + t(a, b, 0); });
            loop([&](double a, double b) { return c + t(0, a, b); });
            loop([&](double a, double b) { return c + t(b, 0, a); });
            break;
        }
        case 5: {
            if (!j->getPath()) break;
            const auto& xs = j->pathSamplesX();
            const auto& ys = j->pathSamplesY();
            const auto& zs = j->pathSamplesZ();
            glBegin(GL_LINE_STRIP);
            // The samples are local to the joint's frame and need f and the centre. The point from
            // pathPointAt() below is used as it comes, and its cross lies along the world axes.
            for (int i = 0; i < j->pathSampleCount(); ++i) vertex(c + f(xs[i], ys[i], zs[i]));
            glEnd();
            Na3DPoint q;
            if (j->pathPointAt(q, j->m_value1, true)) {
                glBegin(GL_LINES);
                line(q - Na3DPoint(s, 0, 0), q + Na3DPoint(s, 0, 0));
                line(q - Na3DPoint(0, s, 0), q + Na3DPoint(0, s, 0));
                line(q - Na3DPoint(0, 0, s), q + Na3DPoint(0, 0, s));
                glEnd();
            }
            break;
        }
        default:
            break;
    }

    // Lines to the child joints.
    if (const Na3DViewFigureGroup* node = j->group(); node && node->m_children) {
        const Na3DPoint h = getHandlePosition();
        glBegin(GL_LINES);
        // Children of kind 0 have no symbol and so get no line.
        for (const Na3DViewFigureGroup* child : *node->m_children)
            if (child->m_kind != 0) line(h, child->m_centre);
        glEnd();
    }
    // While its control points are edited the axes the symbol does not show.
    if (m_figure->isControlPointEditing()) {
        glBegin(GL_LINES);
        // Kind 2 already shows its z axis, and kinds 1 and 3 their x axis.
        if (j->m_kind != 2) line(c, c + Z);
        if (j->m_kind == 2 || j->m_kind == 4 || j->m_kind == 5) line(c, c + X);
        glEnd();
    }

    frame->restoreDepthRange();
    if (lighting) glEnable(GL_LIGHTING);
    if (texturing) glEnable(GL_TEXTURE_2D);
}

// Covers the joint's own geometry, without arrowheads and circles, whose size depends on the view.
// For kind 0, or kind 5 without a path, the outputs are not written, so the caller has to set them
// beforehand.
void Na3DVJointFigureDObject::getBoundingBox(double* maxX, double* maxY, double* maxZ,
                                             double* minX, double* minY, double* minZ) {
    const NaJointFigure* j = m_figure->mirror();
    const Na3DPoint& c = j->m_centre;
    const Na3DPoint& X = j->m_xAxisVector;
    const Na3DPoint& Z = j->m_zAxisVector;
    double mx[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double mn[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    switch (j->m_kind) {
        case 1:
            widen(mx, mn, c);
            widen(mx, mn, c + X);
            break;
        case 3:
            widen(mx, mn, c);
            // Reaches only to the current position, unlike kind 1, which takes in the whole axis.
            // With an axis of (4, 0, 0) and the value 0.5 the box ends at 2 here and at 4 there.
            widen(mx, mn, c + X * j->m_value1);
            break;
        case 2:
            widen(mx, mn, c - Z);
            widen(mx, mn, c + Z);
            widen(mx, mn, c + rotated(X, Z, j->m_value1));
            break;
        case 4:
            widen(mx, mn, c);
            widen(mx, mn, getHandlePosition());
            break;
        case 5:
            if (!j->getPath()) return;
            j->getBoundingBox(mx[0], mx[1], mx[2], mn[0], mn[1], mn[2]);
            break;
        default:
            return;
    }
    *maxX = mx[0], *maxY = mx[1], *maxZ = mx[2], *minX = mn[0], *minY = mn[1], *minZ = mn[2];
}

// ---- control-point marker ----

Na3DVJointFigureVDObject::Na3DVJointFigureVDObject(Na3DViewJointFigure* figure, int index)
    : Na3DVVertexDrawObject(0, figure, index, nullptr), m_joint(figure) {}

// Computed from the joint at each call, so a marker follows its axis end or centre while the joint
// is edited. An index other than 1 and 2 gives the centre.
Na3DPoint Na3DVJointFigureVDObject::getPosition() {
    const NaJointFigure* j = m_joint->mirror();
    switch (m_index) {
        case 1: return j->m_centre + j->m_xAxisVector;
        case 2: return j->m_centre + j->m_zAxisVector;
        default: return j->m_centre;
    }
}
