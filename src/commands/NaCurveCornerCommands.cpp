// Rounding and chamfering at the partly selected break points of curves and break lines of
// surfaces: the legs on both sides of each selected corner become straight, and the corner
// itself is replaced by the span the corner construction gives (an arc or a straight cut).
#include <algorithm>
#include <cmath>

#include "commands/NaCommandFrame.h"
#include "commands/NaCornerConstruction.h"
#include "commands/NaCurveCommands.h"
#include "commands/NaCurveSurfaceScan.h"
#include "commands/NaNurbsFrame.h"
#include "document/CTalvixDoc.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "nurbs/NaBreakPoints.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaSurfaceLines.h"

using NaBreakPoints::wrapIndex;

// ---- the two corner constructions ---------------------------------------------------------------

namespace {

Na3DHPoint weighted(const Na3DPoint& p, double w) {
    return Na3DHPoint(p.x * w, p.y * w, p.z * w, w);
}

Na3DPoint toCartesian(const Na3DHPoint& p) {
    return Na3DPoint(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

}  // namespace

void NaRoundCorner::tangentPoints(Na3DPoint& t1, Na3DPoint& t2, double& weight, const Na3DPoint& a,
                                  const Na3DPoint& c, const Na3DPoint& b) const {
    Na3DPoint t = a - c, u = b - c;
    // The zero tests of the points' 1e-7 (on the legs and on their cross product) as they stand
    // for a corner of this size.
    const double lt = t.length(), lu = u.length();
    const double same = naLengthTolerance(1e-7, std::max(lt, lu));
    const Na3DPoint zero;
    Na3DPoint e = crossProduct(t, u);
    if (naSameWithin(e, zero, naAreaTolerance(1e-7, std::max(lt, lu)))) {
        // Parallel legs: straight through, the arc shrinks to the corner; folded back, the
        // corner span runs through A, C and B.
        weight = 1.0;
        const bool straight = dotProduct(t, u) < 0;
        t1 = naSameWithin(t, zero, same) ? a : (straight ? c : a);
        t2 = naSameWithin(u, zero, same) ? b : (straight ? c : b);
        return;
    }
    e = e * (m_radius / e.length());
    t = t * (1.0 / lt);
    u = u * (1.0 / lu);
    // d and o point from each leg towards the other, both of the radius' length; the centre lies
    // on both legs moved by them.
    const Na3DPoint d = crossProduct(e, t), o = crossProduct(u, e);
    Na3DPoint centre = c;
    intersectLines(centre, Na3DSegment(c + d, a + d), Na3DSegment(c + o, b + o));
    t1 = centre - d;
    t2 = centre - o;
    weight = dotProduct(naDirection(c - t1, m_radius), naDirection(t2 - t1, m_radius));
}

std::vector<Na3DHPoint> NaRoundCorner::cornerSpan(const Na3DPoint& t1, const Na3DPoint& c,
                                                  double weight, const Na3DPoint& t2, int p) const {
    const std::vector<Na3DHPoint> arc = {weighted(t1, 1.0), weighted(c, weight), weighted(t2, 1.0)};
    if (p <= 2) return arc;
    std::vector<Na3DHPoint> raised;
    NaCurveSurfaceOps::elevateBezierDegree(raised, arc, p);
    return raised;
}

void NaCutCorner::tangentPoints(Na3DPoint& t1, Na3DPoint& t2, double& weight, const Na3DPoint& a,
                                const Na3DPoint& c, const Na3DPoint& b) const {
    const Na3DPoint t = a - c, u = b - c;
    // A leg is none within the points' 1e-7 as it stands for a corner of this size.
    const double lt = t.length(), lu = u.length();
    const double same = naLengthTolerance(1e-7, std::max(lt, lu));
    const Na3DPoint zero;
    t1 = c;
    t2 = c;
    if (!naSameWithin(t, zero, same)) t1 = c + t * (m_distance / lt);
    if (!naSameWithin(u, zero, same)) t2 = c + u * (m_distance / lu);
    weight = 1.0;
}

std::vector<Na3DHPoint> NaCutCorner::cornerSpan(const Na3DPoint& t1, const Na3DPoint&, double,
                                                const Na3DPoint& t2, int p) const {
    std::vector<Na3DHPoint> span;
    for (int h = 0; h <= p; ++h) span.push_back(weighted((t1 * (p - h) + t2 * h) * (1.0 / p), 1.0));
    return span;
}

namespace NaCurveCommands {

std::wstring checkRoundOptions(const NaCornerOptions& o) {
    if (!(o.distance > 0)) return L"半径には、０より大きな値を指定して下さい。";
    return {};
}

std::wstring checkChamferOptions(const NaCornerOptions& o) {
    if (!(o.distance > 0)) return L"距離は、0より大きな値を指定して下さい。";
    return {};
}

namespace {

// ---- one direction: curves, or the rows of one surface direction --------------------------------

// Break points next to a selected one are marked too: their knots get full multiplicity, so
// that every leg beside a corner is one Bézier span between points the curve passes through.
std::vector<bool> cornerMarks(const std::vector<bool>& selected, bool closed) {
    const int N = static_cast<int>(selected.size());
    std::vector<bool> marks = selected;
    auto sel = [&selected](int i) { return selected[static_cast<size_t>(i)]; };
    for (int i = 1; i <= N - 2; ++i)
        if (sel(i - 1) || sel(i + 1)) marks[static_cast<size_t>(i)] = true;
    if (N == 0) return marks;
    if (closed) {
        if (sel(N - 1) || (N > 1 && sel(1))) marks[0] = true;
        if (sel(0) || (N > 1 && sel(N - 2))) marks[static_cast<size_t>(N - 1)] = true;
    } else {
        marks[static_cast<size_t>(N - 1)] = false;
    }
    return marks;
}

// Whether any break point a corner can stand at is selected: the inner ones, and on a closed
// direction the seam and the last one too.
bool hasCornerSelected(const std::vector<bool>& selected, bool closed) {
    const int N = static_cast<int>(selected.size());
    for (int i = 0; i < N; ++i)
        if (selected[static_cast<size_t>(i)] && (closed || (i >= 1 && i <= N - 2))) return true;
    return false;
}

// Counts the knots of K[from .. to - 1] (ascending) within a tolerance of values asked for in
// ascending order, walking the knots once over all the questions.
class KnotCounter {
public:
    KnotCounter(const std::vector<double>& K, double tolerance, int from, int to)
        : m_K(K), m_tolerance(tolerance), m_lo(from), m_hi(from), m_to(std::max(from, to)) {}
    int operator()(double t) {
        while (m_lo < m_to && m_K[static_cast<size_t>(m_lo)] < t - m_tolerance) ++m_lo;
        m_hi = std::max(m_hi, m_lo);
        while (m_hi < m_to && m_K[static_cast<size_t>(m_hi)] <= t + m_tolerance) ++m_hi;
        return m_hi - m_lo;
    }

private:
    const std::vector<double>& m_K;
    double m_tolerance;
    int m_lo, m_hi, m_to;
};

// Number of knots equal to t within NaEpsilon in the index window 1 .. N - p - 1, the way the
// curve counts multiplicities.
int multiplicity(const std::vector<double>& K, int p, double t) {
    return KnotCounter(K, NaEpsilon, 1, static_cast<int>(K.size()) - p)(t);
}

struct Tangents {
    Na3DPoint t1, t2;
    double weight = 1.0;
};

// The rows of one direction being rebuilt around its corners. All rows share the knots.
class CornerRows {
public:
    CornerRows(std::vector<Na3DNurbsCurve>& rows, int p, bool closed)
        : m_rows(rows), m_p(p), m_closed(closed) {}

    // Full multiplicity at the marked break points of the source knots `K`; the corner
    // parameters (the selected knot values, each once) are collected. False when a knot
    // operation refused.
    bool raiseMarked(const std::vector<double>& K, const std::vector<bool>& selected) {
        const int p = m_p, N = static_cast<int>(selected.size());
        const std::vector<bool> marks = cornerMarks(selected, m_closed);
        std::vector<double> values;
        const std::vector<double>& W = m_rows.front().getKnots();
        // Raised up to the degree, counting what the working knots hold.
        KnotCounter held(W, 1e-9, 0, static_cast<int>(W.size()));
        KnotCounter source(K, NaEpsilon, 1, static_cast<int>(K.size()) - p);
        auto raise = [&values, &held, p](double u) {
            for (int r = held(u); r < p; ++r) values.push_back(u);
        };
        if (m_closed && N > 0 && marks[0]) {
            // The seam, at the range start: its run then starts there and the curve passes
            // through control point p - 1.
            raise(K[static_cast<size_t>(p)]);
            if (selected[0]) m_params.push_back(K[static_cast<size_t>(p)]);
        }
        for (int i = 1; i <= N - 1; ++i) {
            if (!marks[static_cast<size_t>(i)]) continue;
            const double u = K[static_cast<size_t>(p + i)];
            if (selected[static_cast<size_t>(i)] &&
                (m_params.empty() || u > m_params.back() + NaEpsilon))
                m_params.push_back(u);
            if (source(u) >= p) continue;
            if (!values.empty() && std::fabs(values.back() - u) < NaEpsilon) continue;
            raise(u);
        }
        for (Na3DNurbsCurve& c : m_rows)
            if (!NaCurveSurfaceOps::insertCurveKnots(c, values)) return false;
        return true;
    }

    // The control-point index each corner parameter interpolates, in the working knots.
    void findCorners() {
        const std::vector<double>& W = m_rows.front().getKnots();
        const int end = static_cast<int>(W.size()) - m_p;
        size_t j = 0;
        for (int a = m_p; a < end && j < m_params.size();) {
            if (std::fabs(m_params[j] - W[static_cast<size_t>(a)]) < NaEpsilon) {
                m_corners.push_back(a == m_p && !m_closed ? 0 : a - 1);
                ++j;
                a += m_p;
            } else {
                ++a;
            }
        }
    }

    const std::vector<int>& corners() const { return m_corners; }
    int count() const { return m_rows.front().getControlPointCount(); }

    Na3DPoint point(size_t row, int index) const {
        const std::vector<Na3DHPoint>& P = m_rows[row].getHControlPoints();
        return toCartesian(P[static_cast<size_t>(wrapIndex(index, static_cast<int>(P.size())))]);
    }

    // T1, T2 and the weight of every corner of every row.
    void computeTangents(const NaCornerConstruction& how) {
        m_tangents.assign(m_rows.size(), std::vector<Tangents>(m_corners.size()));
        for (size_t r = 0; r < m_rows.size(); ++r)
            for (size_t c = 0; c < m_corners.size(); ++c) {
                const int k = m_corners[c];
                Tangents& t = m_tangents[r][c];
                how.tangentPoints(t.t1, t.t2, t.weight, point(r, k - m_p), point(r, k),
                                  point(r, k + m_p));
            }
    }
    std::vector<std::vector<Tangents>>& tangents() { return m_tangents; }

    // The knots with each corner's run of p knots replaced by p knots a third of the way into
    // the span before it and p knots a third into the span after it.
    std::vector<double> newKnots() const {
        const std::vector<double>& W = m_rows.front().getKnots();
        std::vector<double> out;
        out.reserve(W.size() + m_corners.size() * static_cast<size_t>(m_p));
        size_t c = 0;
        for (int i = 0; i < static_cast<int>(W.size());) {
            if (c < m_corners.size() && i == m_corners[c] + 1 && i >= 1 &&
                i + m_p < static_cast<int>(W.size())) {
                const double b = W[static_cast<size_t>(i)];
                const double before = (W[static_cast<size_t>(i - 1)] + 2 * b) / 3;
                const double after = (W[static_cast<size_t>(i + m_p)] + 2 * b) / 3;
                out.insert(out.end(), static_cast<size_t>(m_p), before);
                out.insert(out.end(), static_cast<size_t>(m_p), after);
                i += m_p;
                ++c;
            } else {
                out.push_back(W[static_cast<size_t>(i)]);
                ++i;
            }
        }
        return out;
    }

    // One row rebuilt: straight legs, and the corner span in place of each corner point.
    std::vector<Na3DHPoint> newRow(size_t row, const NaCornerConstruction& how) const {
        const int p = m_p;
        const std::vector<Na3DHPoint>& W = m_rows[row].getHControlPoints();
        const int n = static_cast<int>(W.size());
        std::vector<Na3DHPoint> R;
        R.reserve(W.size() + m_corners.size() * static_cast<size_t>(p));
        // Points of the row moved onto a leg before they are copied (a few at a time): each
        // keeps its weight.
        std::vector<std::pair<int, Na3DPoint>> moved;
        auto rowPoint = [&W, &moved](int i) {
            Na3DHPoint h = W[static_cast<size_t>(i)];
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                if (it->first == i) return weighted(it->second, h[3]);
            return h;
        };
        auto place = [](Na3DHPoint& q, const Na3DPoint& at) { q = weighted(at, q[3]); };
        size_t c = 0;
        for (int i = 0; i < n; ++i) {
            if (c >= m_corners.size() || i != m_corners[c]) {
                R.push_back(rowPoint(i));
                if (!moved.empty() && moved.front().first <= i)
                    moved.erase(std::remove_if(moved.begin(), moved.end(),
                                               [i](const auto& m) { return m.first <= i; }),
                                moved.end());
                continue;
            }
            const int k = i;
            const Tangents& T = m_tangents[row][c];
            // The leg before: from the far end of the leg (the end of the corner span before
            // when that corner is next to this one) straight to T1.
            const int size = static_cast<int>(R.size());
            const Na3DPoint G = size >= p ? toCartesian(R[static_cast<size_t>(size - p)])
                                          : toCartesian(rowPoint(n - 1));
            for (int h = 1; h <= p - 1; ++h) {
                const Na3DPoint at = (G * (p - h) + T.t1 * h) * (1.0 / p);
                const int idx = size - p + h;
                if (idx >= 0)
                    place(R[static_cast<size_t>(idx)], at);
                else
                    moved.emplace_back(n + idx, at);
            }
            const std::vector<Na3DHPoint> span =
                how.cornerSpan(T.t1, toCartesian(W[static_cast<size_t>(k)]), T.weight, T.t2, p);
            R.insert(R.end(), span.begin(), span.end());
            // The leg after, unless the next corner is close enough to straighten it itself.
            if (c + 1 < m_corners.size() && m_corners[c + 1] <= k + p) {
                ++c;
                continue;
            }
            const Na3DPoint F = k + p > n ? toCartesian(R[static_cast<size_t>(k + p - n)])
                                          : toCartesian(rowPoint((k + p) % n));
            for (int h = 1; h <= p - 1; ++h) {
                const Na3DPoint at = (T.t2 * (p - h) + F * h) * (1.0 / p);
                const int idx = k + h;
                if (idx < n)
                    moved.emplace_back(idx, at);
                else
                    place(R[static_cast<size_t>(idx - n)], at);
            }
            ++c;
        }
        return R;
    }

private:
    std::vector<Na3DNurbsCurve>& m_rows;
    int m_p;
    bool m_closed;
    std::vector<double> m_params;
    std::vector<int> m_corners;
    std::vector<std::vector<Tangents>> m_tangents;
};

// A closed knot vector whose extension knots no longer repeat the intervals at the other end of
// the range (a corner near the seam changed them): the extensions made periodic again, so that
// the curve still closes and later knot operations read it right.
void periodicEnds(std::vector<double>& K, int p, int n) {
    const int N = static_cast<int>(K.size());
    if (N != n + 2 * p + 1) return;
    for (int i = p - 1; i >= 0; --i)
        K[static_cast<size_t>(i)] =
            K[static_cast<size_t>(i + 1)] -
            (K[static_cast<size_t>(i + n + 1)] - K[static_cast<size_t>(i + n)]);
    for (int i = n + p + 1; i < N; ++i)
        K[static_cast<size_t>(i)] =
            K[static_cast<size_t>(i - 1)] +
            (K[static_cast<size_t>(i - n)] - K[static_cast<size_t>(i - n - 1)]);
}

// The interpolating control rows of the creases of the other direction (break lines whose knot
// run reaches the degree), located by their knot values in the rows as they are now.
std::vector<int> creaseRows(const std::vector<double>& sourceKnots, int q, bool closed,
                            const std::vector<double>& currentKnots, int m) {
    std::vector<int> rows;
    const int count = NaBreakPoints::count(static_cast<int>(sourceKnots.size()), q, closed);
    for (int b = 0; b < count; ++b) {
        const size_t i = static_cast<size_t>(q + b);
        if (b > 0 && std::fabs(sourceKnots[i] - sourceKnots[i - 1]) < NaEpsilon) continue;
        if (multiplicity(sourceKnots, q, sourceKnots[i]) < q && !(b == 0 && !closed) &&
            !(b == count - 1 && !closed))
            continue;
        const double t = sourceKnots[i];
        int a = -1;
        for (size_t j = 0; j < currentKnots.size(); ++j)
            if (std::fabs(currentKnots[j] - t) < NaEpsilon) {
                a = static_cast<int>(j);
                break;
            }
        if (a < 0) continue;  // rounded away in the pass before
        if (!closed && a <= q) {
            rows.push_back(0);
        } else {
            rows.push_back(wrapIndex(a - 1, m));
        }
    }
    return rows;
}

// Rows next to a crease row of the other direction: their tangent points are moved onto the
// lines through the crease row's tangent points along the cross legs, so that the crease keeps
// running straight beside the new corner span.
void alignAtCreases(CornerRows& rows, const std::vector<int>& creases, bool otherClosed) {
    const int m = static_cast<int>(rows.tangents().size());
    std::vector<int> marks(static_cast<size_t>(m), 0);
    for (int c : creases) {
        if (c - 1 >= 0)
            marks[static_cast<size_t>(c - 1)] = -1;
        else if (otherClosed)
            marks[static_cast<size_t>(m - 1)] = -1;
        if (c + 1 < m)
            marks[static_cast<size_t>(c + 1)] = 1;
        else if (otherClosed)
            marks[0] = 1;
    }
    const std::vector<int>& corners = rows.corners();
    // Points are one within the points' 1e-7 as it stands for rows of this size.
    NaPointBounds box;
    for (int r = 0; r < m; ++r)
        for (int k = 0; k < rows.count(); ++k) box.add(rows.point(static_cast<size_t>(r), k));
    const double same = naLengthTolerance(1e-7, box.extent());
    for (int l = 0; l < m; ++l) {
        const int s = marks[static_cast<size_t>(l)];
        if (s == 0) continue;
        const int c = wrapIndex(l - s, m);
        for (size_t j = 0; j < corners.size(); ++j) {
            const int k = corners[j];
            const Tangents& crease = rows.tangents()[static_cast<size_t>(c)][j];
            Tangents& own = rows.tangents()[static_cast<size_t>(l)][j];
            if (naSameWithin(crease.t1, crease.t2, same)) continue;
            const Na3DPoint Pl = rows.point(static_cast<size_t>(l), k);
            const Na3DPoint D = Pl - rows.point(static_cast<size_t>(c), k);
            auto slide = [&](Na3DPoint& target, const Na3DPoint& from, int neighbour) {
                const Na3DPoint leg = rows.point(static_cast<size_t>(l), neighbour);
                if (naSameWithin(from + D, from, same) || naSameWithin(Pl, leg, same)) return;
                // Parallel lines leave the parameter at 0.
                double s1 = 0, s2 = 0;
                Na3DPoint closest;
                getClosestPointsOfLines(s1, s2, closest, Na3DSegment(from, from + D),
                                        Na3DSegment(Pl, leg));
                target = from + D * s1;
            };
            slide(own.t1, crease.t1, k - 1);
            slide(own.t2, crease.t2, k + 1);
        }
    }
}

}  // namespace

namespace {

bool curveCornersInFrame(Na3DNurbsCurve& out, const Na3DNurbsCurve& curve,
                         const std::vector<bool>& selection, const NaCornerConstruction& how) {
    const int p = curve.getDegree();
    const bool closed = curve.isClosed();
    const int N = NaBreakPoints::count(curve.getKnotCount(), p, closed);
    if (curve.isEmpty() || p < how.minimumDegree() || static_cast<int>(selection.size()) != N ||
        !hasCornerSelected(selection, closed))
        return false;
    std::vector<Na3DNurbsCurve> rows;
    rows.push_back(curve);
    CornerRows work(rows, p, closed);
    if (!work.raiseMarked(curve.getKnots(), selection)) return false;
    work.findCorners();
    if (work.corners().empty()) return false;
    work.computeTangents(how);
    std::vector<double> knots = work.newKnots();
    std::vector<Na3DHPoint> points = work.newRow(0, how);
    if (closed) periodicEnds(knots, p, static_cast<int>(points.size()));
    // setData keeps `out` as it was when it refuses.
    if (!out.setData(std::move(knots), std::move(points), p, closed)) return false;
    if (how.removesCollapsedSpans()) NaCurveSurfaceOps::removeCollapsedBezierSegments(out);
    return true;
}

bool surfaceCornersInFrame(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface,
                           const std::vector<bool>& selection, const NaCornerConstruction& how) {
    if (surface.isEmpty()) return false;
    const int cu =
        NaBreakPoints::count(surface.getKnotCount(1), surface.getDegree(1), surface.isClosed(1));
    const int cv =
        NaBreakPoints::count(surface.getKnotCount(2), surface.getDegree(2), surface.isClosed(2));
    if (static_cast<int>(selection.size()) != cu + cv) return false;
    Na3DNurbsSurface S = surface;
    bool changed = false;
    for (int dir : {1, 2}) {
        const int p = surface.getDegree(dir), other = dir == 1 ? 2 : 1;
        const bool closed = surface.isClosed(dir);
        const auto from = selection.begin() + (dir == 1 ? 0 : cu);
        const std::vector<bool> selected(from, from + (dir == 1 ? cu : cv));
        if (p < how.minimumDegree() || !hasCornerSelected(selected, closed)) continue;
        NaSurfaceLines lines(S, dir);
        if (!lines.valid()) return false;
        std::vector<Na3DNurbsCurve>& rows = lines.curves();
        CornerRows work(rows, p, closed);
        if (!work.raiseMarked(surface.getKnots(dir), selected)) return false;
        work.findCorners();
        if (work.corners().empty()) continue;
        work.computeTangents(how);
        const int m = static_cast<int>(rows.size());
        alignAtCreases(work,
                       creaseRows(surface.getKnots(other), surface.getDegree(other),
                                  surface.isClosed(other), S.getKnots(other), m),
                       surface.isClosed(other));
        std::vector<std::vector<Na3DHPoint>> newRows;
        for (size_t r = 0; r < rows.size(); ++r) newRows.push_back(work.newRow(r, how));
        std::vector<double> knots = work.newKnots();
        const int n = static_cast<int>(newRows.front().size());
        if (closed) periodicEnds(knots, p, n);
        std::vector<Na3DHPoint> net(static_cast<size_t>(n) * static_cast<size_t>(m));
        for (int r = 0; r < m; ++r)
            for (int i = 0; i < n; ++i) {
                const size_t at =
                    dir == 1 ? static_cast<size_t>(i + r * n) : static_cast<size_t>(r + i * m);
                net[at] = newRows[static_cast<size_t>(r)][static_cast<size_t>(i)];
            }
        // The surface's setData empties it on refusal: a copy keeps the source safe.
        Na3DNurbsSurface result;
        if (!result.setData(dir == 1 ? knots : S.getKnots(1), dir == 1 ? S.getKnots(2) : knots,
                            dir == 1 ? n : m, dir == 1 ? m : n, net, S.getDegree(1), S.getDegree(2),
                            S.isClosed(1), S.isClosed(2)))
            return false;
        S = result;
        changed = true;
    }
    if (!changed) return false;
    out = S;
    return true;
}

}  // namespace

namespace {

// Works `work` on the shape scaled by f (its frame of 1 to 1024 units) and scales the result back.
template <class Shape, class Work>
bool cornersInFrame(Shape& out, const Shape& shape, double f, const NaCornerConstruction& how,
                    Work work) {
    if (f == 1) return work(out, shape, how);
    Shape rebuilt;
    if (!work(rebuilt, naScaled(shape, f), *how.scaledBy(f))) return false;
    out = naScaled(rebuilt, 1 / f);
    return true;
}

}  // namespace

bool rebuildCurveCorners(Na3DNurbsCurve& out, const Na3DNurbsCurve& curve,
                         const std::vector<bool>& selection, const NaCornerConstruction& how) {
    return cornersInFrame(out, curve, naCurvesFrameScale({&curve}), how,
                          [&selection](Na3DNurbsCurve& o, const Na3DNurbsCurve& c,
                                       const NaCornerConstruction& h) {
                              return curveCornersInFrame(o, c, selection, h);
                          });
}

bool rebuildSurfaceCorners(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface,
                           const std::vector<bool>& selection, const NaCornerConstruction& how) {
    return cornersInFrame(out, surface, naSurfacesFrameScale({&surface}), how,
                          [&selection](Na3DNurbsSurface& o, const Na3DNurbsSurface& s,
                                       const NaCornerConstruction& h) {
                              return surfaceCornersInFrame(o, s, selection, h);
                          });
}

namespace {

void changeCorners(CTalvixDoc& doc, unsigned id, bool rounding, const Ask<NaCornerOptions>& ask) {
    NaCommandFrame frame(doc, id);
    if (!selectCurveOrSurfaceParts(frame)) return;
    const int minimumDegree = rounding ? 2 : 1;
    // The part selections of the whole list decide, hidden figures included, and any
    // bone-bound curve or surface refuses the command.
    const NaCurveSurfaceScan scan = scanCurvesAndSurfaces(
        frame,
        [minimumDegree](Na3DViewNurbsCurve* c) {
            if (c->curve()->getDegree() < minimumDegree) return NaScanVerdict::Skip;
            if (NaCommandFrame::isBoneBound(c)) return NaScanVerdict::Bone;
            return hasCornerSelected(breakPointBits(*c), c->curve()->isClosed())
                       ? NaScanVerdict::Take
                       : NaScanVerdict::Skip;
        },
        [minimumDegree](Na3DViewNurbsSurface* s) {
            if (NaCommandFrame::isBoneBound(s)) return NaScanVerdict::Bone;
            const Na3DNurbsSurface* g = s->surface();
            for (int dir : {1, 2})
                if (g->getDegree(dir) >= minimumDegree &&
                    hasCornerSelected(breakLineBits(*s, dir), g->isClosed(dir)))
                    return NaScanVerdict::Take;
            return NaScanVerdict::Skip;
        });
    if (scanRefused(
            scan,
            rounding ? L"この操作は、２次以上の曲線、曲面の区切りを部分選択してから行ってください。"
                     : L"この操作は、曲線、曲面の区切りを部分選択してから行ってください。"))
        return;
    const std::vector<Na3DViewNurbsCurve*>& curves = scan.curves;
    const std::vector<Na3DViewNurbsSurface*>& surfaces = scan.surfaces;
    NaCornerOptions options;
    if (ask && !ask(options)) return;
    const NaRoundCorner round(static_cast<double>(options.distance));
    const NaCutCorner cut(static_cast<double>(options.distance));
    const NaCornerConstruction& how =
        rounding ? static_cast<const NaCornerConstruction&>(round) : cut;

    frame.beginUpdate(true);
    auto* step = new NaCommandComposite(rounding ? L"曲線、曲面の丸み付け" : L"曲線、曲面の面取り");
    for (Na3DViewNurbsCurve* f : curves) {
        auto* result = new Na3DNurbsCurve;
        if (!rebuildCurveCorners(*result, *f->curve(), breakPointBits(*f), how)) {
            delete result;
            continue;
        }
        step->add(new Na3DVNCurveCPropCommand(f));
        step->add(new NaChangeFigureCommand(f));
        f->setGeometry(result);
    }
    for (Na3DViewNurbsSurface* f : surfaces) {
        Na3DNurbsSurface result;
        if (!rebuildSurfaceCorners(result, *f->surface(), breakLineBits(*f), how)) continue;
        step->add(new Na3DVNSurfaceCPropCommand(f));
        if (!rounding) step->add(new NaChangeFigureCommand(f));
        f->setGeometry(new Na3DNurbsSurface(result));
    }
    frame.recordUnlessEmpty(step);
}

}  // namespace

void roundCurvesAndSurfaces(CTalvixDoc& doc, const Ask<NaCornerOptions>& ask) {
    changeCorners(doc, kRoundCorners, true, ask);
}

void chamferCurvesAndSurfaces(CTalvixDoc& doc, const Ask<NaCornerOptions>& ask) {
    changeCorners(doc, kCutCorners, false, ask);
}

}  // namespace NaCurveCommands
