/*
 * Builds small 2D grids, adds rectangles and triangles, and checks which cells list each one.
 * Expected cells are either written out by hand or worked out independently from sample points of
 * random triangles. Adding a shape makes one record, and each cell it enters gets a list node
 * pointing to that record. The checks read those lists through the cell heads, which works only
 * until flatten() moves them into contiguous runs and empties the heads.
 */
#include "foundation/Na2DGridWithDepth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using CellSet = std::set<std::pair<int, int>>;

// Cells (x, y) whose list holds the record with this id.
CellSet cellsOf(const Na2DGridWithDepth& g, int id) {
    // Cells are stored row by row, so cell (x, y) is at y * nx + x. The set hides a record listed
    // twice in one cell; comparing node counts is what would show that.
    CellSet out;
    for (int y = 0; y < g.ny; ++y)
        for (int x = 0; x < g.nx; ++x)
            for (auto* n = g.cells[y * g.nx + x]; n; n = n->next)
                if (n->record->id == id) out.insert({x, y});
    return out;
}

}  // namespace

TEST(Na2DGridWithDepthTest, DerivedSizes) {
    Na2DGridWithDepth g(100, 50, 10, 5);
    EXPECT_FLOAT_EQ(g.cellWidth, 10);
    EXPECT_FLOAT_EQ(g.cellHeight, 10);
    EXPECT_FLOAT_EQ(g.cellsPerX, 0.1f);
    // The limits are the cell counts plus 0.001: 10 columns give 10.001 and 5 rows give 5.001.
    EXPECT_FLOAT_EQ(g.nxLimit, 10.001f);
    EXPECT_FLOAT_EQ(g.nyLimit, 5.001f);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(g.cells[i], nullptr);
}

TEST(Na2DGridWithDepthTest, RectangleRanges) {
    // Maxima come before minima, as addRectangle takes them. With cells 10 wide, -1 / 10 is -0.1,
    // which plain truncation would turn into column 0, so the negative cases must come out empty.
    struct Case {
        const char* what;
        float maxX, maxY, minX, minY;
        CellSet cells;
    } cases[] = {
        {"a flat strip", 25, 5, 15, 5, {{1, 0}, {2, 0}}},
        {"a maximum on the border covers the next cell",
         10,
         10,
         0,
         0,
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"wholly negative", -1, -1, -5, -5, {}},
        {"far negative", -15, -15, -30, -30, {}},
        {"clipped to the grid", 500, 7, 95, -20, {{9, 0}}},
        {"wholly beyond", 300, 300, 200, 200, {}},
    };
    for (const Case& c : cases) {
        Na2DGridWithDepth g(100, 50, 10, 5);
        // The call returns true even for a rectangle that enters no cell.
        EXPECT_TRUE(g.addRectangle(c.maxX, c.maxY, 1.5f, c.minX, c.minY, 7));
        EXPECT_EQ(cellsOf(g, 7), c.cells) << c.what;
        ASSERT_EQ(g.records.size(), 1u) << c.what;  // kept even when it enters no cell
        EXPECT_EQ(g.nodes.size(), c.cells.size()) << c.what;
        EXPECT_FLOAT_EQ(g.records[0]->depth, 1.5f);
    }
}

TEST(Na2DGridWithDepthTest, NewestFirstAndSharedRecords) {
    Na2DGridWithDepth g(100, 50, 10, 5);
    // x from 2 to 18 covers columns 0 and 1; the second rectangle lies in cell 0 only, so it must
    // become the head there and leave cell 1 alone.
    g.addRectangle(18, 8, 1, 2, 2, 1);  // cells 0 and 1 of row 0
    g.addRectangle(5, 5, 2, 1, 1, 2);
    const auto* head = g.cells[0];
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->record->id, 2);
    EXPECT_EQ(head->next->record->id, 1);
    EXPECT_EQ(g.cells[1]->record, head->next->record);  // one record shared by both cells
}

TEST(Na2DGridWithDepthTest, TriangleEntersOnlyCellsItMayTouch) {
    Na2DGridWithDepth g(100, 50, 10, 5);
    const float tri[6] = {0, 0, 40, 0, 0, 40};
    g.addTriangle(40, 40, 1, 0, 0, tri, 3);
    const CellSet got = cellsOf(g, 3);
    // The long side is x + y = 40. Cell (3, 2) starts at (30, 20), whose sum 50 is past it, while
    // cell (2, 2) starts at (20, 20), exactly on it, and so counts as touched.
    for (auto c : {std::pair{3, 3}, {3, 2}, {2, 3}, {4, 4}, {4, 1}})
        EXPECT_FALSE(got.count(c)) << c.first << "," << c.second;
    for (auto c : {std::pair{2, 2}, {4, 0}, {0, 4}, {0, 0}, {1, 2}, {3, 0}})
        EXPECT_TRUE(got.count(c)) << c.first << "," << c.second;
    for (auto [x, y] : got) {
        EXPECT_LE(x, 4);
        EXPECT_LE(y, 4);
    }
}

// Only missed cells fail here; extra cells are accepted. Coordinates run 10 past the grid on each
// side, so clipping is exercised too.
TEST(Na2DGridWithDepthTest, TriangleNeverMissesATouchedCell) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> pos(-10.0f, 110.0f);
    std::uniform_real_distribution<float> w(0.0f, 1.0f);
    for (int k = 0; k < 300; ++k) {
        Na2DGridWithDepth g(100, 100, 13, 9);
        float t[6];
        for (float& v : t) v = pos(rng);
        if (k % 10 == 0) {  // some with a vertex or an edge on cell borders
            t[0] = 100.0f / 13 * 3;
            t[3] = 100.0f / 9 * 4;
        }
        const float maxX = std::max({t[0], t[2], t[4]}), minX = std::min({t[0], t[2], t[4]});
        const float maxY = std::max({t[1], t[3], t[5]}), minY = std::min({t[1], t[3], t[5]});
        g.addTriangle(maxX, maxY, 0, minX, minY, t, 1);
        const CellSet got = cellsOf(g, 1);
        // Points of the triangle: vertices, points on the edges, and inside.
        std::vector<std::pair<float, float>> samples;
        for (int i = 0; i < 3; ++i) samples.push_back({t[2 * i], t[2 * i + 1]});
        for (int s = 0; s < 400; ++s) {
            float a = w(rng), b = w(rng);
            // Folds the pair back into the triangle: 0.8 and 0.7 become 0.2 and 0.3, so the
            // weights never sum to more than 1.
            if (a + b > 1) {
                a = 1 - a;
                b = 1 - b;
            }
            if (s % 4 == 0) b = 0;  // on an edge
            samples.push_back({t[0] + a * (t[2] - t[0]) + b * (t[4] - t[0]),
                               t[1] + a * (t[3] - t[1]) + b * (t[5] - t[1])});
        }
        for (auto [x, y] : samples) {
            // floor sends -0.5 to -1, which is skipped below; a bare cast would give 0 and demand
            // a cell for a point outside the grid.
            const int cx = int(std::floor(x / g.cellWidth)), cy = int(std::floor(y / g.cellHeight));
            if (cx < 0 || cy < 0 || cx >= g.nx || cy >= g.ny) continue;
            ASSERT_TRUE(got.count({cx, cy}))
                << "triangle " << k << " misses cell " << cx << "," << cy;
        }
    }
}

TEST(Na2DGridWithDepthTest, ZeroAreaTriangleEntersItsWholeRange) {
    Na2DGridWithDepth g(100, 50, 10, 5);
    const float line[6] = {5, 5, 35, 25, 20, 15};  // three points on one line
    g.addTriangle(35, 25, 0, 5, 5, line, 4);
    EXPECT_EQ(cellsOf(g, 4).size(), 4u * 3u);  // columns 0..3, rows 0..2
}

// flatten() copies every cell's list, in list order, into its run, and leaves the heads empty.
TEST(Na2DGridWithDepthTest, FlattenKeepsEachCellsListInOrder) {
    Na2DGridWithDepth g(40, 30, 8, 6);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-5, 45);
    for (int id = 0; id < 60; ++id) {
        const float x0 = u(rng), y0 = u(rng), x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
        const float t[6] = {x0, y0, x1, y1, x2, y2};
        const float maxX = std::max({x0, x1, x2}), minX = std::min({x0, x1, x2});
        const float maxY = std::max({y0, y1, y2}), minY = std::min({y0, y1, y2});
        // Mixes both kinds of shape in the same lists; depth equals id, so a copied record with
        // mismatched fields shows.
        if (id % 3 == 0)
            g.addRectangle(maxX, maxY, float(id), minX, minY, id);
        else
            g.addTriangle(maxX, maxY, float(id), minX, minY, t, id);
    }
    // The lists must be copied before flatten(), which clears the heads.
    std::vector<std::vector<int>> lists(size_t(g.nx * g.ny));
    size_t total = 0;
    for (size_t c = 0; c < lists.size(); ++c)
        for (auto* n = g.cells[c]; n; n = n->next, ++total) lists[c].push_back(n->record->id);
    g.flatten();
    // The extra entry closes the last cell's run, so run c always ends at cellStart[c + 1].
    ASSERT_EQ(g.cellStart.size(), lists.size() + 1);
    EXPECT_EQ(g.flat.size(), total);
    for (size_t c = 0; c < lists.size(); ++c) {
        EXPECT_EQ(g.cells[c], nullptr);
        std::vector<int> run;
        for (size_t i = g.cellStart[c]; i < g.cellStart[c + 1]; ++i) {
            const Na2DGridWithDepth::Record& r = g.flat[i];
            EXPECT_EQ(r.depth, float(r.id));
            run.push_back(r.id);
        }
        EXPECT_EQ(run, lists[c]) << "cell " << c;
    }
    EXPECT_EQ(g.records.size(), 60u);
}
