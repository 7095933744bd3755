// Curve through points within a tolerance: interpolation followed by knot removal.

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaNurbsDetail.h"

namespace NaCurveSurfaceOps {

// Evaluates basis function i with a triangular table in one array: after step k, Nv[j] is function
// i + j of degree k. For degree 1 on the knots 0, 1, 2 at u = 0.5, Nv starts as 1, 0 and ends with
// 0.5. Spans are half open, so the value at the last knot is 0.
double evaluateOneBasisFunction(const Na3DNurbsCurve& curve, int i, double u) {
    const int p = curve.getDegree();
    const std::vector<double>& U = curve.getKnots();
    if (i < 0 || i + p + 1 >= static_cast<int>(U.size())) return 0.0;
    if (u < U[i] || u >= U[i + p + 1]) return 0.0;
    std::vector<double> Nv(p + 1);
    for (int j = 0; j <= p; ++j) Nv[j] = (U[i + j] <= u && u < U[i + j + 1]) ? 1.0 : 0.0;
    for (int k = 1; k <= p; ++k) {
        double saved = 0.0;
        // An entry close to zero is skipped instead of divided, because repeated knots make its
        // denominator zero as well.
        if (std::fabs(Nv[0]) >= 1e-6) saved = (u - U[i]) * Nv[0] / (U[i + k] - U[i]);
        for (int j = 0; j <= p - k; ++j) {
            const double left = U[i + j + 1], right = U[i + j + k + 1];
            if (std::fabs(Nv[j + 1]) < 1e-6) {
                Nv[j] = saved;
                saved = 0.0;
            } else {
                const double t = Nv[j + 1] / (right - left);
                Nv[j] = saved + (right - u) * t;
                saved = (u - left) * t;
            }
        }
    }
    return Nv[0];
}

// Estimates how far the curve moves if knot r is taken out. The new control points are worked out
// from both sides towards the middle, and the gap where they meet is the error. 1e18 means the
// knot can't be judged or is not an inner one.
double getKnotRemovalError(int r, const Na3DNurbsCurve& curve) {
    const int p = curve.getDegree();
    const std::vector<double>& U = curve.getKnots();
    const int N = static_cast<int>(U.size());
    const int n = curve.getControlPointCount();
    if (p == 0 || n == 0 || r <= p || r >= N - p - 1) return 1e18;
    // A closed curve has fewer control points than basis functions, so indexes past the end wrap
    // to the start.
    auto P = [&](int i) {
        Na3DPoint q;
        curve.getControlPoint(q, NaNurbsDetail::wrap(i, n));
        return q;
    };
    const double u = U[r];
    int s = 1;
    while (r + s < N && std::fabs(U[r + s] - U[r + s - 1]) < 1e-9) ++s;
    // For degree 3, r = 5 and a single knot, points 2 to 4 are affected. temp[0] is point 1 and
    // temp[4] is point 5, both of which stay as they are.
    const int first = r - p, last = r - s, off = first - 1;
    if (last + 1 - off < 0) return 1e18;
    std::vector<Na3DPoint> temp(std::max(2 * p + 2, last + 2 - off + 1));
    temp[0] = P(off);
    temp[last + 1 - off] = P(last + 1);
    int i = first, j = last, ii = 1, jj = last - off;
    while (j - i > 0) {
        const double di = U[i + p + 1] - U[i], dj = U[j + p + 1] - U[j];
        if (std::fabs(di) < 1e-12 || std::fabs(dj) < 1e-12) return 1e18;
        const double ai = (u - U[i]) / di, aj = (u - U[j]) / dj;
        if (std::fabs(ai) < 1e-12 || std::fabs(1 - aj) < 1e-12) return 1e18;
        temp[ii] = (P(i) - (1 - ai) * temp[ii - 1]) * (1 / ai);
        temp[jj] = (P(j) - aj * temp[jj + 1]) * (1 / (1 - aj));
        ++i;
        ++ii;
        --j;
        --jj;
    }
    // An even number of affected points leaves two estimates of one new point to compare. An odd
    // number leaves one old point, compared with the blend of its new neighbours.
    if (j < i) return (temp[ii - 1] - temp[jj + 1]).length();
    const double di = U[i + p + 1] - U[i];
    if (std::fabs(di) < 1e-12) return 1e18;
    const double ai = (u - U[i]) / di;
    return (P(i) - (ai * temp[ii + 1] + (1 - ai) * temp[ii - 1])).length();
}

// Starts from the curve through the points and removes the knot with the smallest estimated error,
// again and again. Estimates are summed per point during a pass, and a pass counts only once the
// real distances have been measured.
bool makeCurveFromPoints(Na3DNurbsCurve& curve, const std::vector<Na3DPoint>& input, bool closed,
                         double tolerance) {
    // The same points the interpolation keeps (coincident neighbours dropped), so that point k
    // meets its own parameter.
    std::vector<Na3DPoint> pts;
    for (const Na3DPoint& q : input)
        if (pts.empty() || !(pts.back() == q)) pts.push_back(q);
    if (closed)
        while (pts.size() > 1 && pts.back() == pts.front()) pts.pop_back();
    Na3DNurbsCurve work;
    if (!makeInterpolatingCurve(work, pts, closed)) return false;
    const int p = work.getDegree();
    int nc = work.getKnotCount() - p - 1;
    // No inner knots, so nothing can be removed.
    if (nc <= p + 1) {
        curve = work;
        return true;
    }
    const int count = static_cast<int>(pts.size());
    std::vector<double> err(count, 0.0), tau(count);
    {
        const std::vector<double>& U = work.getKnots();
        // interpolateCubicCurve puts two knots before the first parameter of a closed curve and
        // three before that of an open one.
        for (int k = 0; k < count; ++k) tau[k] = closed ? U[p - 1 + k] : U[p + k];
    }
    // A fraction of a knot span on average, used to spread the starting values of the
    // nearest-point search around tau.
    const double step = (work.getKnots()[nc] - work.getKnots()[p]) / (nc * p);
    std::vector<double> B(nc, 1e18);
    for (int j = p + 1; j <= nc - 1; ++j) B[j] = getKnotRemovalError(j, work);

    // Exact error of every point; on success the errors and parameters are refreshed.
    auto measure = [&](const Na3DNurbsCurve& c) {
        // Collected apart from err and tau, so a failed check leaves both as they were.
        std::vector<double> e(count), t(count);
        for (int i = 0; i < count; ++i) {
            // Starting above the tolerance makes a point for which no foot is found count as a
            // failure.
            double best = tolerance + 1, bt = tau[i];
            for (int k = -3; k <= 2; ++k) {
                double tt;
                Na3DPoint foot;
                if (!refineNearestCurveParam(tt, foot, pts[i], c, tau[i] + k * step)) continue;
                const double d = (foot - pts[i]).length();
                if (d < best) {
                    best = d;
                    bt = tt;
                }
            }
            if (best > tolerance) {
                // The local starts may all miss (no convergence within their steps); the global
                // search decides before the pass is judged to break the tolerance.
                double tg;
                Na3DPoint q;
                if (getNearestCurveParam(tg, pts[i], c) && c.getPoint(q, tg)) {
                    const double d = (q - pts[i]).length();
                    if (d < best) {
                        best = d;
                        bt = tg;
                    }
                }
            }
            if (best > tolerance) return false;
            e[i] = best;
            t[i] = bt;
        }
        // The next pass starts from measured distances instead of summed estimates, which gives it
        // room for further removals.
        err = e;
        tau = t;
        return true;
    };

    Na3DNurbsCurve good = work;  // the last state known to meet the tolerance
    bool removedInPass = false;
    for (;;) {
        bool endPass = false;
        bool stop = false;
        int h = -1;
        double bh = 1e18;
        // Entries left at 1e18 can't be chosen, so h stays -1 once no removable knot remains.
        for (int j = p + 1; j <= nc - 1; ++j)
            if (B[j] < bh) {
                bh = B[j];
                h = j;
            }
        if (h < 0) {
            stop = true;
        } else {
            const std::vector<double>& U = work.getKnots();
            for (int i = 0; i < count && !endPass; ++i) {
                double a;
                if ((p + 1) % 2 == 0) {
                    // The curve is cubic, so this is function h - 2, whose support is centred on
                    // knot h: for h = 5 it covers knots 3 to 7.
                    a = evaluateOneBasisFunction(work, h - (p + 1) / 2, tau[i]);
                } else {
                    const int q = h - (p + 2) / 2 + 1;
                    const double alpha = (U[h] - U[q]) / (U[q + p + 1] - U[q]);
                    a = evaluateOneBasisFunction(work, q, tau[i]) * (1 - alpha);
                }
                // err may be left half updated when the tolerance is passed. That does no harm:
                // the loop then either ends or has err replaced by measure.
                err[i] += a * B[h];
                if (err[i] > tolerance) endPass = true;
            }
            // A closed cubic keeps at least four control points.
            if (!endPass && closed && nc <= p + 4) stop = true;
            if (!endPass && !stop) {
                // U refers to the knots of work, which the removal changes, so both values are
                // read beforehand.
                const double oldStart = U[p];
                const double value = U[h];
                int one = 1;
                if (!removeCurveKnot(work, value, one, true)) {
                    stop = true;
                } else {
                    removedInPass = true;
                    --nc;
                    // A closed curve's knots are rebuilt from 0 after a removal: follow the shift.
                    const double shift = work.getKnots()[p] - oldStart;
                    if (closed && shift != 0.0)
                        for (double& t : tau) t += shift;
                    // Keeps B[j] matched to knot j. Only the estimates near h depended on the
                    // removed knot and are computed anew.
                    B.erase(B.begin() + h);
                    for (int l = std::max(p + 1, h - p); l < std::min(h + p, nc); ++l)
                        B[l] = getKnotRemovalError(l, work);
                }
            }
        }
        if (endPass || stop) {
            // A pass that removed nothing can't improve on good, and this is also what ends the
            // loop.
            if (!removedInPass) break;
            // Check the removals of this pass against the points; undo the pass when it broke
            // the tolerance.
            if (!measure(work)) {
                work = good;
                break;
            }
            good = work;
            removedInPass = false;
            if (stop) break;
        }
    }
    curve = good;
    return true;
}

}  // namespace NaCurveSurfaceOps
