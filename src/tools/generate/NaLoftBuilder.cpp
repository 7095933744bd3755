#include "tools/generate/NaLoftBuilder.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"
#include "foundation/NaTolerance.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace {

using namespace NaCurveSurfaceOps;

// Knots (parameters on [0, 1]) this close are one knot. Also, for sections of a unit or more, the
// mean distance at which two sections lie in place (scaled below that size).
constexpr double kKnotTolerance = 1e-9;

// Distinct knot values with their multiplicities.
std::vector<std::pair<double, int>> knotRuns(const std::vector<double>& knots) {
    std::vector<std::pair<double, int>> runs;
    for (double k : knots) {
        if (!runs.empty() && std::fabs(runs.back().first - k) <= kKnotTolerance)
            ++runs.back().second;
        else
            runs.emplace_back(k, 1);
    }
    return runs;
}

bool sameKnots(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > kKnotTolerance) return false;
    return true;
}

bool allSameStructure(const std::vector<Na3DNurbsCurve>& curves) {
    for (const Na3DNurbsCurve& c : curves)
        if (!sameKnots(c.getKnots(), curves[0].getKnots()) ||
            c.getControlPointCount() != curves[0].getControlPointCount())
            return false;
    return true;
}

// The largest multiplicity of every knot value over all curves.
std::vector<std::pair<double, int>> mergeRuns(
    const std::vector<std::vector<std::pair<double, int>>>& perCurve) {
    std::vector<std::pair<double, int>> merged;
    for (const auto& runs : perCurve)
        for (const auto& [value, count] : runs) {
            auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& r) {
                return std::fabs(r.first - value) <= kKnotTolerance;
            });
            if (it == merged.end())
                merged.emplace_back(value, count);
            else
                it->second = std::max(it->second, count);
        }
    return merged;
}

int multiplicity(const std::vector<std::pair<double, int>>& runs, double value) {
    for (const auto& [v, count] : runs)
        if (std::fabs(v - value) <= kKnotTolerance) return count;
    return 0;
}

// Open curves on [0, 1]: each receives the interior knots the others have and it lacks.
void unifyOpenCurves(std::vector<Na3DNurbsCurve>& curves) {
    std::vector<std::vector<std::pair<double, int>>> runs;
    for (const Na3DNurbsCurve& c : curves) runs.push_back(knotRuns(c.getKnots()));
    const auto merged = mergeRuns(runs);
    for (size_t k = 0; k < curves.size(); ++k)
        for (const auto& [value, count] : merged) {
            if (value <= kKnotTolerance || value >= 1 - kKnotTolerance) continue;
            const int have = multiplicity(runs[k], value);
            if (have < count) insertCurveKnot(curves[k], value, count - have);
        }
}

// The knots of one period of a closed curve on [0, 1], taken modulo 1 so that the seam counts
// as 0 wherever the layout puts its copies. Empty when the curve is not in the periodic layout.
std::vector<std::pair<double, int>> periodRuns(const Na3DNurbsCurve& c) {
    const std::vector<double>& U = c.getKnots();
    const int p = c.getDegree(), n = c.getControlPointCount();
    if (static_cast<int>(U.size()) != n + 2 * p + 1) return {};
    std::vector<double> values;
    for (int i = p; i < p + n; ++i) {
        double v = U[static_cast<size_t>(i)];
        if (v >= 1 - kKnotTolerance) v -= 1;
        if (std::fabs(v) <= kKnotTolerance) v = 0;
        values.push_back(v);
    }
    std::sort(values.begin(), values.end());
    return knotRuns(values);
}

// Closed curves on [0, 1]: each receives, within one period, the knots the others have and it
// lacks, the seam included. Two curves with the same knots per period can still store them
// shifted by an index (a double seam knot before or after the range start); such a curve is
// turned to the first curve's layout where its seam stays put. False when the curves still
// differ.
bool unifyClosedCurves(std::vector<Na3DNurbsCurve>& curves) {
    std::vector<std::vector<std::pair<double, int>>> runs;
    for (const Na3DNurbsCurve& c : curves) {
        runs.push_back(periodRuns(c));
        if (runs.back().empty()) return false;
    }
    const auto merged = mergeRuns(runs);
    for (size_t k = 0; k < curves.size(); ++k)
        for (const auto& [value, count] : merged) {
            const int have = multiplicity(runs[k], value);
            if (have < count) insertCurveKnot(curves[k], value, count - have);
        }
    const int p = curves[0].getDegree();
    for (Na3DNurbsCurve& c : curves) {
        if (sameKnots(c.getKnots(), curves[0].getKnots())) continue;
        for (int direction : {0, 1}) {
            Na3DNurbsCurve shifted = c;
            for (int step = 0; step < p; ++step) {
                if (!shiftClosedCurveSeam(shifted, direction)) break;
                if (sameKnots(shifted.getKnots(), curves[0].getKnots())) {
                    c = shifted;
                    break;
                }
            }
            if (sameKnots(c.getKnots(), curves[0].getKnots())) break;
        }
    }
    return allSameStructure(curves);
}

// One knot vector for every curve: each is mapped onto [0, 1] and receives the knots the others
// have and it lacks. Closed curves whose structures cannot be joined in their closed form are
// opened at their seams and joined as open curves: the surface then has a seam along them but
// still passes through every curve. False only when the curves cannot be brought to one
// structure at all.
bool makeCompatible(std::vector<Na3DNurbsCurve>& curves) {
    for (Na3DNurbsCurve& c : curves)
        if (!reparameterizeCurve(c, 0.0, 1.0)) return false;
    if (curves[0].isClosed()) {
        const std::vector<Na3DNurbsCurve> original = curves;
        if (unifyClosedCurves(curves)) return true;
        curves = original;
        for (Na3DNurbsCurve& c : curves)
            if (!openClosedCurve(c) || !reparameterizeCurve(c, 0.0, 1.0)) return false;
    }
    unifyOpenCurves(curves);
    return allSameStructure(curves);
}

double meanDistance(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
    const int m = a.getControlPointCount();
    double sum = 0;
    for (int i = 0; i < m; ++i) {
        Na3DPoint p, q;
        a.getControlPoint(p, static_cast<unsigned>(i));
        b.getControlPoint(q, static_cast<unsigned>(i));
        sum += (p - q).length();
    }
    return sum / m;
}

}  // namespace

NaLoftResult naLoftSurface(Na3DNurbsSurface& out, std::vector<Na3DNurbsCurve>& curves,
                           bool closed) {
    // A curve without points has no shape to pass through: it is no section.
    curves.erase(
        std::remove_if(curves.begin(), curves.end(),
                       [](const Na3DNurbsCurve& k) { return k.getControlPointCount() == 0; }),
        curves.end());
    if (curves.size() < 2 || (closed && curves.size() < 3)) return NaLoftResult::TooFewCurves;

    bool allClosed = true;
    for (const Na3DNurbsCurve& k : curves) allClosed = allClosed && k.isClosed();
    if (!allClosed)
        for (Na3DNurbsCurve& k : curves)
            if (k.isClosed() && !openClosedCurve(k)) return NaLoftResult::Failed;
    int degree = 0;
    for (const Na3DNurbsCurve& k : curves) degree = std::max(degree, k.getDegree());
    for (Na3DNurbsCurve& k : curves)
        if (k.getDegree() < degree && !elevateCurveDegree(k, degree - k.getDegree()))
            return NaLoftResult::Failed;
    if (!makeCompatible(curves)) return NaLoftResult::Failed;
    const int m = curves[0].getControlPointCount();

    // A section repeated in place would put two rows of the cubic across at one parameter, which
    // has no solution: the repeat is passed over (the surface goes through it all the same).
    // Only two sections need no spacing, so two equal ones still give their flat surface.
    if (curves.size() > 2) {
        // "In place" is a length, judged for the sections' size (naLengthTolerance): a section of a
        // part drawn in metres lies apart from its neighbour as the same section in millimetres.
        NaPointBounds box;
        for (const Na3DNurbsCurve& k : curves)
            for (int i = 0; i < m; ++i) {
                Na3DPoint p;
                k.getControlPoint(p, static_cast<unsigned>(i));
                box.add(p);
            }
        const double inPlace =
            naLengthTolerance(kKnotTolerance, box.extent(), box.largestMagnitude());
        std::vector<Na3DNurbsCurve> distinct{curves[0]};
        for (size_t k = 1; k < curves.size(); ++k)
            if (meanDistance(distinct.back(), curves[k]) > inPlace) distinct.push_back(curves[k]);
        if (closed)
            while (distinct.size() > 1 &&
                   meanDistance(distinct.back(), distinct.front()) <= inPlace)
                distinct.pop_back();
        if (distinct.size() < 2) {
            const Na3DNurbsCurve again = distinct[0];
            distinct.push_back(again);
        }
        // Fewer than three distinct sections cannot close a cubic across them.
        if (closed && distinct.size() < 3) closed = false;
        curves = std::move(distinct);
    }
    const int c = static_cast<int>(curves.size());

    std::vector<double> t{0.0};
    for (int k = 1; k < c; ++k) t.push_back(t.back() + meanDistance(curves[k - 1], curves[k]));
    if (closed) t.push_back(t.back() + meanDistance(curves[c - 1], curves[0]));
    if (!closed && c == 2) t = {0.0, 1.0};
    const int count = closed ? c : c == 2 || c == 3 ? 4 : c + 2;

    std::vector<Na3DHPoint> net(static_cast<size_t>(m) * count);
    for (int i = 0; i < m; ++i) {
        std::vector<Na3DHPoint> row;
        for (const Na3DNurbsCurve& k : curves) {
            Na3DHPoint h;
            k.getHControlPoint(h, static_cast<unsigned>(i));
            row.push_back(h);
        }
        std::vector<Na3DHPoint> across;
        if (!interpolateCubicControlPoints(across, t, row, closed) ||
            static_cast<int>(across.size()) != count)
            return NaLoftResult::Failed;
        for (int j = 0; j < count; ++j) net[static_cast<size_t>(i + j * m)] = across[j];
    }

    std::vector<double> knotsV;
    if (closed) {
        std::vector<double> d;
        for (int k = 0; k < c; ++k) d.push_back(t[k + 1] - t[k]);
        knotsV = {t[0] - d[c - 1] - d[c - 2], t[0] - d[c - 1]};
        knotsV.insert(knotsV.end(), t.begin(), t.end());
        knotsV.push_back(t[c] + d[0]);
        for (int k : {1, 2, 3 % c}) knotsV.push_back(knotsV.back() + d[k]);
    } else if (c == 3) {
        knotsV.assign(4, 0.0);
        knotsV.insert(knotsV.end(), 4, t[1] + t[2]);
    } else {
        knotsV.assign(3, 0.0);
        knotsV.insert(knotsV.end(), t.begin(), t.end());
        knotsV.insert(knotsV.end(), 3, t.back());
    }
    Na3DNurbsSurface surface(curves[0].getKnots(), knotsV, m, count, net, degree, 3,
                             curves[0].isClosed(), closed, true, 0.1);
    if (surface.isEmpty()) return NaLoftResult::Failed;
    out = surface;
    return NaLoftResult::Made;
}
