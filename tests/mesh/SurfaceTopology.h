#pragma once
// Whether triangles, given by their corner positions, make a closed surface that is a manifold:
// corners at one position are one point; every side is used once in each direction, and the
// triangles around every point make one fan. Shared by the reduction's tests and benchmarks.

#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"

struct SurfaceTopology {
    int badSides = 0;   // used by other than one triangle in each direction
    int badPoints = 0;  // whose triangles do not make one closed fan
    int collapsed = 0;  // triangles with two corners at one position (left out of the rest)

    bool closedManifold() const { return badSides == 0 && badPoints == 0 && collapsed == 0; }
};

inline SurfaceTopology surfaceTopology(const std::vector<Na3DTriangle>& triangles) {
    std::map<std::tuple<double, double, double>, unsigned> pointAt;
    auto point = [&](const Na3DPoint& p) {
        return pointAt
            .emplace(std::make_tuple(p.x, p.y, p.z), static_cast<unsigned>(pointAt.size()))
            .first->second;
    };
    SurfaceTopology t;
    std::map<std::pair<unsigned, unsigned>, int> directed;
    std::vector<std::vector<std::pair<unsigned, unsigned>>> around;
    for (const Na3DTriangle& tri : triangles) {
        const unsigned c[3] = {point(tri.getPoint0()), point(tri.getPoint1()),
                               point(tri.getPoint2())};
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
            ++t.collapsed;
            continue;
        }
        if (around.size() < pointAt.size()) around.resize(pointAt.size());
        for (int k = 0; k < 3; ++k) {
            ++directed[{c[k], c[(k + 1) % 3]}];
            // In the fan of c[k] the triangle leads from its next corner to the one before.
            around[c[k]].emplace_back(c[(k + 1) % 3], c[(k + 2) % 3]);
        }
    }
    for (const auto& [side, n] : directed) {
        const auto back = directed.find({side.second, side.first});
        if (n != 1 || back == directed.end() || back->second != 1) ++t.badSides;
    }
    for (const auto& fan : around) {
        if (fan.empty()) continue;
        std::unordered_map<unsigned, unsigned> next;
        bool bad = false;
        for (const auto& [from, to] : fan) bad = bad || !next.emplace(from, to).second;
        // One cycle through every triangle of the fan.
        size_t length = 0;
        unsigned at = fan.front().first;
        while (!bad) {
            const auto it = next.find(at);
            if (it == next.end()) {
                bad = true;
                break;
            }
            at = it->second;
            ++length;
            if (at == fan.front().first || length > fan.size()) break;
        }
        if (bad || length != fan.size()) ++t.badPoints;
    }
    return t;
}
