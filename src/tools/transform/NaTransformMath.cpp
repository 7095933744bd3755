/*
 * Supplies the geometry behind moving, rotating, scaling, fitting and measuring points. Most of it
 * is free functions that work from their arguments alone. The state between calls sits in
 * MoveApplyRepeat, ScaleApplyRepeat and ControlPointTyping, whose result depends on what the call
 * before left in them. The two fits bring their points to a common size by a power of two, run a
 * worker on them and scale the answer back. The points they yield have the form offsetsOntoLine
 * and offsetsOntoPlane take to turn a line or plane into one offset per point.
 */
#include "tools/transform/NaTransformMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaMatrix.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaTransformMath {

// A non-finite angle becomes 0, so NaN or infinity does not travel on into the angles handed back.
double wrapAngle(double a) {
    if (!std::isfinite(a)) return 0.0;
    const double turn = 2.0 * M_PI;
    // fmod keeps the sign and leaves less than one full turn, so a single correction below is
    // enough: 4 becomes 4 - 6.283 = -2.283. Exactly pi and -pi both stay as they are.
    a = std::fmod(a, turn);
    if (a > M_PI) a -= turn;
    if (a < -M_PI) a += turn;
    return a;
}

// The drag comes in degrees and the start in radians, so only the drag is converted. The start is
// read in full before the first write to `out`.
void composeDragRotation(double out[3], const double dragDegrees[3], const double start[3]) {
    const double k = M_PI / 180.0;
    Na3DTMatrix d, s;
    setRotateXYZMatrix(d, dragDegrees[0] * k, dragDegrees[1] * k, dragDegrees[2] * k);
    setRotateXYZMatrix(s, start[0], start[1], start[2]);
    // The order matters: the start rotation stands on the right and so acts first, the drag turns
    // its result.
    const Na3DTMatrix c = d * s;
    // Columns 0 and 2 are where the rotation sends the X and Z axes. These two fix the whole
    // rotation, since the image of Y follows from them.
    const Na3DPoint xAxis(c.get(0, 0), c.get(1, 0), c.get(2, 0));
    const Na3DPoint zAxis(c.get(0, 2), c.get(1, 2), c.get(2, 2));
    double ax = 0, ay = 0, az = 0;
    getRotateAnglesFromAxes(ax, ay, az, xAxis, zAxis);
    out[0] = wrapAngle(ax);
    out[1] = wrapAngle(ay);
    out[2] = wrapAngle(az);
}

// The infinite starting bounds make the first point set both max and min. The stored bound stands
// first in each call, so a NaN coordinate compares false and leaves the bound unchanged.
void Box::add(const Na3DPoint& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        max[k] = std::max(max[k], c[k]);
        min[k] = std::min(min[k], c[k]);
    }
}

Na3DPoint meanOfBoxCentres(const std::vector<Box>& boxes) {
    if (boxes.empty()) return Na3DPoint(0, 0, 0);
    double sum[3] = {0, 0, 0}, magnitude = 0;
    for (const Box& b : boxes)
        for (int k = 0; k < 3 && !b.empty(); ++k) {
            sum[k] += b.max[k] + b.min[k];
            // The largest coordinate met, kept as the measure of how much rounding the sum can
            // carry when the centre is cleaned below.
            magnitude = std::max({magnitude, std::abs(b.max[k]), std::abs(b.min[k])});
        }
    // Empty boxes add nothing to the sum but are counted here: centres at 2 and 4 with one empty
    // box give 6 / 3 = 2. The sum holds max + min, twice each centre, hence the 0.5 below.
    const double n = static_cast<double>(boxes.size());
    Na3DPoint c(sum[0] / n * 0.5, sum[1] / n * 0.5, sum[2] / n * 0.5);
    // What rounding of the boxes left beside 0 is 0; a centre a small part really has is kept.
    naZeroRounding(c, magnitude);
    return c;
}

Na3DPoint unionBoxCentre(const std::vector<Box>& boxes) {
    Box u;
    for (const Box& b : boxes)
        for (int k = 0; k < 3 && !b.empty(); ++k) {
            u.max[k] = std::max(u.max[k], b.max[k]);
            u.min[k] = std::min(u.min[k], b.min[k]);
        }
    // Still empty when there was no box or none held a point; without this return the infinite
    // bounds would reach the average below.
    if (u.empty()) return Na3DPoint(0, 0, 0);
    double c[3], magnitude = 0;
    for (int k = 0; k < 3; ++k) {
        // The centre is narrowed to single precision, so it carries about seven significant digits
        // although the bounds are double.
        c[k] = static_cast<float>((u.max[k] + u.min[k]) * 0.5);
        magnitude = std::max({magnitude, std::abs(u.max[k]), std::abs(u.min[k])});
    }
    Na3DPoint centre(c[0], c[1], c[2]);
    naZeroRounding(centre, magnitude);
    return centre;
}

// The returned reference is to `last` itself, so the next call changes what it shows. Typing 5
// gives 5, and unchanged fields then give 10 and 15.
const std::array<double, 6>& MoveApplyRepeat::next(const std::array<double, 6>& fields) {
    // A field holds the last applied value, or what the user typed over it: any difference but
    // the rounding of showing it (an angle shown in degrees) is typed, however small.
    bool edited = false;
    for (int i = 0; i < 6; ++i)
        if (!naSameButForRounding(fields[i], last[i])) edited = true;
    // One edited field makes all six values both the new state and the new step, including those
    // not touched. In a fresh object both arrays are zero, so applying zeros changes nothing.
    if (edited) {
        last = fields;
        step = fields;
    } else {
        for (int i = 0; i < 6; ++i) last[i] += step[i];
    }
    return last;
}

// Each factor steps by its distance from 1, the factor that changes nothing: 1.5 typed gives 1.5,
// then 2, then 2.5. A factor of 1 therefore stays 1 however often it is repeated. The sum is not
// clamped here: 0.5 repeated reaches 0.
const std::array<double, 3>& ScaleApplyRepeat::next(const std::array<double, 3>& fields) {
    bool same = true;
    for (int i = 0; i < 3; ++i)
        if (!naSameButForRounding(fields[i], last[i])) same = false;
    if (same) {
        for (int i = 0; i < 3; ++i) last[i] += step[i] - 1.0;
    } else {
        last = fields;
        step = fields;
    }
    return last;
}

// A non-finite factor becomes 1, which leaves the size alone. A small negative factor keeps its
// sign, so a mirroring stays a mirroring.
double clampScaleFactor(double f) {
    if (!std::isfinite(f)) return 1.0;
    if (std::abs(f) < NaEpsilon) return f < 0 ? -NaEpsilon : NaEpsilon;
    return f;
}

Lengths measureLengths(const Na3DPoint& a, const Na3DPoint& b) {
    // Below 1e-8 a distance shows as 0: 1e-8 as it stands for points of the magnitude of these
    // (naLengthTolerance), so that a small part's distances are measured.
    const double magnitude = std::max(naLargestCoordinate(a), naLargestCoordinate(b));
    const double limit = naLengthTolerance(1e-8, magnitude, magnitude);
    auto snap = [limit](double v) { return std::abs(v) < limit ? 0.0 : v; };
    Lengths r;
    r.dx = snap(b.x - a.x);
    r.dy = snap(b.y - a.y);
    r.dz = snap(b.z - a.z);
    // The length and the plane distances are built from the snapped differences, so an axis that
    // reads 0 adds nothing to them.
    r.length = snap(std::sqrt(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz));
    r.plane[0] = snap(std::sqrt(r.dx * r.dx + r.dy * r.dy));
    r.plane[1] = snap(std::sqrt(r.dy * r.dy + r.dz * r.dz));
    r.plane[2] = snap(std::sqrt(r.dx * r.dx + r.dz * r.dz));
    return r;
}

double angleAt(const Na3DPoint& vertex, const Na3DPoint& a, const Na3DPoint& b) {
    const Na3DPoint u = a - vertex, v = b - vertex;
    // Only an arm of no length at all has no direction, however small the figure is drawn.
    const double lu = u.length(), lv = v.length();
    // Written as a negated test so that a NaN length is caught too, before the division.
    if (!(lu > 0) || !(lv > 0)) return 0;
    const double c = dotProduct(u, v) / (lv * lu);
    // Rounding can push the cosine of parallel arms just past 1 or -1, where acos gives NaN; those
    // cases get the exact end angle instead.
    const double angle = c < -1.0 ? M_PI : c > 1.0 ? 0.0 : std::acos(c);
    return std::isfinite(angle) ? angle : 0;
}

namespace {

// The starting residual is larger than a usable one, so a regression that does not exist loses the
// comparisons in fitLineInRange.
struct Regression {
    bool exists = false;
    double slope = 0, residual = 9999999999.0;
};

// v on u over the points (coordinates picked by index 0..2).
Regression regress(const std::vector<Na3DPoint>& p, int u, int v) {
    auto c = [](const Na3DPoint& q, int k) { return k == 0 ? q.x : k == 1 ? q.y : q.z; };
    const double n = static_cast<double>(p.size());
    double su = 0, sv = 0, suu = 0, suv = 0;
    for (const Na3DPoint& q : p) {
        su += c(q, u);
        sv += c(q, v);
        suu += c(q, u) * c(q, u);
        suv += c(q, u) * c(q, v);
    }
    Regression r;
    // This is n squared times the variance of u, and it vanishes when the points share one u,
    // where v has no slope on u. For (0, 1) and (2, 5): 2 * 4 - 2 * 2 = 4, slope (2 * 10 - 2 * 6)
    // / 4 = 2.
    const double d = n * suu - su * su;
    if (std::abs(d) <= NaEpsilon) return r;
    r.exists = true;
    r.slope = (n * suv - su * sv) / d;
    // The intercept from the same sums: for (0, 1) and (2, 5) it is (4 * 6 - 10 * 2) / 4 = 1, and
    // both points then miss by 0.
    const double b = (suu * sv - suv * su) / d;
    r.residual = 0;
    for (const Na3DPoint& q : p) {
        const double e = r.slope * c(q, u) + b - c(q, v);
        r.residual += e * e;
    }
    return r;
}

// Dividing by v.v makes the foot right for a direction of any length. A zero direction gives c, so
// the points then collapse onto the mean.
Na3DPoint footOnLine(const Na3DPoint& p, const Na3DPoint& c, const Na3DPoint& v) {
    const double vv = dotProduct(v, v);
    if (vv <= 0) return c;
    return c + v * (dotProduct(p - c, v) / vv);
}

}  // namespace

namespace {

// The power of two that brings the points' extent into 1 .. 1024, the sizes the fits' limits on
// sums of squares were written for; 1 for points already there. Scaling by it changes no digit.
double fitScale(const std::vector<Na3DPoint>& points) {
    return naPowerOfTwoScale(NaPointBounds::of(points).extent());
}

std::vector<Na3DPoint> scaledBy(const std::vector<Na3DPoint>& points, double s) {
    std::vector<Na3DPoint> out;
    out.reserve(points.size());
    for (const Na3DPoint& p : points) out.push_back(p * s);
    return out;
}

bool fitLineInRange(const std::vector<Na3DPoint>& points, Na3DPoint& first, Na3DPoint& second);

}  // namespace

bool fitLine(const std::vector<Na3DPoint>& points, Na3DPoint& first, Na3DPoint& second) {
    const double s = fitScale(points);
    if (s == 1.0) return fitLineInRange(points, first, second);
    // The worker writes into locals, so the caller's points change only on success. Dividing by
    // the scale afterwards brings the ends back to the caller's units.
    Na3DPoint a, b;
    if (!fitLineInRange(scaledBy(points, s), a, b)) return false;
    first = a * (1.0 / s);
    second = b * (1.0 / s);
    return true;
}

namespace {

bool fitLineInRange(const std::vector<Na3DPoint>& points, Na3DPoint& first, Na3DPoint& second) {
    if (points.empty()) return false;
    Na3DPoint c(0, 0, 0);
    for (const Na3DPoint& p : points) c = c + p;
    c = c * (1.0 / static_cast<double>(points.size()));
    // Per candidate plane: the regressions (u, v) and the normal each gives from its slope.
    struct Candidate {
        double residual = 9999999999.0;
        Na3DPoint normal{0, 0, 0};
    } cand[3];
    // Each coordinate plane is regressed both ways round, because points in a line parallel to one
    // of its axes have a slope in one direction only.
    const int pairs[3][2][2] = {{{0, 1}, {1, 0}}, {{1, 2}, {2, 1}}, {{2, 0}, {0, 2}}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 2; ++j) {
            const Regression r = regress(points, pairs[k][j][0], pairs[k][j][1]);
            // Of the two directions the one with the smaller residual stays; on a tie the first
            // tried is kept.
            if (!r.exists || !(r.residual < cand[k].residual)) continue;
            cand[k].residual = r.residual;
            double n[3] = {0, 0, 0};
            // The fitted line v = slope * u + b, read in space, is a plane parallel to the third
            // axis with normal (slope, -1) in u and v. For y = 2x that is (2, -1, 0).
            n[pairs[k][j][0]] = r.slope;
            n[pairs[k][j][1]] = -1;
            cand[k].normal = Na3DPoint(n[0], n[1], n[2]);
        }
    const double huge = 9999999999.0, eps = NaEpsilon;
    const double r0 = cand[0].residual, r1 = cand[1].residual, r2 = cand[2].residual;
    // A residual still at its starting value means that no regression existed for that plane. With
    // none in all three there is no direction to find, as for a single point.
    if (r0 == huge && r1 == huge && r2 == huge) return false;
    int f, s, t;
    // Chooses the two planes whose intersection is the line (f and s) and a spare (t). Normally
    // the plane with the largest residual becomes the spare; it is used after all when the other
    // two fit almost exactly and it has a regression of its own.
    if (r0 > r1 && r0 > r2) {
        if (r1 < eps && r2 < eps && r0 != huge)
            f = 0, s = 1, t = 2;
        else
            f = 1, s = 2, t = 0;
    } else if (r1 > r2) {
        if (r2 < eps && r0 < eps && r1 != huge)
            f = 1, s = 2, t = 0;
        else
            f = 2, s = 0, t = 1;
    } else {
        if (r0 < eps && r1 < eps && r2 != huge)
            f = 2, s = 0, t = 1;
        else
            f = 0, s = 1, t = 2;
    }
    // The line lies in both planes, so it runs across both normals. For points along X the normals
    // are (0, 0, -1) from ZX and (0, -1, 0) from XY, and the product is (-1, 0, 0).
    Na3DPoint v = crossProduct(cand[f].normal, cand[s].normal);
    // Nearly parallel normals describe the same plane twice and give no direction, so the spare
    // plane takes the place of the second.
    if (std::abs(v.x) <= 1e-7 && std::abs(v.y) <= 1e-7 && std::abs(v.z) <= 1e-7)
        v = crossProduct(cand[f].normal, cand[t].normal);
    const double len = std::sqrt(dotProduct(v, v));
    if (len >= 1e-9) v = v * (1.0 / len);
    double lo = 0, hi = 0;
    bool any = false;
    for (const Na3DPoint& p : points) {
        const Na3DPoint foot = footOnLine(p, c, v);
        const Na3DPoint d = foot - c;
        double dist = std::sqrt(dotProduct(d, d));
        // The distance gets a sign along v, so that the smallest and largest are the two ends. For
        // x = 0, 1, 2 with v = (-1, 0, 0), `first` is at 2 and `second` at 0: the order of the
        // ends follows v, not the axis.
        if (dotProduct(d, v) < 0) dist = -dist;
        // The `any` test lets the first point set both ends, whatever its distance.
        if (!any || dist < lo) {
            lo = dist;
            first = foot;
        }
        if (!any || dist > hi) {
            hi = dist;
            second = foot;
        }
        any = true;
    }
    return true;
}

}  // namespace

std::vector<Na3DPoint> offsetsOntoLine(const std::vector<Na3DPoint>& points, const Na3DPoint& a,
                                       const Na3DPoint& b) {
    // Prefilled with zeros, so a point for which no foot is found simply stays where it is.
    std::vector<Na3DPoint> out(points.size(), Na3DPoint(0, 0, 0));
    // Worked with the points and the line brought by a power of two to the sizes the line's
    // limits suit, and the offsets brought back: no digit changes either way.
    NaPointBounds box = NaPointBounds::of(points);
    // The line's own points count towards the size as well, since they may lie far from the points
    // to be moved.
    box.add(a);
    box.add(b);
    const double s = naPowerOfTwoScale(box.extent());
    const Na3DSegment line(a * s, b * s);
    for (size_t i = 0; i < points.size(); ++i) {
        Na3DPoint foot;
        if (getFootOnLine(foot, points[i] * s, line)) out[i] = (foot - points[i] * s) * (1.0 / s);
    }
    return out;
}

namespace {

double coord(const Na3DPoint& p, int k) {
    return k == 0 ? p.x : k == 1 ? p.y : p.z;
}

Na3DPoint withCoords(double x, double y, double z) {
    return Na3DPoint(x, y, z);
}

bool isZeroVector(const Na3DPoint& v) {
    return std::abs(v.x) <= 1e-7 && std::abs(v.y) <= 1e-7 && std::abs(v.z) <= 1e-7;
}

}  // namespace

// `bounds` must hold at least one point, otherwise the ends come out infinite. The two other
// coordinates are those of the mean, so the line need not pass through the middle of the box.
void lineAlongAxis(int axis, const Box& bounds, const Na3DPoint& mean, Na3DPoint& first,
                   Na3DPoint& second) {
    double a[3] = {mean.x, mean.y, mean.z};
    double b[3] = {mean.x, mean.y, mean.z};
    // An axis outside 0..2 is taken as the nearest valid one, which keeps the array index in
    // range.
    const int k = std::clamp(axis, 0, 2);
    a[k] = bounds.min[k];
    b[k] = bounds.max[k];
    first = withCoords(a[0], a[1], a[2]);
    second = withCoords(b[0], b[1], b[2]);
}

// Both ends move away from the midpoint by a tenth of the length: 0 and 10 become -1 and 11.
void enlargedSegment(const Na3DPoint& a, const Na3DPoint& b, Na3DPoint& outA, Na3DPoint& outB) {
    const Na3DPoint m = (a + b) * 0.5;
    outA = m + (a - m) * 1.2;
    outB = m + (b - m) * 1.2;
}

namespace {

// w = a u + b v + c over the points, from the normal equations (divided by n); false when they
// are singular. The residual is the sum of squared misses.
bool regressPlane(const std::vector<Na3DPoint>& points, int u, int v, int w, double coef[3],
                  double& residual) {
    const double n = static_cast<double>(points.size());
    double suu = 0, suv = 0, su = 0, svv = 0, sv = 0, suw = 0, svw = 0, sw = 0;
    for (const Na3DPoint& p : points) {
        const double pu = coord(p, u), pv = coord(p, v), pw = coord(p, w);
        suu += pu * pu;
        suv += pu * pv;
        su += pu;
        svv += pv * pv;
        sv += pv;
        suw += pu * pw;
        svw += pv * pw;
        sw += pw;
    }
    // The symmetric matrix of the least-squares equations. Divided by n its entries are means, so
    // their size does not grow with the number of points.
    const double m[9] = {suu / n, suv / n, su / n, suv / n, svv / n, sv / n, su / n, sv / n, 1.0};
    NaMatrix<double> a(3, 3, m);
    std::vector<int> pivots;
    if (!NaCurveSurfaceOps::luDecompose(a, pivots)) return false;
    std::vector<double> x;
    if (!NaCurveSurfaceOps::luBackSubstitute(x, a, {suw / n, svw / n, sw / n}, pivots))
        return false;
    // A nearly singular system can pass the solver and still give infinite or NaN coefficients;
    // these count as no regression.
    if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2])) return false;
    // `residual` and `coef` are written only from here on, so a failed regression leaves the
    // caller's starting values in place.
    residual = 0;
    for (const Na3DPoint& p : points) {
        const double e = coord(p, w) - x[0] * coord(p, u) - x[1] * coord(p, v) - x[2];
        residual += e * e;
    }
    for (int k = 0; k < 3; ++k) coef[k] = x[k];
    return true;
}

}  // namespace

namespace {
bool fitPlaneInRange(const std::vector<Na3DPoint>& points, const Box& bounds, Na3DPoint out[3]);
}  // namespace

bool fitPlane(const std::vector<Na3DPoint>& points, const Box& bounds, Na3DPoint out[3]) {
    const double s = fitScale(points);
    if (s == 1.0) return fitPlaneInRange(points, bounds, out);
    // The box must be scaled with the points, because the size of the triangle comes from the
    // box's distance to their mean.
    Box scaledBounds;
    for (int k = 0; k < 3; ++k) {
        scaledBounds.max[k] = bounds.max[k] * s;
        scaledBounds.min[k] = bounds.min[k] * s;
    }
    Na3DPoint q[3];
    if (!fitPlaneInRange(scaledBy(points, s), scaledBounds, q)) return false;
    for (int k = 0; k < 3; ++k) out[k] = q[k] * (1.0 / s);
    return true;
}

namespace {

bool fitPlaneInRange(const std::vector<Na3DPoint>& points, const Box& bounds, Na3DPoint out[3]) {
    if (points.empty()) return false;
    Na3DPoint c0(0, 0, 0);
    for (const Na3DPoint& p : points) c0 = c0 + p;
    c0 = c0 * (1.0 / static_cast<double>(points.size()));
    // A: z on (x, y); B: x on (y, z); C: y on (z, x).
    const int uvw[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    // A regression that fails keeps this value and so loses to one that succeeded.
    double residual[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    double coef[3][3] = {};
    bool any = false;
    for (int r = 0; r < 3; ++r)
        if (regressPlane(points, uvw[r][0], uvw[r][1], uvw[r][2], coef[r], residual[r])) any = true;
    if (!any) return false;
    // Ties go to a later candidate: the first wins only when strictly below both others, the
    // second only when strictly below the third.
    int pick = 2;
    if (residual[0] < residual[1] && residual[0] < residual[2])
        pick = 0;
    else if (residual[1] < residual[2])
        pick = 1;
    const double a = coef[pick][0], b = coef[pick][1], c = coef[pick][2];
    Na3DPoint normal, onPlane;
    // z = a x + b y + c rewritten as a x + b y - z + c = 0 gives the normal (a, b, -1), and x = y
    // = 0 gives the point (0, 0, c). The other cases do the same for their own dependent axis.
    if (pick == 0) {
        normal = Na3DPoint(a, b, -1);
        onPlane = Na3DPoint(0, 0, c);
    } else if (pick == 1) {
        normal = Na3DPoint(-1, a, b);
        onPlane = Na3DPoint(c, 0, 0);
    } else {
        // Here y depends on (z, x) in that order, so `a` belongs to z and `b` to x; that is why
        // they appear swapped in the normal.
        normal = Na3DPoint(b, -1, a);
        onPlane = Na3DPoint(0, c, 0);
    }
    normal.normalize();
    Na3DPoint c1;
    // The mean is dropped onto the plane, so that the triangle is centred there even if the fit
    // passes beside it.
    if (!projectPointToPlane(c1, c0, onPlane, normal)) return false;
    // r and q become two perpendicular unit directions within the plane. A normal along X makes
    // the product vanish, and then Y and Z already serve as the two directions.
    Na3DPoint r = crossProduct(normal, Na3DPoint(1, 0, 0)), q;
    if (isZeroVector(r)) {
        q = Na3DPoint(0, 1, 0);
        r = Na3DPoint(0, 0, 1);
    } else {
        r.normalize();
        q = crossProduct(normal, r);
    }
    const double reach =
        std::max({bounds.max[0] - c0.x, bounds.max[1] - c0.y, bounds.max[2] - c0.z});
    const double s = 4.0 * reach;
    // The multiples of q and r add up to zero over the three corners, so the centroid is c1. The
    // legs from out[0] are q * s and r * s: a reach of 3 gives s = 12 and two legs of 12.
    out[0] = c1 - (q + r) * (s / 3.0);
    out[1] = c1 + (q * 2.0 - r) * (s / 3.0);
    out[2] = c1 + (r * 2.0 - q) * (s / 3.0);
    return true;
}

}  // namespace

void planeAcrossAxis(int axis, double v, const Box& bounds, Na3DPoint out[3]) {
    double m[3], d = 0;
    for (int k = 0; k < 3; ++k) {
        m[k] = (bounds.max[k] + bounds.min[k]) * 0.5;
        // One half range, the largest of the three axes, is used in both directions, so the legs
        // are equal even when the box is narrow. A box that is a single point gives three equal
        // corners, which span no plane.
        d = std::max(d, (bounds.max[k] - bounds.min[k]) * 0.5);
    }
    // The corners are ordered so that (out[1] - out[0]) x (out[2] - out[0]) points along the
    // positive axis in each case; swapping two of them would reverse the normal.
    switch (std::clamp(axis, 0, 2)) {
        case 0:
            out[0] = withCoords(v, m[1] - d, m[2] - d);
            out[1] = withCoords(v, m[1] + d, m[2] - d);
            out[2] = withCoords(v, m[1] - d, m[2] + d);
            break;
        case 1:
            out[0] = withCoords(m[0] - d, v, m[2] - d);
            out[1] = withCoords(m[0] - d, v, m[2] + d);
            out[2] = withCoords(m[0] + d, v, m[2] - d);
            break;
        default:
            out[0] = withCoords(m[0] - d, m[1] - d, v);
            out[1] = withCoords(m[0] + d, m[1] - d, v);
            out[2] = withCoords(m[0] - d, m[1] + d, v);
            break;
    }
}

// The centroid is taken before the first write and each corner reads only itself, so `in` and
// `out` may be the same array.
void enlargedTriangle(const Na3DPoint in[3], Na3DPoint out[3]) {
    const Na3DPoint g = (in[0] + in[1] + in[2]) * (1.0 / 3.0);
    for (int k = 0; k < 3; ++k) out[k] = g + (in[k] - g) * 1.2;
}

bool offsetsOntoPlane(const std::vector<Na3DPoint>& points, const Na3DPoint& p1,
                      const Na3DPoint& p2, const Na3DPoint& p3, std::vector<Na3DPoint>& offsets) {
    // Three points on one line span no plane: judged by the angle at p1, whatever their size.
    const Na3DPoint a = p2 - p1, b = p3 - p1;
    const Na3DPoint c = crossProduct(a, b);
    const double len = c.length();
    // The length of the product is |a| |b| times the sine of the angle, so this bounds the sine
    // alone. The negated test also rejects coinciding points, where both sides are 0.
    if (!(len > 1e-12 * a.length() * b.length())) return false;
    const Na3DPoint n = c * (1.0 / len);
    std::vector<Na3DPoint> out(points.size(), Na3DPoint(0, 0, 0));
    for (size_t i = 0; i < points.size(); ++i) {
        // Takes away the part of the distance from p1 that runs along the unit normal. The sign of
        // n cancels, so the order of the three points does not matter.
        const Na3DPoint foot = points[i] - n * dotProduct(points[i] - p1, n);
        out[i] = foot - points[i];
    }
    // Handed over only at the end, so `offsets` stays untouched on failure and may even be the
    // same vector as `points`.
    offsets.swap(out);
    return true;
}

// Gives the displacement, not the new position, hence the factor minus 1: p = 6 about c = 2 with
// factor 1.5 gives 4 * 0.5 = 2, which brings the point to 8.
Na3DPoint scaleOffset(const Na3DPoint& p, const Na3DPoint& c, const std::array<double, 3>& f) {
    return Na3DPoint((p.x - c.x) * (f[0] - 1.0), (p.y - c.y) * (f[1] - 1.0),
                     (p.z - c.z) * (f[2] - 1.0));
}

std::array<double, 3> scaleDragFactors(const std::array<double, 3>& start, const Na3DPoint& d,
                                       const Box& selection, bool sameRatio) {
    std::array<double, 3> f;
    for (int k = 0; k < 3; ++k) {
        // A selection without extent along k but rounding cannot be scaled along it.
        const double extent = selection.max[k] - selection.min[k];
        const double flat =
            naRoundingAllowance(std::max(std::abs(selection.max[k]), std::abs(selection.min[k])));
        // With an extent of 10, a drag of 5 adds 2 * 5 / 10 = 1 to the start factor; a drag the
        // other way subtracts and can take the factor through 0.
        f[k] = !(std::abs(extent) > flat) ? start[k] : start[k] + 2.0 * coord(d, k) / extent;
    }
    if (sameRatio) {
        // The three are measured against the start factor of X. From a start of 1, factors 1.2,
        // 0.5 and 1 differ by 0.2, 0.5 and 0, so 0.5 is used for all.
        const double dx = std::abs(f[0] - start[0]), dy = std::abs(f[1] - start[0]),
                     dz = std::abs(f[2] - start[0]);
        const double v = dx > dy && dx > dz ? f[0] : dy > dz ? f[1] : f[2];
        f = {v, v, v};
    }
    return f;
}

// The comparisons are strict, so a tie goes to the later axis: 1.5, 0.5, 1 gives 0.5.
double farthestFromOne(const std::array<double, 3>& f) {
    const double x = std::abs(1.0 - f[0]), y = std::abs(1.0 - f[1]), z = std::abs(1.0 - f[2]);
    if (x > y && x > z) return f[0];
    return y > z ? f[1] : f[2];
}

void falloffSizeFromDrag(int dx, int dy, int clientWidth, int clientHeight, double viewWidth,
                         double viewHeight, double& axisLength, double& radius) {
    // The direction of the drag does not count. 200 pixels of 800 in a view 40 wide give 10; a
    // client area without width or height gives 0 instead of a division by zero.
    axisLength = clientWidth > 0 ? std::abs(dx) / static_cast<double>(clientWidth) * viewWidth : 0;
    radius =
        clientHeight > 0 ? std::abs(dy) / static_cast<double>(clientHeight) * viewHeight * 0.5 : 0;
}

void ControlPointTyping::show(const Na3DPoint& m, const Na3DPoint& p) {
    move = m;
    position = p;
    // The step is set too, so an Apply with the move fields unchanged repeats the whole shown
    // move.
    lastTyped = repeatStep = m;
}

Na3DPoint ControlPointTyping::apply(const Na3DPoint& fields, bool coordinates) {
    // Fields that hold what was shown are not typed; any other difference is, however small.
    auto differs = [](const Na3DPoint& a, const Na3DPoint& b) {
        return !naSameButForRounding(a.x, b.x) || !naSameButForRounding(a.y, b.y) ||
               !naSameButForRounding(a.z, b.z);
    };
    if (coordinates) {
        // The fields are a target of the first point; a repeat steps on by the last step.
        if (differs(fields, position)) repeatStep = fields - position;
        // Both advance by the same step, so the position less the move remains the starting place
        // that reset returns to. At position 10, typing 12 makes the step 2, and a repeat goes to
        // 14.
        position = position + repeatStep;
        move = move + repeatStep;
        // Keeps the move rule in step, so that after a change to the move display the shown move
        // does not count as typed.
        lastTyped = move;
        return position;
    }
    if (differs(fields, lastTyped)) {
        // The step is the whole typed move, not its change: with a move of 5, typing 8 shifts the
        // position by 3, and a repeat then leads to 16.
        lastTyped = repeatStep = fields;
    } else {
        lastTyped = lastTyped + repeatStep;
    }
    // Must come before `move` is overwritten, because the difference from the old move is what the
    // position still has to travel.
    position = position + (lastTyped - move);
    move = lastTyped;
    return move;
}

Na3DPoint ControlPointTyping::reset(bool coordinates) {
    // The position gives up the move before the move is cleared; in the other order it would stay
    // displaced. `lastTyped` and `repeatStep` are left as they were.
    position = position - move;
    move = Na3DPoint(0, 0, 0);
    return shown(coordinates);
}

bool ControlPointTyping::hasMove() const {
    // A move that rounding of the positions left is none.
    const double t =
        naRoundingAllowance(std::max(naLargestCoordinate(position), naLargestCoordinate(move)));
    return std::abs(move.x) > t || std::abs(move.y) > t || std::abs(move.z) > t;
}

namespace {

// `digits` counts significant digits, and %g drops trailing zeros and turns to an exponent for
// very large or small values. The output is plain ASCII, so it can be widened character by
// character.
std::wstring number(double v, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

}  // namespace

std::wstring positionClipboardText(const std::wstring& name, const Na3DPoint& p) {
    return name + L"," + number(p.x, 9) + L"," + number(p.y, 9) + L"," + number(p.z, 9);
}

std::wstring lengthClipboardText(const std::wstring& name, const Na3DPoint& a, const Na3DPoint& b,
                                 double length) {
    std::wstring t = name;
    // The order of the columns is fixed here: both points, then the length.
    for (double v : {a.x, a.y, a.z, b.x, b.y, b.z, length}) t += L"," + number(v, 10);
    return t;
}

// 90 degrees gives the name followed by 90 and 1.570796327.
std::wstring angleClipboardText(const std::wstring& name, double degrees, double radians) {
    return name + L"," + number(degrees, 10) + L"," + number(radians, 10);
}

std::array<double, 3> alignNormalsAngles(const Na3DPoint& base, const Na3DPoint& target,
                                         bool bothPicked) {
    std::array<double, 3> out{0, 0, 0};
    const Na3DPoint to = target * -1.0;
    Na3DPoint axis = crossProduct(base, to);
    double angle = 0;
    // Without an angle between the two there is nothing to turn by, and the zero angles are
    // returned.
    if (!getAngleBetween(angle, base, to)) return out;
    // Parallel by the angle between the normals, whatever their lengths.
    const double t = 1e-7 * base.length() * to.length();
    const bool parallel = std::abs(axis.x) <= t && std::abs(axis.y) <= t && std::abs(axis.z) <= t;
    if (parallel) {
        // Parallel with a small angle means that `base` already points along -target. Otherwise it
        // points the opposite way, and the half turn is made only when both normals were picked.
        if (!bothPicked || angle < M_PI / 2) return out;
        // Half a turn: any axis across the base normal will do; take the one nearest the
        // coordinate axis that the normal leans on least, so that it is never short.
        const double ax = std::abs(base.x), ay = std::abs(base.y), az = std::abs(base.z);
        const Na3DPoint pick = ax <= ay && ax <= az   ? Na3DPoint(1, 0, 0)
                               : ay <= ax && ay <= az ? Na3DPoint(0, 1, 0)
                                                      : Na3DPoint(0, 0, 1);
        // The product with `to` is close to zero here and gives no usable axis, so one is built
        // across `base`. For (0, 0, 1) the pick is X and the axis becomes (0, 1, 0).
        axis = crossProduct(base, pick);
        angle = M_PI;
    }
    double a[3] = {0, 0, 0};
    if (!getRotateAnglesAboutAxis(a[0], a[1], a[2], angle, naScaledDirection(axis))) return out;
    return {a[0], a[1], a[2]};
}

bool twoPointsDiffer(const double base[3], const double second[3], int display) {
    for (int k = 0; k < 3; ++k) {
        // In display 1 the fields hold a move, which is measured against 0; any other display
        // holds a target, measured against the base.
        const double same = display == 1 ? 0.0 : base[k];
        if (second[k] != same) return true;
    }
    return false;
}

void threePointRotation(const Na3DPoint& p0, const Na3DPoint& p1, const Na3DPoint& p2,
                        Na3DPoint& axis, double& degrees) {
    Na3DPoint a = p1 - p0, b = p2 - p0;
    Na3DPoint n = crossProduct(a, b);
    const double ln = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Arms along one line (or of no length) give no axis: judged by the angle between them.
    if (!(ln > 1e-12 * std::sqrt(dotProduct(a, a) * dotProduct(b, b)))) {
        axis = Na3DPoint(0, 0, 0);
        degrees = 0;
        return;
    }
    const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    a = a * (1.0 / la);
    b = b * (1.0 / lb);
    // The axis carries the sense of the turn from p1 towards p2, so the angle needs no sign.
    // Around the origin, (1, 0, 0) and (0, 2, 0) give the axis (0, 0, 1) and 90 degrees; swapping
    // p1 and p2 reverses the axis.
    axis = n * (1.0 / ln);
    // Rounding could carry the cosine past 1 or -1, where acos gives NaN.
    const double c = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
    degrees = std::acos(c) * 180.0 / M_PI;
}

}  // namespace NaTransformMath
