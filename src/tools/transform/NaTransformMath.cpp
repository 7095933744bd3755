#include "tools/transform/NaTransformMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"

namespace NaTransformMath {

double splineProfile(double s) {
    if (s > 1.0) return 0.0;
    return s * s * s * (s * (15.0 - 6.0 * s) - 10.0) + 1.0;
}

double wrapAngle(double a) {
    if (!std::isfinite(a)) return 0.0;
    const double turn = 2.0 * M_PI;
    a = std::fmod(a, turn);
    if (a > M_PI) a -= turn;
    if (a < -M_PI) a += turn;
    return a;
}

void composeDragRotation(double out[3], const double dragDegrees[3], const double start[3]) {
    const double k = M_PI / 180.0;
    Na3DTMatrix d, s;
    setRotateXYZMatrix(d, dragDegrees[0] * k, dragDegrees[1] * k, dragDegrees[2] * k);
    setRotateXYZMatrix(s, start[0], start[1], start[2]);
    const Na3DTMatrix c = d * s;
    const Na3DPoint xAxis(c.get(0, 0), c.get(1, 0), c.get(2, 0));
    const Na3DPoint zAxis(c.get(0, 2), c.get(1, 2), c.get(2, 2));
    double ax = 0, ay = 0, az = 0;
    getRotateAnglesFromAxes(ax, ay, az, xAxis, zAxis);
    out[0] = wrapAngle(ax);
    out[1] = wrapAngle(ay);
    out[2] = wrapAngle(az);
}

void Box::add(const Na3DPoint& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        max[k] = std::max(max[k], c[k]);
        min[k] = std::min(min[k], c[k]);
    }
}

Na3DPoint meanOfBoxCentres(const std::vector<Box>& boxes) {
    if (boxes.empty()) return Na3DPoint(0, 0, 0);
    double sum[3] = {0, 0, 0};
    for (const Box& b : boxes)
        for (int k = 0; k < 3; ++k) sum[k] += b.max[k] + b.min[k];
    double c[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = sum[k] / static_cast<double>(boxes.size()) * 0.5;
        if (std::abs(c[k]) < NaEpsilon) c[k] = 0;
    }
    return Na3DPoint(c[0], c[1], c[2]);
}

Na3DPoint unionBoxCentre(const std::vector<Box>& boxes) {
    Box u;
    u.max[0] = u.max[1] = u.max[2] = -1e13;
    u.min[0] = u.min[1] = u.min[2] = 1e13;
    for (const Box& b : boxes)
        for (int k = 0; k < 3; ++k) {
            u.max[k] = std::max(u.max[k], b.max[k]);
            u.min[k] = std::min(u.min[k], b.min[k]);
        }
    double c[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = static_cast<float>((u.max[k] + u.min[k]) * 0.5);
        if (std::abs(c[k]) < 1e-6) c[k] = 0;
    }
    return Na3DPoint(c[0], c[1], c[2]);
}

const std::array<double, 6>& MoveApplyRepeat::next(const std::array<double, 6>& fields) {
    bool edited = false;
    for (int i = 0; i < 6; ++i)
        if (std::abs(fields[i] - last[i]) > NaEpsilon) edited = true;
    if (edited) {
        last = fields;
        step = fields;
    } else {
        for (int i = 0; i < 6; ++i) last[i] += step[i];
    }
    return last;
}

const std::array<double, 3>& ScaleApplyRepeat::next(const std::array<double, 3>& fields) {
    bool same = true;
    for (int i = 0; i < 3; ++i)
        if (std::abs(fields[i] - last[i]) > NaEpsilon) same = false;
    if (same) {
        for (int i = 0; i < 3; ++i) last[i] += step[i] - 1.0;
    } else {
        last = fields;
        step = fields;
    }
    return last;
}

double clampScaleFactor(double f) {
    if (!std::isfinite(f)) return 1.0;
    if (std::abs(f) < NaEpsilon) return f < 0 ? -NaEpsilon : NaEpsilon;
    return f;
}

Lengths measureLengths(const Na3DPoint& a, const Na3DPoint& b) {
    auto snap = [](double v) { return std::abs(v) < 1e-8 ? 0.0 : v; };
    Lengths r;
    r.dx = snap(b.x - a.x);
    r.dy = snap(b.y - a.y);
    r.dz = snap(b.z - a.z);
    r.length = snap(std::sqrt(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz));
    r.plane[0] = snap(std::sqrt(r.dx * r.dx + r.dy * r.dy));
    r.plane[1] = snap(std::sqrt(r.dy * r.dy + r.dz * r.dz));
    r.plane[2] = snap(std::sqrt(r.dx * r.dx + r.dz * r.dz));
    return r;
}

double angleAt(const Na3DPoint& vertex, const Na3DPoint& a, const Na3DPoint& b) {
    const Na3DPoint u = a - vertex, v = b - vertex;
    if (u == Na3DPoint(0, 0, 0) || v == Na3DPoint(0, 0, 0)) return 0;
    double angle = 0;
    if (!getAngleBetween(angle, u, v) || !std::isfinite(angle)) return 0;
    return angle;
}

namespace {

struct Regression {
    bool exists = false;
    double slope = 0, residual = 9999999999.0;
};

// v on u over the points (coordinates picked by index 0..2).
Regression regress(const std::vector<Na3DPoint>& p, int u, int v) {
    auto c = [](const Na3DPoint& q, int k) { return k == 0 ? q.x : k == 1 ? q.y : q.z; };
    const double n = static_cast<double>(p.size());
    double su = 0, sv = 0, suu = 0, suv = 0;
    for (const Na3DPoint& q : p) {
        su += c(q, u);
        sv += c(q, v);
        suu += c(q, u) * c(q, u);
        suv += c(q, u) * c(q, v);
    }
    Regression r;
    const double d = n * suu - su * su;
    if (std::abs(d) <= NaEpsilon) return r;
    r.exists = true;
    r.slope = (n * suv - su * sv) / d;
    const double b = (suu * sv - suv * su) / d;
    r.residual = 0;
    for (const Na3DPoint& q : p) {
        const double e = r.slope * c(q, u) + b - c(q, v);
        r.residual += e * e;
    }
    return r;
}

Na3DPoint footOnLine(const Na3DPoint& p, const Na3DPoint& c, const Na3DPoint& v) {
    const double vv = dotProduct(v, v);
    if (vv <= 0) return c;
    return c + v * (dotProduct(p - c, v) / vv);
}

}  // namespace

bool fitLine(const std::vector<Na3DPoint>& points, Na3DPoint& first, Na3DPoint& second) {
    if (points.empty()) return false;
    Na3DPoint c(0, 0, 0);
    for (const Na3DPoint& p : points) c = c + p;
    c = c * (1.0 / static_cast<double>(points.size()));
    // Per candidate plane: the regressions (u, v) and the normal each gives from its slope.
    struct Candidate {
        double residual = 9999999999.0;
        Na3DPoint normal{0, 0, 0};
    } cand[3];
    const int pairs[3][2][2] = {{{0, 1}, {1, 0}}, {{1, 2}, {2, 1}}, {{2, 0}, {0, 2}}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 2; ++j) {
            const Regression r = regress(points, pairs[k][j][0], pairs[k][j][1]);
            if (!r.exists || !(r.residual < cand[k].residual)) continue;
            cand[k].residual = r.residual;
            double n[3] = {0, 0, 0};
            n[pairs[k][j][0]] = r.slope;
            n[pairs[k][j][1]] = -1;
            cand[k].normal = Na3DPoint(n[0], n[1], n[2]);
        }
    const double huge = 9999999999.0, eps = NaEpsilon;
    const double r0 = cand[0].residual, r1 = cand[1].residual, r2 = cand[2].residual;
    if (r0 == huge && r1 == huge && r2 == huge) return false;
    int f, s, t;
    if (r0 > r1 && r0 > r2) {
        if (r1 < eps && r2 < eps && r0 != huge)
            f = 0, s = 1, t = 2;
        else
            f = 1, s = 2, t = 0;
    } else if (r1 > r2) {
        if (r2 < eps && r0 < eps && r1 != huge)
            f = 1, s = 2, t = 0;
        else
            f = 2, s = 0, t = 1;
    } else {
        if (r0 < eps && r1 < eps && r2 != huge)
            f = 2, s = 0, t = 1;
        else
            f = 0, s = 1, t = 2;
    }
    Na3DPoint v = crossProduct(cand[f].normal, cand[s].normal);
    if (std::abs(v.x) <= 1e-7 && std::abs(v.y) <= 1e-7 && std::abs(v.z) <= 1e-7)
        v = crossProduct(cand[f].normal, cand[t].normal);
    const double len = std::sqrt(dotProduct(v, v));
    if (len >= 1e-9) v = v * (1.0 / len);
    double lo = 0, hi = 0;
    bool any = false;
    for (const Na3DPoint& p : points) {
        const Na3DPoint foot = footOnLine(p, c, v);
        const Na3DPoint d = foot - c;
        double dist = std::sqrt(dotProduct(d, d));
        if (dotProduct(d, v) < 0) dist = -dist;
        if (!any || dist < lo) {
            lo = dist;
            first = foot;
        }
        if (!any || dist > hi) {
            hi = dist;
            second = foot;
        }
        any = true;
    }
    return true;
}

std::vector<Na3DPoint> offsetsOntoLine(const std::vector<Na3DPoint>& points, const Na3DPoint& a,
                                       const Na3DPoint& b) {
    std::vector<Na3DPoint> out(points.size(), Na3DPoint(0, 0, 0));
    const Na3DPoint v = b - a;
    if (dotProduct(v, v) < NaEpsilon * NaEpsilon) return out;
    for (size_t i = 0; i < points.size(); ++i) out[i] = footOnLine(points[i], a, v) - points[i];
    return out;
}

namespace {

std::wstring number(double v, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

}  // namespace

std::wstring positionClipboardText(const std::wstring& name, const Na3DPoint& p) {
    return name + L"," + number(p.x, 9) + L"," + number(p.y, 9) + L"," + number(p.z, 9);
}

std::wstring lengthClipboardText(const std::wstring& name, const Na3DPoint& a, const Na3DPoint& b,
                                 double length) {
    std::wstring t = name;
    for (double v : {a.x, a.y, a.z, b.x, b.y, b.z, length}) t += L"," + number(v, 10);
    return t;
}

std::wstring angleClipboardText(const std::wstring& name, double degrees, double radians) {
    return name + L"," + number(degrees, 10) + L"," + number(radians, 10);
}

}  // namespace NaTransformMath
