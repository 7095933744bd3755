#pragma once
// An exact check of a fill of planar loops, on positions: every triangle turns counter-clockwise,
// its corners are points of the loops, and the triangles' border is the loops' (each segment
// divided at the loop points lying on it, segments running both ways between the same places
// cancelled) side for side, so that the triangles cover every place exactly as often as the
// loops wind about it: no gap, no overlap. The areas are compared as well. Shared by the tests
// of the fill and of the commands that make meshes with it.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Na2DPoint.h"
#include "mesh/NaExactPredicates.h"

namespace na_fill_check {

struct Segment {
    Na2DPoint from, to;
};
struct Triangle {
    Na2DPoint a, b, c;
};

using Place = std::pair<double, double>;
inline Place placeOf(const Na2DPoint& p) {
    return {p.x, p.y};
}

// The segments divided at every one of the points (sorted by placeOf) that lies inside one.
inline std::vector<std::pair<Place, Place>> divided(const std::vector<Segment>& segments,
                                                    const std::vector<Na2DPoint>& points) {
    std::vector<std::pair<Place, Place>> out;
    for (const Segment& s : segments) {
        const double x0 = std::min(s.from.x, s.to.x), x1 = std::max(s.from.x, s.to.x);
        const double y0 = std::min(s.from.y, s.to.y), y1 = std::max(s.from.y, s.to.y);
        std::vector<Na2DPoint> on;
        auto it = std::lower_bound(
            points.begin(), points.end(), Place{x0, y0},
            [](const Na2DPoint& p, const Place& from) { return placeOf(p) < from; });
        for (; it != points.end() && placeOf(*it) <= Place{x1, y1}; ++it) {
            const Na2DPoint& p = *it;
            if (p.y < y0 || p.y > y1 || orient2DSign(s.from, s.to, p) != 0) continue;
            if (placeOf(p) == placeOf(s.from) || placeOf(p) == placeOf(s.to)) continue;
            on.push_back(p);
        }
        const double dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
        std::sort(on.begin(), on.end(), [&](const Na2DPoint& p, const Na2DPoint& q) {
            return (p.x - q.x) * dx + (p.y - q.y) * dy < 0;
        });
        on.erase(std::unique(on.begin(), on.end(),
                             [](const Na2DPoint& p, const Na2DPoint& q) {
                                 return placeOf(p) == placeOf(q);
                             }),
                 on.end());
        Place last = placeOf(s.from);
        for (const Na2DPoint& p : on) {
            out.emplace_back(last, placeOf(p));
            last = placeOf(p);
        }
        out.emplace_back(last, placeOf(s.to));
    }
    return out;
}

// Sides counted one way less the other, keeping those left over in the direction they run.
inline std::map<std::pair<Place, Place>, int> netSides(
    const std::vector<std::pair<Place, Place>>& sides) {
    std::map<std::pair<Place, Place>, int> count;
    for (const auto& [a, b] : sides) {
        if (a == b) continue;
        const auto back = count.find({b, a});
        if (back != count.end()) {
            if (--back->second == 0) count.erase(back);
        } else {
            ++count[{a, b}];
        }
    }
    return count;
}

// "" when the triangles fill the loops as described above, else what is wrong.
inline std::string checkFill(const std::vector<Segment>& loops,
                             const std::vector<Triangle>& triangles) {
    std::set<Place> loopPoints;
    double loopArea = 0;
    for (const Segment& s : loops) {
        loopPoints.insert(placeOf(s.from));
        loopArea += (s.from.x - loops[0].from.x) * (s.to.y - loops[0].from.y) -
                    (s.from.y - loops[0].from.y) * (s.to.x - loops[0].from.x);
    }
    loopArea /= 2;
    std::vector<std::pair<Place, Place>> sides;
    double area = 0;
    size_t turned = 0, foreign = 0;
    for (const Triangle& t : triangles) {
        if (orient2DSign(t.a, t.b, t.c) <= 0) ++turned;
        for (const Na2DPoint* p : {&t.a, &t.b, &t.c})
            if (!loopPoints.count(placeOf(*p))) ++foreign;
        area += ((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x)) / 2;
        sides.emplace_back(placeOf(t.a), placeOf(t.b));
        sides.emplace_back(placeOf(t.b), placeOf(t.c));
        sides.emplace_back(placeOf(t.c), placeOf(t.a));
    }
    std::string wrong;
    if (turned) wrong += std::to_string(turned) + " triangles flat or turned the wrong way; ";
    if (foreign) wrong += std::to_string(foreign) + " corners that are no loop points; ";
    // The triangles' border (sides not run back along by another triangle), divided like the
    // loops where a loop point lies inside a side, as it does in one layer over another.
    std::vector<Na2DPoint> points;
    for (const Segment& s : loops) points.push_back(s.from);
    std::sort(points.begin(), points.end(),
              [](const Na2DPoint& p, const Na2DPoint& q) { return placeOf(p) < placeOf(q); });
    std::vector<Segment> open;
    for (const auto& [side, k] : netSides(sides))
        for (int i = 0; i < k; ++i)
            open.push_back({Na2DPoint(side.first.first, side.first.second),
                            Na2DPoint(side.second.first, side.second.second)});
    const auto border = netSides(divided(open, points));
    const auto outline = netSides(divided(loops, points));
    size_t missing = 0, extra = 0;
    for (const auto& [side, k] : outline) {
        const auto it = border.find(side);
        const int have = it == border.end() ? 0 : it->second;
        missing += static_cast<size_t>(std::max(0, k - have));
    }
    for (const auto& [side, k] : border) {
        const auto it = outline.find(side);
        const int want = it == outline.end() ? 0 : it->second;
        extra += static_cast<size_t>(std::max(0, k - want));
    }
    if (missing) wrong += std::to_string(missing) + " loop segments that bound no triangle; ";
    if (extra) wrong += std::to_string(extra) + " triangle sides left open off the loops; ";
    if (!(std::fabs(area - loopArea) <= 1e-9 * std::fabs(loopArea)))
        wrong += "area " + std::to_string(area) + " where the loops enclose " +
                 std::to_string(loopArea) + "; ";
    return wrong;
}

}  // namespace na_fill_check
