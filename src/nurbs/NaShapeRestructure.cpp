/*
 * Changes the degree and the open or closed state of curves and surfaces. Each request is matched
 * against special cases first: elevation for a raised degree, knot conversion for opening or for
 * closing ends that meet. What remains is rebuilt with uniform knots over the same control points,
 * which in general alters the shape. Surface directions are opened and closed by treating each
 * line of the net as a curve, and surface changes are prepared on a copy or a separate result, so
 * a failed step leaves the figure as it was.
 */
#include "nurbs/NaShapeRestructure.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaNurbsDetail.h"
#include "nurbs/NaSurfaceLines.h"

namespace NaShapeRestructure {

using namespace NaCurveSurfaceOps;

namespace {

// The same control point, judged as for a curve or surface of 1 to 1024 units (NaNurbsDetail).
bool sameHPoint(const Na3DHPoint& a, const Na3DHPoint& b, double unit) {
    return NaNurbsDetail::sameHPoint(a, b, unit);
}

// The periodic knots and points of a closed curve over the open data whose first and last points
// coincide: the end intervals continue past the seam on both sides.
bool closedData(std::vector<double>& B, std::vector<Na3DHPoint>& pts, const std::vector<double>& K,
                const std::vector<Na3DHPoint>& P, int p) {
    const int n = static_cast<int>(P.size());
    // Besides matching the counts, n >= p + 1 keeps the differences below inside A, whose lowest
    // index read is n - 1 - p and highest is p.
    if (p < 1 || n < p + 1 || static_cast<int>(K.size()) != n + p + 1) return false;
    std::vector<double> A(K.begin() + 1, K.begin() + 1 + n);
    B.assign(n + 2 * p, 0.0);
    for (int i = 0; i < n; ++i) B[p + i] = A[i];
    // Runs downwards from B[p], each knot relying on the one just set, and repeats the last
    // intervals of A before the start; the next loop repeats the first intervals after the end.
    for (int i = 0; i < p; ++i) B[p - 1 - i] = B[p - i] - (A[n - 1 - i] - A[n - 2 - i]);
    for (int i = 0; i < p; ++i) B[n + p + i] = B[n + p + i - 1] + (A[i + 1] - A[i]);
    const double b0 = B[0];
    // Shifts the knots to start at 0, which moves the parameters too. For p = 3 and knots 0 0 0 0
    // 1 1 1 1, B becomes 0 0 0 1 1 1 2 2 2 3 and the range 0 to 1 becomes 1 to 2.
    for (double& v : B) v -= b0;
    pts.clear();
    // The last p points come first and P[0] is left out, since it coincides with P[n - 1]. With n
    // = 6 and p = 3 the order is P3 P4 P5 P1 P2, one point fewer than before.
    for (int i = n - p; i <= n - 1; ++i) pts.push_back(P[i]);
    for (int i = 1; i <= n - p - 1; ++i) pts.push_back(P[i]);
    return true;
}

}  // namespace

std::vector<double> uniformKnots(int n, int p, bool closed) {
    std::vector<double> k;
    if (closed) {
        // Closed data carries n + 2p + 1 knots, as closedData also yields: n = 4 and p = 3 give 11
        // knots from 0 to 10/11.
        const int m = n + 2 * p + 1;
        for (int i = 0; i < m; ++i) k.push_back(static_cast<double>(i) / m);
        return k;
    }
    k.assign(p, 0.0);
    // Together with the p zeros before and p ones after this makes n + p + 1 knots. For n = 5 and
    // p = 3 they are 0 0 0 0 0.5 1 1 1 1.
    for (int i = 0; i <= n - p; ++i) k.push_back(n - p > 0 ? static_cast<double>(i) / (n - p) : i);
    k.insert(k.end(), p, 1.0);
    return k;
}

// Does not check that the end points coincide; callers must, because the first point is dropped.
bool closeCurveInPlace(Na3DNurbsCurve& curve) {
    if (curve.isClosed()) return false;
    std::vector<double> B;
    std::vector<Na3DHPoint> pts;
    if (!closedData(B, pts, curve.getKnots(), curve.getHControlPoints(), curve.getDegree()))
        return false;
    return curve.setData(B, pts, curve.getDegree(), true);
}

bool rebuildCurveUniform(Na3DNurbsCurve& curve, int q, bool closed) {
    const int n = curve.getControlPointCount();
    // A degree needs at least one more point than its value, so asking for 5 with four points
    // gives 3.
    const int p = std::min(q, n - 1);
    if (p < 1) return false;
    // Copied so that setData does not read from the storage it is replacing.
    const std::vector<Na3DHPoint> pts = curve.getHControlPoints();
    return curve.setData(uniformKnots(n, p, closed), pts, p, closed);
}

void restructureCurve(Na3DNurbsCurve& curve, int q, bool closed) {
    const int p = curve.getDegree();
    if (p < 1) return;
    const bool c = curve.isClosed();
    const int n = curve.getControlPointCount();
    if (q == p && closed == c) return;
    if (q == p && c && !closed) {
        openClosedCurve(curve);
        return;
    }
    if (q == p && !c && closed && n >= 2 &&
        sameHPoint(curve.getHControlPoints().front(), curve.getHControlPoints().back(),
                   NaNurbsDetail::controlPointsUnit(curve.getHControlPoints()))) {
        if (closeCurveInPlace(curve)) return;
    }
    if (q > p && closed == c) {
        elevateCurveDegree(curve, q - p);
        return;
    }
    // Reached by a lowered degree, a degree and flag changed together, or a closing whose ends do
    // not meet or that failed.
    rebuildCurveUniform(curve, q, closed);
}

bool directionEndsMeet(const Na3DNurbsSurface& s, int dir) {
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    const std::vector<Na3DHPoint>& net = s.getHControlNet();
    if (nu < 1 || nv < 1) return false;
    // One unit for the whole net, so a short or collapsed row is judged by the size of the
    // surface.
    const double unit = NaNurbsDetail::controlPointsUnit(net);
    if (dir == 1) {
        for (int iv = 0; iv < nv; ++iv)
            if (!sameHPoint(net[static_cast<size_t>(iv) * nu],
                            net[nu - 1 + static_cast<size_t>(iv) * nu], unit))
                return false;
        return true;
    }
    for (int iu = 0; iu < nu; ++iu)
        if (!sameHPoint(net[iu], net[iu + static_cast<size_t>(nv - 1) * nu], unit)) return false;
    return true;
}

bool openSurfaceDirection(Na3DNurbsSurface& surface, int dir) {
    if (!surface.isClosed(dir) || surface.isEmpty()) return false;
    NaSurfaceLines lines(surface, dir);
    if (!lines.valid()) return false;
    for (Na3DNurbsCurve& c : lines.curves())
        if (!openClosedCurve(c)) return false;
    // Written back only after each line has been converted; a failing line returns before this.
    return lines.store(surface);
}

bool closeSurfaceDirection(Na3DNurbsSurface& surface, int dir) {
    if (surface.isClosed(dir) || surface.isEmpty() || !directionEndsMeet(surface, dir))
        return false;
    NaSurfaceLines lines(surface, dir);
    if (!lines.valid()) return false;
    for (Na3DNurbsCurve& c : lines.curves())
        if (!closeCurveInPlace(c)) return false;
    return lines.store(surface);
}

void restructureSurface(Na3DNurbsSurface& surface, int degreeU, int degreeV, bool closedU,
                        bool closedV) {
    if (surface.isEmpty()) return;
    const int pu = surface.getDegree(1), pv = surface.getDegree(2);
    const bool cu = surface.isClosed(1), cv = surface.isClosed(2);
    const bool degU = degreeU != pu, degV = degreeV != pv;
    const bool clU = closedU != cu, clV = closedV != cv;
    if (!degU && !degV && !clU && !clV) return;

    // a. Only raised degrees: elevation on a copy, u first.
    if (!clU && !clV && degreeU >= pu && degreeV >= pv) {
        // If u is raised but v then fails, the half-finished copy is dropped and the surface stays
        // untouched.
        Na3DNurbsSurface copy = surface;
        bool ok = true;
        if (degreeU > pu) ok = elevateSurfaceDegree(copy, degreeU - pu, 1);
        if (ok && degreeV > pv) ok = elevateSurfaceDegree(copy, degreeV - pv, 2);
        if (ok) surface = copy;
        return;
    }

    // b. One closed flag alone.
    if (!degU && !degV && (clU != clV)) {
        const int dir = clU ? 1 : 2;
        const bool wantClosed = dir == 1 ? closedU : closedV;
        Na3DNurbsSurface copy = surface;
        const bool done =
            wantClosed ? closeSurfaceDirection(copy, dir) : openSurfaceDirection(copy, dir);
        if (done) {
            surface = copy;
            return;
        }
        // A failed opening ends here with the surface unchanged.
        if (!wantClosed) return;
        // A closing whose ends do not meet falls through to the uniform rebuild.
    }

    // c. Uniform knots over the same net for every changed direction.
    const int nu = surface.getControlPointCount(1), nv = surface.getControlPointCount(2);
    // A direction with neither its degree nor its flag changed keeps these knots: lowering just u
    // from 3 to 2 leaves kv as it is.
    std::vector<double> ku = surface.getKnots(1), kv = surface.getKnots(2);
    int newPu = pu, newPv = pv;
    if (degU || clU) {
        newPu = std::min(degreeU, nu - 1);
        if (newPu < 1) return;
        ku = uniformKnots(nu, newPu, closedU);
    }
    if (degV || clV) {
        newPv = std::min(degreeV, nv - 1);
        if (newPv < 1) return;
        kv = uniformKnots(nv, newPv, closedV);
    }
    // The surface's setData empties it on refusal; the figure keeps its shape instead.
    Na3DNurbsSurface result;
    if (result.setData(ku, kv, nu, nv, surface.getHControlNet(), newPu, newPv, closedU, closedV))
        surface = result;
}

}  // namespace NaShapeRestructure
