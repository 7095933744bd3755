#pragma once
// Fine solids as the generating tools make them, and a check that a set of triangles bounds a
// closed 2-manifold. Shared by the tests and the benchmarks of the Boolean operations.
//
// - wavyRevolution(n): a closed wavy profile of n points (a circle of radius 2.5 about (10, 0, 0)
//   in the XZ plane whose radius swings by 6 %, seven times round) revolved about the Z axis in
//   24 divisions by the revolution tool's builder: a ring of 48 n long thin triangles, each about
//   2.6 long and 2 pi 2.5 / n wide.
// - sweptPolygon(n): a 16-gon of radius 1.5 swept by the sweep tool's builder along a straight
//   path of n segments through the ring, with end faces: 32 n thin triangles and the two caps.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "tools/generate/NaRevolutionBuilders.h"
#include "tools/generate/NaSweepBuilders.h"

namespace na_fine_solids {

inline void wavyRevolution(NaTPolyMesh& out, int n) {
    std::vector<Na3DPoint> profile;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n;
        const double r = 2.5 * (1 + 0.06 * std::sin(7 * a));
        profile.emplace_back(10 + r * std::cos(a), 0, r * std::sin(a));
    }
    NaPolyLine line;
    line.setPoints(profile);
    NaRevolutionParams turn;
    turn.divisions = 24;
    turn.axisDirection = Na3DPoint(0, 0, 1);
    revolvePolyLine(out, line, turn);
}

inline void sweptPolygon(NaTPolyMesh& out, int n) {
    const Na3DPoint from(-16, -9.5, 0.3), to(16, -9.9, 0.7);
    std::vector<Na3DSegment> section;
    for (int i = 0; i < 16; ++i) {
        const double a0 = 2 * M_PI * i / 16, a1 = 2 * M_PI * (i + 1) / 16;
        section.emplace_back(from + Na3DPoint(0, 1.5 * std::cos(a0), 1.5 * std::sin(a0)),
                             from + Na3DPoint(0, 1.5 * std::cos(a1), 1.5 * std::sin(a1)));
    }
    std::vector<Na3DSegment> path;
    for (int i = 0; i < n; ++i)
        path.emplace_back(from + (to - from) * (static_cast<double>(i) / n),
                          from + (to - from) * (static_cast<double>(i + 1) / n));
    NaSweepSettings settings;
    settings.endFaces = true;
    std::vector<Na3DTriangle> triangles;
    naSweepSegmentsAlongPolyline(triangles, section, path, false, settings);
    for (const Na3DTriangle& t : triangles) out.addTriangle(t, 0);
    out.lock();
}

// "" when the triangles, taken together with corners that are one point where their coordinates
// are equal, bound a closed 2-manifold: every directed edge used once and its reverse once, and
// no two triangles on the same three corners (a pair back to back); else what fails first.
inline std::string closedManifoldFault(const std::vector<Na3DTriangle>& triangles) {
    std::map<std::tuple<double, double, double>, int> ids;
    auto id = [&](const Na3DPoint& p) {
        return ids.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(ids.size()))
            .first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    std::map<std::array<int, 3>, int> corners;
    for (const Na3DTriangle& t : triangles) {
        const int v[3] = {id(t.getPoint0()), id(t.getPoint1()), id(t.getPoint2())};
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) return "a triangle with equal corners";
        for (int k = 0; k < 3; ++k) ++edges[{v[k], v[(k + 1) % 3]}];
        std::array<int, 3> sorted = {v[0], v[1], v[2]};
        std::sort(sorted.begin(), sorted.end());
        if (++corners[sorted] > 1) return "two triangles on the same three corners";
    }
    for (const auto& [e, count] : edges) {
        if (count > 1) return "a directed edge used more than once";
        if (!edges.count({e.second, e.first})) return "a directed edge without its reverse";
    }
    return "";
}

}  // namespace na_fine_solids
