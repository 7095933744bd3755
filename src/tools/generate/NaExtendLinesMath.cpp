#include "tools/generate/NaExtendLinesMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Na3DHPoint.h"
#include "foundation/NaReadableNumber.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {
constexpr double kTwoPi = 6.28318530717959;
}

bool naExtendAlongDirection(Na3DPoint& out, const Na3DPoint& start, const Na3DPoint& direction,
                            double sx, double sy, double dx, double dy) {
    const double q = sx * sx + sy * sy;
    if (!(q > 1e-18)) return false;
    out = start + direction * ((sx * dx + sy * dy) / q);
    return true;
}

double naExtensionValue(const Na3DPoint& q, const Na3DPoint& origin, const Na3DPoint& direction) {
    const Na3DPoint d = q - origin;
    const double v = d.length();
    return dotProduct(d, direction) < 0 ? -v : v;
}

double naArcEndSweep(double a, bool negativeSide, double sweep) {
    const double first = negativeSide ? kTwoPi - a : a;
    const double second = first - kTwoPi;
    const double pick = std::fabs(first - sweep) < std::fabs(second - sweep) ? first : second;
    return std::clamp(pick, -kTwoPi, kTwoPi);
}

double naAccumulateApply(double typed, double& total, double& step) {
    // The field shows the total in seven digits and is read in single precision: what that
    // changes (a couple of single-precision steps of the value) is no typing; any other
    // difference is, however small the value.
    if (!naSameAsShownInSingle(typed, total)) {
        total = step = typed;
    } else {
        total += step;
    }
    return total;
}

bool naExtendCurve(Na3DNurbsCurve& curve, const Na3DPoint& q, bool atStart) {
    const int n = curve.getControlPointCount();
    const int p = curve.getDegree();
    if (curve.isClosed() || n == 0 || p < 1) return false;
    std::vector<Na3DHPoint> points = curve.getHControlPoints();
    std::vector<double> knots = curve.getKnots();
    const Na3DHPoint target(q.x, q.y, q.z, 1.0);
    const Na3DHPoint end = atStart ? points.front() : points.back();
    Na3DPoint endPoint(end[0] / end[3], end[1] / end[3], end[2] / end[3]);
    const double length = std::max((q - endPoint).length(), 0.001);
    // p points from the old end (exclusive) to q (inclusive), evenly spaced: with the old end
    // point they are the control points of a straight Bezier piece of degree p.
    std::vector<Na3DHPoint> piece;
    for (int k = 1; k <= p; ++k) {
        const double t = static_cast<double>(k) / p;
        piece.push_back(end * (1 - t) + target * t);
    }
    if (atStart) {
        std::vector<Na3DHPoint> reversed(piece.rbegin(), piece.rend());
        points.insert(points.begin(), reversed.begin(), reversed.end());
        const double first = knots.front();
        std::vector<double> k2(static_cast<size_t>(p) + 1, first);
        for (size_t i = 1; i < knots.size(); ++i) k2.push_back(knots[i] + length);
        knots = k2;
    } else {
        points.insert(points.end(), piece.begin(), piece.end());
        const double last = knots.back();
        knots.pop_back();
        knots.insert(knots.end(), static_cast<size_t>(p) + 1, last + length);
    }
    Na3DNurbsCurve extended(knots, points, p, false, true, 0.1);
    if (extended.getControlPointCount() == 0) return false;
    curve = extended;
    return true;
}
