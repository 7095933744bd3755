// Arcs and lines as curves, reparameterisation and cubic interpolation.

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "foundation/NaFinitePoint.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaNurbsDetail.h"

namespace NaCurveSurfaceOps {

namespace {

// The first three coordinates are stored multiplied by the weight h[3], so (2, 4, 6, 2) stands for
// the point (1, 2, 3). The weight must not be zero; interpolateCubicCurve tests it before it calls
// this.
Na3DPoint cartesian(const Na3DHPoint& h) {
    return Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
}

}  // namespace

// ---- Arcs, lines, reparameterisation ------------------------------------------------------------

bool makeArcCurve(Na3DNurbsCurve& curve, const Na3DPoint& centre, const Na3DPoint& axis,
                  const Na3DPoint& startVector, double angle) {
    // An arc winds round its circle a bounded number of times: the curve has four spans per
    // turn, and an absurd angle would ask for more points than memory holds.
    if (!std::isfinite(angle) || std::fabs(angle) > kMaxArcTurns * NaTwoPi || !naIsFinite(centre) ||
        !naIsFinite(axis) || !naIsFinite(startVector))
        return false;
    // An angle of +2 pi passes this test and gives a closed curve; -2 pi or 4 pi does not and
    // becomes an open curve whose end meets its start.
    const bool full = std::fabs(angle - NaTwoPi) < NaAngleEpsilon;
    // The knots follow |angle|; the sign only turns the points the other way, so a negative
    // angle still gives an increasing knot vector.
    const double mag = std::fabs(angle);
    // Spans of about a quarter turn at most keep the end tangents of a span crossing and its
    // middle weight well above zero. An angle of 2.0 holds one whole quarter and leaves 0.43, so n
    // becomes 2.
    int n = static_cast<int>(mag / NaHalfPi);
    if (std::fabs(std::fmod(mag, NaHalfPi)) > NaEpsilon) ++n;
    // A zero or tiny angle counts no quarter at all, and n is a divisor below.
    n = std::max(n, 1);
    if (full) n = 4;
    // A curve stored as a full circle is built from exact quarter turns, so that an angle just
    // short of 2 pi still gives a true circle.
    const double s = full ? NaHalfPi : angle / n;
    // s turns the points and keeps the sign of the angle; sk is the width of one span in the knots
    // and is not negative.
    const double sk = mag / n;
    const Na3DPoint A = axis.normalized();
    // No radius: the start point is the centre, as the point equality takes points at the
    // centre's coordinates (a circle of a small part still has one).
    if (A == Na3DPoint() || naSamePoint(centre + startVector, centre)) return false;
    const Na3DPoint V = startVector;
    // With V at right angles to the axis, B is as long as V and the two span the plane of the
    // circle. A start vector that leans towards the axis would not trace a circle.
    const Na3DPoint B = crossProduct(A, V);

    std::vector<Na3DPoint> P(n + 1), T(n + 1);
    double theta = 0.0;
    // P receives the joints of the spans and T the tangent directions there, one more than there
    // are spans because the last span needs its end.
    for (int k = 0; k <= n; ++k) {
        const Na3DPoint R = V * std::cos(theta) + B * std::sin(theta);
        P[k] = centre + R;
        T[k] = crossProduct(A, R);
        theta += s;
    }
    // A rational quadratic follows a circle exactly when its middle weight is the cosine of half
    // the span's angle, 0.7071 for a quarter turn.
    const double w = std::cos(s / 2);
    std::vector<Na3DHPoint> pts;
    pts.push_back(Na3DHPoint(P[0].x, P[0].y, P[0].z, 1.0));
    for (int i = 1; i <= n; ++i) {
        double a, t;
        Na3DPoint M;
        // The middle control point of a span lies where its two end tangents meet; if no
        // intersection is reported, the middle of the chord is taken.
        if (getLineIntersectionParams(a, t, Na3DSegment(P[i - 1], P[i - 1] + T[i - 1]),
                                      Na3DSegment(P[i], P[i] + T[i]))) {
            M = P[i] + t * T[i];
        } else {
            M = 0.5 * (P[i - 1] + P[i]);
        }
        // The coordinates go in multiplied by the weight, the form that cartesian() divides out
        // again.
        pts.push_back(Na3DHPoint(w * M.x, w * M.y, w * M.z, w));
        pts.push_back(Na3DHPoint(P[i].x, P[i].y, P[i].z, 1.0));
    }
    std::vector<double> knots;
    bool closed = false;
    if (full) {
        // The last joint repeats the first, so it is dropped, and the last middle point moves to
        // the front. The eight points then run M4, P0, M1, P1, M2, P2, M3, P3, which puts the seam
        // of the closed quadratic at P0.
        pts.pop_back();
        Na3DHPoint lastMiddle = pts.back();
        pts.pop_back();
        pts.insert(pts.begin(), lastMiddle);
        // Eight points of degree 2 need 8 + 2 * 2 + 1 = 13 knots when closed. The curve's range
        // runs from knot 2 (0.785) to knot 10 (3.927), so a quarter turn takes 0.785 of the
        // parameter here, against 1.571 in the open branch.
        knots = {0,
                 0,
                 0.785398163397448,
                 0.785398163397448,
                 1.570796326794895,
                 1.570796326794895,
                 2.3561944901923426,
                 2.3561944901923426,
                 3.14159265358979,
                 3.14159265358979,
                 3.9269908169872374,
                 3.9269908169872374,
                 4.712388980384685};
        closed = true;
    } else {
        // The double inner knots make the curve pass through the joints. For an angle of 2.0, n =
        // 2 and sk = 1 give 0, 0, 0, 1, 1, 2, 2, 2 for five control points, and the parameter
        // equals the angle turned.
        knots = {0, 0, 0};
        double v = 0.0;
        for (int i = 1; i <= n; ++i) {
            v += sk;
            knots.push_back(v);
            knots.push_back(v);
        }
        knots.push_back(v);
    }
    curve.setData(knots, pts, 2, closed);
    return true;
}

// Degree 1 with the knots 0, 0, 1, 1 makes the parameter the fraction of the way from the first
// end to the second.
void makeLineCurve(Na3DNurbsCurve& curve, const Na3DSegment& segment) {
    const Na3DPoint& a = segment.getPoint0();
    const Na3DPoint& b = segment.getPoint1();
    curve.setData({0, 0, 1, 1}, {Na3DHPoint(a.x, a.y, a.z, 1), Na3DHPoint(b.x, b.y, b.z, 1)}, 1,
                  false);
}

// The linear map leaves the control points alone, so the shape stays and just the speed along it
// changes. From the range 0..2 to 10..20, a knot at 0.5 goes to 12.5. A reversed or empty target
// and a vanishing source range are refused.
bool reparameterizeCurve(Na3DNurbsCurve& curve, double a, double b) {
    double t0, t1;
    if (!curve.getParamRange(t0, t1)) return false;
    if (b <= a || t1 - t0 < 1e-9) return false;
    std::vector<double> K = curve.getKnots();
    // Knots outside the range, as a closed curve has them, are mapped by the same formula and land
    // outside a..b with their spacing in proportion.
    for (double& k : K) k = (k - t0) / (t1 - t0) * (b - a) + a;
    return curve.setData(K, curve.getHControlPoints(), curve.getDegree(), curve.isClosed());
}

// ---- Cubic interpolation ------------------------------------------------------------------------

void getCentripetalParameters(std::vector<double>& params, const std::vector<Na3DHPoint>& points,
                              bool closed) {
    params.clear();
    if (points.empty()) return;
    params.push_back(0.0);
    // An interval is the square root of the chord: chords of 4 and 9 give the parameters 0, 2, 5.
    // Coincident neighbours would give an interval of zero.
    for (size_t i = 1; i < points.size(); ++i)
        params.push_back(params.back() +
                         std::sqrt((cartesian(points[i]) - cartesian(points[i - 1])).length()));
    // The closing chord back to the first point adds one more parameter, so a closed list has
    // points + 1 entries.
    if (closed && points.size() > 1)
        params.push_back(params.back() +
                         std::sqrt((cartesian(points[0]) - cartesian(points.back())).length()));
}

namespace {

// Row coefficients of the C2 cubic system; D(j) returns interval j (the caller decides how
// indexes outside the list behave).
template <class Delta>
void rowCoefficients(double& a, double& b, double& c, int r, Delta D) {
    // Row r states a * d[r-1] + b * d[r] + c * d[r+1] = Q[r]. Intervals of 1 make both sums 3 and
    // give 1/6, 2/3, 1/6.
    const double s1 = D(r - 2) + D(r - 1) + D(r);
    const double s2 = D(r - 1) + D(r) + D(r + 1);
    a = D(r) * D(r) / s1;
    b = D(r) * (D(r - 2) + D(r - 1)) / s1 + D(r - 1) * (D(r) + D(r + 1)) / s2;
    c = D(r - 1) * D(r - 1) / s2;
    // Dividing by the two intervals next to point r makes the three coefficients add up to 1. They
    // must not both be zero.
    const double f = 1.0 / (D(r - 1) + D(r));
    a *= f;
    b *= f;
    c *= f;
}

}  // namespace

// Builds the system for an open curve. The first and last rows are identity rows, because the
// control points they stand for are given from outside.
bool getCubicInterpolationCoefficients(std::vector<double>& a, std::vector<double>& b,
                                       std::vector<double>& c, const std::vector<double>& params) {
    const int m = static_cast<int>(params.size());
    if (m < 3) return false;
    a.assign(m, 0.0);
    b.assign(m, 0.0);
    c.assign(m, 0.0);
    // Intervals beyond the ends count as zero, matching the repeated end knots of an open curve.
    // With unit intervals and at least four points, row 1 becomes 1/4, 7/12, 1/6.
    auto D = [&](int j) { return (j < 0 || j >= m - 1) ? 0.0 : params[j + 1] - params[j]; };
    b[0] = 1.0;
    b[m - 1] = 1.0;
    for (int r = 1; r <= m - 2; ++r) rowCoefficients(a[r], b[r], c[r], r, D);
    return true;
}

// params holds one entry more than there are points, the last one closing the loop, so four
// entries describe three points. Intervals wrap round instead of vanishing at the ends.
bool getPeriodicCubicInterpolationCoefficients(std::vector<double>& a, std::vector<double>& b,
                                               std::vector<double>& c,
                                               const std::vector<double>& params) {
    const int m = static_cast<int>(params.size());
    if (m < 4) return false;
    const int n = m - 1;
    a.assign(n, 0.0);
    b.assign(n, 0.0);
    c.assign(n, 0.0);
    auto D = [&](int j) {
        const int k = NaNurbsDetail::wrap(j, n);
        return params[k + 1] - params[k];
    };
    for (int r = 0; r < n; ++r) rowCoefficients(a[r], b[r], c[r], r, D);
    return true;
}

// Splits the matrix into a unit lower part with l below its diagonal and an upper part with u on
// the diagonal and the unchanged c above it. Rows are not exchanged, so a vanishing pivot means
// failure.
bool decomposeTridiagonal(std::vector<double>& u, std::vector<double>& l,
                          const std::vector<double>& a, const std::vector<double>& b,
                          const std::vector<double>& c) {
    const size_t n = b.size();
    if (n == 0 || a.size() != n || c.size() != n) return false;
    u.assign(n, 0.0);
    l.assign(n, 0.0);
    u[0] = b[0];
    for (size_t i = 1; i < n; ++i) {
        if (std::fabs(u[i - 1]) < 1e-300) return false;
        l[i] = a[i] / u[i - 1];
        u[i] = b[i] - c[i - 1] * l[i];
    }
    return true;
}

// Returns n + 2 control points for n points: the two end points themselves, with the n solved
// values between them. d1 and dEnd take the place of the first and last right-hand sides.
bool solveTridiagonalControlPoints(std::vector<Na3DHPoint>& out, const Na3DHPoint& d1,
                                   const Na3DHPoint& dEnd, const std::vector<Na3DHPoint>& Q,
                                   const std::vector<double>& u, const std::vector<double>& l,
                                   const std::vector<double>& c) {
    const size_t n = Q.size();
    if (n < 2 || u.size() != n || l.size() != n || c.size() != n) return false;
    // decomposeTridiagonal tests the pivots it divides by, which leaves out the last one; that one
    // is a divisor here.
    for (double v : u)
        if (std::fabs(v) < 1e-300) return false;
    std::vector<Na3DHPoint> y(n), x(n);
    y[0] = d1;
    for (size_t i = 1; i + 1 < n; ++i) y[i] = Q[i] - l[i] * y[i - 1];
    y[n - 1] = dEnd - l[n - 1] * y[n - 2];
    x[n - 1] = y[n - 1] * (1.0 / u[n - 1]);
    // The loop stops at 1 because x[0] is d1 itself, and an unsigned index could not count below
    // 0.
    for (size_t i = n - 2; i >= 1; --i) x[i] = (y[i] - c[i] * x[i + 1]) * (1.0 / u[i]);
    x[0] = d1;
    out.clear();
    out.push_back(Q[0]);
    out.insert(out.end(), x.begin(), x.end());
    out.push_back(Q[n - 1]);
    return true;
}

// Works in place: afterwards m holds the upper factors and the multipliers, with its rows where
// they were. perm[k] names the row used as the k-th pivot. After a failure m may be partly
// reduced.
bool luDecompose(NaMatrix<double>& m, std::vector<int>& perm) {
    const int n = m.getRows();
    if (n != m.getCols() || n == 0) return false;
    std::vector<double> scale(n);
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(m(i, j)));
        if (big < NaEpsilon) return false;
        scale[i] = 1.0 / big;
    }
    std::vector<int> order;
    std::vector<bool> used(n, false);
    for (int k = 0; k < n; ++k) {
        int piv = -1;
        double best = -1.0;
        for (int i = 0; i < n; ++i) {
            if (used[i]) continue;
            // Pivots are compared relative to the largest entry their row started with. Between
            // the rows (10, 1000) and (1, 1) the second wins, at 1 against 0.01.
            const double v = std::fabs(m(i, k)) * scale[i];
            if (v > best) {
                best = v;
                piv = i;
            }
        }
        if (piv < 0 || std::fabs(m(piv, k)) < NaEpsilon) return false;
        used[piv] = true;
        order.push_back(piv);
        for (int i = 0; i < n; ++i) {
            if (used[i]) continue;
            const double f = m(i, k) / m(piv, k);
            // The multiplier takes the place of the entry it eliminates, where luBackSubstitute
            // reads it.
            m(i, k) = f;
            for (int j = k + 1; j < n; ++j) m(i, j) -= f * m(piv, j);
        }
    }
    perm.swap(order);
    return true;
}

// Needs m and perm as one luDecompose call left them. m is just read, so one decomposition serves
// several right-hand sides.
bool luBackSubstitute(std::vector<double>& x, const NaMatrix<double>& m,
                      const std::vector<double>& rhs, const std::vector<int>& perm) {
    const int n = m.getRows();
    if (n != m.getCols() || static_cast<int>(rhs.size()) != n || static_cast<int>(perm.size()) != n)
        return false;
    std::vector<double> y(n);
    for (int k = 0; k < n; ++k) {
        double v = rhs[perm[k]];
        // Row perm[k] was reduced by the k pivots before it, so its first k entries are
        // multipliers. Their diagonal is 1, hence no division.
        for (int j = 0; j < k; ++j) v -= m(perm[k], j) * y[j];
        y[k] = v;
    }
    x.assign(n, 0.0);
    for (int k = n - 1; k >= 0; --k) {
        double v = y[k];
        for (int j = k + 1; j < n; ++j) v -= m(perm[k], j) * x[j];
        x[k] = v / m(perm[k], k);
    }
    return true;
}

// Solves for as many control points as there are points. Row 0 reaches back to the last point and
// the last row on to the first, and these corner entries are why the full matrix is used instead
// of the tridiagonal solver.
bool solveCyclicControlPoints(std::vector<Na3DHPoint>& out, const std::vector<Na3DHPoint>& Q,
                              const std::vector<double>& a, const std::vector<double>& b,
                              const std::vector<double>& c) {
    const int n = static_cast<int>(Q.size());
    if (n < 3 || static_cast<int>(a.size()) != n || static_cast<int>(b.size()) != n ||
        static_cast<int>(c.size()) != n)
        return false;
    NaMatrix<double> M(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) M(i, j) = 0.0;
    for (int i = 0; i < n; ++i) {
        M(i, NaNurbsDetail::wrap(i - 1, n)) += a[i];
        M(i, i) += b[i];
        M(i, NaNurbsDetail::wrap(i + 1, n)) += c[i];
    }
    std::vector<int> perm;
    if (!luDecompose(M, perm)) return false;
    std::vector<std::vector<double>> comp(4);
    for (unsigned k = 0; k < 4; ++k) {
        std::vector<double> rhs(n);
        // The four homogeneous coordinates, weight included, are solved one after another with the
        // same factors.
        for (int i = 0; i < n; ++i) rhs[i] = Q[i][k];
        if (!luBackSubstitute(comp[k], M, rhs, perm)) return false;
    }
    out.resize(n);
    for (int i = 0; i < n; ++i) out[i] = Na3DHPoint(comp[0][i], comp[1][i], comp[2][i], comp[3][i]);
    return true;
}

// Lays a parabola through the three points at either end and takes from it the control point next
// to the end, which fixes the end tangent.
bool getParabolicEndControlPoints(Na3DHPoint& first, Na3DHPoint& last,
                                  const std::vector<Na3DHPoint>& P, const std::vector<double>& t) {
    const size_t n = P.size();
    if (t.size() != n || n < 4) return false;
    const size_t m = n - 1;
    const double d0 = t[2] - t[0], d1 = t[m] - t[m - 2];
    if (std::fabs(d0) < 1e-300 || std::fabs(d1) < 1e-300) return false;
    // B is where P[1] lies between P[0] and P[2] in the parameter, and A is the rest. If either is
    // zero, two points share a parameter and no parabola is found.
    const double A = (t[2] - t[1]) / d0, B = 1.0 - A;
    const double Y = (t[m] - t[m - 1]) / d1, Z = 1.0 - Y;
    if (std::fabs(A * B) < 1e-300 || std::fabs(Y * Z) < 1e-300) return false;
    const Na3DHPoint C = (P[1] - A * A * P[0] - B * B * P[2]) * (1.0 / (2 * A * B));
    const Na3DHPoint C2 = (P[m - 1] - Y * Y * P[m - 2] - Z * Z * P[m]) * (1.0 / (2 * Y * Z));
    // Cuts the parabola down to its first interval and raises that part to degree 3. For the
    // values 0, 3, 4 at even parameters, C is 4 and the result 4/3.
    first = P[0] * (1.0 / 3) + (A * P[0] + B * C) * 2.0 * (1.0 / 3);
    last = P[m] * (1.0 / 3) + (Y * C2 + Z * P[m]) * 2.0 * (1.0 / 3);
    return true;
}

// Appends to out, and does so after the last check, so a failure leaves out as it was. A closed
// curve needs one parameter more than points.
bool interpolateCubicControlPoints(std::vector<Na3DHPoint>& out, const std::vector<double>& t,
                                   const std::vector<Na3DHPoint>& Q, bool closed) {
    const int n = static_cast<int>(Q.size());
    if (n < 2) return false;
    const int m = static_cast<int>(t.size());
    if (m != (closed ? n + 1 : n)) return false;
    std::vector<Na3DHPoint> result;
    if (n == 2) {
        result = {Q[0], Q[0] * (2.0 / 3) + Q[1] * (1.0 / 3), Q[0] * (1.0 / 3) + Q[1] * (2.0 / 3),
                  Q[1]};
    } else if (closed) {
        std::vector<double> a, b, c;
        if (!getPeriodicCubicInterpolationCoefficients(a, b, c, t)) return false;
        if (!solveCyclicControlPoints(result, Q, a, b, c)) return false;
    } else if (n == 3) {
        // One parabola through three points, raised to degree 3. With x = 0.5 and the values 0, 3,
        // 4, the middle point is 4 and the control values are 0, 8/3, 4, 4.
        const double x = (t[1] - t[0]) / (t[2] - t[0]);
        // Written as a negation so that a NaN from equal parameters fails too.
        if (!(x > 0.0 && x < 1.0)) return false;
        Na3DHPoint C = Q[1] * (1.0 / (1.0 - x)) * (0.5 / x) - Q[0] * (1.0 - x) * (1.0 / x) * 0.5 -
                       Q[2] * x * (1.0 / (1.0 - x)) * 0.5;
        C = C * (2.0 / 3);
        result = {Q[0], Q[0] * (1.0 / 3) + C, Q[2] * (1.0 / 3) + C, Q[2]};
    } else {
        Na3DHPoint d1, dEnd;
        if (!getParabolicEndControlPoints(d1, dEnd, Q, t)) return false;
        std::vector<double> a, b, c, u, l;
        if (!getCubicInterpolationCoefficients(a, b, c, t)) return false;
        if (!decomposeTridiagonal(u, l, a, b, c)) return false;
        if (!solveTridiagonalControlPoints(result, d1, dEnd, Q, u, l, c)) return false;
    }
    // Zero intervals can divide by zero further up; what comes of that is caught here, before it
    // reaches out.
    for (const Na3DHPoint& h : result)
        for (unsigned k = 0; k < 4; ++k)
            if (!std::isfinite(h[k])) return false;
    out.insert(out.end(), result.begin(), result.end());
    return true;
}

bool interpolateCubicCurve(std::vector<Na3DHPoint>& controlPoints, std::vector<double>& knots,
                           const std::vector<Na3DHPoint>& input, bool closed) {
    // Coincident consecutive points would give zero parameter intervals: drop them first.
    std::vector<Na3DHPoint> Q;
    for (const Na3DHPoint& h : input) {
        if (!(h[3] > NaEpsilon)) return false;
        if (!Q.empty() && cartesian(Q.back()) == cartesian(h)) continue;
        Q.push_back(h);
    }
    // A last point equal to the first would make the closing interval zero.
    if (closed)
        while (Q.size() > 1 && cartesian(Q.back()) == cartesian(Q.front())) Q.pop_back();
    const int n = static_cast<int>(Q.size());
    if (n < 2 || (closed && n < 3)) return false;

    std::vector<Na3DHPoint> cps;
    std::vector<double> K;
    if (!closed && n == 2) {
        const double f = 0.3333333;
        cps = {Q[0], (Q[0] * 2.0 + Q[1]) * f, (Q[1] * 2.0 + Q[0]) * f, Q[1]};
        K = {0, 0, 0, 0, 1, 1, 1, 1};
    } else if (!closed && n == 3) {
        // The parabola is computed on the points without their weights, and the two inner control
        // points get weight 1. P1 is placed by chord length: chords of 1 and 3 give x = 0.25.
        const Na3DPoint P0 = cartesian(Q[0]), P1 = cartesian(Q[1]), P2 = cartesian(Q[2]);
        const double l0 = (P1 - P0).length(), l1 = (P2 - P1).length();
        const double x = l0 / (l1 + l0);
        Na3DPoint C = P1 * (1.0 / (1.0 - x)) * (0.5 / x) - P0 * (1.0 - x) * (1.0 / x) * 0.5 -
                      P2 * x * (1.0 / (1.0 - x)) * 0.5;
        C = C * (2.0 / 3);
        const Na3DPoint a = P0 * (1.0 / 3) + C, b = P2 * (1.0 / 3) + C;
        cps = {Q[0], Na3DHPoint(a.x, a.y, a.z, 1), Na3DHPoint(b.x, b.y, b.z, 1), Q[2]};
        const double L = (P2 - P0).length();
        K = {0, 0, 0, 0, L, L, L, L};
    } else {
        std::vector<double> t;
        getCentripetalParameters(t, Q, closed);
        if (!interpolateCubicControlPoints(cps, t, Q, closed)) return false;
        if (!closed) {
            // With t[0] and the last parameter already in t, three more copies make four at either
            // end, as a cubic that starts and ends on its end points needs.
            K = {t[0], t[0], t[0]};
            K.insert(K.end(), t.begin(), t.end());
            for (int i = 0; i < 3; ++i) K.push_back(t[n - 1]);
        } else {
            std::vector<double> D(n);
            for (int j = 0; j < n; ++j) D[j] = t[j + 1] - t[j];
            // The knots continue the intervals cyclically: two before t and four after it, n + 7
            // in all. t[k] is therefore knot k + 2, which makeCurveFromPoints relies on.
            K = {t[0] - D[n - 1] - D[n - 2], t[0] - D[n - 1]};
            K.insert(K.end(), t.begin(), t.end());
            // The remainder is needed for three points, where the fourth interval is the first one
            // again.
            for (int j = 0; j < 4; ++j) K.push_back(K.back() + D[j % n]);
        }
    }
    controlPoints.insert(controlPoints.end(), cps.begin(), cps.end());
    knots.insert(knots.end(), K.begin(), K.end());
    return true;
}

// Gives the points weight 1 and builds a cubic. If the interpolation fails, curve is not touched.
bool makeInterpolatingCurve(Na3DNurbsCurve& curve, const std::vector<Na3DPoint>& points,
                            bool closed) {
    std::vector<Na3DHPoint> Q;
    Q.reserve(points.size());
    for (const Na3DPoint& p : points) Q.push_back(Na3DHPoint(p.x, p.y, p.z, 1.0));
    std::vector<Na3DHPoint> cps;
    std::vector<double> knots;
    if (!interpolateCubicCurve(cps, knots, Q, closed)) return false;
    return curve.setData(knots, cps, 3, closed);
}

}  // namespace NaCurveSurfaceOps
