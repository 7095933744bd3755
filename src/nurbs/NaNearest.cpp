// Nearest parameters, Newton refinements of crossings, curve and surface intersections and
// surface point inversion.
//
// The stop rules of the iterations compare lengths, areas and volumes (distances, squared
// derivatives, determinants of homogeneous points) with fixed limits written for geometry of 1
// to 1024 units. Each takes them in `unit`s (naModelUnit of the operands' extent):
// exactly as written for geometry of that size, and in the same shares of a smaller or larger
// one, so that a small part's curves meet and are inverted as the same curves at unit size.
// Limits on parameters stay as they are.

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "nurbs/NaBrentMethod_func.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaNurbsDetail.h"

namespace NaCurveSurfaceOps {

namespace {

// A homogeneous point or derivative as one determinant row. Cartesian points enter with weight 1,
// so they can be mixed with curve and surface points that have not been divided by their weights.
struct Row4 {
    double v[4];
};
Row4 row(const Na3DHPoint& h) {
    return {{h[0], h[1], h[2], h[3]}};
}
Row4 row(const Na3DPoint& p) {
    return {{p.x, p.y, p.z, 1.0}};
}

// Vanishes when the four rows are linearly dependent, which for points means that they lie in one
// plane. The plane, line and surface refinements use it as their residual.
double det(const Row4& a, const Row4& b, const Row4& c, const Row4& d) {
    return determinant4x4(a.v[0], a.v[1], a.v[2], a.v[3], b.v[0], b.v[1], b.v[2], b.v[3], c.v[0],
                          c.v[1], c.v[2], c.v[3], d.v[0], d.v[1], d.v[2], d.v[3]);
}

// The unit of a curve or surface with further points (naModelUnit of their common
// extent).
template <class Points>
double unitWith(const Points& control, std::initializer_list<Na3DPoint> more = {}) {
    NaPointBounds box;
    // Control points without a positive weight have no usable Cartesian position and are left out
    // of the extent instead of being divided.
    for (const Na3DHPoint& h : control)
        if (h[3] > 0) box.add(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    for (const Na3DPoint& p : more) box.add(p);
    return naModelUnit(naResolvedExtent(box));
}
double unitWith(const Na3DNurbsCurve& c, std::initializer_list<Na3DPoint> more = {}) {
    return unitWith(c.getHControlPoints(), more);
}
double unitWith(const Na3DNurbsSurface& s, std::initializer_list<Na3DPoint> more = {}) {
    return unitWith(s.getHControlNet(), more);
}

// Point, first and second Cartesian derivatives; a missing order (degree 1) counts as zero.
bool curveDerivs(Na3DPoint& Q, Na3DPoint& C1, Na3DPoint& C2, const Na3DNurbsCurve& c, double s) {
    // The array has room for orders 0 to 2, and no more than the degree is asked for. Q, C1 and C2
    // are assigned only after the evaluation has succeeded.
    Na3DPoint d[3];
    const int k = std::min(2, c.getDegree());
    if (!c.getCartesianDerivatives(d, s, k)) return false;
    Q = d[0];
    C1 = d[1];
    C2 = k >= 2 ? d[2] : Na3DPoint();
    return true;
}

}  // namespace

double determinant4x4(double a00, double a01, double a02, double a03, double a10, double a11,
                      double a12, double a13, double a20, double a21, double a22, double a23,
                      double a30, double a31, double a32, double a33) {
    auto det3 = [](double b00, double b01, double b02, double b10, double b11, double b12,
                   double b20, double b21, double b22) {
        return b00 * (b11 * b22 - b12 * b21) - b01 * (b10 * b22 - b12 * b20) +
               b02 * (b10 * b21 - b11 * b20);
    };
    // Expansion along the first row with alternating signs; each det3 call leaves out row 0 and
    // one column.
    return a00 * det3(a11, a12, a13, a21, a22, a23, a31, a32, a33) -
           a01 * det3(a10, a12, a13, a20, a22, a23, a30, a32, a33) +
           a02 * det3(a10, a11, a13, a20, a21, a23, a30, a31, a33) -
           a03 * det3(a10, a11, a12, a20, a21, a22, a30, a31, a32);
}

// Runs Newton's method from several starts in each non-empty span and keeps the closest stop, so a
// curve with several local minima is not judged from a single one. t is written only on success.
bool getNearestCurveParam(double& t, const Na3DPoint& P, const Na3DNurbsCurve& curve) {
    const int p = curve.getDegree();
    if (p == 0) return false;
    const double unit = unitWith(curve), area = unit * unit;
    const std::vector<double>& U = curve.getKnots();
    const int N = curve.getKnotCount();
    double best = 1e18;
    bool found = false;
    double result = 0.0;
    // Keeps the smaller distance. On a tie the earlier candidate stays, so the range ends, which
    // are tried first, win over an equal stop found later.
    auto record = [&](double d, double s) {
        if (d < best) {
            best = d;
            result = s;
            found = true;
        }
    };
    // The range ends are candidates too: a nearest point at an end need not be a stationary
    // point that Newton's method can reach.
    {
        double t0, t1;
        Na3DPoint q;
        curve.getParamRange(t0, t1);
        if (curve.getPoint(q, t0)) record((q - P).length(), t0);
        if (curve.getPoint(q, t1)) record((q - P).length(), t1);
    }
    for (int a = p; a <= N - p - 2; ++a) {
        const double delta = U[a + 1] - U[a];
        const double step = delta / p;
        if (step < 1e-9) continue;
        // The last span gets one start more, so that the range end is also a start. For p = 2 and
        // U = {0,0,0,1,1,1} the starts are 0, 0.5 and 1.
        const int starts = (a == N - p - 2) ? p + 1 : p;
        for (int l = 0; l < starts; ++l) {
            double s = U[a] + l * step;
            for (int it = 0; it < 30; ++it) {
                Na3DPoint Q, C1, C2;
                if (!curveDerivs(Q, C1, C2, curve, s)) break;
                const Na3DPoint D = Q - P;
                // g is half the slope of the squared distance along the curve and fp half its
                // second derivative. The search looks for g = 0, where the line from P to the
                // curve meets it at a right angle.
                const double g = dotProduct(C1, D);
                const double fp = dotProduct(C2, D) + std::fabs(dotProduct(C1, C1));
                // With no usable curvature a Newton step would be meaningless, so this start is
                // dropped without recording anything.
                if (std::fabs(fp) < 1e-11 * area) break;
                const double dist = D.length();
                const double len = C1.length();
                // Stops when the curve point practically coincides with P, or when the cosine
                // between tangent and connecting line is below 1e-11. The product is tested first,
                // so the division never meets a vanishing divisor.
                if (len * dist < 1e-11 * area || std::fabs(g) / (len * dist) < 1e-11) {
                    record(dist, s);
                    break;
                }
                const double st = g / fp;
                if (std::fabs(st) < 1e-11) {
                    record(dist, s);
                    break;
                }
                // Each start stays within its own span. If the step is pinned at a span end, the
                // next line sees no movement and records that end; a minimum beyond it is left to
                // the neighbouring span's starts.
                const double sn = std::clamp(s - st, U[a], U[a + 1]);
                if (std::fabs(s - sn) < 1e-11) {
                    record(dist, sn);
                    break;
                }
                s = sn;
            }
        }
    }
    if (!found) return false;
    t = result;
    return true;
}

bool refineNearestCurveParam(double& t, Na3DPoint& foot, const Na3DPoint& P,
                             const Na3DNurbsCurve& curve, double start) {
    // Follows a single start and so finds the stationary point that start leads to, not
    // necessarily the nearest one on the curve. A start outside the range is refused; t and foot
    // are set only when true is returned.
    double t0, t1;
    if (!curve.getParamRange(t0, t1)) return false;
    if (start < t0 || start > t1) return false;
    const double unit = unitWith(curve), area = unit * unit;
    double s = start;
    for (int it = 0; it < 20; ++it) {
        Na3DPoint Q, C1, C2;
        if (!curveDerivs(Q, C1, C2, curve, s)) return false;
        const Na3DPoint D = Q - P;
        const double g = dotProduct(C1, D);
        const double fp = dotProduct(C2, D) + std::fabs(dotProduct(C1, C1));
        const double dist = D.length(), len = C1.length();
        // The order of the tests matters: the two magnitude checks come before the ratios, so that
        // g is never divided by a vanishing product or a vanishing fp.
        if (std::fabs(fp) < 1e-11 * area || len * dist < 1e-11 * area ||
            std::fabs(g) / (len * dist) < 1e-11 || std::fabs(g / fp) < 1e-11) {
            t = s;
            foot = Q;
            return true;
        }
        const double prev = s;
        s = s - g / fp;
        // A step that leaves the range ends the search, and that range end is returned as the
        // foot. This holds for closed curves too; there is no wrapping round the seam here.
        if (s < t0 || s > t1) {
            const double e = s < t0 ? t0 : t1;
            Na3DPoint q;
            if (!curve.getPoint(q, e)) return false;
            t = e;
            foot = q;
            return true;
        }
        if (std::fabs(prev - s) < 1e-11) {
            t = s;
            foot = Q;
            return true;
        }
    }
    // No stop rule met: report failure rather than an unrefined start as a result.
    return false;
}

namespace {

bool refineCurveLineCrossingIn(double& t, const Na3DNurbsCurve& curve, const Na3DSegment& seg,
                               double unit) {
    double t0, t1;
    if (!curve.getParamRange(t0, t1)) return false;
    const Na3DPoint& A = seg.getPoint0();
    const Na3DPoint& B = seg.getPoint1();
    // The line through A and B as a * x + b * y + c = 0. Only x and y take part, so callers
    // working in space project first. For A = (0,0) and B = (2,0) it gives a = 0, b = 2, c = 0,
    // and the residual is twice the homogeneous y.
    const double a = A.y - B.y, b = B.x - A.x, c = A.x * B.y - B.x * A.y;
    t = std::clamp(t, t0, t1);
    for (int it = 0; it < 15; ++it) {
        Na3DHPoint h, d;
        if (!curve.getHPoint(h, t) || !curve.getDerivative(d, t, 1)) return false;
        // Multiplying c by the weight instead of dividing the point by it keeps the same roots for
        // non-zero weights and needs only the plain homogeneous derivative.
        const double f = a * h[0] + b * h[1] + c * h[3];
        const double fp = a * d[0] + b * d[1] + c * d[3];
        if (std::fabs(fp) < 1e-12 * unit * unit) return false;
        const double delta = f / fp;
        if (std::fabs(delta) < 1e-12) return true;
        t -= delta;
        // Leaving a closed curve continues from the opposite end of the range, while on an open
        // one t is held at the end and may still move back in.
        if (t < t0) t = curve.isClosed() ? t1 : t0;
        if (t > t1) t = curve.isClosed() ? t0 : t1;
    }
    return false;
}

}  // namespace

bool refineCurveLineCrossing(double& t, const Na3DNurbsCurve& curve, const Na3DSegment& seg) {
    return refineCurveLineCrossingIn(t, curve, seg,
                                     unitWith(curve, {seg.getPoint0(), seg.getPoint1()}));
}

namespace {

bool refineCurvePlaneCrossingIn(double& t, const Na3DNurbsCurve& curve, const Na3DTriangle& tri,
                                double unit) {
    double t0, t1;
    if (!curve.getParamRange(t0, t1)) return false;
    // The plane through the three corners is the target, not the triangle's area. The residual is
    // the determinant of the curve point with the corners, zero when the point lies in their
    // plane.
    const Row4 c0 = row(tri.getPoint0()), c1 = row(tri.getPoint1()), c2 = row(tri.getPoint2());
    t = std::clamp(t, t0, t1);
    for (int it = 0; it < 15; ++it) {
        Na3DHPoint h, d;
        if (!curve.getHPoint(h, t) || !curve.getDerivative(d, t, 1)) return false;
        const double f = det(row(h), c0, c1, c2);
        const double fp = det(row(d), c0, c1, c2);
        if (std::fabs(fp) < 1e-12 * unit * unit * unit) return false;
        const double delta = f / fp;
        // A vanishing step is accepted before the range test. A start that already sits on a
        // crossing at a range end therefore succeeds, whereas a step that reaches or passes an end
        // gives up, on closed curves as well.
        if (std::fabs(delta) < 1e-12) return true;
        t -= delta;
        if (!(t > t0 && t < t1)) return false;
    }
    return false;
}

}  // namespace

bool refineCurvePlaneCrossing(double& t, const Na3DNurbsCurve& curve, const Na3DTriangle& tri) {
    return refineCurvePlaneCrossingIn(
        t, curve, tri, unitWith(curve, {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()}));
}

namespace {

bool refineCurveCurveCrossingIn(double& s, double& t, const Na3DNurbsCurve& c1,
                                const Na3DNurbsCurve& c2, double unit) {
    const double area = unit * unit;
    double s0, s1, t0, t1;
    if (!c1.getParamRange(s0, s1) || !c2.getParamRange(t0, t1)) return false;
    s = std::clamp(s, s0, s1);
    t = std::clamp(t, t0, t1);
    // Keeps x, y and the weight and drops z, so both curves are treated as plane curves in
    // homogeneous form. Crossings in space need the curves projected first, as intersectCurves
    // does.
    auto h2 = [](const Na3DHPoint& h) { return Na3DPoint(h[0], h[1], h[3]); };
    for (int it = 0; it < 15; ++it) {
        Na3DHPoint hp, hpd, hq, hqd;
        if (!c1.getHPoint(hp, s) || !c1.getDerivative(hpd, s, 1) || !c2.getHPoint(hq, t) ||
            !c2.getDerivative(hqd, t, 1))
            return false;
        const Na3DPoint Pp = h2(hp), Pd = h2(hpd), Q = h2(hq), Qd = h2(hqd);
        // The cross product of point and derivative is the tangent line of the second curve, and
        // its dot product with Pp tells how far the first curve is from it. s moves to where the
        // first curve's tangent meets that line; t follows with the roles exchanged.
        const Na3DPoint nq = crossProduct(Q, Qd);
        const double Bv = dotProduct(nq, Pp);
        const double nb = dotProduct(nq, Pd);
        // The denominator vanishes when the two tangents are parallel, where the tangent lines
        // have no single meeting point to step to.
        if (std::fabs(nb) < 1e-9 * area) return false;
        s -= Bv / nb;
        // The second step uses the points evaluated at the top of the loop, not the s just
        // updated, so both parameters move from the same state.
        const Na3DPoint mp = crossProduct(Pp, Pd);
        const double Mv = dotProduct(mp, Q);
        const double mb = dotProduct(mp, Qd);
        if (std::fabs(mb) < 1e-9 * area) return false;
        t -= Mv / mb;
        if (std::fabs(Mv) < 1e-12 * area || std::fabs(Bv) < 1e-12 * area) return true;
        if (!(s > s0 && s < s1) || !(t > t0 && t < t1)) return false;
    }
    return false;
}

}  // namespace

bool refineCurveCurveCrossing(double& s, double& t, const Na3DNurbsCurve& c1,
                              const Na3DNurbsCurve& c2) {
    NaPointBounds box;
    for (const Na3DNurbsCurve* c : {&c1, &c2})
        for (const Na3DHPoint& h : c->getHControlPoints())
            if (h[3] > 0) box.add(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return refineCurveCurveCrossingIn(s, t, c1, c2, naModelUnit(naResolvedExtent(box)));
}

namespace {

bool refineSurfaceLineCrossingIn(double& u, double& v, const Na3DNurbsSurface& surface,
                                 const Na3DSegment& seg, double unit) {
    const double volume = unit * unit * unit;
    double u0, u1, v0, v1;
    if (!surface.getParamRange(u0, u1, 1) || !surface.getParamRange(v0, v1, 2)) return false;
    u = std::clamp(u, u0, u1);
    v = std::clamp(v, v0, v1);
    const Row4 A = row(seg.getPoint0()), B = row(seg.getPoint1());
    for (int it = 0; it < 30; ++it) {
        Na3DHPoint S, Su, Sv;
        if (!surface.getHPoint(S, u, v) || !surface.getPartialDerivatives(Su, Sv, u, v))
            return false;
        // Solves for the point where the surface's tangent plane at (u, v) meets the line A B. F
        // vanishes when the line runs parallel to that plane, or when the two partial derivatives
        // are dependent.
        const double F = det(row(Su), row(Sv), A, B);
        if (std::fabs(F) < 1e-9 * volume) return false;
        const double G = det(row(S), row(Sv), A, B);
        const double du = G / F;
        u -= du;
        const double Hh = det(row(S), row(Su), A, B);
        const double dv = Hh / F;
        // v is added where u is subtracted: the exact denominator for v has Su and Sv exchanged,
        // which flips the sign of F. Reusing F saves a determinant.
        v += dv;
        // Each parameter may settle either by a small residual or by a small step, but both
        // parameters must have settled in the same iteration.
        if ((std::fabs(G) < 1e-9 * volume || std::fabs(du) < 1e-9) &&
            (std::fabs(Hh) < 1e-9 * volume || std::fabs(dv) < 1e-9))
            return true;
        // A closed direction re-enters from the other end of its range, an open one is held at its
        // limit.
        if (u < u0) u = surface.isClosed(1) ? u1 : u0;
        if (u > u1) u = surface.isClosed(1) ? u0 : u1;
        if (v < v0) v = surface.isClosed(2) ? v1 : v0;
        if (v > v1) v = surface.isClosed(2) ? v0 : v1;
    }
    return false;
}

}  // namespace

bool refineSurfaceLineCrossing(double& u, double& v, const Na3DNurbsSurface& surface,
                               const Na3DSegment& seg) {
    return refineSurfaceLineCrossingIn(u, v, surface, seg,
                                       unitWith(surface, {seg.getPoint0(), seg.getPoint1()}));
}

namespace {

bool refineSurfaceCurveCrossingIn(double& u, double& v, double& t, const Na3DNurbsSurface& surface,
                                  const Na3DNurbsCurve& curve, double unit) {
    const double volume = unit * unit * unit;
    double u0, u1, v0, v1, t0, t1;
    if (!surface.getParamRange(u0, u1, 1) || !surface.getParamRange(v0, v1, 2) ||
        !curve.getParamRange(t0, t1))
        return false;
    u = std::clamp(u, u0, u1);
    v = std::clamp(v, v0, v1);
    t = std::clamp(t, t0, t1);
    for (int it = 0; it < 15; ++it) {
        Na3DHPoint S, Su, Sv, C, Cd;
        if (!surface.getHPoint(S, u, v) || !surface.getPartialDerivatives(Su, Sv, u, v) ||
            !curve.getHPoint(C, t) || !curve.getDerivative(Cd, t, 1))
            return false;
        // Newton step for three unknowns, with the curve replaced by its tangent line through C
        // and Cd and the surface by its tangent plane. Each determinant uses the values evaluated
        // at the top of the loop, so the order of the three updates does not affect the result.
        const double F = det(row(Su), row(Sv), row(C), row(Cd));
        if (std::fabs(F) < 1e-9 * volume) return false;
        const double G = det(row(S), row(Sv), row(C), row(Cd));
        const double du = G / F;
        u -= du;
        const double I = det(row(Sv), row(Su), row(C), row(Cd));
        if (std::fabs(I) < 1e-9 * volume) return false;
        const double Hh = det(row(S), row(Su), row(C), row(Cd));
        const double dv = Hh / I;
        v -= dv;
        // For t the plane through S, Su and Sv is fixed, and the curve's tangent is followed until
        // it meets that plane. K vanishes when the curve runs parallel to it.
        const double K = det(row(Cd), row(S), row(Su), row(Sv));
        if (std::fabs(K) < 1e-9 * volume) return false;
        const double L = det(row(C), row(S), row(Su), row(Sv));
        const double dt = L / K;
        t -= dt;
        if ((std::fabs(G) < 1e-9 * volume || std::fabs(du) < 1e-9) &&
            (std::fabs(Hh) < 1e-9 * volume || std::fabs(dv) < 1e-9) &&
            (std::fabs(L) < 1e-9 * volume || std::fabs(dt) < 1e-9))
            return true;
        // Apart from a crossing accepted just above, touching the limit of any parameter ends this
        // start, even in a closed direction. Callers make up for it by trying many starts.
        if (!(u > u0 && u < u1) || !(v > v0 && v < v1) || !(t > t0 && t < t1)) return false;
    }
    return false;
}

}  // namespace

bool refineSurfaceCurveCrossing(double& u, double& v, double& t, const Na3DNurbsSurface& surface,
                                const Na3DNurbsCurve& curve) {
    NaPointBounds box;
    for (const std::vector<Na3DHPoint>* pts :
         {&surface.getHControlNet(), &curve.getHControlPoints()})
        for (const Na3DHPoint& h : *pts)
            if (h[3] > 0) box.add(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return refineSurfaceCurveCrossingIn(u, v, t, surface, curve,
                                        naModelUnit(naResolvedExtent(box)));
}

// ---- Curve intersections ----------------------------------------------------------------------

namespace {

// Measured against the segment's box as isPointOnClosedSegment measures: its longest side L
// plays the part of one unit.
bool pointOnSegmentOrEnd(const Na3DPoint& p, const Na3DPoint& a, const Na3DPoint& b) {
    // A segment without length holds no points, not even its own end. Testing this first also
    // keeps L from being zero in the tolerances below.
    if (naSamePoint(a, b)) return false;
    const double L = naLargestCoordinate(b - a);
    if (naSameWithin(p, a, NaPointEqualLimit * L) || naSameWithin(p, b, NaPointEqualLimit * L))
        return true;
    const double e = NaEpsilon * L;
    if (p.x > std::max(a.x, b.x) + e || p.x < std::min(a.x, b.x) - e ||
        p.y > std::max(a.y, b.y) + e || p.y < std::min(a.y, b.y) - e ||
        p.z > std::max(a.z, b.z) + e || p.z < std::min(a.z, b.z) - e)
        return false;
    const Na3DPoint ab = b - a;
    // Half the cross product is the area of the triangle p, a, b. Since that area is half of |ab|
    // times the distance from the line, the test accepts distances below 2 * e.
    return e * ab.length() > crossProduct(p - a, ab).length() / 2;
}

// Chooses the projection plane of two boxes: 0 keeps (x, y), 1 (y, z), 2 (z, x). False when
// the boxes are apart by more than 1e-9 units on some axis.
bool chooseProjection(int& plane, const double* boxA, const double* boxB, double unit) {
    const double gap = 1e-9 * unit;
    // The first three numbers of a box are its upper corner and the last three its lower one.
    // Boxes that merely touch pass the test, because the gap works in favour of an intersection.
    for (int k = 0; k < 3; ++k) {
        if (boxB[k + 3] - gap > boxA[k] || boxA[k + 3] - gap > boxB[k]) return false;
    }
    double e[3];
    // e sums the extents of both boxes per axis, and the projection tends to drop the flattest
    // one. Extents (4, 3, 1) keep x and y, (1, 4, 3) keep y and z, and (4, 1, 3) keep z and x.
    for (int k = 0; k < 3; ++k) e[k] = (boxA[k] - boxA[k + 3]) + (boxB[k] - boxB[k + 3]);
    if (e[0] > gap && e[1] > gap && e[2] < e[0] && e[2] < e[1]) {
        plane = 0;
    } else if (e[1] > gap && e[0] < e[1]) {
        plane = 1;
    } else {
        plane = 2;
    }
    return true;
}

void pick(double& a, double& b, const double* xyzw, int plane) {
    const int i0[3] = {0, 1, 2}, i1[3] = {1, 2, 0};
    a = xyzw[i0[plane]];
    b = xyzw[i1[plane]];
}

// Knots, degree and weights are kept, so a parameter found on the projected curve denotes the same
// place on the original one. Both operands must be projected with the same plane.
Na3DNurbsCurve projectCurve(const Na3DNurbsCurve& c, int plane) {
    std::vector<Na3DHPoint> pts;
    for (const Na3DHPoint& h : c.getHControlPoints()) {
        const double v[3] = {h[0], h[1], h[2]};
        double a, b;
        pick(a, b, v, plane);
        pts.push_back(Na3DHPoint(a, b, 0.0, h[3]));
    }
    Na3DNurbsCurve out;
    out.setData(c.getKnots(), pts, c.getDegree(), c.isClosed());
    return out;
}

void curveBox(double* b, const Na3DNurbsCurve& c) {
    c.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}

}  // namespace

bool intersectCurveSegment(std::vector<double>& params, const Na3DNurbsCurve& curve,
                           const Na3DSegment& segment) {
    // Finds candidates in a projection and confirms them in space. The early refusals leave params
    // as it was; it is cleared only once the candidates have been collected.
    if (curve.getDegree() == 0) return false;
    double bc[6], bs[6];
    curveBox(bc, curve);
    segment.getBoundingBox(bs[0], bs[1], bs[2], bs[3], bs[4], bs[5]);
    const double unit = unitWith(curve, {segment.getPoint0(), segment.getPoint1()});
    int plane;
    if (!chooseProjection(plane, bc, bs, unit)) return false;
    const Na3DNurbsCurve pc = projectCurve(curve, plane);
    double a0[3] = {segment.getPoint0().x, segment.getPoint0().y, segment.getPoint0().z};
    double a1[3] = {segment.getPoint1().x, segment.getPoint1().y, segment.getPoint1().z};
    double x0, y0, x1, y1;
    pick(x0, y0, a0, plane);
    pick(x1, y1, a1, plane);
    const Na3DSegment ps(Na3DPoint(x0, y0, 0), Na3DPoint(x1, y1, 0));
    const int p = curve.getDegree();
    const std::vector<double>& U = curve.getKnots();
    const int N = curve.getKnotCount();
    std::vector<double> kept;
    for (int j = p + 1; j <= N - p - 1; ++j) {
        for (int i = 0; i < 2 * p; ++i) {
            // Starts lie at the middles of 2p equal pieces of the span, so none falls on a knot of
            // a non-empty span. For p = 2 the fractions are 0.125, 0.375, 0.625 and 0.875.
            const double f = (i + 0.5) / (2 * p);
            double t = (1 - f) * U[j - 1] + f * U[j];
            if (!refineCurveLineCrossingIn(t, pc, ps, unit)) continue;
            bool dup = false;
            // Several starts usually converge to the same crossing, and empty spans repeat the
            // same start, so values within 1e-9 are kept once.
            for (double k : kept) dup = dup || std::fabs(k - t) < 1e-9;
            if (!dup) kept.push_back(t);
        }
    }
    std::sort(kept.begin(), kept.end());
    params.clear();
    // A candidate only says that the projections of the curve and of the endless line cross. The
    // point is therefore evaluated on the original curve and tested against the segment itself,
    // dropped coordinate included.
    for (double t : kept) {
        Na3DPoint q;
        if (curve.getPoint(q, t) &&
            pointOnSegmentOrEnd(q, segment.getPoint0(), segment.getPoint1()))
            params.push_back(t);
    }
    return !params.empty();
}

bool intersectCurves(std::vector<double>& params1, std::vector<double>& params2,
                     const Na3DNurbsCurve& c1, const Na3DNurbsCurve& c2) {
    // Both curves are projected onto a common plane, their plane crossings are gathered from a
    // grid of starts, and those whose points also coincide in space are kept. Entries of params1
    // and params2 with the same index belong together.
    if (c1.getDegree() == 0 || c2.getDegree() == 0) return false;
    double b1[6], b2[6];
    curveBox(b1, c1);
    curveBox(b2, c2);
    NaPointBounds both;
    for (const double* b : {b1, b2}) {
        both.add(b[0], b[1], b[2]);
        both.add(b[3], b[4], b[5]);
    }
    const double unit = naModelUnit(naResolvedExtent(both));
    int plane;
    if (!chooseProjection(plane, b1, b2, unit)) return false;
    const Na3DNurbsCurve q1 = projectCurve(c1, plane), q2 = projectCurve(c2, plane);
    const int p1 = c1.getDegree(), p2 = c2.getDegree();
    const std::vector<double>& U = c1.getKnots();
    const std::vector<double>& V = c2.getKnots();
    std::vector<double> A, B;
    double lastK = -1e18;
    for (int k = p1 + 1; k <= c1.getKnotCount() - p1 - 1; ++k) {
        // A repeated knot closes an empty span that would only repeat earlier starts, so it is
        // skipped. The inner loop does the same for the second curve.
        if (std::fabs(U[k] - lastK) < 1e-9) continue;
        lastK = U[k];
        double lastM = -1e18;
        for (int m = p2 + 1; m <= c2.getKnotCount() - p2 - 1; ++m) {
            if (std::fabs(V[m] - lastM) < 1e-9) continue;
            lastM = V[m];
            for (int j = 0; j < p1; ++j) {
                for (int l = 0; l < p2; ++l) {
                    double s = (1 - double(j) / p1) * U[k - 1] + (double(j) / p1) * U[k];
                    double t = (1 - double(l) / p2) * V[m - 1] + (double(l) / p2) * V[m];
                    if (refineCurveCurveCrossingIn(s, t, q1, q2, unit)) {
                        A.push_back(s);
                        B.push_back(t);
                    }
                }
            }
        }
    }
    if (A.empty()) return false;
    // Sorting the two lists separately gives up which s belonged to which t. That is intended to
    // be recovered below by comparing points, so the order of A and B must not be used as a
    // pairing.
    std::sort(A.begin(), A.end());
    std::sort(B.begin(), B.end());
    std::vector<std::pair<double, Na3DPoint>> bs;
    for (size_t i = 0; i < B.size(); ++i) {
        if (i > 0 && std::fabs(B[i] - B[i - 1]) < 1e-9) continue;
        Na3DPoint q;
        if (c2.getPoint(q, B[i])) bs.push_back({B[i], q});
    }
    params1.clear();
    params2.clear();
    for (size_t i = 0; i < A.size(); ++i) {
        if (i > 0 && std::fabs(A[i] - A[i - 1]) < 1e-9) continue;
        Na3DPoint q;
        if (!c1.getPoint(q, A[i])) continue;
        // Takes the first point of the second curve that coincides with this one. If the second
        // curve passes through the same place twice, only its smaller parameter is reported for
        // this s.
        for (const auto& b : bs) {
            if (naSameWithin(b.second, q, NaPointEqualLimit * unit)) {
                params1.push_back(A[i]);
                params2.push_back(b.first);
                break;
            }
        }
    }
    return !params1.empty();
}

bool intersectCurveTrianglePlane(std::vector<double>& params, const Na3DNurbsCurve& curve,
                                 const Na3DTriangle& tri) {
    // Reports crossings with the endless plane of the triangle; whether a point falls inside the
    // triangle is left to the caller. The result is ascending, without values closer than 1e-9.
    params.clear();
    const int p = curve.getDegree();
    if (p == 0) return false;
    const std::vector<double>& U = curve.getKnots();
    const int N = curve.getKnotCount();
    const double unit = unitWith(curve, {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()});
    std::vector<double> found;
    std::vector<double> starts;
    for (int i = p; i <= N - p - 2; ++i) {
        const double w = U[i + 1] - U[i];
        if (w < 1e-9) continue;
        for (int k = 0; k < p; ++k) starts.push_back(U[i] + k * w / p);
    }
    // The spans contribute their start and inner points only, so the end of the range is added as
    // a start of its own.
    starts.push_back(U[N - p - 1]);
    for (double s : starts) {
        double t = s;
        if (refineCurvePlaneCrossingIn(t, curve, tri, unit)) found.push_back(t);
    }
    std::sort(found.begin(), found.end());
    double last = -999999999.0;
    for (double t : found) {
        if (t >= last + 1e-9) {
            params.push_back(t);
            last = t;
        }
    }
    return !params.empty();
}

}  // namespace NaCurveSurfaceOps

// ---- Pick distance and Brent minimiser ---------------------------------------------------------

getNearestParams_s_c_func::getNearestParams_s_c_func(const Na3DSegment* segment,
                                                     const Na3DNurbsCurve* curve)
    : m_squaredLength((segment->getPoint1() - segment->getPoint0()).squaredLength()),
      m_segment(segment),
      m_curve(curve) {}

// Squared distance from the curve point at t to the closest point of the segment. This is the
// function that brentMinimize lowers for getNearestParams.
double getNearestParams_s_c_func::operator()(double& t) {
    Na3DPoint C;
    if (!m_curve->getPoint(C, t)) C = Na3DPoint();
    const Na3DPoint& A = m_segment->getPoint0();
    const Na3DPoint& B = m_segment->getPoint1();
    const double L2 = m_squaredLength;
    const double L = std::sqrt(L2);
    const double a = (A - C).squaredLength(), b = (B - C).squaredLength();
    // The foot's share of the segment follows from the two squared end distances. For A = (0,0), B
    // = (4,0) and C = (1,3): a = 10, b = 18, L2 = 16, so s = 0.25, the foot is (1,0) and the
    // result is 9.
    double s = ((a - b + L2) / (2 * L)) / L;
    if (s < 0) {
        s = 0;
    } else if (!(s < 1)) {
        s = 1;  // also the undefined value of a zero-length segment
    }
    return (A + s * (B - A) - C).squaredLength();
}

// Minimises f between end1 and end2, which may come in either order, with start between them.
// Parabolic steps are used where they can be trusted and golden-section steps otherwise. out is
// always set; the return value is the number of iterations, 100 when the limit was reached.
int brentMinimize(double& out, double end1, double start, double end2, double tol,
                  NaBrentMethod_func& f) {
    const double golden = 0.381966;
    double a = std::min(end1, end2), b = std::max(end1, end2);
    // x is the best point so far, w the second best and v the previous w. The three must be kept
    // in step with fx, fw and fv, since the parabola is drawn through them.
    double x = start, w = start, v = start;
    double fx = f(x), fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    for (int i = 0; i < 100; ++i) {
        const double m = 0.5 * (a + b);
        // The tolerance is relative to x; the added 1e-10 keeps the stop test reachable when x is
        // at or near zero.
        const double tol1 = tol * std::fabs(x), tol2 = 2.0 * tol1 + 1e-10;
        if (std::fabs(x - m) <= tol2 - 0.5 * (b - a)) {
            out = x;
            return i;
        }
        bool parabolic = false;
        if (std::fabs(e) > tol1) {
            // The parabola through (x, fx), (w, fw), (v, fv); its step is taken only when it
            // stays inside the bracket and is smaller than half the step before last.
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            const double previous = e;
            e = d;
            if (!(std::fabs(p) >= std::fabs(0.5 * q * previous) || p <= q * (a - x) ||
                  p >= q * (b - x))) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = (m - x) >= 0 ? tol1 : -tol1;
                parabolic = true;
            }
        }
        if (!parabolic) {
            // Golden-section step into the larger part of the bracket. With a = 0, b = 3 and x = 1
            // the larger part is 2 long and the next probe is 1 + 0.763932.
            e = (x >= m) ? a - x : b - x;
            d = golden * e;
        }
        // Moves by at least tol1, because two samples closer than that would differ by little more
        // than rounding.
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0 ? tol1 : -tol1);
        // f takes its argument by reference, so it gets a copy; u must stay as it is for the
        // bracket updates that follow.
        double probe = u;
        const double fu = f(probe);
        if (fu <= fx) {
            // The better point becomes x and the old x becomes a bracket end, so the minimum stays
            // enclosed. In the other branch the worse probe itself becomes the end.
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    out = x;
    return 100;
}

namespace NaCurveSurfaceOps {

bool getNearestParams(double& segmentParam, double& curveParam, const Na3DSegment& segment,
                      const Na3DNurbsCurve& curve) {
    // Samples the squared distance along the curve, refines each dip with brentMinimize and keeps
    // the lowest. The parameter on the segment is computed last, from the curve point that was
    // found.
    const int p = curve.getDegree();
    if (p == 0) return false;
    const std::vector<double>& U = curve.getKnots();
    const int s = curve.getKnotCount() - p - 1;
    getNearestParams_s_c_func f(&segment, &curve);
    std::vector<double> ts;
    ts.push_back(U[p]);
    // Extra samples sit 2e-7 inside both range ends. They let a dip close to an end be bracketed
    // by three samples instead of being hidden by the wide spacing.
    ts.push_back(U[p] + 2e-7);
    for (int i = p; i <= s - 2; ++i) {
        const double h = (U[i + 1] - U[i]) / p;
        for (int k = 1; k <= p; ++k) ts.push_back(U[i] + k * h);
    }
    {
        const double h = (U[s] - U[s - 1]) / p;
        for (int k = 1; k <= p - 1; ++k) ts.push_back(U[s - 1] + k * h);
    }
    ts.push_back(U[s] - 2e-7);
    ts.push_back(U[s]);
    // Zero-length spans repeat a parameter; a repeated sample would hide a minimum from the
    // bracket test, so keep each parameter once.
    ts.erase(std::unique(ts.begin(), ts.end(),
                         [](double a, double b) { return std::fabs(a - b) < 1e-12; }),
             ts.end());
    std::vector<double> fs(ts.size());
    for (size_t i = 0; i < ts.size(); ++i) fs[i] = f(ts[i]);
    double best = std::numeric_limits<double>::infinity();
    double param = ts.front();
    for (size_t j = 0; j + 2 < ts.size(); ++j) {
        // A sample strictly lower than both neighbours encloses a minimum, which is the starting
        // condition brentMinimize needs.
        if (fs[j + 1] < fs[j] && fs[j + 1] < fs[j + 2] && ts[j] < ts[j + 2]) {
            double xmin;
            brentMinimize(xmin, ts[j], ts[j + 1], ts[j + 2], 1e-7, f);
            const double fm = f(xmin);
            if (fm < best) {
                best = fm;
                param = xmin;
            }
        }
    }
    // No sample dipped below its neighbours, so the nearer of the two range ends is taken; on a
    // tie it is the first.
    if (best == std::numeric_limits<double>::infinity()) {
        param = ts.front();
        if (fs.back() < fs.front()) param = ts.back();
    }
    curveParam = param;
    Na3DPoint C;
    if (!curve.getPoint(C, param)) C = Na3DPoint();
    const Na3DPoint& A = segment.getPoint0();
    const Na3DPoint& B = segment.getPoint1();
    const double L = (B - A).length();
    // The same formula as in getNearestParams_s_c_func. A zero-length segment yields an undefined
    // quotient, which fails the comparison below and becomes 1, in agreement with that function.
    double sp = ((A - C).squaredLength() - (B - C).squaredLength() + L * L) / (2 * L) / L;
    if (!(sp >= 0)) sp = (L > 0) ? 0.0 : 1.0;
    segmentParam = std::clamp(sp, 0.0, 1.0);
    return true;
}

// ---- Surface intersections and point inversion ------------------------------------------------

namespace {

std::vector<double> spanStarts(const std::vector<double>& K, int p, int first, int endIndex,
                               int perSpan) {
    // Lists starting parameters: perSpan evenly spaced ones from the beginning of each non-empty
    // span, then the knot at endIndex. For K = {0,0,0,1,2,2,2}, first = 2, endIndex = 4 and
    // perSpan = 2 they are 0, 0.5, 1, 1.5 and 2.
    std::vector<double> out;
    for (int i = first; i < endIndex; ++i) {
        // Callers may pass a first index of -1, which a degree of 0 produces from pu - 1, so
        // indices outside the vector are skipped.
        if (i < 0 || i + 1 >= static_cast<int>(K.size())) continue;
        const double w = K[i + 1] - K[i];
        if (w < 1e-9) continue;
        for (int k = 0; k < perSpan; ++k) out.push_back(K[i] + k * w / perSpan);
    }
    if (endIndex >= 0 && endIndex < static_cast<int>(K.size())) out.push_back(K[endIndex]);
    (void)p;
    return out;
}

}  // namespace

bool intersectSurfaceSegment(std::vector<double>& us, std::vector<double>& vs,
                             const Na3DNurbsSurface& surface, const Na3DSegment& segment) {
    // Tries every pair of start values and keeps distinct solutions; us[i] and vs[i] form one
    // pair. The crossings are with the whole line through the segment's two points, as the
    // refinement solves for that line.
    us.clear();
    vs.clear();
    if (surface.isEmpty()) return false;
    const int pu = surface.getDegree(1), pv = surface.getDegree(2);
    const std::vector<double>& U = surface.getKnots(1);
    const std::vector<double>& V = surface.getKnots(2);
    // In a closed direction the starts run over the whole knot vector. Those outside the parameter
    // range are clamped into it by the refinement.
    const int endU =
        surface.isClosed(1) ? static_cast<int>(U.size()) - 1 : static_cast<int>(U.size()) - pu - 1;
    const int endV =
        surface.isClosed(2) ? static_cast<int>(V.size()) - 1 : static_cast<int>(V.size()) - pv - 1;
    const std::vector<double> su = spanStarts(U, pu, pu - 1, endU, pu + 1);
    const std::vector<double> sv = spanStarts(V, pv, pv - 1, endV, pv + 1);
    const double unit = unitWith(surface, {segment.getPoint0(), segment.getPoint1()});
    for (double v0 : sv) {
        for (double u0 : su) {
            double u = u0, v = v0;
            if (!refineSurfaceLineCrossingIn(u, v, surface, segment, unit)) continue;
            bool dup = false;
            // Two results are the same only if both parameters agree, since different crossings
            // may well share a u or a v.
            for (size_t i = 0; i < us.size() && !dup; ++i)
                dup = std::fabs(us[i] - u) < 1e-9 && std::fabs(vs[i] - v) < 1e-9;
            if (!dup) {
                us.push_back(u);
                vs.push_back(v);
            }
        }
    }
    return !us.empty();
}

bool intersectSurfaceCurve(std::vector<double>& us, std::vector<double>& vs,
                           std::vector<double>& ts, const Na3DNurbsSurface& surface,
                           const Na3DNurbsCurve& curve) {
    // Entry i of us, vs and ts describes one crossing. The work grows with the product of the
    // three start lists: a single bicubic patch and a single cubic span already give 4 * 4 * 4 =
    // 64 refinements.
    us.clear();
    vs.clear();
    ts.clear();
    if (surface.isEmpty() || curve.getDegree() == 0) return false;
    const int pu = surface.getDegree(1), pv = surface.getDegree(2), pc = curve.getDegree();
    const std::vector<double>& U = surface.getKnots(1);
    const std::vector<double>& V = surface.getKnots(2);
    const std::vector<double>& T = curve.getKnots();
    const std::vector<double> su = spanStarts(U, pu, pu, static_cast<int>(U.size()) - pu - 1, pu);
    const std::vector<double> sv = spanStarts(V, pv, pv, static_cast<int>(V.size()) - pv - 1, pv);
    const std::vector<double> st = spanStarts(T, pc, pc, static_cast<int>(T.size()) - pc - 1, pc);
    NaPointBounds box;
    for (const std::vector<Na3DHPoint>* pts :
         {&surface.getHControlNet(), &curve.getHControlPoints()})
        for (const Na3DHPoint& h : *pts)
            if (h[3] > 0) box.add(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    const double unit = naModelUnit(naResolvedExtent(box));
    for (double v0 : sv)
        for (double u0 : su)
            for (double t0 : st) {
                double u = u0, v = v0, t = t0;
                if (!refineSurfaceCurveCrossingIn(u, v, t, surface, curve, unit)) continue;
                bool dup = false;
                for (size_t i = 0; i < us.size() && !dup; ++i)
                    dup = std::fabs(us[i] - u) < 1e-9 && std::fabs(vs[i] - v) < 1e-9 &&
                          std::fabs(ts[i] - t) < 1e-9;
                if (!dup) {
                    us.push_back(u);
                    vs.push_back(v);
                    ts.push_back(t);
                }
            }
    return !us.empty();
}

// Newton search from a grid of starts, followed by a search along the open borders if no stop well
// inside the range was found. uOut and vOut are written only on success.
bool getNearestSurfaceParams(double& uOut, double& vOut, double x, double y, double z,
                             const Na3DNurbsSurface& surface) {
    if (surface.isEmpty() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    // A surface with no parameter range in a direction (all its knots equal, or a degree too
    // high for its points) has no point to be nearest.
    for (int dir : {1, 2}) {
        double t0, t1;
        if (!surface.getParamRange(t0, t1, dir) || !(t1 - t0 > 1e-9) ||
            findKnotSpan(t0, surface.getKnots(dir), surface.getDegree(dir)) < 0)
            return false;
    }
    const Na3DPoint P(x, y, z);
    const double unit = unitWith(surface), area = unit * unit;
    const int pu = surface.getDegree(1), pv = surface.getDegree(2);
    const std::vector<double>& U = surface.getKnots(1);
    const std::vector<double>& V = surface.getKnots(2);
    const int NU = static_cast<int>(U.size()), NV = static_cast<int>(V.size());
    double umin, umax, vmin, vmax;
    surface.getParamRange(umin, umax, 1);
    surface.getParamRange(vmin, vmax, 2);
    double best = 1e18, bu = 1e18, bv = 1e18;
    bool found = false;
    // Strictly inside by more than 1e-9 on all four sides. A stop on a border may not end the
    // search early, because a closer point can still turn up from another start.
    auto inside = [&](double u, double v) {
        return umin + 1e-9 < u && u < umax - 1e-9 && vmin + 1e-9 < v && v < vmax - 1e-9;
    };
    bool done = false;
    std::vector<std::vector<Na3DPoint>> T;
    for (int j = pv; j <= NV - pv - 2 && !done; ++j) {
        const double dv = (V[j + 1] - V[j]) / pv;
        if (dv < 1e-9) continue;
        const int nvs = (j == NV - pv - 2) ? pv + 1 : pv;
        for (int i = pu; i <= NU - pu - 2 && !done; ++i) {
            const double du = (U[i + 1] - U[i]) / pu;
            if (du < 1e-9) continue;
            const int nus = (i == NU - pu - 2) ? pu + 1 : pu;
            for (int b = 0; b < nvs && !done; ++b) {
                for (int a = 0; a < nus && !done; ++a) {
                    double u = U[i] + a * du, v = V[j] + b * dv;
                    for (int it = 0; it < 30; ++it) {
                        if (!surface.getCartesianDerivatives(T, u, v, 2)) break;
                        const Na3DPoint r = T[0][0] - P;
                        const double d2 = dotProduct(r, r);
                        // The surface point coincides with P to within 1e-9 units; the limit is
                        // squared because d2 is a squared distance.
                        bool accept = d2 < 1e-18 * area;
                        // Only a minimum of the distance may end the search early: on a closed
                        // surface the far side is a stationary point too.
                        bool minimum = accept;
                        double nu = u, nv = v;
                        if (!accept) {
                            // The first index of T is the order in v and the second the order in
                            // u, so T[0][1] is the u derivative and T[1][0] the v derivative.
                            const Na3DPoint& Su = T[0][1];
                            const Na3DPoint& Sv = T[1][0];
                            const double f = dotProduct(r, Su), g = dotProduct(r, Sv);
                            // J11, J12 and J22 are the second derivatives of half the squared
                            // distance. The new u and v solve the 2 x 2 system for f = g = 0 by
                            // Cramer's rule.
                            const double J11 = dotProduct(Su, Su) + dotProduct(r, T[0][2]);
                            const double J12 = dotProduct(Su, Sv) + dotProduct(r, T[1][1]);
                            const double J22 = dotProduct(Sv, Sv) + dotProduct(r, T[2][0]);
                            const double dt = J11 * J22 - J12 * J12;
                            if (std::fabs(dt) < 1e-9 * area * area) break;
                            // A positive J11 together with a positive determinant means the
                            // distance curves upwards in both directions, so a stop here is a
                            // minimum and not a saddle or a far point.
                            minimum = J11 > 0 && dt > 0;
                            nu = u + (J12 * g - J22 * f) / dt;
                            nv = v + (J12 * f - J11 * g) / dt;
                            if (nu < umin) nu = surface.isClosed(1) ? umax : umin;
                            if (nu > umax) nu = umax;
                            nv = std::clamp(nv, vmin, vmax);
                            // The step is measured as a length on the tangent plane rather than in
                            // parameters, so the stop rule does not depend on how the knots are
                            // scaled.
                            const Na3DPoint delta = (nv - v) * Sv + (nu - u) * Su;
                            if (dotProduct(delta, delta) < 1e-18 * area) accept = true;
                            const double lu = std::sqrt(dotProduct(Su, Su) * d2);
                            const double lv = std::sqrt(dotProduct(Sv, Sv) * d2);
                            if (lu > 0 && lv > 0 && std::fabs(f) / lu < 1e-9 &&
                                std::fabs(g) / lv < 1e-9)
                                accept = true;
                        }
                        if (accept) {
                            if (d2 < best) {
                                best = d2;
                                bu = u;
                                bv = v;
                                found = true;
                                // Ends all four start loops. The result is then the best stop
                                // recorded up to this one, and the remaining starts are not tried.
                                if (inside(u, v) && minimum) done = true;
                            }
                            break;
                        }
                        u = nu;
                        v = nv;
                    }
                }
            }
        }
    }
    const bool wellInside =
        found && umin + 1e-9 <= bu && bu <= umax - 1e-9 && vmin + 1e-9 <= bv && bv <= vmax - 1e-9;
    if (!wellInside) {
        // Search the open boundary rows and columns.
        const int nu = surface.getControlPointCount(1), nv = surface.getControlPointCount(2);
        const std::vector<Na3DHPoint>& net = surface.getHControlNet();
        // Turns an outer row or column of control points into a curve and looks for its nearest
        // point. A row keeps v fixed and yields u, a column the reverse. Squared distances are
        // compared, because best holds one.
        auto tryLine = [&](bool row, int index, double fixed) {
            std::vector<Na3DHPoint> pts;
            if (row) {
                for (int iu = 0; iu < nu; ++iu)
                    pts.push_back(net[iu + static_cast<size_t>(index) * nu]);
            } else {
                for (int iv = 0; iv < nv; ++iv)
                    pts.push_back(net[index + static_cast<size_t>(iv) * nu]);
            }
            Na3DNurbsCurve c;
            if (!c.setData(row ? U : V, pts, row ? pu : pv, surface.isClosed(row ? 1 : 2))) return;
            double t;
            Na3DPoint q;
            if (!getNearestCurveParam(t, P, c) || !c.getPoint(q, t)) return;
            const double d2 = (q - P).squaredLength();
            if (d2 < best) {
                best = d2;
                bu = row ? t : fixed;
                bv = row ? fixed : t;
                found = true;
            }
        };
        // Only open directions have borders to search; a closed one joins up with itself.
        if (!surface.isClosed(2)) {
            tryLine(true, 0, vmin);
            tryLine(true, nv - 1, vmax);
        }
        if (!surface.isClosed(1)) {
            tryLine(false, 0, umin);
            tryLine(false, nu - 1, umax);
        }
    }
    // Nothing found is reported instead of a far-away sentinel parameter, and so is a result
    // at which the surface cannot be evaluated.
    Na3DPoint q;
    if (!found || !surface.getPoint(q, bu, bv)) return false;
    uOut = bu;
    vOut = bv;
    return true;
}

bool projectPointOntoTrimCurve(Na3DPoint& surfacePoint, const Na3DPoint& P,
                               const Na2DNurbsCurve& trim, double& t,
                               const Na3DNurbsSurface& surface) {
    // Starts from the t passed in, which must lie in the trim curve's range, and moves along the
    // trim curve as mapped onto the surface. True is returned only when a stop rule is met.
    double tmin, tmax;
    if (!trim.getParamRange(tmin, tmax)) return false;
    if (t < tmin || t > tmax) return false;
    double s = t;
    const double unit = unitWith(surface), area = unit * unit;
    std::vector<std::vector<Na3DPoint>> T;
    const int k2 = std::min(2, trim.getDegree());
    for (int it = 0; it < 20; ++it) {
        Na2DPoint c, c1, c2;
        if (!trim.getPoint(c, s) || !trim.getCartesianDerivative(c1, s, 1)) return false;
        if (k2 >= 2) {
            if (!trim.getCartesianDerivative(c2, s, 2)) return false;
        }
        if (!surface.getCartesianDerivatives(T, c.x, c.y, 2)) return false;
        const Na3DPoint C = T[0][0];
        const Na3DPoint& Su = T[0][1];
        const Na3DPoint& Sv = T[1][0];
        // Chain rule for the curve S(c(s)) on the surface. For a trim curve with c1 = (1, 1) and
        // no second derivative, Cd is Su + Sv, and Cdd is the two pure second derivatives plus
        // twice the mixed one.
        const Na3DPoint Cd = Su * c1.x + Sv * c1.y;
        const Na3DPoint Cdd = T[0][2] * (c1.x * c1.x) + T[1][1] * (2 * c1.x * c1.y) +
                              T[2][0] * (c1.y * c1.y) + Su * c2.x + Sv * c2.y;
        const Na3DPoint r = C - P;
        const double f = dotProduct(Cd, r);
        const double fp = dotProduct(Cdd, r) + Cd.squaredLength();
        const double rl = r.length(), cl = Cd.length();
        // The magnitude tests come first so that neither quotient is formed with a vanishing
        // divisor.
        if (std::fabs(fp) < 1e-11 * area || rl * cl < 1e-11 * area ||
            std::fabs(f) / (rl * cl) < 1e-11 || std::fabs(f / fp) < 1e-11) {
            t = s;
            surfacePoint = C;
            return true;
        }
        const double tn = std::clamp(s - f / fp, tmin, tmax);
        // The step no longer moves s, usually because it is pinned at an end of the trim curve. t
        // and surfacePoint are still filled in, but the false tells the caller that this is not a
        // perpendicular foot. Running out of iterations also gives false, with both left
        // untouched.
        if (std::fabs(tn - s) < 1e-11) {
            t = tn;
            surfacePoint = C;
            return false;
        }
        s = tn;
    }
    return false;
}

}  // namespace NaCurveSurfaceOps
