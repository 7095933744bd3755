#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "implicit/NaImplicitCaseTable.h"

using NaImplicitCaseTable::Row;

namespace {
// The loops of a row as cycles of corner pairs (each pair sorted), rotated to start at their
// smallest edge, so that rows listing the same loops in different orders compare equal.
std::vector<std::vector<std::pair<int, int>>> loops(const Row& r) {
    std::vector<std::vector<std::pair<int, int>>> out;
    for (const auto& p : r.polygons) {
        std::vector<std::pair<int, int>> loop;
        for (int e : p) {
            auto edge = r.edges[e];
            if (edge.first > edge.second) std::swap(edge.first, edge.second);
            loop.push_back(edge);
        }
        std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
        out.push_back(loop);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The segments a row draws on one cell face, in the face's own corner positions: for each two
// consecutive polygon vertices whose edges both lie on the face, the two edges as pairs of face
// positions. Neighbouring cells must draw the same segments on their common face.
std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> faceSegments(const Row& r, int face) {
    const int* corners = NaImplicitCaseTable::kFaceCorners[face];
    auto position = [&](int c) {
        for (int q = 0; q < 4; ++q)
            if (corners[q] == c) return q;
        return -1;
    };
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> out;
    for (const auto& p : r.polygons)
        for (size_t v = 0; v < p.size(); ++v) {
            const auto a = r.edges[p[v]], b = r.edges[p[(v + 1) % p.size()]];
            int pa[2] = {position(a.first), position(a.second)};
            int pb[2] = {position(b.first), position(b.second)};
            if (pa[0] < 0 || pa[1] < 0 || pb[0] < 0 || pb[1] < 0) continue;
            std::pair<int, int> ea(std::min(pa[0], pa[1]), std::max(pa[0], pa[1]));
            std::pair<int, int> eb(std::min(pb[0], pb[1]), std::max(pb[0], pb[1]));
            if (eb < ea) std::swap(ea, eb);
            out.insert({ea, eb});
        }
    return out;
}
}  // namespace

TEST(CaseTable, StreamHasThePublishedSizeAndPolygonCounts) {
    EXPECT_EQ(NaImplicitCaseTable::byteCount(), 5476);
    std::map<int, int> bySize;
    int total = 0;
    for (int m = 0; m < 256; ++m) {
        const signed char* p = NaImplicitCaseTable::bytes() + NaImplicitCaseTable::offsets()[m];
        const int edges = *p++;
        p += 2 * edges;
        const int polygons = *p++;
        for (int k = 0; k < polygons; ++k) {
            const int n = *p++;
            ++bySize[n];
            ++total;
            p += n;
        }
        if (m < 255) {
            EXPECT_EQ(p - NaImplicitCaseTable::bytes(), NaImplicitCaseTable::offsets()[m + 1]);
        }
    }
    EXPECT_EQ(total, 332);
    const std::map<int, int> expected = {{3, 112}, {4, 66}, {5, 60}, {6, 44},
                                         {7, 24},  {8, 12}, {9, 12}, {12, 2}};
    EXPECT_EQ(bySize, expected);
    EXPECT_TRUE(NaImplicitCaseTable::row(0).edges.empty());
    EXPECT_TRUE(NaImplicitCaseTable::row(255).polygons.empty());
}

TEST(CaseTable, PublishedRowsAreKeptAndAgreeWithTheLoopRules) {
    const Row one = NaImplicitCaseTable::row(1);
    const std::vector<std::pair<int, int>> oneEdges = {{0, 4}, {0, 2}, {1, 0}};
    EXPECT_EQ(one.edges, oneEdges);
    EXPECT_EQ(one.polygons, (std::vector<std::vector<int>>{{0, 1, 2}}));

    const Row r105 = NaImplicitCaseTable::row(105);
    ASSERT_EQ(r105.polygons.size(), 1u);
    EXPECT_EQ(r105.polygons[0].size(), 12u);
    EXPECT_EQ(r105.edges.front(), std::make_pair(4, 5));
    EXPECT_EQ(r105.edges.back(), std::make_pair(4, 6));

    // Corners 2 and 5 alone on one side: a tube of six triangles instead of two corner caps.
    for (int m : {36, 219}) {
        const Row tube = NaImplicitCaseTable::row(m);
        EXPECT_EQ(tube.polygons.size(), 6u) << m;
        for (const auto& p : tube.polygons) EXPECT_EQ(p.size(), 3u) << m;
    }
    EXPECT_EQ(NaImplicitCaseTable::row(36).polygons[0], (std::vector<int>{1, 0, 3}));

    // The fixed rows list the loops the rules make, each facing the same way.
    for (int m : {1, 3, 6, 7, 73}) {
        EXPECT_EQ(loops(NaImplicitCaseTable::row(m)), loops(NaImplicitCaseTable::ruleRow(m))) << m;
    }
}

TEST(CaseTable, NeighbouringCellsDrawTheSameSegmentsOnTheirCommonFace) {
    // For every axis and every pair of cases whose shared face has the same corner signs, the
    // lower cell's upper face and the upper cell's lower face carry the same segments.
    int checked = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const int upperFace = 2 * axis + 1, lowerFace = 2 * axis;
        const int* up = NaImplicitCaseTable::kFaceCorners[upperFace];
        const int* low = NaImplicitCaseTable::kFaceCorners[lowerFace];
        for (int m = 0; m < 256; ++m) {
            const auto a = faceSegments(NaImplicitCaseTable::row(m), upperFace);
            for (int other = 0; other < 256; ++other) {
                bool same = true;
                for (int q = 0; q < 4 && same; ++q)
                    same = ((m >> up[q]) & 1) == ((other >> low[q]) & 1);
                if (!same) continue;
                ASSERT_EQ(a, faceSegments(NaImplicitCaseTable::row(other), lowerFace))
                    << "axis " << axis << " cases " << m << " and " << other;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 3 * 256 * 16);
}
