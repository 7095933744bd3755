#include "nurbs/NaBreakPointEdits.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/NaConstants.h"
#include "nurbs/NaBreakPoints.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaBreakPointEdits {

using namespace NaCurveSurfaceOps;

namespace {

// One knot direction to edit: a curve, or one direction of a surface. The edits below are written
// once against this view.
class Direction {
public:
    virtual ~Direction() = default;
    virtual const std::vector<double>& knots() const = 0;
    virtual int degree() const = 0;
    virtual int count() const = 0;
    virtual bool closed() const = 0;
    virtual bool shiftSeam(int shift) = 0;
    virtual void insert(double t, int r) = 0;
    // Forced removal of up to `count` occurrences of t; the number removed.
    virtual int removeForced(double t, int count) = 0;
    virtual int multiplicity(double t) const = 0;
    // New knots with the first or last control point (row, column) dropped and a new degree.
    virtual bool store(const std::vector<double>& knots, bool dropFirst, int degree) = 0;
};

class CurveDirection : public Direction {
public:
    explicit CurveDirection(Na3DNurbsCurve& c) : m_c(c) {}
    const std::vector<double>& knots() const override { return m_c.getKnots(); }
    int degree() const override { return m_c.getDegree(); }
    int count() const override { return m_c.getControlPointCount(); }
    bool closed() const override { return m_c.isClosed(); }
    bool shiftSeam(int shift) override { return shiftClosedCurveSeam(m_c, shift); }
    void insert(double t, int r) override { insertCurveKnot(m_c, t, r); }
    int removeForced(double t, int count) override {
        int n = count;
        return removeCurveKnot(m_c, t, n, true) ? n : 0;
    }
    int multiplicity(double t) const override { return m_c.getKnotMultiplicity(t); }
    bool store(const std::vector<double>& knots, bool dropFirst, int degree) override {
        std::vector<Na3DHPoint> pts = m_c.getHControlPoints();
        if (pts.empty()) return false;
        pts.erase(dropFirst ? pts.begin() : pts.end() - 1);
        return m_c.setData(knots, pts, degree, false);
    }

private:
    Na3DNurbsCurve& m_c;
};

class SurfaceDirection : public Direction {
public:
    SurfaceDirection(Na3DNurbsSurface& s, int dir) : m_s(s), m_dir(dir == 1 ? 1 : 2) {}
    const std::vector<double>& knots() const override { return m_s.getKnots(m_dir); }
    int degree() const override { return m_s.getDegree(m_dir); }
    int count() const override { return m_s.getControlPointCount(m_dir); }
    bool closed() const override { return m_s.isClosed(m_dir); }
    bool shiftSeam(int shift) override { return shiftClosedSurfaceSeam(m_s, shift, m_dir); }
    void insert(double t, int r) override { insertSurfaceKnot(m_s, t, r, m_dir); }
    int removeForced(double t, int count) override {
        const int before = m_s.getKnotCount(m_dir);
        int n = count;
        removeSurfaceKnot(m_s, t, n, m_dir);
        return std::max(0, before - m_s.getKnotCount(m_dir));
    }
    int multiplicity(double t) const override { return m_s.getKnotMultiplicity(t, m_dir); }
    bool store(const std::vector<double>& knots, bool dropFirst, int degree) override {
        const int nu = m_s.getControlPointCount(1), nv = m_s.getControlPointCount(2);
        const bool u = m_dir == 1;
        const int n = u ? nu : nv;
        if (n < 1) return false;
        const int drop = dropFirst ? 0 : n - 1;
        const std::vector<Na3DHPoint>& net = m_s.getHControlNet();
        std::vector<Na3DHPoint> out;
        out.reserve(net.size());
        for (int iv = 0; iv < nv; ++iv)
            for (int iu = 0; iu < nu; ++iu)
                if ((u ? iu : iv) != drop) out.push_back(net[iu + static_cast<size_t>(iv) * nu]);
        const int newU = u ? nu - 1 : nu, newV = u ? nv : nv - 1;
        // The surface's setData empties it on refusal; a copy keeps the edit harmless then.
        Na3DNurbsSurface result;
        if (!result.setData(u ? knots : m_s.getKnots(1), u ? m_s.getKnots(2) : knots, newU, newV,
                            out, u ? degree : m_s.getDegree(1), u ? m_s.getDegree(2) : degree,
                            m_s.isClosed(1), m_s.isClosed(2)))
            return false;
        m_s = result;
        return true;
    }

private:
    Na3DNurbsSurface& m_s;
    int m_dir;
};

// The knots still to be handled, by index into the current knot vector, ascending.
class Targets {
public:
    void add(int k) {
        if (std::find(m_idx.begin(), m_idx.end(), k) == m_idx.end()) m_idx.push_back(k);
        std::sort(m_idx.begin(), m_idx.end());
    }
    bool empty() const { return m_idx.empty(); }
    int takeFirst() {
        const int k = m_idx.front();
        m_idx.erase(m_idx.begin());
        return k;
    }
    // The run [first, last] lost `removed` occurrences: the other occurrences of that knot are
    // handled with it, and the knots above move down.
    void runRemoved(int first, int last, int removed) {
        std::vector<int> kept;
        for (int k : m_idx) {
            if (k >= first && k <= last) continue;
            kept.push_back(k > last ? k - removed : k);
        }
        m_idx.swap(kept);
    }
    // Every index from `from` on moves by delta; indexes that fall to `floor` or below are dropped.
    void shift(int from, int delta, int floor) {
        std::vector<int> kept;
        for (int k : m_idx) {
            const int m = k >= from ? k + delta : k;
            if (m > floor) kept.push_back(m);
        }
        m_idx.swap(kept);
    }
    void clear() { m_idx.clear(); }

private:
    std::vector<int> m_idx;
};

// The occurrences of the knot at index k, by the removal's own equality.
void runAround(int& first, int& last, const std::vector<double>& K, int k) {
    first = last = k;
    const int N = static_cast<int>(K.size());
    while (first > 0 && std::fabs(K[first - 1] - K[k]) < kKnotEqualTol) --first;
    while (last + 1 < N && std::fabs(K[last + 1] - K[k]) < kKnotEqualTol) ++last;
}

// Removes the knot at index k (all its occurrences up to `count`); the seam of a closed direction
// goes through a shifted seam, since removal only takes interior knots.
void removeAt(Direction& d, int k, int count, Targets& targets) {
    const std::vector<double>& K = d.knots();
    const int p = d.degree();
    if (k < 0 || k >= static_cast<int>(K.size())) return;
    int first, last;
    runAround(first, last, K, k);
    int removed = 0;
    if (d.closed() && first <= p) {
        // A run reaching below the seam cannot be made interior by one shift: left as it is.
        if (first == p && d.shiftSeam(1)) {
            removed = d.removeForced(d.knots()[p + 1], count);
            d.shiftSeam(0);
        }
    } else {
        removed = d.removeForced(K[k], count);
    }
    targets.runRemoved(first, last, removed);
}

// p - 1 zeros, then the n - p + 1 uniform values, then p - 1 ones: the knots of degree p - 1 over
// the n - 1 points left when an end point is dropped.
std::vector<double> loweredKnots(int p, int n) {
    std::vector<double> k(p - 1, 0.0);
    if (n == p) {
        k.push_back(0.0);
        k.push_back(1.0);
    } else {
        for (int i = 0; i <= n - p; ++i) k.push_back(static_cast<double>(i) / (n - p));
    }
    k.insert(k.end(), p - 1, 1.0);
    return k;
}

// Cuts off the first span of an open direction. The first p knots move with the start, so that
// the vector stays non-decreasing whatever value the curve starts at.
bool cutFirstSpan(Direction& d) {
    const std::vector<double> K = d.knots();
    const int p = d.degree();
    std::vector<double> out;
    out.reserve(K.size() - 1);
    for (int j = 0; j < p; ++j) out.push_back(std::min(0.0, K[j] - K[p]));
    for (size_t j = p + 1; j < K.size(); ++j) out.push_back(K[j] - K[p + 1]);
    return d.store(out, true, p);
}

bool cutLastSpan(Direction& d) {
    const std::vector<double> K = d.knots();
    const int p = d.degree();
    const int N = static_cast<int>(K.size());
    std::vector<double> out(K.begin(), K.begin() + (N - p - 1));
    out.insert(out.end(), p, K[N - p - 2]);
    return d.store(out, false, p);
}

bool lowerDegree(Direction& d, bool dropFirst) {
    const int p = d.degree();
    return d.store(loweredKnots(p, d.count()), dropFirst, p - 1);
}

// ---- creases --------------------------------------------------------------------------------

void addCreases(Direction& d, const std::vector<bool>& bits) {
    const std::vector<double> K = d.knots();
    const int p = d.degree();
    const bool closed = d.closed();
    const int c = NaBreakPoints::count(static_cast<int>(K.size()), p, closed);
    if (p < 1 || c == 0) return;
    auto raise = [&](double u) {
        const int m = d.multiplicity(u);
        if (m < p) d.insert(u, p - m);
    };
    if (!bits.empty() && bits[0] && closed && d.shiftSeam(1)) {
        raise(d.knots()[p + 1]);
        d.shiftSeam(0);
    }
    // Insertion keeps the values of the knots already there, so the original values still name
    // the selected knots.
    for (int i = 1; i < static_cast<int>(bits.size()) && i < c; ++i) {
        if (!bits[i]) continue;
        if (!closed && i == c - 1) break;
        raise(K[p + i]);
    }
}

void removeCreases(Direction& d, const std::vector<bool>& bits) {
    const int p = d.degree();
    const bool closed = d.closed();
    const int c = NaBreakPoints::count(d.knots().size(), p, closed);
    if (p < 2 || c == 0) return;
    Targets targets;
    for (int i = 1; i < static_cast<int>(bits.size()) && i < c; ++i) {
        if (!bits[i]) continue;
        if (!closed && i == c - 1) break;
        targets.add(p + i);
    }
    if (!bits.empty() && bits[0] && closed) {
        const std::vector<double>& K = d.knots();
        if (d.multiplicity(K[p]) == p) removeAt(d, p, p - 1, targets);
    }
    while (!targets.empty()) {
        const int k = targets.takeFirst();
        const std::vector<double>& K = d.knots();
        if (k >= static_cast<int>(K.size())) continue;
        if (d.multiplicity(K[k]) != p) {
            int first, last;
            runAround(first, last, K, k);
            targets.runRemoved(first, last, 0);
            continue;
        }
        removeAt(d, k, p - 1, targets);
    }
}

// ---- deletion -------------------------------------------------------------------------------

// Deletes the selected break points of one direction. Returns false when the direction ended with
// the minimum of control points before its last break point was reached (a surface then stops).
// curveRules: the curve's minimum also ends the removal loop of open curves.
bool deleteInDirection(Direction& d, const std::vector<bool>& bits, bool curveRules) {
    const int p = d.degree();
    const bool closed = d.closed();
    const int c = static_cast<int>(bits.size());
    if (p < 1 || c == 0) return true;
    Targets targets;
    for (int i = 1; i <= c - 2; ++i)
        if (bits[i]) targets.add(p + i);
    if (closed && c >= 2 && bits[c - 1]) targets.add(p + c - 1);

    if (bits[0]) {
        if (closed) {
            removeAt(d, p, p, targets);
        } else if (p + 1 < d.count()) {
            // The knot at p goes; the break point after it becomes the new start (an end), which
            // no removal can take.
            if (cutFirstSpan(d)) targets.shift(p + 1, -1, p);
        } else if (p > 3) {
            if (lowerDegree(d, true)) targets.clear();
        }
    }

    while (!targets.empty()) {
        const int n = d.count();
        if (closed && n <= 3) break;
        if (curveRules && !closed && n <= 4) break;
        const int k = targets.takeFirst();
        // A knot that became an end of an open direction is no interior knot any more.
        if (!closed && (k <= d.degree() || k >= static_cast<int>(d.knots().size()) - p - 1))
            continue;
        removeAt(d, k, p, targets);
    }

    // A direction at its minimum ends the edit, but only when it had lines to delete: a plain
    // bicubic patch (4 points in u) must still lose its selected v lines.
    const int n = d.count();
    const bool anySelected = std::find(bits.begin(), bits.end(), true) != bits.end();
    if ((closed && n <= 3) || (!closed && n <= 4)) return !anySelected;
    if (!closed && bits[c - 1]) {
        if (p + 1 < n)
            cutLastSpan(d);
        else if (p > 3)
            lowerDegree(d, false);
    }
    return true;
}

std::vector<bool> directionBits(const std::vector<bool>& selection, int first, int count) {
    std::vector<bool> out(count, false);
    for (int i = 0; i < count; ++i)
        if (first + i < static_cast<int>(selection.size())) out[i] = selection[first + i];
    return out;
}

// The selection's bits of the u break lines and of the v break lines (the v bits follow the u
// lines as the surface stands now).
std::pair<std::vector<bool>, std::vector<bool>> surfaceBits(Na3DNurbsSurface& surface,
                                                            const std::vector<bool>& selection) {
    const int cu =
        NaBreakPoints::count(surface.getKnotCount(1), surface.getDegree(1), surface.isClosed(1));
    const int cv =
        NaBreakPoints::count(surface.getKnotCount(2), surface.getDegree(2), surface.isClosed(2));
    return {directionBits(selection, 0, cu), directionBits(selection, cu, cv)};
}

}  // namespace

void addCurveCreases(Na3DNurbsCurve& curve, const std::vector<bool>& selection) {
    CurveDirection d(curve);
    addCreases(d, selection);
}

void removeCurveCreases(Na3DNurbsCurve& curve, const std::vector<bool>& selection) {
    CurveDirection d(curve);
    removeCreases(d, selection);
}

bool deleteCurveBreakPoints(Na3DNurbsCurve& curve, const std::vector<bool>& selection) {
    if (std::find(selection.begin(), selection.end(), true) == selection.end()) return false;
    if (curve.isClosed() && curve.getControlPointCount() <= 3) return false;
    const int b = NaBreakPoints::count(curve.getKnotCount(), curve.getDegree(), curve.isClosed());
    if (static_cast<int>(selection.size()) != b) return false;
    CurveDirection d(curve);
    deleteInDirection(d, selection, true);
    return true;
}

void addSurfaceCreases(Na3DNurbsSurface& surface, const std::vector<bool>& selection) {
    const auto [bu, bv] = surfaceBits(surface, selection);
    SurfaceDirection u(surface, 1);
    addCreases(u, bu);
    SurfaceDirection v(surface, 2);
    addCreases(v, bv);
}

void removeSurfaceCreases(Na3DNurbsSurface& surface, const std::vector<bool>& selection) {
    const auto [bu, bv] = surfaceBits(surface, selection);
    SurfaceDirection u(surface, 1);
    removeCreases(u, bu);
    SurfaceDirection v(surface, 2);
    removeCreases(v, bv);
}

void deleteSurfaceBreakLines(Na3DNurbsSurface& surface, const std::vector<bool>& selection) {
    // The v bits sit after the u lines as they were counted before any change.
    const auto [bu, bv] = surfaceBits(surface, selection);
    SurfaceDirection u(surface, 1);
    if (!deleteInDirection(u, bu, false)) return;
    SurfaceDirection v(surface, 2);
    deleteInDirection(v, bv, false);
}

}  // namespace NaBreakPointEdits
