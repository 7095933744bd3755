#pragma once
// Models to try a kernel on at the sizes users draw at, and the measures to compare its results
// by once scaled back.
//
// - kModelScales: the factors a model is tried at, from a part drawn in metres to a site drawn in
//   millimetres.
// - smallPart(): a sensor housing 4.7 mm across drawn in metres, placed away from the origin as
//   in an assembly: a disc with a boss on top and a blind hole under it, revolved in 96 sectors,
//   7,296 fine triangles, every coordinate rounded to 6 significant digits as a text STL writes
//   it. A closed 2-manifold.
// - largeSite(): a plot 10 km across drawn in millimetres, at survey coordinates (tens of
//   kilometres from the origin): a block of ground whose top is a 48 x 48 height field, closed by
//   its sides and base. A closed 2-manifold.
// - scaled(), volumeOf(), areaOf(), boundsOf(), largestDistance(): the same model at another size
//   and what to compare.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaTolerance.h"

namespace na_scale {

inline constexpr double kModelScales[] = {1e-3, 1e-2, 1, 1e2, 1e4, 1e6};

// x as a text file with 6 significant digits gives it back.
inline double sixDigits(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5e", x);
    return std::strtod(text, nullptr);
}

inline Na3DPoint sixDigits(const Na3DPoint& p) {
    return Na3DPoint(sixDigits(p.x), sixDigits(p.y), sixDigits(p.z));
}

// The profile (radius, height) revolved about a vertical axis through `centre`, the profile's
// first and last points on the axis. Sides outward.
inline std::vector<Na3DTriangle> revolved(const std::vector<std::pair<double, double>>& profile,
                                          int sectors, const Na3DPoint& centre) {
    auto at = [&](size_t i, int k) {
        const double a = 2 * M_PI * (k % sectors) / sectors;
        const double r = profile[i].first;
        return sixDigits(centre + Na3DPoint(r * std::cos(a), r * std::sin(a), profile[i].second));
    };
    std::vector<Na3DTriangle> out;
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int k = 0; k < sectors; ++k) {
            const Na3DPoint a = at(i, k), b = at(i, k + 1), c = at(i + 1, k + 1), d = at(i + 1, k);
            // The profile runs outward along the base, up the side and back in over the top, so
            // (a, b, c) turns outward; triangles at the axis lose their collapsed corner.
            if (profile[i].first == 0) {
                out.emplace_back(a, c, d);
            } else if (profile[i + 1].first == 0) {
                out.emplace_back(a, b, c);
            } else {
                out.emplace_back(a, b, c);
                out.emplace_back(a, c, d);
            }
        }
    }
    return out;
}

// The profile's segments from `from` to `to` in `pieces` equal steps (the first point left out).
inline void addSteps(std::vector<std::pair<double, double>>& profile, std::pair<double, double> to,
                     int pieces) {
    const std::pair<double, double> from = profile.back();
    for (int i = 1; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        profile.emplace_back(from.first + (to.first - from.first) * t,
                             from.second + (to.second - from.second) * t);
    }
}

inline std::vector<Na3DTriangle> smallPart() {
    // In metres: a disc of radius 2.35 mm and height 1.2 mm, a boss of radius 0.8 mm rising
    // 0.4 mm, and a blind hole of radius 0.5 mm, 0.6 mm deep, from below.
    std::vector<std::pair<double, double>> p = {{0, 0.6e-3}};
    addSteps(p, {0.5e-3, 0.6e-3}, 4);   // the hole's floor
    addSteps(p, {0.5e-3, 0}, 4);        // its wall, down to the base
    addSteps(p, {2.35e-3, 0}, 12);      // the base
    addSteps(p, {2.35e-3, 1.2e-3}, 6);  // the rim
    addSteps(p, {0.8e-3, 1.2e-3}, 10);  // the top
    addSteps(p, {0.8e-3, 1.6e-3}, 2);   // the boss's side
    addSteps(p, {0, 1.6e-3}, 1);        // its top
    return revolved(p, 96, Na3DPoint(0.0213, -0.0117, 0.0045));
}

inline std::vector<Na3DTriangle> largeSite() {
    // In millimetres: 10 km square, ground from 80 to 140 m, base 50 m below sea level, at
    // survey coordinates.
    const int n = 48;
    const double size = 1e7, x0 = 3.24e7, y0 = 1.13e7, base = -5e4;
    auto ground = [&](int i, int j) {
        const double u = static_cast<double>(i) / n, v = static_cast<double>(j) / n;
        const double h = 8e4 + 3e4 * std::sin(3.1 * u) * std::cos(2.3 * v) + 3e4 * u * v;
        return sixDigits(Na3DPoint(x0 + size * u, y0 + size * v, h));
    };
    auto floor = [&](int i, int j) {
        return Na3DPoint(x0 + size * i / n, y0 + size * j / n, base);
    };
    std::vector<Na3DTriangle> out;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            out.emplace_back(ground(i, j), ground(i + 1, j), ground(i + 1, j + 1));
            out.emplace_back(ground(i, j), ground(i + 1, j + 1), ground(i, j + 1));
        }
    }
    // The base, one fan of the border's floor points about the middle, facing down.
    const Na3DPoint middle(x0 + size / 2, y0 + size / 2, base);
    std::vector<std::pair<int, int>> ring;  // the border counter-clockwise seen from above
    for (int i = 0; i < n; ++i) ring.emplace_back(i, 0);
    for (int j = 0; j < n; ++j) ring.emplace_back(n, j);
    for (int i = n; i > 0; --i) ring.emplace_back(i, n);
    for (int j = n; j > 0; --j) ring.emplace_back(0, j);
    for (size_t k = 0; k < ring.size(); ++k) {
        const auto [i0, j0] = ring[k];
        const auto [i1, j1] = ring[(k + 1) % ring.size()];
        out.emplace_back(middle, floor(i1, j1), floor(i0, j0));
        // The side wall under this border step, facing out.
        out.emplace_back(floor(i0, j0), floor(i1, j1), ground(i1, j1));
        out.emplace_back(floor(i0, j0), ground(i1, j1), ground(i0, j0));
    }
    return out;
}

inline std::vector<Na3DTriangle> scaled(const std::vector<Na3DTriangle>& triangles, double s) {
    std::vector<Na3DTriangle> out;
    out.reserve(triangles.size());
    for (const Na3DTriangle& t : triangles)
        out.emplace_back(t.getPoint0() * s, t.getPoint1() * s, t.getPoint2() * s);
    return out;
}

inline NaPointBounds boundsOf(const std::vector<Na3DTriangle>& triangles) {
    NaPointBounds box;
    for (const Na3DTriangle& t : triangles) {
        box.add(t.getPoint0());
        box.add(t.getPoint1());
        box.add(t.getPoint2());
    }
    return box;
}

// The enclosed volume, taken about the box's low corner so that a model far from the origin
// keeps its digits.
inline double volumeOf(const std::vector<Na3DTriangle>& triangles) {
    const Na3DPoint o = boundsOf(triangles).lo();
    double v = 0;
    for (const Na3DTriangle& t : triangles) {
        const Na3DPoint a = t.getPoint0() - o, b = t.getPoint1() - o, c = t.getPoint2() - o;
        v += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
             a.z * (b.x * c.y - b.y * c.x);
    }
    return v / 6;
}

inline double areaOf(const std::vector<Na3DTriangle>& triangles) {
    double a = 0;
    for (const Na3DTriangle& t : triangles) {
        const Na3DPoint u = t.getPoint1() - t.getPoint0(), w = t.getPoint2() - t.getPoint0();
        const double cx = u.y * w.z - u.z * w.y, cy = u.z * w.x - u.x * w.z,
                     cz = u.x * w.y - u.y * w.x;
        a += std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
    }
    return a;
}

// The largest distance from a point of `points` to the nearest point of `reference`: a coarse
// one-sided distance between two results, enough to see a point that went astray.
inline double largestDistance(const std::vector<Na3DPoint>& points,
                              const std::vector<Na3DPoint>& reference) {
    double worst = 0;
    for (const Na3DPoint& p : points) {
        double best = HUGE_VAL;
        for (const Na3DPoint& q : reference) best = std::min(best, (p - q).squaredLength());
        worst = std::max(worst, best);
    }
    return std::sqrt(worst);
}


// ---- Places: the same model away from the origin -------------------------------------------
// - kModelPlaces: where a model is moved to, with its name: a detail of a building drawn in
//   millimetres (8.2 m up), the same model a hundred, a thousand and five thousand
//   kilometres out, and a site at survey coordinates in metres. Each is the model's own
//   position plus the offset, so that the model keeps its shape to the digits a double holds
//   there.
// - movedBy(), movedPoints(): the same model at another place.
// - kBeyondBoxSeeds: places past 1e10, where a box that starts at +-1e10 instead of empty goes
//   wrong.

struct ModelPlace {
    const char* name;
    Na3DPoint offset;
};

inline const ModelPlace kModelPlaces[] = {
    {"1e3", Na3DPoint(1e3, -1e3, 8.2e3)},
    {"1e5", Na3DPoint(1e5, 1e5, -1e5)},
    {"1e6", Na3DPoint(-1e6, 1e6, 1e6)},
    {"5e6", Na3DPoint(5e6, -5e6, 5e6)},
    {"site 5e5, 4e6", Na3DPoint(5e5, 4e6, 0)},
    {"site 4e6, 5e5", Na3DPoint(4e6, 5e5, 120)},
};

inline const Na3DPoint kBeyondBoxSeeds[] = {Na3DPoint(2e10, 3e10, -4e10),
                                            Na3DPoint(-7e12, 5e11, 1e13)};

// ---- Slanted edges, and places away from the origin ------------------------------------------
// Small parts whose judgements (a point on a line, a point on a side) are made in model units:
//
// - tilted(): the triangles turned about `centre`, by 0.3 rad about x and then 0.2 rad about z,
//   in double arithmetic: straight edges that ran along the model's axes (the housing's walls)
//   run at a slant, their points on them up to rounding alone.
// - movedBy(): the triangles moved by `offset` (each sum rounded as doubles at the place do).
// - kPlacesAway: how far from the origin a model is tried, from a building's detail in
//   millimetres to survey coordinates in metres.
// - holdsAt(): whether doubles at a place resolve a millionth of a model of the given size (a
//   4.7 mm part does at 5e6, a 47 µm part does not), so that the model is the same model there.

inline constexpr double kPlacesAway[] = {1e3, 1e5, 1e6, 5e6};

inline std::vector<Na3DTriangle> tilted(const std::vector<Na3DTriangle>& triangles,
                                        const Na3DPoint& centre) {
    const double ca = std::cos(0.3), sa = std::sin(0.3), cb = std::cos(0.2), sb = std::sin(0.2);
    auto turn = [&](const Na3DPoint& p) {
        const Na3DPoint d = p - centre;
        const Na3DPoint q(d.x, d.y * ca - d.z * sa, d.y * sa + d.z * ca);
        return centre + Na3DPoint(q.x * cb - q.y * sb, q.x * sb + q.y * cb, q.z);
    };
    std::vector<Na3DTriangle> out;
    out.reserve(triangles.size());
    for (const Na3DTriangle& t : triangles)
        out.emplace_back(turn(t.getPoint0()), turn(t.getPoint1()), turn(t.getPoint2()));
    return out;
}

inline std::vector<Na3DTriangle> movedBy(const std::vector<Na3DTriangle>& triangles,
                                         const Na3DPoint& offset) {
    std::vector<Na3DTriangle> out;
    out.reserve(triangles.size());
    for (const Na3DTriangle& t : triangles)
        out.emplace_back(t.getPoint0() + offset, t.getPoint1() + offset, t.getPoint2() + offset);
    return out;
}

inline std::vector<Na3DPoint> movedPoints(const std::vector<Na3DPoint>& points,
                                          const Na3DPoint& offset) {
    std::vector<Na3DPoint> out;
    out.reserve(points.size());
    for (const Na3DPoint& p : points) out.push_back(p + offset);
    return out;
}

inline bool holdsAt(double place, double size) {
    return naRoundingAllowance(place, 1) <= 1e-6 * size;
}

}  // namespace na_scale
