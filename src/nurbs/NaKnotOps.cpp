// Knot insertion and removal, degree elevation, seam shifting and the u/v exchange.

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaNurbsDetail.h"
#include "nurbs/NaSurfaceLines.h"

namespace NaCurveSurfaceOps {

using NaNurbsDetail::wrap;

namespace {

double hdistance(const Na3DHPoint& a, const Na3DHPoint& b) {
    return (a - b).length();
}

}  // namespace

// ---- Insertion ------------------------------------------------------------------------------

bool insertCurveKnot(Na3DNurbsCurve& curve, const double& t, int r) {
    // Inserts t up to r times without changing the curve's shape. Points ahead of the affected
    // ones are copied across, those behind them move up by r, and the ones between are replaced by
    // repeated blends of neighbours. The curve is written only by the setData call at the end, so
    // a refusal before it leaves the curve as it was.
    double t0, t1;
    if (!curve.getParamRange(t0, t1)) return false;
    if (t < t0 - 1e-9 || t > t1 + 1e-9 || r < 1) return false;
    const std::vector<double>& U = curve.getKnots();
    const std::vector<Na3DHPoint>& pts = curve.getHControlPoints();
    const int p = curve.getDegree();
    const int N = curve.getKnotCount();
    const int n = curve.getControlPointCount();
    const bool closed = curve.isClosed();
    // The unwrapped working list below needs the periodic layout.
    if (closed && N != n + 2 * p + 1) return false;

    // findKnotSpan gives a parameter equal to an interior knot the span that ends there, while
    // insertion needs the last knot not above t, so the loop moves on. For p = 2, U =
    // {0,0,0,1,2,2,2} and t = 1 it starts at k = 2 and ends at k = 3.
    int k = findKnotSpan(t, U, p);
    if (k < 0) return false;
    while (k + 1 < N - p && std::fabs(U[k + 1] - t) < 1e-9) ++k;
    // The count covers the whole vector, so a clamped end, with its p + 1 equal knots, gives s = p
    // + 1 and is refused just below.
    int s = 0;
    for (double u : U)
        if (std::fabs(u - t) < 1e-9) ++s;
    if (s >= p) return false;
    // A request beyond full multiplicity is cut down, not refused: asking for 3 at a simple knot
    // of a cubic inserts 2.
    r = std::min(r, p - s);

    // A closed curve stores its n points once, yet its last spans also use the first p. With
    // copies of those appended, P can be read up to index n + p - 1 without folding the index.
    std::vector<Na3DHPoint> P(pts);
    if (closed)
        for (int i = 0; i < p; ++i) P.push_back(pts[i]);
    const int np = static_cast<int>(P.size()) - 1;
    const int M = n + r;

    // For an open curve this splice is the final knot vector. For a closed one it is replaced
    // further down, because the periodic images of t have to go in as well.
    std::vector<double> UQ;
    UQ.reserve(N + r);
    for (int i = 0; i <= k; ++i) UQ.push_back(U[i]);
    for (int i = 0; i < r; ++i) UQ.push_back(t);
    for (int i = k + 1; i < N; ++i) UQ.push_back(U[i]);

    std::vector<Na3DHPoint> Q(M);
    // Writes are folded because for a closed curve they reach index M + p - 1. The blends must be
    // written after the two copy loops: a blend near the seam folds onto a low index that already
    // holds an old point and has to replace it.
    auto q = [&](int i) -> Na3DHPoint& { return Q[wrap(i, M)]; };
    for (int i = 0; i <= k - p; ++i) q(i) = P[i];
    for (int i = k - s; i <= np; ++i) q(i + r) = P[i];
    // R holds the p - s + 1 points that the blends start from. For p = 2, U = {0,0,0,1,1,1}, t =
    // 0.5 and r = 1, k is 2 and R = {P0, P1, P2}. One pass makes the new points P0, (P0 + P1) / 2,
    // (P1 + P2) / 2, P2.
    std::vector<Na3DHPoint> R(p - s + 1);
    for (int i = 0; i <= p - s; ++i) R[i] = P[k - p + i];
    for (int j = 1; j <= r; ++j) {
        const int L = k - p + j;
        // R is updated in place. Going up in i is essential, since R[i + 1] must still hold the
        // value of the previous pass when R[i] is computed.
        for (int i = 0; i <= p - j - s; ++i) {
            const double den = U[k + 1 + i] - U[L + i];
            const double alpha = std::fabs(den) < 1e-9 ? 0.0 : (t - U[L + i]) / den;
            R[i] = alpha * R[i + 1] + (1.0 - alpha) * R[i];
        }
        // Each pass settles one point at either end of the shrinking row. With p = 3, k = 3, s = 0
        // and r = 2, the first pass writes points 1 and 4, the second points 2 and 3.
        q(L) = R[0];
        q(k + r - j - s) = R[p - j - s];
    }
    {
        // The points between the first and last blend of the final pass.
        const int L = k - p + r;
        for (int i = L + 1; i <= k - s - 1; ++i) q(i) = R[i - L];
    }

    if (closed) {
        // Insert t and its periodic images, then drop the images outside the vector so that the
        // count stays n' + 2p + 1.
        std::vector<double> W;
        int a = 0, b = 0;
        for (int D = 0; D < N; ++D) {
            W.push_back(U[D]);
            if ((k - D) % n == 0) {
                // Knots n places apart are one period apart, so the images of t follow the knots k
                // - n, k + n and so on. With p = 2, n = 5, N = 10 and k = 6 the only image follows
                // knot 1; a becomes r and r knots are dropped from the front.
                for (int c = 0; c < r; ++c) W.push_back(U[D] + (t - U[k]));
                if (D < k) a += r;
                if (D > k) b += r;
            }
        }
        UQ.assign(W.begin() + a, W.end() - b);
    }
    return curve.setData(UQ, Q, p, closed);
}

// Treats the surface as a family of curves along dir and inserts the knot into each. The surface
// is passed to store only after the last line has accepted, so the lines never come back with
// differing knot vectors.
bool insertSurfaceKnot(Na3DNurbsSurface& surface, const double& t, int r, int dir) {
    double a, b;
    if (!surface.getParamRange(a, b, 1) || !surface.getParamRange(a, b, 2)) return false;
    NaSurfaceLines lines(surface, dir);
    std::vector<Na3DNurbsCurve>& cs = lines.curves();
    for (Na3DNurbsCurve& c : cs)
        if (!insertCurveKnot(c, t, r)) return false;
    return lines.store(surface);
}

namespace {

// The span of t for knot refinement: the last index whose knot is not above t, kept within the
// spans of the points 0 .. last.
int refinementSpan(double t, const std::vector<double>& U, int p, int last) {
    // The clamp matters at the range end: for U = {0,0,0,1,1,1}, p = 2, last = 2 and t = 1 the
    // search gives 5, which is no span of a point, and the clamp brings it back to 2.
    int i = static_cast<int>(std::upper_bound(U.begin(), U.end(), t) - U.begin()) - 1;
    return std::clamp(i, p, last);
}

// Inserts the ascending values X all at once into the B-spline of points P and knots U (knot
// refinement): one pass over the points instead of one pass per value.
void refineKnots(std::vector<Na3DHPoint>& Q, std::vector<double>& UQ,
                 const std::vector<Na3DHPoint>& P, const std::vector<double>& U, int p,
                 const std::vector<double>& X) {
    // X must not be empty, must ascend and must not push a knot past multiplicity p;
    // insertCurveKnots checks this. Q and UQ must be other vectors than P and U, since they are
    // overwritten while P and U are still read.
    const int n = static_cast<int>(P.size()) - 1;
    const int m = static_cast<int>(U.size()) - 1;
    const int r = static_cast<int>(X.size()) - 1;
    // Points up to a - p and from b - 1 on are untouched by the new knots, so they are copied
    // directly. Only the stretch between them is rebuilt.
    const int a = refinementSpan(X.front(), U, p, n);
    const int b = refinementSpan(X.back(), U, p, n) + 1;
    Q.assign(static_cast<size_t>(n + r + 2), Na3DHPoint());
    UQ.assign(static_cast<size_t>(m + r + 2), 0.0);
    for (int j = 0; j <= a - p; ++j) Q[j] = P[j];
    for (int j = b - 1; j <= n; ++j) Q[j + r + 1] = P[j];
    for (int j = 0; j <= a; ++j) UQ[j] = U[j];
    for (int j = b + p; j <= m; ++j) UQ[j + r + 1] = U[j];
    // Work runs from the highest knot down: i reads the old vector and k writes the new one, so
    // each blend finds the knots above it already in place.
    int i = b + p - 1, k = b + p + r;
    for (int j = r; j >= 0; --j) {
        while (X[j] <= U[i] && i > a) {
            Q[k - p - 1] = P[i - p - 1];
            UQ[k] = U[i];
            --k;
            --i;
        }
        // Duplicating the point opens a slot for the new one; the loop then blends p neighbours
        // upwards. Inserting 0.5 into {0,0,0,1,1,1} with p = 2 gives alpha = 0.5 twice and the
        // same four points that insertCurveKnot produces.
        Q[k - p - 1] = Q[k - p];
        for (int l = 1; l <= p; ++l) {
            const int ind = k - p + l;
            const double num = UQ[k + l] - X[j];
            const double den = UQ[k + l] - U[i - p + l];
            // Coinciding knots mean a share of zero for the left point, so the right one is taken
            // whole. This also avoids dividing by an empty interval.
            if (std::fabs(num) < 1e-12 || std::fabs(den) < 1e-12) {
                Q[ind - 1] = Q[ind];
            } else {
                const double alpha = num / den;
                Q[ind - 1] = alpha * Q[ind - 1] + (1.0 - alpha) * Q[ind];
            }
        }
        UQ[k] = X[j];
        --k;
    }
}

}  // namespace

// Either the whole list goes in or the curve stays unchanged. Unlike insertCurveKnot, which trims
// its request, this refuses the list when one value would exceed the degree. An empty list
// succeeds.
bool insertCurveKnots(Na3DNurbsCurve& curve, const std::vector<double>& values) {
    if (values.empty()) return true;
    double t0, t1;
    if (!curve.getParamRange(t0, t1)) return false;
    const std::vector<double>& U = curve.getKnots();
    const std::vector<Na3DHPoint>& P = curve.getHControlPoints();
    const int p = curve.getDegree();
    const int n = curve.getControlPointCount();
    const int N = curve.getKnotCount();
    const bool closed = curve.isClosed();
    if (closed && N != n + 2 * p + 1) return false;
    // Equal values (1e-9) become one value listed several times; no knot may pass the degree.
    std::vector<double> X;
    X.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const double t = values[i];
        if (!std::isfinite(t) || t < t0 - 1e-9 || t > t1 + 1e-9) return false;
        if (!X.empty() && t < X.back() - 1e-9) return false;
        // A value within 1e-9 of the one before takes exactly its number, so the grouping below
        // can compare with ==.
        X.push_back(!X.empty() && t - X.back() < 1e-9 ? X.back() : t);
    }
    for (size_t i = 0; i < X.size();) {
        size_t j = i;
        while (j < X.size() && X[j] == X[i]) ++j;
        const auto lo = std::lower_bound(U.begin(), U.end(), X[i] - 1e-9);
        const auto hi = std::upper_bound(U.begin(), U.end(), X[i] + 1e-9);
        // Requested copies and knots already present are added up: two copies of a value that
        // already occurs twice in a cubic make 4 > 3, and the list is refused.
        if (static_cast<int>(j - i) + static_cast<int>(hi - lo) > p) return false;
        // Adopting the stored knot's exact number keeps refineKnots, which compares without a
        // tolerance, from placing a value beside a knot it is meant to repeat.
        for (size_t k = i; k < j; ++k) X[k] = lo != hi ? *lo : X[i];
        i = j;
    }
    if (!closed) {
        std::vector<Na3DHPoint> Q;
        std::vector<double> UQ;
        refineKnots(Q, UQ, P, U, p, X);
        return curve.setData(std::move(UQ), std::move(Q), p, false);
    }
    // A closed curve is refined as its unwrapped form, p points of the period before it and 2p
    // after, whose knots continue periodically; each value goes in with its periodic images
    // inside the knot vector (as one-by-one insertion puts them), and the period is read back.
    const double T = U[static_cast<size_t>(n + p)] - U[static_cast<size_t>(p)];
    // Extends the knots past both ends of the vector by folding the index into p .. n + p - 1 and
    // adding whole periods. With p = 2 and n = 5, index -1 becomes 4 with one turn back, giving
    // U[4] - T.
    auto periodicKnot = [&](int i) {
        int turns = 0;
        while (i < p) {
            i += n;
            --turns;
        }
        while (i >= n + p) {
            i -= n;
            ++turns;
        }
        return U[static_cast<size_t>(i)] + turns * T;
    };
    // The unwrapped curve has n + 3p points and n + 4p + 1 knots, the open layout refineKnots
    // expects. Point j and knot j of it are point and knot j - p of the closed curve.
    std::vector<Na3DHPoint> E;
    E.reserve(static_cast<size_t>(n + 3 * p));
    for (int j = 0; j < n + 3 * p; ++j) E.push_back(P[static_cast<size_t>(wrap(j - p, n))]);
    std::vector<double> V;
    V.reserve(static_cast<size_t>(n + 4 * p + 1));
    for (int j = 0; j <= n + 4 * p; ++j) V.push_back(periodicKnot(j - p));
    // Images fall inside the knot vector only for values in the first or last p spans.
    std::vector<double> lower, upper;
    for (double t : X) {
        if (t > U[static_cast<size_t>(2 * p)] + 1e-9 && t < U[static_cast<size_t>(n)] - 1e-9)
            continue;
        // The span one-by-one insertion uses: the last one whose knot does not exceed t.
        int k = findKnotSpan(t, U, p);
        while (k + 1 < N - p && std::fabs(U[static_cast<size_t>(k + 1)] - t) < 1e-9) ++k;
        // An image is added only if the knot it would follow, n places away from k, lies inside
        // the stored vector. This is the same rule insertCurveKnot applies with (k - D) % n.
        if (k - n >= 0) lower.push_back(t - T);
        if (k + n <= N - 1) upper.push_back(t + T);
    }
    // Lower images lie before the range, upper ones after it: the list stays in order.
    std::vector<double> Y;
    Y.reserve(lower.size() + X.size() + upper.size());
    Y.insert(Y.end(), lower.begin(), lower.end());
    Y.insert(Y.end(), X.begin(), X.end());
    Y.insert(Y.end(), upper.begin(), upper.end());
    const int below = static_cast<int>(lower.size());
    std::vector<Na3DHPoint> Q;
    std::vector<double> UQ;
    refineKnots(Q, UQ, E, V, p, Y);
    const int r = static_cast<int>(X.size());
    // The p leading extra entries are cut off, along with as many more as images went in before
    // the period. This matches the a entries that insertCurveKnot drops from its front.
    const auto from = static_cast<size_t>(p + below);
    UQ.erase(UQ.begin(), UQ.begin() + static_cast<std::ptrdiff_t>(from));
    UQ.resize(static_cast<size_t>(N + r));
    Q.erase(Q.begin(), Q.begin() + static_cast<std::ptrdiff_t>(from));
    Q.resize(static_cast<size_t>(n + r));
    return curve.setData(std::move(UQ), std::move(Q), p, true);
}

bool insertSurfaceKnots(Na3DNurbsSurface& surface, const std::vector<double>& values, int dir) {
    if (values.empty()) return true;
    NaSurfaceLines lines(surface, dir);
    if (!lines.valid()) return false;
    for (Na3DNurbsCurve& c : lines.curves())
        if (!insertCurveKnots(c, values)) return false;
    return lines.store(surface);
}

// ---- Removal --------------------------------------------------------------------------------

bool removeCurveKnot(Na3DNurbsCurve& curve, const double& t, int& count, bool forced) {
    // Removes t up to count times, stopping at the first pass that would move the curve too far.
    // On success count is set to the number really removed. With forced the distance test is
    // skipped, but a missing neighbour or a vanishing denominator still ends the loop.
    const int p = curve.getDegree();
    if (p == 0) return false;
    const bool closed = curve.isClosed();
    const int n = curve.getControlPointCount();
    std::vector<double> U = curve.getKnots();
    std::vector<Na3DHPoint> P = curve.getHControlPoints();
    if (closed && (n < p || static_cast<int>(U.size()) != n + 2 * p + 1)) return false;
    std::vector<Na3DHPoint> Hcopy;
    if (closed) {
        for (int j = 0; j < p; ++j) {
            P.push_back(P[j]);
            Hcopy.push_back(P[j]);
        }
    }
    const int N = static_cast<int>(U.size());
    const int NP = static_cast<int>(P.size());
    // A knot goes when the curve moves by less than 1e-9 for a curve of 1 to 1024 units, by the
    // same share of a smaller or larger one.
    const double unit = NaNurbsDetail::controlPointsUnit(P);
    const double still = 1e-9 * unit;

    // Since a parameter on an interior knot belongs to the span ending there, the next index is
    // the knot's first occurrence. With p = 2, U = {0,0,0,1,1,2,2,2} and t = 1: f = 3, r = 4 and s
    // = 2. End knots are refused.
    const int f = findKnotSpan(t, U, p) + 1;
    if (!(p < f && f < N - p - 1) || std::fabs(t - U[f]) > 1e-9) return false;
    int D = f + 1;
    while (D < N - p - 1 && std::fabs(U[D] - t) < 1e-9) ++D;
    const int r = D - 1;
    const int s = D - f;
    // A closed curve keeps at least as many points as its degree: each removal takes one, and
    // the folding back below reads p points past the period.
    if (closed && n <= p) return false;
    count = std::min(count, s);
    if (closed) count = std::min(count, n - p);

    const int ord = p + 1;
    // fout is the middle of the affected points. Its value is fixed here, before the passes widen
    // first and last, and it decides below which points drop out.
    const int fout = (2 * r - s - p) / 2;
    int last = r - s;
    int first = r - p;
    std::vector<Na3DHPoint> temp(2 * (p + s) + 3);
    int T = 0;
    for (int tt = 0; tt < count; ++tt) {
        const int off = first - 1;
        if (off < 0 || last + 1 >= NP) break;
        temp[0] = P[off];
        temp[last + 1 - off] = P[last + 1];
        int i = first, j = last, ii = 1, jj = last - off;
        bool degenerate = false;
        // Undoes an insertion from both sides at once: temp is solved upwards from the left
        // neighbour and downwards from the right one until the two runs meet. P stays untouched
        // until the pass is accepted.
        while (j - i > tt) {
            const double di = U[i + ord + tt] - U[i];
            const double dj = U[j + ord] - U[j - tt];
            if (std::fabs(di) < 1e-12 || std::fabs(dj) < 1e-12) {
                degenerate = true;
                break;
            }
            const double ai = (t - U[i]) / di;
            const double aj = (t - U[j - tt]) / dj;
            if (std::fabs(ai) < 1e-12 || std::fabs(1.0 - aj) < 1e-12) {
                degenerate = true;
                break;
            }
            temp[ii] = (P[i] - (1.0 - ai) * temp[ii - 1]) * (1.0 / ai);
            temp[jj] = (P[j] - aj * temp[jj + 1]) * (1.0 / (1.0 - aj));
            ++i;
            ++ii;
            --j;
            --jj;
        }
        if (degenerate) break;
        bool accepted;
        // If the runs have crossed, both sides computed the same point and must agree. Otherwise
        // one old point is left in the middle, and it must equal the blend of its solved
        // neighbours.
        if (j - i < tt) {
            accepted = forced || hdistance(temp[ii - 1], temp[jj + 1]) < still;
        } else {
            const double di = U[i + ord + tt] - U[i];
            const double ai = std::fabs(di) < 1e-12 ? 0.0 : (t - U[i]) / di;
            accepted = forced ||
                       hdistance(P[i], ai * temp[ii + tt + 1] + (1.0 - ai) * temp[ii - 1]) < still;
        }
        if (!accepted) break;
        // The pass is accepted, so its solved points replace the old ones. The next pass starts
        // one point further out on each side.
        i = first;
        j = last;
        while (j - i > tt) {
            P[i] = temp[i - off];
            P[j] = temp[j - off];
            ++i;
            --j;
        }
        --first;
        ++last;
        ++T;
    }
    if (T == 0) return false;

    for (int m = r + 1; m < N; ++m) U[m - T] = U[m];
    U.resize(N - T);
    {
        // T points drop out around fout, taken alternately above and below it. With fout = 3 and T
        // = 3 the points 2, 3 and 4 go, and those from 5 on close the gap.
        int j = fout, i = j;
        for (int c = 1; c < T; ++c) {
            if (c % 2 == 1) {
                ++i;
            } else {
                --j;
            }
        }
        for (int m = i + 1; m < NP; ++m) P[j++] = P[m];
        P.resize(NP - T);
    }
    count = T;

    if (closed) {
        const int nn = n - T;
        const int sz = static_cast<int>(P.size());
        for (int j = 0; j < p; ++j) {
            const Na3DHPoint& copy = P[sz - p + j];
            // The last p points are the appended copies of the first p. A copy that removal has
            // changed is written back to its original; an unchanged copy must not overwrite an
            // original that may have changed itself.
            if (!NaNurbsDetail::sameHPoint(copy, Hcopy[j], unit)) P[j] = copy;
        }
        P.resize(sz - p);
        // Rebuild a periodic knot vector from the period U[p] .. U[p + n'].
        std::vector<double> O(nn + p + 1);
        for (int j = 0; j <= nn; ++j) O[j] = U[p + j] - U[p];
        for (int c = 1; c <= p; ++c) O[nn + c] = O[nn + c - 1] + (U[p + c] - U[p + c - 1]);
        std::vector<double> B(p + 1);
        // Knots before the period repeat its last intervals backwards, those after it its first
        // ones, and the result is shifted to start at 0. For p = 1 and a period of 2, 3, 5 the new
        // vector is {0, 2, 3, 5, 6}, so parameter values can differ from those before removal.
        B[0] = 0.0;
        for (int c = 1; c <= p; ++c) B[c] = B[c - 1] - (O[nn - c + 1] - O[nn - c]);
        const double base = B[p];
        std::vector<double> K;
        for (int c = p; c >= 1; --c) K.push_back(B[c] - base);
        for (double o : O) K.push_back(o - base);
        U.swap(K);
    }
    return curve.setData(U, P, p, closed);
}

void removeSurfaceKnot(Na3DNurbsSurface& surface, const double& t, int& count, int dir) {
    if (surface.isEmpty()) return;
    NaSurfaceLines lines(surface, dir);
    std::vector<Na3DNurbsCurve>& cs = lines.curves();
    // All lines share count, so a line that removes fewer knots than asked lowers the request for
    // the lines after it.
    for (Na3DNurbsCurve& c : cs) removeCurveKnot(c, t, count, true);
    // Lines that refused keep more points than the first; keep every line at the first line's
    // count so the net stays rectangular.
    lines.storeAsFirst(surface);
}

// ---- Seams ----------------------------------------------------------------------------------

bool shiftClosedCurveSeam(Na3DNurbsCurve& curve, int shift) {
    if (!curve.isClosed() || curve.getDegree() == 0 || (shift != 0 && shift != 1)) return false;
    const std::vector<double>& U = curve.getKnots();
    const std::vector<Na3DHPoint>& P = curve.getHControlPoints();
    const int N = static_cast<int>(U.size());
    const int n = static_cast<int>(P.size());
    if (N < 2 || n < 1) return false;
    std::vector<double> K;
    std::vector<Na3DHPoint> Q;
    K.reserve(N);
    Q.reserve(n);
    // Shift 0 moves the first point to the end, shift 1 the last point to the front. The knots
    // move along by one place, and the numbers of knots and points stay the same.
    if (shift == 0) {
        K.assign(U.begin() + 1, U.end());
        K.push_back((U[1] + U[N - 1]) - U[0]);
        Q.assign(P.begin() + 1, P.end());
        Q.push_back(P[0]);
    } else {
        K.push_back(U[0] - (U[N - 1] - U[N - 2]));
        K.insert(K.end(), U.begin(), U.end() - 1);
        Q.push_back(P[n - 1]);
        Q.insert(Q.end(), P.begin(), P.end() - 1);
    }
    return curve.setData(K, Q, curve.getDegree(), true);
}

bool shiftClosedSurfaceSeam(Na3DNurbsSurface& surface, int shift, const int& dir) {
    if (!surface.isClosed(dir) || surface.isEmpty() || (shift != 0 && shift != 1)) return false;
    NaSurfaceLines lines(surface, dir);
    for (Na3DNurbsCurve& c : lines.curves())
        if (!shiftClosedCurveSeam(c, shift)) return false;
    return lines.store(surface);
}

bool swapSurfaceUV(Na3DNurbsSurface& s) {
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    const std::vector<Na3DHPoint>& net = s.getHControlNet();
    std::vector<Na3DHPoint> out;
    // The net is stored with u running fastest, and the result needs v fastest. For nu = 2 and nv
    // = 3 the old points are taken in the order 0, 2, 4, 1, 3, 5.
    out.reserve(net.size());
    for (int iu = 0; iu < nu; ++iu)
        for (int iv = 0; iv < nv; ++iv) out.push_back(net[iu + static_cast<size_t>(iv) * nu]);
    const std::vector<double> ku = s.getKnots(1), kv = s.getKnots(2);
    const int pu = s.getDegree(1), pv = s.getDegree(2);
    const bool cu = s.isClosed(1), cv = s.isClosed(2);
    if (s.isEmpty()) return true;
    s.setData(kv, ku, nv, nu, out, pv, pu, cv, cu);
    return true;
}

// ---- Degree elevation ---------------------------------------------------------------------------

namespace {

// Bezier elevation coefficients: row i of ph + 1, column j of p + 1.
std::vector<std::vector<double>> elevationTable(int p, int t) {
    const int ph = p + t;
    std::vector<std::vector<double>> A(ph + 1, std::vector<double>(p + 1, 0.0));
    A[0][0] = 1.0;
    A[ph][p] = 1.0;
    // Each row holds the shares of the old points in one new point, and the lower half of the rows
    // is mirrored into the upper. For p = 2 and t = 1, row 1 is {1/3, 2/3, 0} and row 2 is {0,
    // 2/3, 1/3}.
    for (int i = 1; i <= ph / 2; ++i) {
        const double inv = 1.0 / static_cast<unsigned>(binomialCoefficient(ph, i));
        for (int j = std::max(0, i - t); j <= std::min(p, i); ++j)
            A[i][j] = static_cast<unsigned>(binomialCoefficient(t, i - j)) *
                      (static_cast<unsigned>(binomialCoefficient(p, j)) * inv);
    }
    for (int i = ph / 2 + 1; i <= ph - 1; ++i)
        for (int j = std::max(0, i - t); j <= std::min(p, i); ++j) A[i][j] = A[ph - i][p - j];
    return A;
}

// Appends e_0 .. e_(ph-1) of the Bezier segment b (p + 1 points).
void elevateSegment(std::vector<Na3DHPoint>& out, const std::vector<const Na3DHPoint*>& b,
                    const std::vector<std::vector<double>>& A) {
    const int ph = static_cast<int>(A.size()) - 1;
    const int p = static_cast<int>(b.size()) - 1;
    // The segment's last point is left out because the next segment starts with it; the caller
    // must supply the final one. All four homogeneous components are blended, so weights are
    // elevated too.
    for (int i = 0; i < ph; ++i) {
        double acc[4] = {0, 0, 0, 0};
        for (int j = 0; j <= p; ++j)
            for (unsigned c = 0; c < 4; ++c) acc[c] += A[i][j] * (*b[j])[c];
        out.push_back(Na3DHPoint(acc[0], acc[1], acc[2], acc[3]));
    }
}

bool elevateOpen(Na3DNurbsCurve& curve, int t) {
    const int p = curve.getDegree();
    const int ph = p + t;
    const auto A = elevationTable(p, t);
    const std::vector<double> U = curve.getKnots();
    const int N = static_cast<int>(U.size());
    Na3DNurbsCurve W = curve;
    // Raising each interior knot to multiplicity p splits the copy W into Bezier segments that
    // share end points. U keeps the original knots, so the loop is not disturbed by W growing.
    for (int K = p + 1; K <= N - p - 2; ++K) {
        const double q = U[K];
        const int m = p - W.getKnotMultiplicity(q);
        if (m > 0) insertCurveKnot(W, q, m);
    }
    const std::vector<Na3DHPoint>& P = W.getHControlPoints();
    const int S = (static_cast<int>(P.size()) - 1) / p;
    std::vector<Na3DHPoint> out;
    std::vector<const Na3DHPoint*> b(p + 1);
    for (int s = 0; s < S; ++s) {
        for (int u = 0; u <= p; ++u) b[u] = &P[s * p + u];
        elevateSegment(out, b, A);
    }
    out.push_back(P.back());
    const std::vector<double>& E = W.getKnots();
    const int NE = static_cast<int>(E.size());
    // Interior knots are written ph times and the ends ph + 1 times. For p = 2, t = 1 and U =
    // {0,0,0,1,2,2,2} there are two segments, 7 points and 11 knots: four 0s, three 1s and four
    // 2s.
    std::vector<double> K(ph + 1, E[0]);
    for (int idx = p + 1; idx < NE - p - 1; idx += p)
        for (int c = 0; c < ph; ++c) K.push_back(E[idx]);
    for (int c = 0; c <= ph; ++c) K.push_back(E[NE - 1]);
    return curve.setData(K, out, ph, false);
}

bool elevateClosed(Na3DNurbsCurve& curve, int t) {
    const int p = curve.getDegree();
    const int ph = p + t;
    const auto A = elevationTable(p, t);
    const std::vector<double> U = curve.getKnots();
    const int N = static_cast<int>(U.size());
    Na3DNurbsCurve W = curve;
    // Make the seam a knot of full multiplicity.
    if (!shiftClosedCurveSeam(W, 1)) return false;
    {
        const double q = W.getKnots()[p + 1];
        const int m = p - W.getKnotMultiplicity(q);
        if (m > 0) insertCurveKnot(W, q, m);
        if (W.isClosed()) shiftClosedCurveSeam(W, 0);
    }
    for (int j = 1; j <= N - p - 2; ++j) {
        const double q = U[p + j];
        const int m = p - W.getKnotMultiplicity(q);
        if (m > 0) insertCurveKnot(W, q, m);
    }
    const std::vector<Na3DHPoint>& P = W.getHControlPoints();
    const int nW = static_cast<int>(P.size());
    const int S = nW / p;
    std::vector<Na3DHPoint> E;
    std::vector<const Na3DHPoint*> b(p + 1);
    for (int s = 0; s < S; ++s) {
        // In this periodic layout the first segment starts at point p - 1, and the last one wraps
        // round to the beginning of the list.
        for (int u = 0; u <= p; ++u) b[u] = &P[wrap(p - 1 + s * p + u, nW)];
        elevateSegment(E, b, A);
    }
    const int total = S * ph;
    std::vector<Na3DHPoint> out;
    // Putting the last ph - 1 points first places the start of segment 0 at index ph - 1, the same
    // layout that was read above with p - 1.
    for (int i = total - ph + 1; i <= total - 1; ++i) out.push_back(E[i]);
    for (int i = 0; i <= total - ph; ++i) out.push_back(E[i]);
    const std::vector<double>& KW = W.getKnots();
    std::vector<double> K;
    for (int idx = 0; idx < static_cast<int>(KW.size()) - 1; idx += p)
        for (int c = 0; c < ph; ++c) K.push_back(KW[idx]);
    // One closing knot brings the total to (S + 2) * ph + 1, which is the n' + 2ph + 1 knots a
    // closed curve of S * ph points needs.
    K.push_back(K.back() + (K[ph] - K[0]));
    return curve.setData(K, out, ph, true);
}

}  // namespace

bool elevateCurveDegree(Na3DNurbsCurve& curve, int t) {
    if (t < 1 || curve.getDegree() == 0) return false;
    return curve.isClosed() ? elevateClosed(curve, t) : elevateOpen(curve, t);
}

bool elevateSurfaceDegree(Na3DNurbsSurface& surface, int t, int dir) {
    if (t < 1 || surface.isEmpty()) return false;
    NaSurfaceLines lines(surface, dir);
    for (Na3DNurbsCurve& c : lines.curves())
        if (!elevateCurveDegree(c, t)) return false;
    return lines.store(surface);
}

}  // namespace NaCurveSurfaceOps
