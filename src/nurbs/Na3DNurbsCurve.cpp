/*
 * Evaluates, edits, reverses and samples a rational curve in space. Evaluation goes through
 * evalHomogeneous, and the Cartesian methods then divide by the weight or apply the quotient rule.
 * The cached box is refreshed when the data is replaced or assigned, while point edits and
 * transform leave it to a later recalcBoundingBox. The sampler splits the curve at multiple knots,
 * refines each piece by angle and then thins the result. The knot reversal is a free function so
 * that surfaces can use it too.
 */
#include "nurbs/Na3DNurbsCurve.h"

#include <utility>

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "nurbs/NaKnotBasis.h"
#include "nurbs/NaNurbsDetail.h"

using namespace NaCurveSurfaceOps;
using NaNurbsDetail::load;
using NaNurbsDetail::wrap;

Na3DNurbsCurve::Na3DNurbsCurve() {
    recalcBoundingBox();
}

Na3DNurbsCurve::Na3DNurbsCurve(const std::vector<double>& knots,
                               const std::vector<Na3DHPoint>& points, int degree, bool closed,
                               bool enforceSpacing, double minSpacing)
    : NaNurbsCurveData(knots, points, degree, closed, enforceSpacing, minSpacing) {
    recalcBoundingBox();
}

// The figure base is default constructed, so only the curve data comes from the other curve.
// Assignment likewise leaves the figure part alone.
Na3DNurbsCurve::Na3DNurbsCurve(const Na3DNurbsCurve& other)
    : Na3DFigure(), NaNurbsCurveData(other) {
    recalcBoundingBox();
}

Na3DNurbsCurve& Na3DNurbsCurve::operator=(const Na3DNurbsCurve& other) {
    if (this == &other) return *this;
    NaNurbsCurveData::operator=(other);
    recalcBoundingBox();
    return *this;
}

Na3DNurbsCurve::~Na3DNurbsCurve() = default;

bool Na3DNurbsCurve::setData(const std::vector<double>& knots,
                             const std::vector<Na3DHPoint>& points, int degree, bool closed,
                             bool enforceSpacing, double minSpacing) {
    if (!replaceData(knots, points, degree, closed, enforceSpacing, minSpacing)) return false;
    recalcBoundingBox();
    return true;
}

bool Na3DNurbsCurve::setData(std::vector<double>&& knots, std::vector<Na3DHPoint>&& points,
                             int degree, bool closed, bool enforceSpacing, double minSpacing) {
    if (!replaceData(std::move(knots), std::move(points), degree, closed, enforceSpacing,
                     minSpacing))
        return false;
    // The box is computed from the stored points, since the arguments may have been moved from.
    recalcBoundingBox();
    return true;
}

int Na3DNurbsCurve::getKnotMultiplicity(double t) const {
    const int p = m_degree;
    const int N = getKnotCount();
    const int i = findKnotSpan(t, m_knots, p);
    if (p == 0 || i < 1) return 0;
    // Here the run of equal knots lies at and below the span index and is counted downwards: with
    // knots i-2, i-1 and i equal to t, j stops at i-3 and the result is 3.
    if (std::fabs(t - m_knots[i - 1]) < NaEpsilon) {
        int j = i;
        while (j > 0 && std::fabs(m_knots[j] - t) < NaEpsilon) --j;
        return i - j;
    }
    // Otherwise t may lie within NaEpsilon below the next knot; that run is counted upwards from i
    // + 1 and stops before index N - p.
    if (i + 1 >= N || std::fabs(t - m_knots[i + 1]) > NaEpsilon) return 0;
    int j = i + 2;
    while (j < N - p && std::fabs(m_knots[j] - t) < NaEpsilon) ++j;
    return j - (i + 1);
}

// The pointer refers into the point vector, so replacing the data or reversing a closed curve
// invalidates it. Writing through it does not refresh the box.
Na3DHPoint* Na3DNurbsCurve::getHControlPointPtr(unsigned i) {
    return i < m_points.size() ? &m_points[i] : nullptr;
}

bool Na3DNurbsCurve::getWeight(double& w, unsigned i) const {
    if (i >= m_points.size()) return false;
    w = NaNurbsDetail::weight(m_points[i]);
    return true;
}

bool Na3DNurbsCurve::getControlPoint(Na3DPoint& p, unsigned i) const {
    if (i >= m_points.size()) return false;
    double a[4];
    load(m_points[i], a);
    if (std::fabs(a[3]) < NaEpsilon) return false;
    p = Na3DPoint(a[0] / a[3], a[1] / a[3], a[2] / a[3]);
    return true;
}

// Keeps the weight and stores the coordinates multiplied by it; non-finite coordinates are
// refused.
bool Na3DNurbsCurve::setControlPoint(const Na3DPoint& p, unsigned i) {
    if (i >= m_points.size() || !NaNurbsDetail::isFinite(p.x, p.y, p.z)) return false;
    const double w = NaNurbsDetail::weight(m_points[i]);
    m_points[i] = Na3DHPoint(w * p.x, w * p.y, w * p.z, w);
    return true;
}

bool Na3DNurbsCurve::evalHomogeneous(double* out, double t, int k) const {
    return NaNurbsDetail::evalCurveHomogeneous<4>(out, t, k, m_knots, m_points, m_degree);
}

// The parameter is passed on as given, without the clamp the 2D curve applies.
bool Na3DNurbsCurve::getHPoint(Na3DHPoint& p, double t) const {
    double h[4];
    if (!evalHomogeneous(h, t, 0)) return false;
    p = NaNurbsDetail::makeH(h);
    return true;
}

bool Na3DNurbsCurve::getPoint(Na3DPoint& p, double t) const {
    double h[4];
    if (!evalHomogeneous(h, t, 0)) return false;
    if (std::fabs(h[3]) < NaEpsilon) return false;
    p = Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return true;
}

// Differentiates the weighted coordinates and the weight themselves, without dividing. The orders
// are stored four values apart, so order k starts at 4k.
bool Na3DNurbsCurve::getDerivative(Na3DHPoint& d, double t, int k) const {
    if (k < 0 || k > m_degree) return false;
    std::vector<double> h(static_cast<size_t>(k + 1) * 4);
    if (!evalHomogeneous(h.data(), t, k)) return false;
    d = NaNurbsDetail::makeH(&h[static_cast<size_t>(k) * 4]);
    return true;
}

// The caller provides room for k + 1 points, filled with orders 0 to k; nothing is written on
// failure.
bool Na3DNurbsCurve::getCartesianDerivatives(Na3DPoint* ders, double t, int k) const {
    if (k < 0 || k > m_degree) return false;
    double hBuf[4 * 8], cBuf[3 * 8];
    std::vector<double> hHeap, cHeap;
    double* h = hBuf;
    double* c = cBuf;
    // The stack buffers hold orders 0 to 7, so only higher orders allocate memory.
    if (k + 1 > 8) {
        hHeap.resize(static_cast<size_t>(k + 1) * 4);
        cHeap.resize(static_cast<size_t>(k + 1) * 3);
        h = hHeap.data();
        c = cHeap.data();
    }
    if (!evalHomogeneous(h, t, k) || !NaNurbsDetail::rationalDerivatives<4>(c, h, k)) return false;
    for (int m = 0; m <= k; ++m) ders[m] = Na3DPoint(c[m * 3], c[m * 3 + 1], c[m * 3 + 2]);
    return true;
}

bool Na3DNurbsCurve::getCartesianDerivative(Na3DPoint& d, double t, int k) const {
    if (k < 0 || k > m_degree) return false;
    // getCartesianDerivatives writes all orders up to k, so a full buffer is needed even though
    // only the last is returned.
    Na3DPoint stackBuf[8];
    std::vector<Na3DPoint> heap;
    Na3DPoint* ders = stackBuf;
    if (k + 1 > 8) {
        heap.resize(static_cast<size_t>(k + 1));
        ders = heap.data();
    }
    if (!getCartesianDerivatives(ders, t, k)) return false;
    d = ders[k];
    return true;
}

void Na3DNurbsCurve::recalcBoundingBox() {
    NaNurbsDetail::controlPointBox(m_points, m_box);
}

void Na3DNurbsCurve::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                    double& minY, double& minZ) const {
    NaNurbsDetail::readBox(m_box, m_points.empty(), maxX, maxY, maxZ, minX, minY, minZ);
}

// Computes the box of the transformed control points afresh; neither the curve nor its cached box
// changes.
void Na3DNurbsCurve::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                    double& minY, double& minZ, const Na3DTMatrix& m) const {
    NaNurbsDetail::controlPointBox(m_points, m, maxX, maxY, maxZ, minX, minY, minZ);
}

// Only the control points change; the knots, and with them the parameter range, stay the same.
bool Na3DNurbsCurve::transform(const Na3DTMatrix& m) {
    NaNurbsDetail::transformControlPoints(m_points, m);
    return true;
}

namespace NaNurbsDetail {

// Reversed knot vector of one curve or surface direction (shared with the surface).
void reverseKnots(std::vector<double>& knots, int p, bool closed) {
    const int N = static_cast<int>(knots.size());
    if (N < 2) return;
    std::vector<double> out(N);
    if (!closed) {
        // The intervals are added up from the far end, starting at 0 whatever the first knot was:
        // {0, 0, 1, 3, 3} becomes {0, 0, 2, 3, 3}.
        out[0] = 0.0;
        for (int i = 1; i < N; ++i) out[i] = out[i - 1] + (knots[N - i] - knots[N - i - 1]);
    } else {
        // One period of intervals, read backwards, continued periodically at both ends.
        std::vector<double> d;
        // Takes N - 1 - 2p intervals. For p = 2 and N = 9 these are 4, and with p more at each end
        // they make 8 intervals, which is 9 knots again.
        for (int i = N - 2; i >= 2 * p; --i) d.push_back(knots[i] - knots[i - 1]);
        const int m = static_cast<int>(d.size());
        if (m == 0) return;
        std::vector<double> seq;
        // The last p intervals of the reversed period go in front and the first p behind, so the
        // knots stay periodic.
        for (int i = m - p; i < m; ++i) seq.push_back(d[wrap(i, m)]);
        seq.insert(seq.end(), d.begin(), d.end());
        for (int i = 0; i < p; ++i) seq.push_back(d[wrap(i, m)]);
        out.assign(1, 0.0);
        for (double s : seq) {
            if (static_cast<int>(out.size()) == N) break;
            out.push_back(out.back() + s);
        }
        while (static_cast<int>(out.size()) < N) out.push_back(out.back());
    }
    knots.swap(out);
}

}  // namespace NaNurbsDetail

// The points are only reordered, so the cached box remains valid.
void Na3DNurbsCurve::reverse() {
    const int N = getKnotCount();
    const int n = getControlPointCount();
    if (m_degree == 0 || N < 2 || n == 0) return;
    NaNurbsDetail::reverseKnots(m_knots, m_degree, m_closed);
    if (!m_closed) {
        std::reverse(m_points.begin(), m_points.end());
    } else {
        std::vector<Na3DHPoint> pts;
        pts.reserve(n);
        // The periodic order needs an offset as well as a reversal. With degree 3 and 6 points the
        // indices run 4, 3, 2, 1, 0 and then wrap to 5.
        for (int j = 0; j < n; ++j) pts.push_back(m_points[wrap(2 * m_degree - 2 - j, n)]);
        m_points.swap(pts);
    }
}

// Appends to the three outputs without clearing them, one entry in each per kept point. maxAngle
// is in radians.
bool Na3DNurbsCurve::sampleByAngle(std::vector<Na3DPoint>& points, std::vector<double>& params,
                                   std::vector<bool>& breaks, double maxAngle) const {
    if (maxAngle < NaEpsilon || m_degree == 0) return false;
    // Angles are compared by cosine, so a value below c means a turn larger than maxAngle.
    const double c = std::cos(maxAngle);
    const int p = m_degree;
    const int N = getKnotCount();
    const std::vector<double>& U = m_knots;

    // Pieces between knots of multiplicity two or more.
    std::vector<double> brk = {U[p]};
    std::vector<int> starts = {p};
    std::vector<int> ends;
    bool run = false;
    for (int i = p + 1; i <= N - p - 1; ++i) {
        const double d = (i + 1 < N) ? U[i + 1] - U[i] : 0.0;
        if (run) {
            if (d > NaEpsilon) {
                run = false;
                starts.push_back(i);
            }
        } else if (d < NaEpsilon) {
            run = true;
            brk.push_back(U[i]);
            ends.push_back(i);
        }
    }
    // Without a multiple knot at the range end (a closed curve with simple knots) the range end
    // still closes the last piece.
    if (ends.size() < starts.size()) {
        brk.push_back(U[N - p - 1]);
        ends.push_back(N - p - 1);
    }
    const size_t pieces = std::min(ends.size(), starts.size());
    if (pieces == 0) return false;

    struct Sample {
        double t;
        Na3DPoint pt;
        bool flag;
    };
    auto eval = [&](double t) {
        Na3DPoint q;
        getPoint(q, t);
        return q;
    };
    std::vector<Sample> seeds;
    for (size_t m = 0; m < pieces; ++m) {
        const int spanCount = ends[m] - starts[m];
        // More spans or a higher degree give more seeds: a cubic piece of one span gets 3 steps,
        // one of four spans gets 6.
        const int q = std::max(1, p + spanCount - 1);
        const double b0 = brk[m], b1 = brk[m + 1];
        // Only the last piece adds its end point, because the end of any other piece is the first
        // seed of the next.
        const int last = (m + 1 == pieces) ? q : q - 1;
        for (int s = 0; s <= last; ++s) {
            // The last step uses b1 itself, so rounding cannot move the end of the curve.
            const double t = (s == q) ? b1 : b0 + s * (b1 - b0) / q;
            seeds.push_back({t, eval(t), s == 0});
        }
    }
    // Seeds that start a piece are flagged already; this marks the curve's end too, and flagged
    // points survive the thinning.
    seeds.back().flag = true;

    // Lengths below these are too short to turn: NaEpsilon (and 1e-4 beside the end of a chord)
    // for a curve of 1 to 1024 units, the same share of a smaller or larger one.
    const double unit = NaNurbsDetail::controlPointsUnit(m_points);
    const double shortest = NaEpsilon * unit, shortBesideEnd = 1e-4 * unit;

    // Refine each seed segment by halving while the chord turns too far from the curve.
    std::vector<Sample> poly;
    // Compares the directions from both ends to the middle point with the chord. For ends (0, 0,
    // 0) and (2, 0, 0) and middle (1, 0.2, 0) the cosine is about 0.981; at maxAngle 0.1 the limit
    // is about 0.995, so both halves are split again.
    std::function<void(const Sample&, const Sample&, int)> refine =
        [&](const Sample& U0, const Sample& V0, int depth) {
            // Bounds the recursion where halving never brings the angle under the limit.
            if (depth > 60) return;
            const double tm = 0.5 * (U0.t + V0.t);
            const Na3DPoint M = eval(tm);
            const Na3DPoint chord = V0.pt - U0.pt;
            const double cl = chord.length();
            // A chord this short has no usable direction to compare with.
            if (cl < shortest) return;
            const Sample mid{tm, M, false};
            const Na3DPoint dU = M - U0.pt;
            const double dUl = dU.length();
            const bool left = dUl >= shortest && dotProduct(dU, chord) / (dUl * cl) < c;
            const Na3DPoint dV = M - V0.pt;
            const double dVl = dV.length();
            // dV points back against the chord, hence the minus sign.
            const bool right = dVl >= shortBesideEnd && -dotProduct(dV, chord) / (dVl * cl) < c;
            if (!left && !right) return;
            // Left half, middle, right half: this order keeps poly sorted by parameter.
            if (left) refine(U0, mid, depth + 1);
            poly.push_back(mid);
            if (right) refine(mid, V0, depth + 1);
        };
    for (size_t s = 0; s + 1 < seeds.size(); ++s) {
        poly.push_back(seeds[s]);
        refine(seeds[s], seeds[s + 1], 0);
    }
    poly.push_back(seeds.back());

    // Thin points that a straight chord replaces within the angle.
    const size_t L = poly.size();
    std::vector<bool> keep(L, false);
    keep[0] = true;
    if (L >= 3) {
        // r is the last kept point. Point X can go when the chord from r to X + 1 stays within the
        // angle of both legs it would replace.
        size_t r = 0;
        for (size_t X = 1; X + 1 < L; ++X) {
            bool k = false;
            if (poly[X].flag) {
                k = true;
            } else {
                const Na3DPoint o = poly[X].pt - poly[r].pt;
                const Na3DPoint mm = poly[X + 1].pt - poly[r].pt;
                const Na3DPoint e = poly[X + 1].pt - poly[X].pt;
                const double ol = o.length(), ml = mm.length(), el = e.length();
                // A point practically on top of the last kept one is dropped.
                if (ol < shortest || ml < shortest) {
                    k = false;
                } else if (el < shortest || dotProduct(o, mm) / (ol * ml) < c ||
                           dotProduct(e, mm) / (el * ml) < c) {
                    // Covers a turn that is too large and a next point too close to X to give a
                    // direction.
                    k = true;
                } else if (X == L - 2) {
                    break;
                } else {
                    // Looks one point further: X is also kept when the curve turns too far just
                    // after X + 1.
                    const Na3DPoint g = poly[X + 2].pt - poly[X].pt;
                    const double gl = g.length();
                    k = gl < shortest || dotProduct(g, e) / (gl * el) < c;
                }
            }
            if (k) {
                keep[X] = true;
                r = X;
            }
        }
    }
    // Both ends are kept in every case, so the samples span the whole range.
    keep[L - 1] = true;
    for (size_t i = 0; i < L; ++i) {
        if (!keep[i]) continue;
        points.push_back(poly[i].pt);
        params.push_back(poly[i].t);
        breaks.push_back(poly[i].flag);
    }
    return true;
}
