/*
 * Implements an arc figure over a centre, a normal, a start vector whose length is the radius and
 * a signed sweep. Drawing works in a flat frame built from these values and divides the sweep into
 * straight pieces. Cutting goes the other way: it projects the arc to the screen, finds where the
 * cut line meets the image, turns these places back into angles and builds new arcs that replace
 * the figure. Most geometry methods go through `arc()`, which dereferences the stored geometry, so
 * a default-built figure must be given one before they are called.
 */
#include "figures/basic/Na3DViewArc.h"
#include "figures/NaOwnDrawObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDrawingWork.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DVArcCPropCommand.h"
#include "figures/basic/Na3DViewArcDrawObject.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaRotationAngles.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

// The vector goes in with a fourth component of 1, and the result is read without dividing by it.
// When no rotation matrix can be made for the axis and angle, the vector comes back unturned.
Na3DPoint naTurnAbout(const Na3DPoint& v, const Na3DPoint& axis, double angle) {
    Na3DTMatrix m;
    if (!setRotateAxisMatrix(m, angle, axis)) return v;
    Na3DHVector in, out;
    in.set(v.x, v.y, v.z, 1);
    m.transformVector(out, in);
    return Na3DPoint(out.x, out.y, out.z);
}

Na3DViewArc::Na3DViewArc(const Na3DArc& arc, Na3DViewMaterial* material) {
    m_geometry = new Na3DArc(arc);
    m_material = material;
}

Na3DViewArc::Na3DViewArc(Na3DViewFigureBase* other) {
    assign(other);
}

// A division below one degree counts as one degree, so the step is not zero. For a sweep of 1
// radian and 10 degrees the step is about 0.1745, 5 whole steps fit, and the result is 6. The
// result is at least 1, which lets the drawing divide by it.
int Na3DViewArc::segmentCount(double sweep, int divisionDegrees) {
    const double step = std::max(1, divisionDegrees) * 0.0174532925199433;
    // A sweep beyond a full turn, or no number at all (an arc from a broken file), draws at most
    // the pieces of a full turn by whole degrees, rather than a count no int can hold.
    const double pieces = std::floor(std::fabs(sweep) / step);
    // The test is negated on purpose: a comparison with NaN is false, so NaN lands here together
    // with the oversized sweeps and never reaches the cast.
    if (!(pieces < 360.0)) return 361;
    return static_cast<int>(pieces) + 1;
}

void Na3DViewArc::copyDisplayAttributes(Na3DViewFigureBase* other) {
    if (auto* a = dynamic_cast<Na3DViewArc*>(other)) m_renderRadius = a->m_renderRadius;
}

// The margin is added after the matrix has been applied, so the render radius counts in the target
// space and is not scaled by `m`.
void Na3DViewArc::getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ, const Na3DTMatrix& m) {
    m_geometry->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
    const double r = m_renderRadius;
    maxX += r, maxY += r, maxZ += r, minX -= r, minY -= r, minZ -= r;
}

void Na3DViewArc::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                 double& minY, double& minZ) {
    m_geometry->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    const double r = m_renderRadius;
    maxX += r, maxY += r, maxZ += r, minX -= r, minY -= r, minZ -= r;
}

// Returns null, leaving the figure as it is, when the path has fewer than two segments, nothing
// crosses, or fewer than two pieces would remain. Otherwise it gives the command that puts the
// selected pieces in this figure's place.
NaCommandBase* Na3DViewArc::cut(std::vector<int>& newIndices, int index,
                                const std::vector<Na3DSegment>& cutPath, unsigned char,
                                unsigned char, Na3DView* view, CTalvixDoc* doc) {
    if (!view || !doc || cutPath.size() < 2) return nullptr;
    Na3DArc& a = arc();
    Na3DNurbsCurve curve;
    if (!NaCurveSurfaceOps::makeArcCurve(curve, a.getCenter(), a.getNormal(), a.getStartVector(),
                                         a.getAngle()))
        return nullptr;
    // The arc's image on the screen shares the curve's parameter: a parameter found on the
    // image names the same point of the arc.
    const NaOpenGLFrame* frame = view->frame;
    std::vector<Na3DHPoint> screenPoints;
    for (const Na3DHPoint& h : curve.getHControlPoints()) {
        const double w = h[3];
        double sx = 0, sy = 0;
        // The projection needs the plain point, so the weight is divided out first and multiplied
        // back in afterwards. A control point (2, 0, 0) of weight 0.5 stands for (4, 0, 0); if
        // that falls on screen at (100, 50), it is stored as (50, 25, 0) with weight 0.5.
        frame->worldToScreen(sx, sy, Na3DPoint(h[0] / w, h[1] / w, h[2] / w));
        screenPoints.emplace_back(sx * w, sy * w, 0, w);
    }
    const Na3DNurbsCurve screen(curve.getKnots(), screenPoints, curve.getDegree(),
                                curve.isClosed());
    double t0 = 0, t1 = 0;
    if (!screen.getParamRange(t0, t1)) return nullptr;
    double box[6];
    screen.getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const int c = curve.getControlPointCount();
    std::vector<double> crossings;
    // The cut line joins the first ends of consecutive path segments, hence the bound of one less
    // than the size.
    for (size_t k = 0; k + 1 < cutPath.size(); ++k) {
        double ax, ay, bx, by;
        frame->worldToScreen(ax, ay, cutPath[k].getPoint0());
        frame->worldToScreen(bx, by, cutPath[k + 1].getPoint0());
        const Na3DPoint A(ax, ay, 0), B(bx, by, 0);
        const int loX = static_cast<int>(std::min(ax, bx)),
                  hiX = static_cast<int>(std::max(ax, bx));
        const int loY = static_cast<int>(std::min(ay, by)),
                  hiY = static_cast<int>(std::max(ay, by));
        // The box holds the maxima in 0 to 2 and the minima in 3 to 5. Cut segments whose range
        // lies outside the image's box skip the costly search below.
        if (loX > box[0] || hiX < box[3] || loY > box[1] || hiY < box[4]) continue;
        const Na3DSegment line(A, B);
        double best = NaHugeValue, bestT = 0;
        // The refinement needs a starting parameter, so it is tried from c + 1 evenly spread ones.
        // Several starts may reach the same crossing; keeping the hit nearest to A leaves at most
        // one crossing per cut segment.
        for (int h = 0; h <= c; ++h) {
            double t = t0 + h * (t1 - t0) / c;
            if (!NaCurveSurfaceOps::refineCurveLineCrossing(t, screen, line)) continue;
            Na3DPoint p;
            if (!screen.getPoint(p, t) || !isPointOnSegment(p, line)) continue;
            const double d = (p - A).length();
            if (d < best) {
                best = d;
                bestT = t;
            }
        }
        if (best < NaHugeValue) crossings.push_back(bestT);
    }
    if (crossings.empty()) return nullptr;

    const double sweep = a.getAngle();
    const Na3DPoint u = naDirection(a.getStartVector(), 0.0);
    std::vector<double> angles;
    for (double t : crossings) {
        Na3DPoint q;
        if (!curve.getPoint(q, t)) continue;
        const Na3DPoint v = q - a.getCenter();
        // Rounding can push the dot product of two unit vectors slightly beyond 1, where acos
        // gives NaN; hence the clamp.
        double ang = std::acos(std::clamp(dotProduct(u, naDirection(v, 0.0)), -1.0, 1.0));
        // acos only covers 0 to half a turn, so the side of the start vector decides the rest. A
        // point three quarters round gives a quarter turn from acos, then 2π - π/2 = 3π/2.
        if (dotProduct(crossProduct(a.getStartVector(), v), a.getNormal()) < 0)
            ang = 6.28318530717959 - ang;
        // A negative sweep needs negative angles. With a sweep of -π/2, a crossing at -π/4 has
        // come out as 7π/4 and becomes -π/4 here.
        if (sweep < 0 && ang > 0) ang -= 6.28318530717959;
        angles.push_back(ang);
    }
    // The arc's own end closes the last piece. Sorting in the direction of the sweep gives the
    // differences taken below the sign of the sweep. A sweep of 90 degrees crossed at 30 yields
    // the pieces (0, 30) and (30, 60).
    angles.push_back(sweep);
    if (sweep >= 0)
        std::sort(angles.begin(), angles.end());
    else
        std::sort(angles.begin(), angles.end(), std::greater<double>());
    // Crossings at an end of the arc, or two cut segments crossing at one point, would leave
    // pieces that sweep nothing: they are left out.
    std::vector<std::pair<double, double>> pieces;  // (start angle, sweep)
    double previous = 0;
    for (double ang : angles) {
        if (std::fabs(ang - previous) >= NaAngleEpsilon)
            pieces.emplace_back(previous, ang - previous);
        previous = ang;
    }
    if (pieces.size() < 2) return nullptr;

    std::vector<Na3DViewFigureBase*> arcs;
    for (const auto& [start, pieceSweep] : pieces) {
        auto* piece = new Na3DViewArc;
        // A piece keeps the centre and normal; its start vector is the original one turned to
        // where the piece begins, so the radius stays the same.
        piece->setGeometry(new Na3DArc(a.getCenter(), a.getNormal(),
                                       naTurnAbout(a.getStartVector(), a.getNormal(), start),
                                       pieceSweep));
        piece->copyDisplayAttributes(this);
        piece->setMaterial(m_material);
        piece->setSelected(true);
        arcs.push_back(piece);
    }
    return naReplaceByPieces(doc, index, getGroup(), arcs, newIndices);
}

void Na3DViewArc::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    Na3DArc& a = arc();
    out.push_back(a.getCenter());
    out.push_back(a.getCenter() + a.getStartVector());
    out.push_back(a.getCenter() + naTurnAbout(a.getStartVector(), a.getNormal(), a.getAngle()));
}

Na3DFigure* Na3DViewArc::cloneGeometry() {
    return m_geometry ? new Na3DArc(arc()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewArc::getDrawObject() {
    return naOwnDrawObject<Na3DViewArcDrawObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewArc::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DViewArcDrawObject>(this, mode, true);
}

// Changes the arc at once and returns the undo record, which is made before the first change.
// Points are transformed rather than vectors, so a translation cancels out in the differences.
NaCommandBase* Na3DViewArc::makeTransformCommand(const Na3DTMatrix& m) {
    auto* command = new NaChangeFigureCommand(this);
    Na3DArc& a = arc();
    Na3DPoint p0 = a.getCenter(), p1 = a.getCenter() + a.getStartVector(),
              p2 = a.getCenter() + a.getNormal();
    m.transformPoint(p0, p0);
    m.transformPoint(p1, p1);
    m.transformPoint(p2, p2);
    a.setCenter(p0);
    // Directions whatever the matrix's scale: an arc made small stays an arc.
    const Na3DPoint n = naDirection(p2 - p0, 0.0);
    const Na3DPoint s = p1 - p0;
    a.setNormal(n);
    // The part along the normal is removed so that the start vector stays in the arc's plane; what
    // is left sets the new radius. With n = (0, 0, 1), s = (3, 0, 1) becomes (3, 0, 0), a radius
    // of 3.
    a.setStartVector(s - n * dotProduct(s, n));
    return command;
}

void Na3DViewArc::moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>&,
                                    bool) {
    if (!offsets.empty()) arc().getCenter() += offsets[0];
}

// The pointer leads into the geometry itself: writing through it moves the arc, and it must not
// outlive that geometry.
std::vector<Na3DPoint*> Na3DViewArc::controlPoints() {
    return {&arc().getCenter()};
}

Na3DViewFigureBase* Na3DViewArc::clone() {
    auto* c = new Na3DViewArc(arc(), m_material);
    c->m_renderRadius = m_renderRadius;
    copyBaseTo(c);
    return c;
}

void Na3DViewArc::assign(Na3DViewFigureBase* other) {
    assignBaseKeepingDrawObject(other);
    if (auto* a = dynamic_cast<Na3DViewArc*>(other)) m_renderRadius = a->m_renderRadius;
}

// Runs the same points backwards with the normal unchanged: a start at 0 degrees with sweep 90
// becomes a start at 90 with sweep -90. The start vector has to be turned first, while the angle
// still has its old sign.
void Na3DViewArc::turnOver() {
    Na3DArc& a = arc();
    a.setStartVector(naTurnAbout(a.getStartVector(), a.getNormal(), a.getAngle()));
    a.setAngle(-a.getAngle());
}

std::uint64_t Na3DViewArc::getDrawingWork() {
    // Counted from the angle as a file keeps it (single precision), so that the arc counts the
    // same once saved and read back.
    const double points = segmentCount(static_cast<float>(arc().getAngle()), 1) + 1;
    return naDrawingWork(kNaWorkPerUnlitFigure + points * kNaWorkPerStripPoint, 1.0);
}

// ---- drawing ----

void Na3DViewArcDrawObject::drawElement(int*, int, bool, bool selected, bool secondPass,
                                        NaOpenGLFrame* frame) {
    if (secondPass) return;
    Na3DArc& a = m_figure->arc();
    const uint32_t colour =
        selected ? frame->m_selectionColor : naDiffuseOf(m_figure->getMaterial());
    const double sweep = a.getAngle();
    const int n = Na3DViewArc::segmentCount(sweep, naArcDivAngleSetting());
    const double step = sweep / n;
    const double r = a.getStartVector().length();
    std::vector<float> xs(n + 1), ys(n + 1);
    double t = 0;
    for (int k = 0; k <= n; ++k, t += step) {
        xs[k] = static_cast<float>(r * std::cos(t));
        ys[k] = static_cast<float>(r * std::sin(t));
    }
    const Na3DPoint u = naDirection(a.getStartVector(), 0.0);
    const Na3DPoint z = a.getNormal();
    const Na3DPoint y = crossProduct(z, u);
    const Na3DPoint& c = a.getCenter();
    // OpenGL reads the matrix by columns, so each row written here is the image of one local axis
    // and the last is the centre. The strip can then be given with z = 0.
    const GLdouble local[16] = {u.x, u.y, u.z, 0, y.x, y.y, y.z, 0,
                                z.x, z.y, z.z, 0, c.x, c.y, c.z, 1};
    glPushMatrix();
    glMultMatrixd(local);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(colour);
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k <= n; ++k) glVertex3f(xs[k], ys[k], 0);
    glEnd();
    if (frame->m_drawFigureDirection) {
        // The matrix is still in force, so tip and direction are in local coordinates. There is at
        // least one piece, so index n - 1 exists.
        const Na3DPoint tip(xs[n], ys[n], 0);
        frame->setColor(colour);
        naDrawArrowhead(tip, Na3DPoint(xs[n] - xs[n - 1], ys[n] - ys[n - 1], 0),
                        frame->getViewHalfSize() * 0.025);
    }
    glPopMatrix();
    // Lighting is turned on whatever its state was before, while 2D texturing stays off for what
    // is drawn next.
    glEnable(GL_LIGHTING);
}
