#include "fileio/exchange/NaDxfGeometry.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPointBox.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

namespace {

// Red, green and blue of the numbers 1 to 16 (7 is white).
constexpr unsigned char kTable[16][3] = {
    {255, 0, 0},     {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
    {0, 0, 255},     {255, 0, 255},   {255, 255, 255}, {128, 128, 128},
    {192, 192, 192}, {255, 0, 0},     {255, 127, 127}, {204, 0, 0},
    {204, 102, 102}, {153, 0, 0},     {153, 76, 76},   {127, 0, 0},
};

uint32_t pack(const unsigned char c[3]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
}

// The angle of (x, y) about the origin for a point at distance r, from the arc cosine of x / r.
double angleOf(double x, double y, double r) {
    const double q = x / r;
    double a;
    if (q > 0.9999999999999999)
        a = 0.0;
    else if (q < -0.9999999999999999)
        a = M_PI;
    else
        a = std::acos(q);
    return y < 0 ? -a : a;
}

}  // namespace

uint32_t dxfColorToRgb(int index) {
    if (index < 1 || index > 16 || index == 7) return 0xFFFFFF;
    return pack(kTable[index - 1]);
}

int rgbToDxfColor(uint32_t color) {
    const double r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    double best = 1e9;
    int bestIndex = 1;
    for (int i = 0; i < 16; ++i) {
        const double dr = r - kTable[i][0], dg = g - kTable[i][1], db = b - kTable[i][2];
        const double d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            bestIndex = i + 1;
        }
    }
    return bestIndex;
}

bool NaOcsMatrix::isIdentity() const {
    static const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return std::equal(m, m + 9, id);
}

NaOcsMatrix makeOcsMatrix(const Na3DPoint& n) {
    NaOcsMatrix out;
    if (std::fabs(n.x) < 1e-7 && std::fabs(n.y) < 1e-7 && std::fabs(n.z - 1) < 1e-7) return out;
    Na3DPoint ax;
    if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
        ax = Na3DPoint(n.z, 0, -n.x);  // (0, 1, 0) × n
    else
        ax = Na3DPoint(-n.y, n.x, 0);  // (0, 0, 1) × n
    ax.normalize();
    const Na3DPoint ay = crossProduct(n, ax);
    const Na3DPoint cols[3] = {ax, ay, n};
    for (int k = 0; k < 3; ++k) {
        out.m[k] = cols[k].x;
        out.m[3 + k] = cols[k].y;
        out.m[6 + k] = cols[k].z;
    }
    return out;
}

namespace {

// Whether the segment from (x1, y1) to (x2, y2) of length c has a chord to put an arc on: c at
// least 1e-9 for coordinates of a unit and more, as drawings of ordinary size have it, in
// proportion to the coordinates below (a part drawn in metres), and never one that rounding at
// the coordinates leaves of a single point.
bool hasChord(double c, double x1, double y1, double x2, double y2) {
    const double m = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
    return c > 0 && c >= std::max(1e-9 * std::min(1.0, m), naRoundingAllowance(m));
}

// A chain lies in a plane when no point is farther from it than this part of its size.
constexpr double kDxfPlanarTolerance = 1e-9;

// The elevation of the points in the plane of the unit normal `n` (half way between the nearest
// and the farthest plane through them); false when some point lies farther than `tolerance` from
// it.
bool dxfPointsInPlane(const std::vector<Na3DPoint>& points, const Na3DPoint& n, double tolerance,
                      double& elevation) {
    double low = dotProduct(n, points.front()), high = low;
    for (const Na3DPoint& p : points) {
        const double d = dotProduct(n, p);
        low = std::min(low, d);
        high = std::max(high, d);
    }
    if (!((high - low) / 2 <= tolerance)) return false;
    elevation = low + (high - low) / 2;
    return true;
}

}  // namespace

bool naDxfChainPlane(const std::vector<Na3DPoint>& points, NaOcsMatrix& ocs, double& elevation) {
    if (points.empty()) return false;
    Na3DPointBox box;
    Na3DPoint centroid;
    for (const Na3DPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        box.widen(p);
        centroid += p;
    }
    Na3DPoint low, high;
    box.get(high.x, high.y, high.z, low.x, low.y, low.z);
    const double size = (high - low).length();
    if (!std::isfinite(size)) return false;
    const double tolerance = kDxfPlanarTolerance * size;
    if (dxfPointsInPlane(points, Na3DPoint(0, 0, 1), tolerance, elevation)) {
        ocs = NaOcsMatrix();
        return true;
    }
    // The chain's plane through its centroid, the point farthest from it and the point farthest
    // from the line through both: exact for points that lie in one plane, however thin the
    // chain.
    centroid *= 1.0 / static_cast<double>(points.size());
    Na3DPoint along;
    for (const Na3DPoint& p : points)
        if ((p - centroid).length() > along.length()) along = p - centroid;
    along.normalize();
    Na3DPoint across;
    for (const Na3DPoint& p : points) {
        const Na3DPoint q = (p - centroid) - along * dotProduct(along, p - centroid);
        if (q.length() > across.length()) across = q;
    }
    Na3DPoint n = crossProduct(along, across);
    if (!(across.length() > tolerance) || !(n.length() > 0)) {
        // Along a line: the upright plane through it.
        n = crossProduct(along, Na3DPoint(0, 0, 1));
        if (!(n.length() > 1e-9)) n = Na3DPoint(1, 0, 0);
    }
    n.normalize();
    if (n.z < 0 || (n.z == 0 && (n.y < 0 || (n.y == 0 && n.x < 0)))) n = -n;
    ocs = makeOcsMatrix(n);
    return dxfPointsInPlane(points, ocs.column(2), tolerance, elevation);
}

void transformByOcs(Na3DPoint& p, const NaOcsMatrix& o, bool flag) {
    if (!flag) return;
    const double* m = o.m;
    const Na3DPoint q(m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                      m[6] * p.x + m[7] * p.y + m[8] * p.z);
    p = q;
}

bool bulgeToArc(double& cx, double& cy, double& r, double& a1, double& a2, double x1, double y1,
                double x2, double y2, double b) {
    if (std::fabs(b) < 1e-9) return false;
    const double c = std::hypot(x2 - x1, y2 - y1);
    if (!hasChord(c, x1, y1, x2, y2)) return false;
    const double h = c / 2;
    const double s = h * std::fabs(b);
    const double radius = (s * s + h * h) / (2 * s);
    const double nx = (y1 - y2) / c, ny = (x2 - x1) / c;
    const double side = b > 0 ? radius - s : -(radius - s);
    const double ccx = (x1 + x2) / 2 + side * nx;
    const double ccy = (y1 + y2) / 2 + side * ny;
    double s1 = angleOf(x1 - ccx, y1 - ccy, radius);
    double s2 = angleOf(x2 - ccx, y2 - ccy, radius);
    if (b >= 0 && s1 > s2) s2 += NaTwoPi;
    if (b < 0 && s1 < s2) s1 += NaTwoPi;
    // A bulge so large that the circle cannot be computed in doubles is no arc.
    if (!std::isfinite(ccx) || !std::isfinite(ccy) || !std::isfinite(radius) ||
        !std::isfinite(s1) || !std::isfinite(s2) || !(radius > 0))
        return false;
    cx = ccx;
    cy = ccy;
    r = radius;
    a1 = s1;
    a2 = s2;
    return true;
}

void bulgeToPoints(std::vector<double>& xs, std::vector<double>& ys, double x1, double y1,
                   double x2, double y2, double b, double maxAngle) {
    auto straight = [&] {
        xs.push_back(x1);
        ys.push_back(y1);
        xs.push_back(x2);
        ys.push_back(y2);
    };
    if (std::fabs(b) < 1e-9) {
        straight();
        return;
    }
    if (!hasChord(std::hypot(x2 - x1, y2 - y1), x1, y1, x2, y2)) return;
    double cx, cy, r, a1, a2;
    if (!bulgeToArc(cx, cy, r, a1, a2, x1, y1, x2, y2, b)) {
        straight();
        return;
    }
    if (!(maxAngle > 0)) return;
    const double steps = std::ceil((std::fabs(a2 - a1) - 1e-9) / maxAngle);
    if (steps < 0) return;
    // A sweep within 1e-9 still gives its two ends; the step count is bounded for angles that
    // no dialog would offer.
    const int n = static_cast<int>(std::clamp(steps, 1.0, 1e6));
    const double step = (a2 - a1) / n;
    for (int i = 0; i <= n; ++i) {
        const double a = i == n ? a2 : a1 + step * i;
        xs.push_back(cx + r * std::cos(a));
        ys.push_back(cy + r * std::sin(a));
    }
}
