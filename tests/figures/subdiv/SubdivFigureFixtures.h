#pragma once

// Subdivision-surface figures for the figure tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/NaSubdivValidate.h"

namespace sdivfig {

struct Cage {
    std::vector<Na3DPoint> points;
    std::vector<std::vector<int>> faces;
};

// The cube [-s, s]^3 of six outward quads.
inline Cage cube(double s = 1.0) {
    return {{{-s, -s, -s},
             {s, -s, -s},
             {s, s, -s},
             {-s, s, -s},
             {-s, -s, s},
             {s, -s, s},
             {s, s, s},
             {-s, s, s}},
            {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
}

// An n x n grid of unit quads in z = 0 facing +z.
inline Cage grid(int n) {
    Cage m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.points.emplace_back(i, j, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            m.faces.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    return m;
}

inline NaSDivSurfFigure* controlOf(const Cage& c) {
    auto* s = new NaSDivSurfFigure(7);
    EXPECT_TRUE(s->setFaceData(c.points, c.faces, {}, {}));
    s->rebuildIndexTables();
    return s;
}

// A figure over the cage at a display level (the display mesh built by setGeometry).
inline Na3DViewSDivSurf* figureOf(const Cage& c, int level = 2) {
    auto* f = new Na3DViewSDivSurf();
    f->setLevel(level);
    f->setGeometry(controlOf(c));
    return f;
}

// The control mesh as comparable data: positions, faces, creases and cusps.
struct Snapshot {
    std::vector<Na3DPoint> positions;
    std::vector<std::vector<int>> faces;
    std::vector<std::vector<unsigned char>> creases;
    std::vector<bool> cusps;
    std::vector<int64_t> subs;

    bool operator==(const Snapshot& o) const {
        if (positions.size() != o.positions.size()) return false;
        for (size_t i = 0; i < positions.size(); ++i)
            if (!(positions[i] == o.positions[i])) return false;
        return faces == o.faces && creases == o.creases && cusps == o.cusps && subs == o.subs;
    }
};

inline Snapshot snapshot(Na3DViewSDivSurf* f) {
    Snapshot s;
    NaSDivSurfFigure* c = f->controlMesh();
    c->getVertexPositions(s.positions);
    std::vector<NaSubdivTexArray> tex;
    c->getFaceData(s.faces, tex, s.subs);
    c->getFaceCreaseFlags(s.creases);
    c->getCuspFlags(s.cusps);
    return s;
}

inline ::testing::AssertionResult valid(Na3DViewSDivSurf* f) {
    std::string why;
    if (naValidateSubdivSurface(*f->controlMesh(), &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
}

}  // namespace sdivfig
