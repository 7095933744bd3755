// Splitting curves at break points, opening closed curves, Bezier pieces and knot unification of
// several curves.

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaNurbsDetail.h"

namespace NaCurveSurfaceOps {

using NaNurbsDetail::wrap;

namespace {

// Makes the seam knot of a closed working curve a knot of full multiplicity, keeping the seam
// where it was (when the curve stays closed).
void raiseSeam(Na3DNurbsCurve& W) {
    const int p = W.getDegree();
    // The knot is read and raised after the seam has moved. A single knot of a cubic needs p - m =
    // 2 insertions.
    shiftClosedCurveSeam(W, 1);
    const double v = W.getKnots()[p + 1];
    const int m = W.getKnotMultiplicity(v);
    if (m < p) insertCurveKnot(W, v, p - m);
    if (W.isClosed()) shiftClosedCurveSeam(W, 0);
}

// Builds the knots of an open piece that starts at 0. a must be the last copy of the starting knot
// and b the first copy of the ending one; the p knots added on either side then make p + 1 copies.
// From 0, 0, 0, 1, 1, 2, 2, 2 with p = 2, a = 4 and b = 5 give 0, 0, 0, 1, 1, 1.
std::vector<double> pieceKnots(const std::vector<double>& U, int p, int a, int b) {
    std::vector<double> K(p, 0.0);
    for (int k = a; k <= b; ++k) K.push_back(U[k] - U[a]);
    const double last = K.back();
    for (int k = 0; k < p; ++k) K.push_back(last);
    return K;
}

}  // namespace

// cuts are ascending indexes into the knots of curve, between its first and last range knot. The
// pieces are appended as new objects that the caller must delete. Cuts out of range or out of
// order append nothing. Two cuts give three pieces of an open curve, and two of a closed one.
void splitCurveAtKnots(std::vector<Na3DNurbsCurve*>& pieces, const std::vector<int>& cuts,
                       const Na3DNurbsCurve& curve) {
    const int p = curve.getDegree();
    const int N0 = curve.getKnotCount();
    if (p == 0 || cuts.empty()) return;
    for (size_t i = 0; i < cuts.size(); ++i) {
        if (cuts[i] < p || cuts[i] > N0 - p - 1) return;  // not a break point
        if (i > 0 && cuts[i] <= cuts[i - 1]) return;      // not ascending
    }
    const std::vector<double>& K0 = curve.getKnots();
    Na3DNurbsCurve W = curve;
    // Raising the seam can shift the knot values of W. offset carries that shift, so that cut
    // values read from the original knots still match.
    double offset = 0.0;
    const double origin = W.getKnots()[0];
    const bool closed = curve.isClosed();
    const bool seamCut = closed && cuts[0] == p;

    // Raise every cut to full multiplicity.
    for (size_t ci = 0; ci < cuts.size(); ++ci) {
        // A cut at the seam comes first, since the cuts ascend, so offset is known before the
        // others are looked up.
        if (ci == 0 && seamCut) {
            raiseSeam(W);
            offset = W.getKnots()[0] - origin;
        } else {
            const double v = K0[cuts[ci]] + offset;
            const int m = W.getKnotMultiplicity(v);
            // With p copies of its knot the curve passes through a control point at the cut, where
            // it can be divided without changing its shape.
            if (m < p) insertCurveKnot(W, v, p - m);
        }
    }

    // Locate the cuts in the working curve.
    const std::vector<double>& U = W.getKnots();
    const int N = W.getKnotCount();
    const int n = W.getControlPointCount();
    std::vector<int> starts, ends;
    size_t g = 0;
    // Insertions have moved the indexes, so the cuts are found again by value. For each, starts
    // gets the first copy of its knot and ends the control point the curve passes through there.
    for (int i = p; i < N - p && g < cuts.size();) {
        if (std::fabs(U[i] - (K0[cuts[g]] + offset)) < 1e-9) {
            int s = i;
            // At the start of the range, copies of the knot may lie before index p.
            if (i == p)
                while (s > 0 && std::fabs(U[s - 1] - U[i]) < 1e-9) --s;
            starts.push_back(s);
            ends.push_back(s - 1);
            ++g;
            // Steps over the p copies of the cut just found.
            i = (i == p) ? p + 1 : i + p;
        } else {
            ++i;
        }
    }
    if (starts.empty()) return;
    const std::vector<Na3DHPoint>& P = W.getHControlPoints();
    auto emit = [&](const std::vector<double>& K, int c1, int c2) {
        std::vector<Na3DHPoint> pts;
        for (int c = c1; c <= c2; ++c) pts.push_back(P[wrap(c, n)]);
        pieces.push_back(new Na3DNurbsCurve(K, pts, p, false));
    };
    const size_t cnt = starts.size();
    if (!closed) emit(pieceKnots(U, p, p, starts[0]), 0, ends[0]);
    // Neighbouring pieces both contain the control point at the cut between them.
    for (size_t k = 0; k + 1 < cnt; ++k)
        emit(pieceKnots(U, p, starts[k] + p - 1, starts[k + 1]), ends[k], ends[k + 1]);
    if (!closed) {
        emit(pieceKnots(U, p, starts[cnt - 1] + p - 1, N - p - 1), ends[cnt - 1], n - 1);
        return;
    }
    // Closed: the piece from the last cut across the seam to the first cut.
    const int a = starts[cnt - 1] + p - 1;
    std::vector<double> K(p, 0.0);
    for (int k = a; k <= N - p - 1; ++k) K.push_back(U[k] - U[a]);
    // Continues the values across the seam: U[p] is the same place as the end of the range, so the
    // loop goes on from p + 1.
    const double shift = K.back() - U[p];
    for (int k = p + 1; k <= starts[0]; ++k) K.push_back(U[k] + shift);
    const double last = K.back();
    for (int k = 0; k < p; ++k) K.push_back(last);
    std::vector<Na3DHPoint> pts;
    // A full circle from makeArcCurve, cut at knot 4 only, gives control points 3 to 7 and then 0
    // to 3. These nine points go with twelve knots and form one open piece.
    for (int c = ends[cnt - 1]; c <= n - 1; ++c) pts.push_back(P[wrap(c, n)]);
    for (int c = 0; c <= ends[0]; ++c) pts.push_back(P[wrap(c, n)]);
    if (static_cast<int>(pts.size()) >= p + 1)
        pieces.push_back(new Na3DNurbsCurve(K, pts, p, false));
}

// Makes the closed curve an open one that starts and ends at the old seam, with its range moved to
// start at 0. The work is done on a copy, and curve is written at the end.
bool openClosedCurve(Na3DNurbsCurve& curve) {
    if (!curve.isClosed() || curve.getDegree() == 0) return false;
    const int p = curve.getDegree();
    Na3DNurbsCurve W = curve;
    raiseSeam(W);
    if (!W.isClosed()) return false;
    const std::vector<Na3DHPoint>& P = W.getHControlPoints();
    const std::vector<double>& U = W.getKnots();
    const int n = W.getControlPointCount();
    const int N = W.getKnotCount();
    if (n < p) return false;
    std::vector<Na3DHPoint> pts;
    // The raised seam has its p copies from knot p on, so the curve passes through control point p
    // - 1 there. That point begins and ends the open curve, making n + 1 points in all.
    for (int i = p - 1; i <= n - 1; ++i) pts.push_back(P[i]);
    for (int i = 0; i <= p - 1; ++i) pts.push_back(P[i]);
    std::vector<double> K;
    // 2 * p - 1 is the last copy of the seam knot; p more copies at each end give the open curve
    // its full end multiplicity.
    for (int i = 2 * p - 1; i <= N - p - 1; ++i) K.push_back(U[i]);
    std::vector<double> out(p, K.front());
    out.insert(out.end(), K.begin(), K.end());
    for (int i = 0; i < p; ++i) out.push_back(K.back());
    const double k0 = K.front();
    for (double& v : out) v -= k0;
    return curve.setData(out, pts, p, false);
}

// ---- Bezier pieces -----------------------------------------------------------------------------

bool elevateBezierDegree(std::vector<Na3DHPoint>& out, const std::vector<Na3DHPoint>& poly, int q) {
    if (poly.empty()) return false;
    const int c = static_cast<int>(poly.size()) - 1;
    // The degree must really rise; an equal degree is refused as well.
    if (q <= c) return false;
    const int t = q - c;
    // out is cleared before poly is read, so the two must not be the same vector.
    out.clear();
    out.push_back(poly[0]);
    for (int i = 1; i <= q - 1; ++i) {
        Na3DHPoint acc(0, 0, 0, 0);
        // Mixes the old points with weights that add up to 1. Raising degree 2 to 3 makes the
        // first inner point 1/3 of poly[0] plus 2/3 of poly[1].
        for (int j = std::max(0, i - t); j <= std::min(c, i); ++j) {
            // The product is formed in long long, where it has more room than in int.
            const double f =
                static_cast<double>(static_cast<long long>(binomialCoefficient(t, i - j)) *
                                    binomialCoefficient(c, j)) /
                binomialCoefficient(q, i);
            acc = acc + f * poly[j];
        }
        out.push_back(acc);
    }
    out.push_back(poly[c]);
    return true;
}

// Takes out segments that have shrunk to a point, along with their share of the parameter range. A
// segment can go only if both its ends are knots of full multiplicity, so that its neighbours
// don't depend on it. If too few points would remain, it returns false with the curve unchanged.
bool removeCollapsedBezierSegments(Na3DNurbsCurve& curve) {
    const int p = curve.getDegree();
    if (p == 0) return false;
    const std::vector<double>& U = curve.getKnots();
    const std::vector<Na3DHPoint>& P = curve.getHControlPoints();
    const int n = curve.getControlPointCount();
    const int nc = curve.getKnotCount() - p - 1;
    const bool closed = curve.isClosed();
    auto fullBreak = [&](int j) {
        for (int k = j + 1; k <= j + p - 1; ++k)
            if (k >= static_cast<int>(U.size()) || U[k] - U[j] > 1e-9) return false;
        return true;
    };
    // A segment whose points are one control point (NaNurbsDetail::sameHPoint) has collapsed.
    const double unit = NaNurbsDetail::controlPointsUnit(P);
    auto collapsed = [&](int g) {
        for (int k = 1; k <= p; ++k)
            if (!NaNurbsDetail::sameHPoint(P[wrap(g, n)], P[wrap(g + k, n)], unit)) return false;
        return true;
    };
    std::vector<Na3DHPoint> kept;
    std::vector<double> rec;
    kept.reserve(P.size());
    rec.reserve(U.size());
    // Sum of the widths removed so far, as a negative number; later knots move down by it, so no
    // gap is left.
    double sigma = 0.0;
    if (!closed) {
        std::vector<bool> flag(nc + 1, false);
        for (int j = 1; j <= nc - 1; ++j) flag[j] = fullBreak(j);
        flag[nc] = true;
        int j = 1;
        while (j <= nc - 1) {
            const int g = j - 1;
            // With p = 2, the knots 0, 0, 0, 1, 1, 2, 2, 2 and the last three points equal, j = 3
            // drops the second segment and sigma becomes -1. P[0], P[1] and P[4] remain, with the
            // knots 0, 0, 0, 1, 1, 1.
            if (j + p <= nc && flag[j] && flag[j + p] && g + p < n && collapsed(g)) {
                sigma -= U[j + p] - U[j];
                j += p;
            } else {
                kept.push_back(P[g]);
                rec.push_back(U[j] + sigma);
                ++j;
            }
        }
        kept.push_back(P[nc - 1]);
        rec.push_back(U[nc] + sigma);
        if (static_cast<int>(kept.size()) <= p) return false;
        std::vector<double> K;
        K.reserve(rec.size() + static_cast<size_t>(p) + 1);
        // rec starts at the second knot, so one copy in front and p behind complete the end knots.
        K.push_back(rec.front());
        K.insert(K.end(), rec.begin(), rec.end());
        for (int k = 0; k < p; ++k) K.push_back(rec.back());
        return curve.setData(std::move(K), std::move(kept), p, false);
    }
    std::vector<bool> flag(nc + 1, false);
    for (int j = p; j <= nc - 1; ++j) flag[j] = fullBreak(j);
    // The end of the range is the seam again, so it is a full break exactly when the start is one.
    flag[nc] = flag[p];
    int j = p;
    while (j <= nc - 1) {
        // In a closed curve the range starts at knot p, and the points are numbered from there.
        const int g = j - p;
        if (j + p <= nc && flag[j] && flag[j + p] && collapsed(g)) {
            sigma -= U[j + p] - U[j];
            j += p;
        } else {
            kept.push_back(P[wrap(g, n)]);
            rec.push_back(U[j] + sigma);
            ++j;
        }
    }
    rec.push_back(U[nc] + sigma);
    // This also ensures that rec has the p intervals that are read from each end below.
    if (static_cast<int>(kept.size()) <= p) return false;
    const int m = static_cast<int>(rec.size());
    std::vector<double> K;
    // p leading knots repeating the last p intervals, then the record, then p trailing knots
    // repeating the first p intervals.
    std::vector<double> lead(p);
    double v = rec[0];
    for (int c = 0; c < p; ++c) {
        // For p = 1 and rec 0, 1, 3, the last interval of 2 puts -2 in front, and the first
        // interval of 1 puts 4 behind.
        v -= rec[m - 1 - c] - rec[m - 2 - c];
        lead[p - 1 - c] = v;
    }
    K.reserve(rec.size() + 2 * static_cast<size_t>(p));
    K = lead;
    K.insert(K.end(), rec.begin(), rec.end());
    for (int c = 0; c < p; ++c) K.push_back(K.back() + (rec[c + 1] - rec[c]));
    return curve.setData(std::move(K), std::move(kept), p, true);
}

// For each knot vector, appends to out the knots it lacks to match the others once their ranges
// are scaled to 0..1. The vectors must belong to curves of the same degree p. A vector that is too
// short or has an empty range fails before out is touched.
bool collectKnotsToUnifyCurves(std::vector<std::vector<double>>& out,
                               const std::vector<std::vector<double>>& kv, int p) {
    double W = 0.0;
    for (const std::vector<double>& K : kv) {
        const int N = static_cast<int>(K.size());
        if (N < 2 * p + 2) return false;
        const double w = K[N - p - 1] - K[p];
        if (w < 1e-9) return false;
        W = std::max(W, w);
    }
    const double eps = 1.0000000000000002e-10 / W;
    const size_t C = kv.size();
    std::vector<int> cursor(C, p + 1);
    std::vector<double> merged;
    auto norm = [&](size_t i, int k) {
        const std::vector<double>& K = kv[i];
        const int N = static_cast<int>(K.size());
        return (K[k] - K[p]) / (K[N - p - 1] - K[p]);
    };
    // Merges the inner knots by taking the smallest one left in each round. A cursor moves by one
    // at most per round, so a double knot in one curve stays double in merged.
    for (;;) {
        double m = 1e18;
        bool any = false;
        for (size_t i = 0; i < C; ++i) {
            const int L = static_cast<int>(kv[i].size()) - p - 2;
            if (cursor[i] <= L) {
                any = true;
                m = std::min(m, norm(i, cursor[i]));
            }
        }
        if (!any) break;
        for (size_t i = 0; i < C; ++i) {
            const int L = static_cast<int>(kv[i].size()) - p - 2;
            if (cursor[i] <= L && norm(i, cursor[i]) < m + eps) ++cursor[i];
        }
        merged.push_back(m);
    }
    for (size_t i = 0; i < C; ++i) {
        const std::vector<double>& K = kv[i];
        const int N = static_cast<int>(K.size());
        const int L = N - p - 2;
        const double w = K[N - p - 1] - K[p];
        std::vector<double> add;
        int u = p + 1;
        size_t k = 0;
        while (k < merged.size()) {
            // Scales the merged knot back to this curve's own range. With ranges 0..2 and 0..1 and
            // inner knots 1 and 0.25, merged is 0.25, 0.5; the first curve lacks 0.5, and so does
            // the second.
            const double M = merged[k] * w + K[p];
            // The curve's own inner knots are used up, so the rest of merged is missing from it.
            if (u > L) {
                add.push_back(M);
                ++k;
            } else if (std::fabs(K[u] - M) < eps) {
                ++u;
                ++k;
            } else if (M < K[u]) {
                add.push_back(M);
                ++k;
            } else {
                // The curve's own knot lies below M, so M is compared with the next one.
                ++u;
            }
        }
        out.push_back(add);
    }
    return true;
}

}  // namespace NaCurveSurfaceOps

// ---- Surface split ---------------------------------------------------------------------------

#include "nurbs/NaSurfaceLines.h"

namespace NaCurveSurfaceOps {

// dir 1 cuts along u, another value along v. The pieces are appended as new surfaces that the
// caller must delete.
void splitSurfaceAtKnots(std::vector<Na3DNurbsSurface*>& pieces, const std::vector<int>& cuts,
                         const Na3DNurbsSurface& surface, int dir) {
    if (surface.isEmpty() || cuts.empty()) return;
    // Every control line of the cut direction carries the same knots, so cutting each line as a
    // curve and regrouping the line pieces cuts the surface.
    NaSurfaceLines lines(surface, dir);
    if (!lines.valid()) return;
    std::vector<std::vector<Na3DNurbsCurve*>> linePieces;
    size_t count = 0;
    bool consistent = true;
    for (const Na3DNurbsCurve& line : lines.curves()) {
        std::vector<Na3DNurbsCurve*> out;
        splitCurveAtKnots(out, cuts, line);
        if (linePieces.empty()) count = out.size();
        // Lines that split into different numbers of pieces can't be regrouped; in that case no
        // surface is appended.
        consistent = consistent && out.size() == count;
        linePieces.push_back(out);
    }
    const bool u = dir == 1;
    // The direction that is not cut keeps its knots, degree and closed flag in the pieces.
    const int o = u ? 2 : 1;
    if (consistent) {
        const size_t L = linePieces.size();
        for (size_t k = 0; k < count; ++k) {
            const Na3DNurbsCurve& first = *linePieces[0][k];
            const int len = first.getControlPointCount();
            const int nu = u ? len : static_cast<int>(L);
            const int nv = u ? static_cast<int>(L) : len;
            std::vector<Na3DHPoint> net(static_cast<size_t>(nu) * nv);
            bool ok = true;
            for (size_t l = 0; l < L && ok; ++l) {
                const std::vector<Na3DHPoint>& pts = linePieces[l][k]->getHControlPoints();
                if (static_cast<int>(pts.size()) != len) {
                    ok = false;
                    break;
                }
                for (int i = 0; i < len; ++i) {
                    const int iu = u ? i : static_cast<int>(l);
                    const int iv = u ? static_cast<int>(l) : i;
                    // Line l becomes a row of the net when cutting along u and a column when
                    // cutting along v; u runs fastest in the index.
                    net[iu + static_cast<size_t>(iv) * nu] = pts[i];
                }
            }
            if (!ok) {
                // An empty surface holds the place, so that later pieces keep their position in
                // the list.
                pieces.push_back(new Na3DNurbsSurface());
                continue;
            }
            const std::vector<double>& kc = first.getKnots();
            const std::vector<double>& ko = surface.getKnots(o);
            if (u) {
                // A piece is open in the direction of the cut, even when the surface was closed
                // there.
                pieces.push_back(new Na3DNurbsSurface(kc, ko, nu, nv, net, first.getDegree(),
                                                      surface.getDegree(o), false,
                                                      surface.isClosed(o), true, 0.1));
            } else {
                pieces.push_back(new Na3DNurbsSurface(ko, kc, nu, nv, net, surface.getDegree(o),
                                                      first.getDegree(), surface.isClosed(o), false,
                                                      true, 0.1));
            }
        }
    }
    // The line pieces belong to this function and are deleted even when they could not be
    // regrouped.
    for (auto& v : linePieces)
        for (Na3DNurbsCurve* c : v) delete c;
}

}  // namespace NaCurveSurfaceOps
