#include "foundation/Na3DGridInt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace {

struct Hit {
    int id;
    bool newCell;
    std::array<float, 6> cell;  // max x, y, z, min x, y, z of the cell the id came from
};

// Walks one segment and returns every identifier with its new-cell flag and cell; ok tells
// whether startRay accepted the segment.
std::vector<Hit> walk(const Na3DGridInt& g, const Na3DPoint& o, const Na3DPoint& d,
                      bool* ok = nullptr) {
    std::vector<Hit> hits;
    Na3DGridInt::RayContext* c = nullptr;
    const bool started = g.startRay(c, o, d);
    if (ok) *ok = started;
    if (!started) {
        EXPECT_EQ(c, nullptr);
        return hits;
    }
    int id = -1;
    bool fresh = false;
    while (g.nextId(c, id, fresh)) {
        Hit h{id, fresh, {}};
        g.cellBox(h.cell.data(), h.cell.data() + 3, c);
        hits.push_back(h);
    }
    g.endRay(c);
    return hits;
}

std::multiset<int> ids(const std::vector<Hit>& hits) {
    std::multiset<int> s;
    for (const Hit& h : hits) s.insert(h.id);
    return s;
}

std::set<std::array<int, 3>> listedCells(const Na3DGridInt& g, int id) {
    std::set<std::array<int, 3>> out;
    for (int z = 0; z < g.countZ(); ++z)
        for (int y = 0; y < g.countY(); ++y)
            for (int x = 0; x < g.countX(); ++x)
                for (auto* it = g.cell(x, y, z); it; it = it->next)
                    if (it->record->id == id) out.insert({x, y, z});
    return out;
}

// Segment against a world box, with a margin: +margin widens the box, -margin shrinks it.
bool segmentMeetsBox(const Na3DPoint& o, const Na3DPoint& d, const float* b, float margin) {
    double tIn = 0, tOut = 1;
    const double O[3] = {o.x, o.y, o.z}, D[3] = {d.x, d.y, d.z};
    for (int a = 0; a < 3; ++a) {
        const double lo = b[a + 3] - margin, hi = b[a] + margin;
        if (std::fabs(D[a]) < 1e-12) {
            if (O[a] < lo || O[a] > hi) return false;
            continue;
        }
        double t0 = (lo - O[a]) / D[a], t1 = (hi - O[a]) / D[a];
        if (t0 > t1) std::swap(t0, t1);
        tIn = std::max(tIn, t0);
        tOut = std::min(tOut, t1);
    }
    return tIn <= tOut;
}

// The plane n.p + d = 0 of the triangle v (three corners), n the unnormalised cross product of
// its edges from the third corner, as the ray tracer hands triangles to the grid.
std::array<double, 4> planeOf(const double* v) {
    const Na3DPoint e1(v[0] - v[6], v[1] - v[7], v[2] - v[8]);
    const Na3DPoint e2(v[3] - v[6], v[4] - v[7], v[5] - v[8]);
    const Na3DPoint n = crossProduct(e1, e2);
    return {n.x, n.y, n.z, -(n.x * v[0] + n.y * v[1] + n.z * v[2])};
}

}  // namespace

TEST(Na3DGridIntTest, SingleCellGrid) {
    Na3DGridInt g(1, 1, 1, 0, 0, 0, 1, 1, 1);
    g.insertBox(0.3f, 0.3f, 0.3f, 0.1f, 0.1f, 0.1f, 1);
    g.insertBox(0.9f, 0.9f, 0.9f, 0.7f, 0.7f, 0.7f, 2);
    g.insertBox(0.9f, 0.2f, 0.2f, 0.8f, 0.1f, 0.1f, 3);  // off the ray
    EXPECT_EQ(listedCells(g, 3).size(), 1u);
    const auto hits = walk(g, Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 1));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(ids(hits), (std::multiset<int>{1, 2}));
    EXPECT_TRUE(hits[0].newCell);
    EXPECT_FALSE(hits[1].newCell);
}

TEST(Na3DGridIntTest, BoxesAreClampedToTheGrid) {
    Na3DGridInt g(4, 4, 4, 0, 0, 0, 4, 4, 4);
    g.insertBox(10, 0.5f, 0.5f, 2.5f, 0.2f, -3, 1);  // partly outside
    g.insertBox(-1, 2, 2, -3, 1, 1, 2);              // wholly outside
    g.insertBox(9, 9, 9, 5, 5, 5, 3);
    EXPECT_EQ(listedCells(g, 1), (std::set<std::array<int, 3>>{{2, 0, 0}, {3, 0, 0}}));
    EXPECT_TRUE(listedCells(g, 2).empty());
    EXPECT_TRUE(listedCells(g, 3).empty());
    EXPECT_EQ(g.recordCount(), 3u);
}

TEST(Na3DGridIntTest, Triangles) {
    Na3DGridInt g(4, 4, 4, 0, 0, 0, 4, 4, 4);
    const double flat[9] = {0.2, 0.2, 1.5, 3.8, 0.3, 1.5, 0.5, 3.7, 1.5};
    const double planeZ[4] = {0, 0, 1, -1.5};  // z = 1.5
    ASSERT_TRUE(g.insertTriangle(flat, planeZ, 1));
    for (const auto& c : listedCells(g, 1)) EXPECT_EQ(c[2], 1);  // only the layer holding it
    EXPECT_EQ(listedCells(g, 1).size(), 16u);  // the cells of its box in that layer

    const double tiny[4] = {2e-8, -2e-8, 1e-8, 0};
    EXPECT_FALSE(g.insertTriangle(flat, tiny, 2));
    EXPECT_EQ(g.recordCount(), 1u);

    // A slanted triangle is listed in fewer cells than its box covers, and a ray through it
    // finds it.
    const double slant[9] = {0.1, 0.1, 0.1, 3.9, 0.1, 3.9, 0.1, 3.9, 0.1};
    const double n[3] = {1, 0, -1};  // x - z = 0
    const double slantPlane[4] = {n[0], n[1], n[2], 0};
    ASSERT_TRUE(g.insertTriangle(slant, slantPlane, 3));
    const auto cells = listedCells(g, 3);
    EXPECT_LT(cells.size(), 64u);
    for (const auto& c : cells) EXPECT_LE(std::abs(c[0] - c[2]), 1);
    EXPECT_EQ(ids(walk(g, Na3DPoint(3, 1, 0), Na3DPoint(0, 0, 4))).count(3), 1u);
}

TEST(Na3DGridIntTest, DegenerateAxesAndMisses) {
    Na3DGridInt g(4, 4, 4, 0, 0, 0, 4, 4, 4);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 4; ++z)
                g.insertBox(x + 0.6f, y + 0.6f, z + 0.6f, x + 0.4f, y + 0.4f, z + 0.4f,
                            x + 4 * y + 16 * z);
    // Along x only (y and z components exactly 0): never steps in y or z.
    auto hits = walk(g, Na3DPoint(-1, 2.5, 1.5), Na3DPoint(6, 0, 0));
    ASSERT_EQ(hits.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hits[i].id, i + 4 * 2 + 16 * 1);  // in order along the ray
        EXPECT_TRUE(hits[i].newCell);
        EXPECT_FLOAT_EQ(hits[i].cell[4], 2.0f);  // min y of the cell
        EXPECT_FLOAT_EQ(hits[i].cell[5], 1.0f);
    }
    // Parallel to a face but outside the grid, and segments that miss.
    struct Miss {
        Na3DPoint o, d;
    } misses[] = {
        {{-1, 5, 1}, {6, 0, 0}},
        {{5, 5, 5}, {1, 1, 1}},
        {{-3, 1, 1}, {1, 0, 0}},  // ends before the grid
        {{2, 2, 2}, {0, 0, 0}},   // kept: inside, see below
    };
    for (int i = 0; i < 3; ++i) {
        bool ok = true;
        walk(g, misses[i].o, misses[i].d, &ok);
        EXPECT_FALSE(ok) << i;
    }
    // Not-a-number and infinite input is refused rather than walked.
    const double nan = std::nan(""), inf = INFINITY;
    for (const auto& [o, d] : {std::pair{Na3DPoint(nan, 1, 1), Na3DPoint(1, 0, 0)},
                               {Na3DPoint(1, 1, 1), Na3DPoint(0, inf, 0)},
                               {Na3DPoint(1, 1, 1), Na3DPoint(0, 0, nan)}}) {
        bool ok = true;
        walk(g, o, d, &ok);
        EXPECT_FALSE(ok);
    }
    // A segment of no length inside the grid looks only at its own cell.
    hits = walk(g, Na3DPoint(2.5, 1.5, 3.5), Na3DPoint(0, 0, 0));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].id, 2 + 4 * 1 + 16 * 3);
}

TEST(Na3DGridIntTest, StartAndEndCells) {
    Na3DGridInt g(8, 8, 8, 0, 0, 0, 8, 8, 8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            for (int z = 0; z < 8; ++z)
                g.insertBox(x + 0.99f, y + 0.99f, z + 0.99f, x + 0.01f, y + 0.01f, z + 0.01f,
                            x + 8 * y + 64 * z);
    const Na3DPoint o(2.5, 3.5, 1.5), e(6.5, 4.5, 5.5);
    const auto hits = walk(g, o, e - o);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().id, 2 + 8 * 3 + 64 * 1);
    EXPECT_EQ(hits.back().id, 6 + 8 * 4 + 64 * 5);
    // Each id's box lies in the cell reported with it, and the cells come in order along the ray.
    double lastT = -1;
    for (const Hit& h : hits) {
        const int x = h.id % 8, y = (h.id / 8) % 8, z = h.id / 64;
        EXPECT_FLOAT_EQ(h.cell[3], float(x));
        EXPECT_FLOAT_EQ(h.cell[4], float(y));
        EXPECT_FLOAT_EQ(h.cell[5], float(z));
        const double t = ((x + 0.5) - o.x) / (e.x - o.x);
        EXPECT_GT(t, lastT - 0.2);
        lastT = std::max(lastT, t);
    }
}

TEST(Na3DGridIntTest, PartInManyCellsComesOnce) {
    Na3DGridInt g(6, 6, 6, 0, 0, 0, 6, 6, 6);
    g.insertBox(5.5f, 3.5f, 3.5f, 0.5f, 2.5f, 2.5f, 9);
    const auto hits = walk(g, Na3DPoint(0.1, 3.0, 3.0), Na3DPoint(5.8, 0.1, 0.05));
    EXPECT_EQ(ids(hits), std::multiset<int>{9});
}

TEST(Na3DGridIntTest, FlatGridBoxStillWalks) {
    // A scene that is flat in z: the grid gives the axis a little depth.
    Na3DGridInt g(4, 4, 0, 0, 0, 0, 4, 4, 2);
    g.insertBox(1.5f, 1.5f, 0, 1.0f, 1.0f, 0, 5);
    EXPECT_EQ(ids(walk(g, Na3DPoint(0, 0, 0), Na3DPoint(4, 4, 0))), std::multiset<int>{5});
    EXPECT_EQ(ids(walk(g, Na3DPoint(1.2, 1.2, -1), Na3DPoint(0, 0, 2))), std::multiset<int>{5});
}

TEST(Na3DGridIntTest, AgreesWithBruteForce) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> pos(0.0f, 18.0f), size(0.0f, 2.0f), far(-5.0f, 25.0f);
    Na3DGridInt g(20, 20, 20, 0, 0, 0, 10, 12, 8);
    std::vector<std::array<float, 6>> boxes;
    for (int i = 0; i < 800; ++i) {
        std::array<float, 6> b;
        for (int a = 0; a < 3; ++a) {
            b[a + 3] = pos(rng);
            b[a] = b[a + 3] + size(rng);
        }
        boxes.push_back(b);
        g.insertBox(b[0], b[1], b[2], b[3], b[4], b[5], i);
    }
    for (int k = 0; k < 400; ++k) {
        Na3DPoint o(far(rng), far(rng), far(rng)), e(far(rng), far(rng), far(rng));
        if (k % 7 == 0) e.y = o.y;
        if (k % 11 == 0) e.z = o.z;
        const Na3DPoint d = e - o;
        const auto hits = walk(g, o, d);
        const auto got = ids(hits);
        EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size()) << "an id came twice";
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (segmentMeetsBox(o, d, boxes[i].data(), -1e-3f)) {
                EXPECT_TRUE(got.count(int(i))) << "missed " << i << " on ray " << k;
            }
            if (got.count(int(i))) {
                EXPECT_TRUE(segmentMeetsBox(o, d, boxes[i].data(), 5e-3f)) << "false " << i;
            }
        }
    }
}

TEST(Na3DGridIntTest, ThreadsWalkAtOnce) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> pos(0.0f, 10.0f);
    Na3DGridInt g(10, 10, 10, 0, 0, 0, 10, 10, 10);
    for (int i = 0; i < 500; ++i) {
        const float x = pos(rng), y = pos(rng), z = pos(rng);
        g.insertBox(x + 0.5f, y + 0.5f, z + 0.5f, x, y, z, i);
    }
    std::vector<std::pair<Na3DPoint, Na3DPoint>> rays;
    for (int k = 0; k < 200; ++k)
        rays.push_back({Na3DPoint(pos(rng), pos(rng), pos(rng)),
                        Na3DPoint(pos(rng) - 5, pos(rng) - 5, pos(rng) - 5)});
    std::vector<std::vector<int>> expected;
    for (auto& [o, d] : rays) {
        std::vector<int> v;
        for (const Hit& h : walk(g, o, d)) v.push_back(h.id);
        expected.push_back(v);
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&] {
            for (int rep = 0; rep < 5; ++rep)
                for (size_t k = 0; k < rays.size(); ++k) {
                    std::vector<int> v;
                    for (const Hit& h : walk(g, rays[k].first, rays[k].second)) v.push_back(h.id);
                    if (v != expected[k]) ++mismatches;
                }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// A packed grid passes whole empty blocks of cells at once: it must report the same parts, in
// the same order, from the same cells and with the same new-cell flags as the cell-by-cell walk
// of the same grid before packing. The cell counts leave the far blocks cut short, the parts
// sit in a few clusters so that most blocks are empty, and some segments run parallel to a
// face, start or end inside the grid.
TEST(Na3DGridIntTest, PackedWalkPassesEmptyBlocksAsTheCellWalkDoes) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> unit(0.0, 1.0), far(-8.0, 38.0);
    Na3DGridInt cellWalk(30, 23, 17, 0, 0, 0, 30, 23, 17);
    Na3DGridInt packed(30, 23, 17, 0, 0, 0, 30, 23, 17);
    const Na3DPoint clusters[3] = {Na3DPoint(4, 4, 4), Na3DPoint(25, 18, 12), Na3DPoint(15, 3, 14)};
    for (int i = 0; i < 300; ++i) {
        const Na3DPoint c = clusters[i % 3] +
                            Na3DPoint(unit(rng) * 3, unit(rng) * 3, unit(rng) * 2);
        if (i % 4 == 0) {
            const double v[9] = {c.x, c.y, c.z, c.x + 1.5, c.y + 0.2, c.z + 0.4,
                                 c.x + 0.3, c.y + 1.2, c.z - 0.5};
            const std::array<double, 4> plane = planeOf(v);
            ASSERT_TRUE(cellWalk.insertTriangle(v, plane.data(), i));
            ASSERT_TRUE(packed.insertTriangle(v, plane.data(), i));
        } else {
            const float s = float(unit(rng) * 0.8);
            for (Na3DGridInt* g : {&cellWalk, &packed})
                g->insertBox(float(c.x) + s, float(c.y) + s, float(c.z) + s, float(c.x),
                             float(c.y), float(c.z), i);
        }
    }
    packed.pack();
    int compared = 0;
    for (int k = 0; k < 3000; ++k) {
        Na3DPoint o(far(rng), far(rng), far(rng)), e(far(rng), far(rng), far(rng));
        if (k % 5 == 0) o = clusters[k % 3] + Na3DPoint(unit(rng), unit(rng), unit(rng));
        if (k % 7 == 0) e.y = o.y;
        if (k % 11 == 0) e.z = o.z;
        if (k % 13 == 0) e = o + (e - o) * 0.2;
        const std::vector<Hit> expected = walk(cellWalk, o, e - o);
        const std::vector<Hit> got = walk(packed, o, e - o);
        ASSERT_EQ(got.size(), expected.size()) << "ray " << k;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, expected[i].id) << "ray " << k;
            EXPECT_EQ(got[i].newCell, expected[i].newCell) << "ray " << k;
            EXPECT_EQ(got[i].cell, expected[i].cell) << "ray " << k;
        }
        compared += int(got.size());
    }
    EXPECT_GT(compared, 500);
}

// A grid filled for packing goes to the packed layout without cell lists; its walks must report
// the same parts in the same order, cell by cell, as the cell lists do: boxes and triangles
// interleaved in crowded cells, over a grid whose cells are mostly empty. An empty grid filled
// for packing walks through nothing.
TEST(Na3DGridIntTest, GridFilledForPackingWalksAsTheCellListsDo) {
    {
        Na3DGridInt empty(10, 10, 10, 0, 0, 0, 12, 12, 12);
        empty.fillForPacking();
        empty.pack();
        EXPECT_TRUE(walk(empty, Na3DPoint(-1, 5, 5), Na3DPoint(12, 0.3, 0.2)).empty());
    }
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> unit(0.0, 1.0), far(-6.0, 46.0);
    Na3DGridInt lists(40, 30, 20, 0, 0, 0, 80, 60, 40);
    Na3DGridInt bulk(40, 30, 20, 0, 0, 0, 80, 60, 40);
    bulk.fillForPacking();
    bulk.reserveTriangles(400);
    const Na3DPoint clusters[2] = {Na3DPoint(6, 5, 4), Na3DPoint(31, 22, 14)};
    for (int i = 0; i < 800; ++i) {
        const Na3DPoint c = clusters[i % 2] +
                            Na3DPoint(unit(rng) * 2, unit(rng) * 2, unit(rng) * 1.5);
        if (i % 3 != 0) {
            const double v[9] = {c.x, c.y, c.z, c.x + 1.1, c.y + 0.3, c.z + 0.2,
                                 c.x + 0.2, c.y + 0.9, c.z - 0.6};
            const std::array<double, 4> plane = planeOf(v);
            ASSERT_TRUE(lists.insertTriangle(v, plane.data(), i));
            ASSERT_TRUE(bulk.insertTriangle(v, plane.data(), i));
        } else {
            const float s = float(0.2 + unit(rng) * 0.6);
            for (Na3DGridInt* g : {&lists, &bulk})
                g->insertBox(float(c.x) + s, float(c.y) + s, float(c.z) + s, float(c.x),
                             float(c.y), float(c.z), i);
        }
    }
    bulk.pack();
    int compared = 0;
    for (int k = 0; k < 2000; ++k) {
        Na3DPoint o(far(rng), far(rng), far(rng)), e(far(rng), far(rng), far(rng));
        if (k % 2 == 0) {
            o = clusters[k % 4 / 2] + Na3DPoint(unit(rng) * 2, unit(rng) * 2, unit(rng) * 1.5);
            e = o + Na3DPoint(unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5) * 12.0;
        }
        const std::vector<Hit> expected = walk(lists, o, e - o);
        const std::vector<Hit> got = walk(bulk, o, e - o);
        ASSERT_EQ(got.size(), expected.size()) << "ray " << k;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, expected[i].id) << "ray " << k;
            EXPECT_EQ(got[i].newCell, expected[i].newCell) << "ray " << k;
            EXPECT_EQ(got[i].cell, expected[i].cell) << "ray " << k;
        }
        compared += int(got.size());
    }
    EXPECT_GT(compared, 5000);
}

// Segments through a triangle must find it, however thin the triangle, however far from the
// origin and however flat the segment runs to its plane (the grid keeps the sides rounded to
// single precision and must not let that rounding rule out a crossing). Points near the corners
// and sides, at angles from square-on down to a hundredth of a degree.
TEST(Na3DGridIntTest, SegmentsThroughThinAndFarTrianglesFindThem) {
    struct Shape {
        const char* what;
        double offset;   // distance of the triangle from the origin
        double size;     // its longest side
        double thinness; // its height over its longest side
    };
    const Shape shapes[] = {
        {"unit", 0, 1, 0.8},          {"far and small", 1e3, 1e-2, 0.5},
        {"thin", 5, 2, 1e-3},         {"a sliver", 0, 1, 1e-5},
        {"tiny and near", 1e-2, 1e-4, 0.3},
    };
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double angles[] = {90, 30, 5, 1, 0.1, 0.01};  // degrees off the plane
    for (const Shape& sh : shapes) {
        const Na3DPoint o(sh.offset, sh.offset * 0.7, -sh.offset * 0.3);
        // A tilted triangle: p0 - p1 the longest side, p2 at the given height over it.
        const Na3DPoint u = Na3DPoint(0.6, 0.64, 0.48).normalized();
        const Na3DPoint w = crossProduct(u, Na3DPoint(0, 0, 1)).normalized();
        const Na3DPoint p0 = o, p1 = o + u * sh.size, p2 = o + u * (0.4 * sh.size) + w * (sh.thinness * sh.size);
        const double v[9] = {p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z};
        const Na3DPoint n = crossProduct(p1 - p0, p2 - p0);
        const double plane[4] = {n.x, n.y, n.z, -dotProduct(n, p0)};
        const double span = 4 * sh.size + 1e-3;
        Na3DGridInt g(float(o.x + span), float(o.y + span), float(o.z + span), float(o.x - span),
                      float(o.y - span), float(o.z - span), 7, 9, 5);
        ASSERT_TRUE(g.insertTriangle(v, plane, 4)) << sh.what;
        g.pack();
        const Na3DPoint nu = n.normalized();
        for (double angle : angles) {
            for (int k = 0; k < 40; ++k) {
                // A point inside, often close to a corner or a side.
                double a = unit(rng), b = unit(rng);
                if (a + b > 1) a = 1 - a, b = 1 - b;
                if (k % 3 == 0) a *= 1e-3;
                if (k % 4 == 0) b *= 1e-3;
                const Na3DPoint hit = p0 + (p1 - p0) * a + (p2 - p0) * b;
                // A direction at the given angle off the plane, turned about the normal.
                const double phi = unit(rng) * 6.283185307179586;
                const Na3DPoint inPlane = u * std::cos(phi) + crossProduct(nu, u) * std::sin(phi);
                const double r = angle * 3.141592653589793 / 180;
                const Na3DPoint dir = inPlane * std::cos(r) - nu * std::sin(r);
                const Na3DPoint start = hit - dir * (2 * sh.size);
                const auto got = ids(walk(g, start, dir * (4 * sh.size)));
                EXPECT_EQ(got.count(4), 1u) << sh.what << " at " << angle << " degrees, point "
                                            << a << ", " << b;
            }
        }
    }
}

namespace {

// Every identifier a grid with a triangle tree reports for one segment: the tree's triangles,
// then the parts its cells list.
std::multiset<int> treeWalk(const Na3DGridInt& g, const Na3DPoint& o, const Na3DPoint& d) {
    std::multiset<int> out;
    Na3DGridInt::RayContext* c = nullptr;
    if (!g.startRay(c, o, d)) return out;
    int id = -1;
    bool fresh = false;
    while (g.nextTriangle(c, id)) out.insert(id);
    while (g.cellsListParts() && g.nextId(c, id, fresh)) out.insert(id);
    g.endRay(c);
    return out;
}

}  // namespace

// A grid that keeps its triangles in a tree must report, for any segment, the very parts the
// walk through its cells reports, each once: crowded clusters of triangles and boxes, a mesh
// of thousands of small triangles, slivers, segments parallel to the axes and segments that
// start or end among the parts. Where a segment ends near a triangle the cells may list it
// from the last cell whether or not the segment reaches its plane; the tree reports only a
// segment that reaches it. A limit passes over the triangles entered beyond it and keeps every
// nearer one.
TEST(Na3DGridIntTest, TriangleTreeReportsWhatTheCellsReport) {
    std::mt19937 rng(91);
    std::uniform_real_distribution<double> unit(0.0, 1.0), far(-6.0, 46.0);
    Na3DGridInt cells(40, 30, 20, 0, 0, 0, 80, 60, 40);
    Na3DGridInt tree(40, 30, 20, 0, 0, 0, 80, 60, 40);
    tree.fillForPacking();
    tree.treeForTriangles();
    EXPECT_TRUE(tree.hasTriangleTree());
    std::vector<std::array<double, 9>> corners(800 + 2 * 60 * 60);  // by identifier
    std::vector<bool> sliver(corners.size(), false);
    auto triangle = [&](const double* v, int id) {
        std::copy(v, v + 9, corners[size_t(id)].begin());
        const std::array<double, 4> plane = planeOf(v);
        const bool listed = cells.insertTriangle(v, plane.data(), id);
        EXPECT_EQ(tree.insertTriangle(v, plane.data(), id), listed);
    };
    const Na3DPoint clusters[2] = {Na3DPoint(6, 5, 4), Na3DPoint(31, 22, 14)};
    int id = 0;
    for (; id < 800; ++id) {
        const Na3DPoint c = clusters[id % 2] +
                            Na3DPoint(unit(rng) * 2, unit(rng) * 2, unit(rng) * 1.5);
        if (id % 3 != 0) {
            const double thin = id % 7 == 0 ? 1e-5 : 1.0;  // some slivers
            const double v[9] = {c.x, c.y, c.z, c.x + 1.1, c.y + 0.3, c.z + 0.2,
                                 c.x + 0.55 + 0.2 * thin, c.y + 0.15 + 0.9 * thin, c.z - 0.6 * thin};
            triangle(v, id);
            sliver[size_t(id)] = thin < 1;
        } else {
            const float s = float(0.2 + unit(rng) * 0.6);
            for (Na3DGridInt* g : {&cells, &tree})
                g->insertBox(float(c.x) + s, float(c.y) + s, float(c.z) + s, float(c.x),
                             float(c.y), float(c.z), id);
        }
    }
    // A wavy mesh of 60 x 60 squares over the middle of the grid.
    const int n = 60;
    auto height = [](double x, double y) { return 10 + std::sin(x * 0.7) * std::cos(y * 0.5); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x0 = 5 + 30.0 * i / n, x1 = 5 + 30.0 * (i + 1) / n;
            const double y0 = 3 + 24.0 * j / n, y1 = 3 + 24.0 * (j + 1) / n;
            const double a[9] = {x0, y0, height(x0, y0), x1, y0, height(x1, y0),
                                 x1, y1, height(x1, y1)};
            const double b[9] = {x0, y0, height(x0, y0), x1, y1, height(x1, y1),
                                 x0, y1, height(x0, y1)};
            triangle(a, id++);
            triangle(b, id++);
        }
    cells.pack();
    tree.pack();
    EXPECT_EQ(tree.recordCount(), cells.recordCount());
    EXPECT_TRUE(tree.cellsListParts());

    int compared = 0;
    for (int k = 0; k < 3000; ++k) {
        Na3DPoint o(far(rng), far(rng), far(rng)), e(far(rng), far(rng), far(rng));
        if (k % 2 == 0) {
            // From among the parts, a short way.
            o = k % 4 ? clusters[k % 8 / 4] +
                            Na3DPoint(unit(rng) * 2, unit(rng) * 2, unit(rng) * 1.5)
                      : Na3DPoint(5 + 30 * unit(rng), 3 + 24 * unit(rng), 9 + 2 * unit(rng));
            e = o + Na3DPoint(unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5) * 12.0;
        }
        if (k % 5 == 0) e = Na3DPoint(o.x, o.y, e.z);  // along z
        else if (k % 11 == 0) e = Na3DPoint(e.x, o.y, o.z);  // along x
        const Na3DPoint d = e - o;
        const std::multiset<int> expected = ids(walk(cells, o, d));
        const std::multiset<int> got = treeWalk(tree, o, d);
        for (int id : got) EXPECT_EQ(got.count(id), 1u) << "segment " << k << ", part " << id;
        std::set<int> all(expected.begin(), expected.end());
        all.insert(got.begin(), got.end());
        for (int id : all) {
            const bool box = id < 800 && id % 3 == 0;
            if (box) {
                EXPECT_EQ(got.count(id), expected.count(id)) << "segment " << k << ", box " << id;
                continue;
            }
            const auto& v = corners[size_t(id)];
            // Where the segment passes the triangle's box (widened a little).
            double tIn = -1e300, tOut = 1e300;
            const double O[3] = {o.x, o.y, o.z}, D[3] = {d.x, d.y, d.z};
            for (int a = 0; a < 3; ++a) {
                const double lo = std::min({v[a], v[3 + a], v[6 + a]}) - 1e-3;
                const double hi = std::max({v[a], v[3 + a], v[6 + a]}) + 1e-3;
                if (D[a] == 0) continue;
                const double t0 = (lo - O[a]) / D[a], t1 = (hi - O[a]) / D[a];
                tIn = std::max(tIn, std::min(t0, t1));
                tOut = std::min(tOut, std::max(t0, t1));
            }
            // A segment well off the plane of a triangle of some width meets the triangle in
            // the cells the plane crosses; slivers and segments along the plane the tree leaves
            // to the box test (and so reports more often than the cells do).
            const Na3DPoint p0(v[0], v[1], v[2]), p1(v[3], v[4], v[5]), p2(v[6], v[7], v[8]);
            const Na3DPoint nrm = crossProduct(p1 - p0, p2 - p0);
            const bool clear = !sliver[size_t(id)] &&
                               std::fabs(dotProduct(nrm, d)) > 0.02 * nrm.length() * d.length();
            if (tIn > 0.01 && tOut < 0.99) {
                if (clear) {
                    EXPECT_EQ(got.count(id), expected.count(id)) << "segment " << k << ", " << id;
                } else {
                    EXPECT_GE(got.count(id), expected.count(id)) << "segment " << k << ", " << id;
                }
            } else if (got.count(id) && clear) {
                // Reported near an end: the segment reaches the plane.
                const double s = dotProduct(nrm, p0 - o) / dotProduct(nrm, d);
                EXPECT_LE(s, 1 + 1e-3) << "segment " << k << ", part " << id;
            }
        }
        compared += int(got.size());
    }
    EXPECT_GT(compared, 8000);

    // Segments that end exactly on a small flat mesh (as a ray cut off where it leaves a flat
    // scene's box does, the end rounded onto the plane) still meet the triangle under their end.
    {
        const double sc = 0.01;
        const float w = float(10.2 * sc), h = float(0.2 * sc);
        Na3DGridInt flat(w, w, h, -w, -w, -h, 60, 60, 2);
        flat.fillForPacking();
        flat.treeForTriangles();
        const int m = 100;
        auto at = [&](int i, int j, double* p) {
            p[0] = (-10 + 20.0 * i / m) * sc;
            p[1] = (-10 + 20.0 * j / m) * sc;
            p[2] = 0;
        };
        const double up[4] = {0, 0, 1, 0};
        for (int j = 0, t = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                double v[9];
                at(i, j, v), at(i + 1, j, v + 3), at(i + 1, j + 1, v + 6);
                ASSERT_TRUE(flat.insertTriangle(v, up, t++));
                at(i, j, v), at(i + 1, j + 1, v + 3), at(i, j + 1, v + 6);
                ASSERT_TRUE(flat.insertTriangle(v, up, t++));
            }
        flat.pack();
        std::uniform_real_distribution<double> near(-3 * sc, 3 * sc);
        for (int k = 0; k < 2000; ++k) {
            const Na3DPoint o(near(rng), near(rng), near(rng));
            const Na3DPoint dir(near(rng), near(rng), o.z > 0 ? -std::fabs(near(rng))
                                                                : std::fabs(near(rng)));
            const Na3DPoint d = dir * ((0 - o.z) / dir.z);
            const Na3DPoint end = o + d;
            const double fi = (end.x / sc + 10) / 20 * m, fj = (end.y / sc + 10) / 20 * m;
            if (!(fi > 0 && fi < m && fj > 0 && fj < m)) continue;  // off the mesh
            const int i = int(fi), j = int(fj);
            if (std::fabs(fi - i - (fj - j)) < 1e-3 || fi - i < 1e-3 || fj - j < 1e-3)
                continue;  // on a side: either triangle
            const int under = 2 * (j * m + i) + (fj - j > fi - i ? 1 : 0);
            EXPECT_EQ(treeWalk(flat, o, d).count(under), 1u) << "segment " << k;
        }
    }

    // A limit: every triangle still reported lies in reach of it, and every triangle whose
    // crossing comes before it is still reported.
    for (int k = 0; k < 200; ++k) {
        const Na3DPoint o(6 + 28 * unit(rng), 4 + 22 * unit(rng), 20);
        const Na3DPoint d(unit(rng) - 0.5, unit(rng) - 0.5, -20);
        const double limit = 0.4 + 0.2 * unit(rng);  // the mesh lies near 0.5
        Na3DGridInt::RayContext* c = nullptr;
        ASSERT_TRUE(tree.startRay(c, o, d));
        Na3DGridInt::limitTriangles(c, limit);
        std::multiset<int> limited;
        int got = -1;
        while (tree.nextTriangle(c, got)) limited.insert(got);
        tree.endRay(c);
        // The mesh's crossing: where o + s d reaches the surface's height.
        double lo = 0, hi = 1;
        for (int it = 0; it < 60; ++it) {
            const double m = 0.5 * (lo + hi);
            const Na3DPoint p = o + d * m;
            (p.z > height(p.x, p.y) ? lo : hi) = m;
        }
        // (a twentieth of the segment is a unit of height, more than a triangle spans)
        const bool meshReported = limited.lower_bound(800) != limited.end();
        if (lo + 0.05 < limit) {
            EXPECT_TRUE(meshReported) << "segment " << k;
        } else if (lo > limit + 0.05) {
            EXPECT_FALSE(meshReported) << "segment " << k;
        }
    }
}

// The tree keeps its boxes in a few bits each, rounded outward: a segment through a point just
// inside a corner of a triangle (where the triangle reaches the bounds of the boxes that hold
// it) still finds the triangle. Triangles from a thousandth to a third of a grid that lies far
// from the origin; segments from any direction, and along each axis (which the walk tests in
// double precision).
TEST(Na3DGridIntTest, TriangleTreeFindsTrianglesAtTheirCorners) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0), side(-1.0, 1.0);
    const Na3DPoint off(2.5e4, -1.3e4, 7e3);
    Na3DGridInt tree(float(off.x + 10), float(off.y + 10), float(off.z + 10), float(off.x),
                     float(off.y), float(off.z), 20, 20, 20);
    tree.fillForPacking();
    tree.treeForTriangles();
    std::vector<std::array<Na3DPoint, 3>> corners;
    std::vector<int> ids;
    for (int id = 0; id < 600; ++id) {
        const double size = 10 * std::pow(10.0, -3 + 2.5 * unit(rng));
        const Na3DPoint c = off + Na3DPoint(1 + 8 * unit(rng), 1 + 8 * unit(rng), 1 + 8 * unit(rng));
        std::array<Na3DPoint, 3> p;
        for (Na3DPoint& q : p) q = c + Na3DPoint(side(rng), side(rng), side(rng)) * (0.5 * size);
        const double v[9] = {p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z};
        const Na3DPoint n = crossProduct(p[1] - p[0], p[2] - p[0]);
        const double plane[4] = {n.x, n.y, n.z, -dotProduct(n, p[0])};
        if (!tree.insertTriangle(v, plane, id)) continue;
        corners.push_back(p);
        ids.push_back(id);
    }
    tree.pack();
    ASSERT_GT(corners.size(), 500u);

    const Na3DPoint axes[3] = {Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0), Na3DPoint(0, 0, 1)};
    for (size_t t = 0; t < corners.size(); ++t) {
        const auto& p = corners[t];
        const Na3DPoint centre = (p[0] + p[1] + p[2]) * (1.0 / 3);
        for (int j = 0; j < 3; ++j) {
            const Na3DPoint at = p[size_t(j)] + (centre - p[size_t(j)]) * 1e-4;
            for (int k = 0; k < 4; ++k) {
                Na3DPoint d = k < 3 ? axes[(t + size_t(k)) % 3] * 30.0
                                    : Na3DPoint(side(rng), side(rng), side(rng)) * 30.0;
                if (k == 1) d = d * -1.0;
                const Na3DPoint o = at - d * (0.2 + 0.6 * unit(rng));
                EXPECT_EQ(treeWalk(tree, o, d).count(ids[t]), 1u)
                    << "triangle " << ids[t] << ", corner " << j << ", segment " << k;
            }
        }
    }
}

// A grid of few parts hands out every part a walk of the segment would report, without the
// walk: for segments from anywhere, parallel to faces, starting inside parts or ending short of
// them, and nothing (-1) where the walk would not start. Where the segment runs through the
// grid from side to side and the parts lie inside it (the ray tracer's nearest-hit segments),
// exactly the walk's parts. Odd and even counts (the boxes are tested two at a time), grids
// filled by lists and for packing, triangles and boxes, parts outside the grid; a grid of more
// parts, or with a triangle tree, offers no such list.
TEST(Na3DGridIntTest, FewPartsMeetWhatTheWalkReports) {
    struct Case {
        int parts;
        bool bulk;
    };
    // (72 parts list 64 of them, 73 list 65)
    const Case cases[] = {{1, false}, {2, true}, {23, true}, {24, false}, {72, true}, {73, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.parts << " parts, bulk " << k.bulk);
        std::mt19937 rng(unsigned(91 + k.parts));
        std::uniform_real_distribution<double> unit(0.0, 1.0), far(-4.0, 14.0);
        Na3DGridInt g(10, 8, 6, 0, 0, 0, 6, 5, 4);
        if (k.bulk) g.fillForPacking();
        int listed = 0;
        std::vector<Na3DPoint> corners;  // of the boxes
        for (int i = 0; i < k.parts; ++i) {
            // Every ninth part lies wholly outside the grid, the others inside.
            const Na3DPoint c(0.1 + unit(rng) * 7.4, 0.1 + unit(rng) * 4.9,
                              1.7 + unit(rng) * 2.6 + (i % 9 == 8 ? 20 : 0));
            if (i % 2 == 0) {
                const double v[9] = {c.x,       c.y,       c.z,       c.x + 2.1, c.y + 0.3,
                                     c.z + 0.2, c.x + 0.2, c.y + 1.9, c.z - 1.6};
                const std::array<double, 4> plane = planeOf(v);
                ASSERT_TRUE(g.insertTriangle(v, plane.data(), i));
            } else {
                const float s = float(0.1 + unit(rng) * 1.5);
                g.insertBox(float(c.x) + s, float(c.y) + s, float(c.z) + s, float(c.x), float(c.y),
                            float(c.z), i);
                corners.push_back(Na3DPoint(float(c.x), float(c.y), float(c.z)));
                corners.push_back(Na3DPoint(float(c.x) + s, float(c.y) + s, float(c.z) + s));
            }
            listed += i % 9 == 8 ? 0 : 1;
        }
        g.pack();
        ASSERT_EQ(g.fewParts(), listed <= Na3DGridInt::kFewParts);
        if (!g.fewParts()) continue;
        auto outside = [](const Na3DPoint& p) {
            return p.x < 0 || p.x > 10 || p.y < 0 || p.y > 8 || p.z < 0 || p.z > 6;
        };
        Na3DGridInt::RayContext context;
        int met[Na3DGridInt::kFewParts];
        int reported = 0, missed = 0, across = 0;
        for (int r = 0; r < 3000; ++r) {
            Na3DPoint o(far(rng), far(rng), far(rng)), d(far(rng) - 5, far(rng) - 5, far(rng) - 5);
            switch (r % 7) {
                case 1:
                    d.x = 0;
                    break;  // parallel to a face
                case 2:
                    d.y = d.z = 0;
                    break;  // along an axis
                case 3:
                    o = Na3DPoint(unit(rng) * 10, unit(rng) * 8, unit(rng) * 6);
                    break;  // inside
                case 4:
                    d = d * 0.05;
                    break;  // short
                case 5:     // from outside through the grid and out
                    o = Na3DPoint(-2, unit(rng) * 8, unit(rng) * 6);
                    d = (Na3DPoint(unit(rng) * 10, unit(rng) * 8, unit(rng) * 6) - o) * 3.0;
                    break;
                case 6:  // along an axis on the sides of a box, which the test must not lose
                    if (!corners.empty()) {
                        const Na3DPoint& q = corners[size_t(r / 7) % corners.size()];
                        o = Na3DPoint(-2, q.y, q.z);
                        d = Na3DPoint(20, 0, 0);
                    }
                    break;
                default:
                    break;
            }
            bool started = false;
            const std::multiset<int> expected = ids(walk(g, o, d, &started));
            const int count = g.metParts(context, o, d, met);
            ASSERT_EQ(count >= 0, started) << "segment " << r;
            if (!started) {
                EXPECT_EQ(count, -1) << "segment " << r;
                ++missed;
                continue;
            }
            const std::multiset<int> got(met, met + count);
            EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size()) << "segment " << r;
            for (int id : expected) EXPECT_EQ(got.count(id), 1u) << "segment " << r << ": " << id;
            if (outside(o) && outside(o + d)) {
                EXPECT_EQ(got, expected) << "segment " << r;
                ++across;
            }
            reported += count;
        }
        // The segments meet parts often, cross the grid often and miss it now and then.
        EXPECT_GT(reported, 5 * k.parts);
        EXPECT_GT(across, 300);
        EXPECT_GT(missed, 10);
    }
    // A grid whose triangles go into its tree walks them there.
    Na3DGridInt tree(10, 10, 10, 0, 0, 0, 4, 4, 4);
    tree.fillForPacking();
    tree.treeForTriangles();
    const double v[9] = {1, 1, 1, 5, 1, 2, 1, 5, 3};
    const Na3DPoint n = crossProduct(Na3DPoint(v[0] - v[6], v[1] - v[7], v[2] - v[8]),
                                     Na3DPoint(v[3] - v[6], v[4] - v[7], v[5] - v[8]));
    const double p[4] = {n.x, n.y, n.z, -(n.x * v[0] + n.y * v[1] + n.z * v[2])};
    ASSERT_TRUE(tree.insertTriangle(v, p, 0));
    tree.pack();
    EXPECT_FALSE(tree.fewParts());
}

// The tree reports the triangles a segment passes through nearest leaf first (a leaf's up to
// four triangles in the order it keeps them): small triangles strung along the segment, across
// it, far enough apart that no two boxes overlap along it, inserted in a shuffled order, so that
// every leaf holds a run of at most four neighbours and none is reported after one three places
// beyond it. Every direction of rise and fall along the axes (each a test
// of its own kind), and segments along one axis (the test in double precision). A grid whose
// parts are all in its tree ends a walk through its cells at once.
TEST(Na3DGridIntTest, TriangleTreeReportsNearestFirst) {
    const Na3DPoint directions[] = {
        Na3DPoint(1, 1, 1),      Na3DPoint(-1, 1, 1),  Na3DPoint(1, -1, 1),  Na3DPoint(-1, -1, 1),
        Na3DPoint(1, 1, -1),     Na3DPoint(-1, 1, -1), Na3DPoint(1, -1, -1), Na3DPoint(-1, -1, -1),
        Na3DPoint(0.8, 1, -0.6), Na3DPoint(1, 0, 0),   Na3DPoint(0, -1, 0),  Na3DPoint(0, 0, 1)};
    std::mt19937 rng(23);
    const int n = 150;
    for (const Na3DPoint& dir : directions) {
        const Na3DPoint centre(5, 5, 5);
        const Na3DPoint d = dir * (8 / dir.length());
        const Na3DPoint o = centre - d * 0.5;
        // Two directions across the segment.
        const Na3DPoint any = std::fabs(dir.x) < 0.5 ? Na3DPoint(1, 0, 0) : Na3DPoint(0, 1, 0);
        const Na3DPoint u = crossProduct(d, any).normalized();
        const Na3DPoint w = crossProduct(d, u).normalized();
        // Boxes of half-width r per axis span at most 2r along any axis the segment moves on.
        const double spacing = 0.9 / n, r = 0.2 * spacing * 8 / std::sqrt(3.0);
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i) order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), rng);
        Na3DGridInt tree(10, 10, 10, 0, 0, 0, 6, 6, 6);
        tree.fillForPacking();
        tree.treeForTriangles();
        for (int i : order) {
            const Na3DPoint c = o + d * (0.05 + spacing * i);
            const Na3DPoint p[3] = {c + u * r, c + w * r, c - (u + w) * (0.5 * r)};
            const double v[9] = {p[0].x, p[0].y, p[0].z, p[1].x, p[1].y,
                                 p[1].z, p[2].x, p[2].y, p[2].z};
            ASSERT_TRUE(tree.insertTriangle(v, planeOf(v).data(), i));
        }
        tree.pack();
        ASSERT_FALSE(tree.cellsListParts());
        // The whole string, and pieces of it that end between two triangles (where the walk
        // meets one or two children of a node as often as all of them).
        std::uniform_int_distribution<int> at(0, n);
        for (int k = 0; k < 40; ++k) {
            int first = 0, end = n;
            if (k > 0) {
                first = at(rng), end = at(rng);
                if (first > end) std::swap(first, end);
            }
            const Na3DPoint from = o + d * (0.05 + spacing * (first - 0.5));
            const Na3DPoint to = o + d * (0.05 + spacing * (end - 0.5));
            Na3DGridInt::RayContext* c = nullptr;
            ASSERT_TRUE(tree.startRay(c, from, to - from));
            std::vector<int> got;
            int id = -1;
            while (tree.nextTriangle(c, id)) got.push_back(id);
            bool fresh = false;
            EXPECT_FALSE(tree.nextId(c, id, fresh));
            EXPECT_TRUE(fresh);
            tree.endRay(c);
            const std::string where = "direction " + std::to_string(dir.x) + " " +
                                      std::to_string(dir.y) + " " + std::to_string(dir.z) +
                                      ", triangles " + std::to_string(first) + ".." +
                                      std::to_string(end);
            ASSERT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size()) << where;
            ASSERT_EQ(got.size(), size_t(end - first)) << where;
            int farthest = -1;
            for (int i : got) {
                EXPECT_GE(i, first) << where;
                EXPECT_LT(i, end) << where;
                EXPECT_GE(i, farthest - 3) << where;
                farthest = std::max(farthest, i);
            }
        }
    }
}
