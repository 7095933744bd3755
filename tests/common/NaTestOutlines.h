#pragma once
// Closed outlines of many points, as users draw them: each is a simple polygon in the XY plane,
// its points distinct and running anticlockwise, the last joining the first (not repeated);
// and at the end, sets of such loops that touch one another. Shared by the tests and the
// benchmarks of the fills, offsets and corners of such outlines.

#include <algorithm>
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

namespace na_outline {

// Closed outlines of long straight runs, as divided lines give: n points spread over the sides
// in proportion to their lengths.

// A rectangle w wide and h high from the origin.
inline std::vector<Na3DPoint> rectangleOfRuns(int n, double w = 200, double h = 100) {
    const Na3DPoint corner[4] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
    const int along[4] = {static_cast<int>(n * w / (2 * (w + h))),
                          n / 2 - static_cast<int>(n * w / (2 * (w + h))),
                          static_cast<int>(n * w / (2 * (w + h))),
                          n - n / 2 - static_cast<int>(n * w / (2 * (w + h)))};
    std::vector<Na3DPoint> p;
    p.reserve(static_cast<size_t>(n));
    for (int s = 0; s < 4; ++s) {
        const Na3DPoint &a = corner[s], &b = corner[(s + 1) % 4];
        for (int i = 0; i < along[s]; ++i)
            p.push_back(a + (b - a) * (static_cast<double>(i) / along[s]));
    }
    return p;
}

// An L of six sides: a square of side 2 s without its upper right quarter.
inline std::vector<Na3DPoint> ellOfRuns(int n, double s = 100) {
    const Na3DPoint corner[6] = {{0, 0, 0}, {2 * s, 0, 0}, {2 * s, s, 0},
                                 {s, s, 0}, {s, 2 * s, 0}, {0, 2 * s, 0}};
    const int weight[6] = {2, 1, 1, 1, 1, 2};
    std::vector<Na3DPoint> p;
    p.reserve(static_cast<size_t>(n));
    int given = 0;
    for (int k = 0; k < 6; ++k) {
        const int count = k == 5 ? n - given : n * weight[k] / 8;
        given += count;
        const Na3DPoint &a = corner[k], &b = corner[(k + 1) % 6];
        for (int i = 0; i < count; ++i) p.push_back(a + (b - a) * (static_cast<double>(i) / count));
    }
    return p;
}

// Loops that touch themselves or each other as drawings do, about n points in all. Each loop
// is a list of points joined in order and closed; the outer loops run anticlockwise, the holes
// clockwise, and the places where they meet are the same numbers in both.
using Loops = std::vector<std::vector<Na3DPoint>>;

// A circle of radius 100 with a round hole of radius 25 inside that touches it at (100, 0): a
// corner of both.
inline Loops holeTouchingAtACorner(int n) {
    const int outer = n - n / 5, inner = n / 5;
    Loops l = {circle(outer, 100), {}};
    for (int i = 0; i < inner; ++i) {
        const double a = -2 * kPi * i / inner;
        l[1].emplace_back(i == 0 ? 100.0 : 75 + 25 * std::cos(a), i == 0 ? 0.0 : 25 * std::sin(a),
                          0);
    }
    return l;
}

// A square of side 4 with a square hole of side 1 on its lower side, their sides divided alike:
// the hole's lower side runs back along the middle of the square's.
inline Loops holeSharingAnEdge(int n) {
    const int k = std::max(4, (n / 20) / 4 * 4);  // points per unit of length
    auto run = [k](std::vector<Na3DPoint>& p, double x0, double y0, double x1, double y1) {
        const int count = static_cast<int>(std::lround(k * std::fabs(x1 - x0 + y1 - y0)));
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / count;
            p.emplace_back(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0);
        }
    };
    Loops l(2);
    run(l[0], 0, 0, 4, 0);
    run(l[0], 4, 0, 4, 4);
    run(l[0], 4, 4, 0, 4);
    run(l[0], 0, 4, 0, 0);
    // Along the square's lower side from 2 back to 1 at its very points, then round.
    for (int i = 2 * k; i > k; --i) l[1].push_back(l[0][static_cast<size_t>(i)]);
    run(l[1], 1, 0, 1, 1);
    run(l[1], 1, 1, 2, 1);
    run(l[1], 2, 1, 2, 0);
    return l;
}

// The same square, its lower side one segment, with a round hole of radius 1 whose lowest point
// lies in the middle of that side.
inline Loops holeTouchingASide(int n) {
    const int inner = n / 2, perSide = (n - inner) / 3;
    Loops l(2);
    l[0].emplace_back(0, 0, 0);
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < perSide; ++i) {
            const double t = 4.0 * i / perSide;
            l[0].push_back(s == 0   ? Na3DPoint(4, t, 0)
                           : s == 1 ? Na3DPoint(4 - t, 4, 0)
                                    : Na3DPoint(0, 4 - t, 0));
        }
    for (int i = 0; i < inner; ++i) {
        const double a = -kPi / 2 - 2 * kPi * i / inner;
        l[1].emplace_back(i == 0 ? 2.0 : 2 + std::cos(a), i == 0 ? 0.0 : 1 + std::sin(a), 0);
    }
    return l;
}

// One loop of n points round two circles of radius 1 that touch at the origin: through the
// origin, round the right circle, through the origin again and round the left one, both
// anticlockwise, so that it touches itself there without crossing.
inline Loops figureEight(int n) {
    const int lobe = n / 2;
    Loops l(1);
    for (int side : {1, -1}) {
        l[0].emplace_back(0, 0, 0);
        for (int i = 1; i < lobe; ++i) {
            const double a = (side > 0 ? kPi : 0) + 2 * kPi * i / lobe;
            l[0].emplace_back(side + std::cos(a), std::sin(a), 0);
        }
    }
    return l;
}

}  // namespace na_outline
