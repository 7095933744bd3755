#pragma once
// Closed outlines of many points, as users draw them: each is a simple polygon in the XY plane,
// its points distinct and running anticlockwise, the last joining the first (not repeated).
// Shared by the tests and the benchmarks of the fills, offsets and corners of such outlines.

#include <cmath>
#include <vector>

#include "foundation/Na3DPoint.h"

namespace na_outline {

constexpr double kPi = 3.14159265358979323846;

// n points on a circle of radius r about the origin.
inline std::vector<Na3DPoint> circle(int n, double r = 100) {
    std::vector<Na3DPoint> p;
    p.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        p.emplace_back(r * std::cos(a), r * std::sin(a), 0);
    }
    return p;
}

// n points on a circle of radius r whose radius swings by a tenth, waves times round.
inline std::vector<Na3DPoint> wavyCircle(int n, double r = 100, int waves = 24) {
    std::vector<Na3DPoint> p;
    p.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        const double q = r * (1 + 0.1 * std::sin(waves * a));
        p.emplace_back(q * std::cos(a), q * std::sin(a), 0);
    }
    return p;
}

// A comb of n points (n = 4 teeth + 2, rounded down to that): teeth one unit wide, one unit
// apart and `height` long on a back one unit deep.
inline std::vector<Na3DPoint> comb(int n, double height = 20) {
    const int teeth = (n - 2) / 4;
    std::vector<Na3DPoint> p;
    p.reserve(static_cast<size_t>(4 * teeth + 2));
    p.emplace_back(0, -1, 0);
    p.emplace_back(2.0 * teeth - 1, -1, 0);
    for (int t = teeth - 1; t >= 0; --t) {
        const double x = 2.0 * t;
        p.emplace_back(x + 1, 0, 0);
        p.emplace_back(x + 1, height, 0);
        p.emplace_back(x, height, 0);
        p.emplace_back(x, 0, 0);
    }
    return p;
}

// A crescent of n points: the part of the circle of radius r about the origin outside the
// circle of radius 0.8 r about (0.3 r, 0), half of the points on each arc.
inline std::vector<Na3DPoint> crescent(int n, double r = 100) {
    // The circles meet at (0.75 r, +-y0 r).
    const double y0 = std::sqrt(1 - 0.75 * 0.75);
    const double outerFrom = std::atan2(y0, 0.75), outerTo = 2 * kPi - outerFrom;
    const double innerFrom = std::atan2(-y0 / 0.8, 0.45 / 0.8) + 2 * kPi;  // the lower tip
    const double innerTo = std::atan2(y0 / 0.8, 0.45 / 0.8);               // the upper tip
    const int outer = n / 2, inner = n - outer;
    std::vector<Na3DPoint> p;
    p.reserve(static_cast<size_t>(n));
    // Anticlockwise over the outer arc from the upper tip to the lower one (both tips on it),
    for (int i = 0; i < outer; ++i) {
        const double a = outerFrom + (outerTo - outerFrom) * i / (outer - 1);
        p.emplace_back(r * std::cos(a), r * std::sin(a), 0);
    }
    // then clockwise over the inner arc back, between the tips.
    for (int i = 1; i <= inner; ++i) {
        const double a = innerFrom + (innerTo - innerFrom) * i / (inner + 1);
        p.emplace_back(0.3 * r + 0.8 * r * std::cos(a), 0.8 * r * std::sin(a), 0);
    }
    return p;
}

// A zigzag of n points: a saw edge of n - 2 points, width apart and alternately 0 and height
// high, over a flat bottom `height` below it.
inline std::vector<Na3DPoint> zigzag(int n, double width = 1, double height = 10) {
    const int teeth = n - 2;
    std::vector<Na3DPoint> p;
    p.reserve(static_cast<size_t>(n));
    p.emplace_back(0, -height, 0);
    p.emplace_back(width * (teeth - 1), -height, 0);
    for (int i = teeth - 1; i >= 0; --i) p.emplace_back(width * i, (i % 2) * height, 0);
    return p;
}

// The outline with every corner cut round by three points: the two at a share t of its sides
// from it and the middle of the parabola between them.
inline std::vector<Na3DPoint> roundedCorners(const std::vector<Na3DPoint>& p, double t = 0.25) {
    const size_t n = p.size();
    std::vector<Na3DPoint> out;
    out.reserve(3 * n);
    for (size_t i = 0; i < n; ++i) {
        const Na3DPoint& a = p[(i + n - 1) % n];
        const Na3DPoint& v = p[i];
        const Na3DPoint& c = p[(i + 1) % n];
        const Na3DPoint before = v + (a - v) * t, after = v + (c - v) * t;
        out.push_back(before);
        out.push_back(before * 0.25 + v * 0.5 + after * 0.25);
        out.push_back(after);
    }
    return out;
}

}  // namespace na_outline
