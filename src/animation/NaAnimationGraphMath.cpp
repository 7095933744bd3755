/*
 * Maps between curve values and graph pixels and carries out the graph's mouse edits.
 * naClassifyGrab finds the role of a pressed control point and remembers the key and handles as
 * they were; naDragControlPoint then works from those remembered points and the new position, so
 * that repeated moves do not add up. The role follows from runs of equal knots, so a grab must
 * belong to the same curve as the points being dragged. Cutting goes through the plane copy of
 * NaAnimationCurveEdits, while the rectangle test evaluates the curve directly.
 */
#include "animation/NaAnimationGraphMath.h"

#include <algorithm>
#include <cmath>

#include "animation/NaAnimationCurveEdits.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaLinePlane.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

NaGraphMapping NaGraphMapping::forWindow(int width, int height, float upper, float lower) {
    NaGraphMapping m;
    // A window 408 pixels wide gives W = 400: time 0 maps to x = 2 and time 1 to x = 402.
    m.W = float(width - 8);
    m.H = float(height - 8);
    m.U = upper;
    m.L = lower;
    return m;
}

void NaGraphMapping::valueToPixel(float t, float v, float& px, float& py) const {
    px = W * t + 2;
    // The quotient runs from 0 at U to 1 at L, so larger values lie higher. With U = 1, L = 0 and
    // H = 100, v = 0.25 maps to 0.75 * 100 + 2 = 77. Equal bounds put every value on the top
    // margin instead of dividing by zero.
    py = (L != U) ? (v - U) / (L - U) * H + 2 : 2;
}

void NaGraphMapping::pixelToValue(float px, float py, float& t, float& v) const {
    // A graph without width or height has no inverse; time 0 and the upper bound stand in.
    t = W != 0 ? (px - 2) / W : 0;
    v = H != 0 ? U + (L - U) * (py - 2) / H : U;
}

void NaGraphMapping::deltaValueToPixel(float dt, float dv, float& dx, float& dy) const {
    dx = W * dt;
    // Differences carry no margin. With U above L a rising value gives a negative dy, as pixel y
    // grows downwards.
    dy = (L != U) ? dv / (L - U) * H : 0;
}

void NaGraphMapping::deltaPixelToValue(float dx, float dy, float& dt, float& dv) const {
    dt = W != 0 ? dx / W : 0;
    dv = H != 0 ? (L - U) * dy / H : 0;
}

namespace {

bool knotsEqual(const std::vector<double>& K, int from, int to) {
    // The range includes both ends. A range leaving the knot vector is not equal, which lets the
    // classification probe near the curve's ends.
    if (from < 0 || to >= static_cast<int>(K.size()) || from > to) return false;
    for (int k = from + 1; k <= to; ++k)
        if (std::fabs(K[k] - K[from]) >= 1e-6) return false;
    return true;
}

Na2DPoint cartesian(const Na2DNurbsCurve& c, int i) {
    Na2DPoint p;
    c.getControlPoint(p, static_cast<unsigned>(i));
    return p;
}

double angleBetween(const Na2DPoint& a, const Na2DPoint& b, bool& ok) {
    double angle = 0;
    ok = getAngleBetween(angle, Na3DPoint(a.x, a.y, 0), Na3DPoint(b.x, b.y, 0));
    return angle;
}

}  // namespace

NaGraphGrab naClassifyGrab(const Na2DNurbsCurve& curve, int i) {
    NaGraphGrab g;
    g.index = i;
    const int p = curve.getDegree();
    const int n = curve.getControlPointCount();
    const std::vector<double>& K = curve.getKnots();
    // Point i lies on the curve when knots i + 1 .. i + p are equal; the other tests ask the same
    // of points i + 1 and i - 1. With degree 3 and knots 0 0 0 0 .5 .5 .5 1 1 1 1, point 3 is a
    // key, 2 its handle before and 4 its handle after. The order decides ties: a degree 2 point
    // between two keys becomes the handle before the later one. For degree 1 every point is a key.
    if (knotsEqual(K, i + 1, i + p))
        g.role = 2;
    else if (i > 0 && knotsEqual(K, i + 2, i + p + 1))
        g.role = 1;
    else if (i != n - 1 && knotsEqual(K, i, i + p - 1))
        g.role = 3;
    // For role 1 `before` is the grabbed point itself, for role 3 `after` is. A neighbour beyond
    // the curve's ends leaves its point at the default.
    switch (g.role) {
        case 0: g.key = cartesian(curve, i); break;
        case 1:
            g.key = cartesian(curve, i + 1);
            g.before = cartesian(curve, i);
            if (i + 2 < n) g.after = cartesian(curve, i + 2);
            break;
        case 2:
            g.key = cartesian(curve, i);
            if (i >= 1) g.before = cartesian(curve, i - 1);
            if (i + 1 < n) g.after = cartesian(curve, i + 1);
            break;
        default:
            g.key = cartesian(curve, i - 1);
            if (i >= 2) g.before = cartesian(curve, i - 2);
            g.after = cartesian(curve, i);
            break;
    }
    return g;
}

void naDragControlPoint(std::vector<Na2DPoint>& P, const NaGraphGrab& g, float u, float v,
                        bool ctrl, const NaGraphMapping& m) {
    const int i = g.index;
    const int n = static_cast<int>(P.size());
    if (i < 0 || i >= n) return;
    // The curve has to span the whole time range, so its end points move in value alone.
    if (i == 0) u = 0;
    if (i == n - 1) u = 1;
    auto clampU = [&u](double lower, double upper) {
        // The lower bound is applied last and wins if the neighbours leave no room between the
        // bounds.
        u = float(std::max(lower, std::min(double(u), upper)));
    };
    // The opposite handle turns with the dragged one in pixel space, within the vertical.
    auto turnOpposite = [&](const Na2DPoint& dragged0, const Na2DPoint& opposite0, int oppositeIndex,
                            int boundIndex, bool before) {
        float gx, gy, fx, fy, hx, hy;
        // The three vectors from the key are the dragged handle at the press, the same handle now
        // and the opposite handle at the press. Pixels are used because time and value have
        // different scales, and an angle would not look the same on screen.
        m.deltaValueToPixel(float(dragged0.x - g.key.x), float(dragged0.y - g.key.y), gx, gy);
        m.deltaValueToPixel(float(u - g.key.x), float(v - g.key.y), fx, fy);
        m.deltaValueToPixel(float(opposite0.x - g.key.x), float(opposite0.y - g.key.y), hx, hy);
        // Without a usable angle this offset stays, and the opposite handle returns to its
        // position at the press.
        Na2DPoint d(opposite0.x - g.key.x, opposite0.y - g.key.y);
        bool ok = false;
        double theta = angleBetween(Na2DPoint(gx, gy), Na2DPoint(fx, fy), ok);
        if (ok) {
            // The angle is taken as unsigned; the sign of the cross product gives the direction of
            // the turn.
            if (gx * fy - gy * fx < 0) theta = -theta;
            bool up = false, down = false;
            const double toUp = angleBetween(Na2DPoint(hx, hy), Na2DPoint(0.001, 1), up);
            const double toDown = angleBetween(Na2DPoint(hx, hy), Na2DPoint(0.001, -1), down);
            // The opposite handle lies right of the key when the dragged one is before it, and
            // left otherwise, so the limits swap sides. A handle at (50, 0) pixels can turn by
            // just under a right angle either way.
            const double lo = before ? -toDown : -toUp;
            const double hi = before ? toUp : toDown;
            theta = std::max(lo, std::min(theta, hi));
            Na3DTMatrix r;
            setRotateXYZMatrix(r, 0, 0, theta);
            Na3DPoint turned;
            r.transformPoint(turned, Na3DPoint(hx, hy, 0));
            float dt, dv;
            m.deltaPixelToValue(float(turned.x), float(turned.y), dt, dv);
            d = Na2DPoint(dt, dv);
            // The turned handle stops short of the next point beyond it by 0.0001 in time (a
            // missing point bounds nothing).
            if (boundIndex >= 0 && boundIndex < n && d.x != 0) {
                if (before ? P[boundIndex].x <= g.key.x + d.x : P[boundIndex].x >= g.key.x + d.x) {
                    const double s =
                        (P[boundIndex].x - g.key.x + (before ? -0.0001 : 0.0001)) / d.x;
                    // Both parts shrink by the same factor, so the direction survives. With the
                    // key at 0.5, d.x = 0.3 and the next point at 0.7, s = 0.1999 / 0.3 and the
                    // handle ends at 0.6999.
                    d = Na2DPoint(d.x * s, d.y * s);
                }
            }
        }
        // With ctrl the press position is written back, which also undoes a turn that an earlier
        // move made.
        P[oppositeIndex] = ctrl ? opposite0 : Na2DPoint(g.key.x + d.x, g.key.y + d.y);
    };
    switch (g.role) {
        case 0:
            clampU(i > 0 ? P[i - 1].x + 0.0001 : 0.0, i + 1 < n ? P[i + 1].x - 0.0001 : 1.0);
            break;
        case 2: {
            // The handles travel with the key, so the bound is set by the handle reaching the
            // point beyond it. With P[i - 2] at 0.2, the handle at 0.3 and the key at 0.4, the key
            // stops at 0.2 + 0.1 + 0.0001 = 0.3001.
            const double lower = i == 0 ? 0.0 : (i >= 2 ? P[i - 2].x : 0.0) +
                                                    (g.key.x - g.before.x) + 0.0001;
            const double upper = i == n - 1 ? 1.0
                                            : (i + 2 < n ? P[i + 2].x : 1.0) -
                                                  (g.after.x - g.key.x) - 0.0001;
            clampU(lower, upper);
            // Must follow the clamping, which changes u; otherwise the handles would move further
            // than the key.
            const double du = u - g.key.x, dv = v - g.key.y;
            if (i >= 1)
                P[i - 1] = ctrl ? g.before : Na2DPoint(g.before.x + du, g.before.y + dv);
            if (i + 1 < n) P[i + 1] = ctrl ? g.after : Na2DPoint(g.after.x + du, g.after.y + dv);
            break;
        }
        case 1:
            clampU(i > 0 ? P[i - 1].x + 0.0001 : 0.0, P[i + 1].x - 0.0001);
            if (i + 2 < n) turnOpposite(g.before, g.after, i + 2, i + 3, true);
            break;
        default:
            clampU(P[i - 1].x + 0.0001, i + 1 < n ? P[i + 1].x - 0.0001 : 1.0);
            if (i >= 2) turnOpposite(g.after, g.before, i - 2, i - 3, false);
            break;
    }
    // The value is not limited here, just the time.
    P[i] = Na2DPoint(u, v);
}

// The bounds are in pixels and must be ordered, left to right and top to bottom; a rectangle
// dragged the other way would match nothing.
std::vector<int> naBreaksInRect(const Na2DNurbsCurve& curve, const NaGraphMapping& m, float left,
                                float top, float right, float bottom) {
    std::vector<int> out;
    const int B = NaAnimationCurveEdits::breakCount(curve);
    for (int j = 0; j < B; ++j) {
        Na2DPoint q;
        if (!curve.getPoint(q, NaAnimationCurveEdits::breakValue(curve, j))) continue;
        float px, py;
        m.valueToPixel(float(q.x), float(q.y), px, py);
        if (px >= left && px <= right && py >= top && py <= bottom) out.push_back(j);
    }
    return out;
}

bool naCutCurve(Na2DNurbsCurve& curve, float t0, float v0, float t1, float v1) {
    Na3DNurbsCurve c = NaAnimationCurveEdits::toPlaneCurve(curve);
    if (c.isEmpty()) return false;
    std::vector<double> params;
    const Na3DSegment line(Na3DPoint(t0, v0, 0), Na3DPoint(t1, v1, 0));
    if (!NaCurveSurfaceOps::intersectCurveSegment(params, c, line)) return false;
    bool changed = false;
    for (double u : params) {
        // The multiplicity is asked of the growing copy, so a crossing reported twice is inserted
        // once. Inserting a knot keeps the curve's shape and parameters, so the remaining
        // crossings stay valid.
        if (c.getKnotMultiplicity(u) != 0) continue;
        if (NaCurveSurfaceOps::insertCurveKnot(c, u, 1)) changed = true;
    }
    if (changed) curve = NaAnimationCurveEdits::fromPlaneCurve(c);
    return changed;
}
