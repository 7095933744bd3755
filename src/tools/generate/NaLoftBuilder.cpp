#include "tools/generate/NaLoftBuilder.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace {

using namespace NaCurveSurfaceOps;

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

// One knot vector for every curve: each is mapped onto [0, 1]; open curves receive the knots
// the others have and they lack. False when the vectors still differ afterwards.
bool makeCompatible(std::vector<Na3DNurbsCurve>& curves) {
    for (Na3DNurbsCurve& c : curves)
        if (!reparameterizeCurve(c, 0.0, 1.0)) return false;
    if (!curves[0].isClosed()) {
        std::vector<std::pair<double, int>> merged;
        for (const Na3DNurbsCurve& c : curves)
            for (const auto& [value, count] : knotRuns(c.getKnots())) {
                auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& r) {
                    return std::fabs(r.first - value) <= kKnotTolerance;
                });
                if (it == merged.end())
                    merged.emplace_back(value, count);
                else
                    it->second = std::max(it->second, count);
            }
        for (Na3DNurbsCurve& c : curves)
            for (const auto& [value, count] : merged) {
                if (value <= kKnotTolerance || value >= 1 - kKnotTolerance) continue;
                int have = 0;
                for (double k : c.getKnots())
                    if (std::fabs(k - value) <= kKnotTolerance) ++have;
                if (have < count) insertCurveKnot(c, value, count - have);
            }
    }
    for (const Na3DNurbsCurve& c : curves)
        if (!sameKnots(c.getKnots(), curves[0].getKnots()) ||
            c.getControlPointCount() != curves[0].getControlPointCount())
            return false;
    return true;
}

}  // namespace

NaLoftResult naLoftSurface(Na3DNurbsSurface& out, std::vector<Na3DNurbsCurve>& curves,
                           bool closed) {
    const int c = static_cast<int>(curves.size());
    if (c < 2 || (closed && c < 3)) return NaLoftResult::TooFewCurves;
    for (const Na3DNurbsCurve& k : curves)
        if (k.getControlPointCount() == 0) return NaLoftResult::Incompatible;

    bool allClosed = true;
    for (const Na3DNurbsCurve& k : curves) allClosed = allClosed && k.isClosed();
    if (!allClosed)
        for (Na3DNurbsCurve& k : curves)
            if (k.isClosed() && !openClosedCurve(k)) return NaLoftResult::Incompatible;
    int degree = 0;
    for (const Na3DNurbsCurve& k : curves) degree = std::max(degree, k.getDegree());
    for (Na3DNurbsCurve& k : curves)
        if (k.getDegree() < degree && !elevateCurveDegree(k, degree - k.getDegree()))
            return NaLoftResult::Incompatible;
    if (!makeCompatible(curves)) return NaLoftResult::Incompatible;

    const int m = curves[0].getControlPointCount();
    auto meanDistance = [&](const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
        double sum = 0;
        for (int i = 0; i < m; ++i) {
            Na3DPoint p, q;
            a.getControlPoint(p, static_cast<unsigned>(i));
            b.getControlPoint(q, static_cast<unsigned>(i));
            sum += (p - q).length();
        }
        return sum / m;
    };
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
            return NaLoftResult::Incompatible;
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
    if (surface.isEmpty()) return NaLoftResult::Incompatible;
    out = surface;
    return NaLoftResult::Made;
}
