#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTSolidBase_ForTReduction.h"
#include "mesh/SolidShapes.h"

using namespace solid_shapes;

namespace {

struct Mesh {
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
};

// Runs the removal on a mesh given by points and triplets and reads the result back.
Mesh reduce(const Mesh& in, bool bordersOnly, std::string* check = nullptr) {
    Mesh out;
    {
        NaTPolyMesh_ForTReduction r;
        std::vector<bool> accepted;
        EXPECT_TRUE(r.setIndexedTriangles(accepted, in.points, in.i0, in.i1, in.i2));
        r.polygonReduction(bordersOnly);
        if (check) *check = r.checkConsistency();
        r.GetTriangleIndices(out.i0, out.i1, out.i2);
        for (int i = 0; i < r.getPointCount(); ++i) {
            Na3DPoint p;
            r.getPoint(p, i);
            out.points.push_back(p);
        }
        for (int i = 0; i < r.getPointCount(); ++i) EXPECT_EQ(r.getPoint(i)->addedData, nullptr);
    }
    destroyReductionHeap();
    return out;
}

double volumeOf(const Mesh& m) {
    NaTPolyMesh s;
    std::vector<bool> acc;
    if (!s.setIndexedTriangles(acc, m.points, m.i0, m.i1, m.i2)) return 0;
    return volume(s);
}

TEST(VertexRemoval, MidpointOfAStraightBorderGoes) {
    // Square A B C D with E in the middle of A-B.
    const Mesh in{
        {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 0, 0}}, {0, 4, 4}, {4, 1, 2}, {3, 2, 3}};
    for (bool bordersOnly : {false, true}) {
        SCOPED_TRACE(bordersOnly);
        std::string check;
        const Mesh out = reduce(in, bordersOnly, &check);
        EXPECT_EQ(check, "");
        EXPECT_EQ(out.points.size(), 4u);
        EXPECT_EQ(out.i0.size(), 2u);
        for (const Na3DPoint& p : out.points) EXPECT_FALSE(p == Na3DPoint(1, 0, 0));
        double area = 0;
        for (size_t t = 0; t < out.i0.size(); ++t)
            area += crossProduct(out.points[out.i1[t]] - out.points[out.i0[t]],
                                 out.points[out.i2[t]] - out.points[out.i0[t]])
                        .z /
                    2;
        EXPECT_NEAR(area, 4.0, 1e-12);
    }
}

TEST(VertexRemoval, MidpointOfABoxEdgeGoesOnlyWhenCreasesCount) {
    // A unit box whose edge (1,0,0)-(1,1,0) has an extra vertex M in its middle.
    std::vector<Na3DPoint> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},  {0, 0, 1},
                                  {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 0.5, 0}};
    const int M = 8;
    const std::vector<std::array<int, 3>> tris = {
        {0, 3, 2}, {0, 2, M}, {0, M, 1},  // bottom, through M
        {1, M, 5}, {M, 2, 6}, {M, 6, 5},  // x = 1 side, through M
        {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6}, {0, 4, 7}, {0, 7, 3}};
    Mesh in{pts, {}, {}, {}};
    for (const auto& t : tris) {
        in.i0.push_back(t[0]);
        in.i1.push_back(t[1]);
        in.i2.push_back(t[2]);
    }
    ASSERT_NEAR(volumeOf(in), 1.0, 1e-12);
    std::string check;
    const Mesh all = reduce(in, false, &check);
    EXPECT_EQ(check, "");
    EXPECT_EQ(all.points.size(), 8u);
    EXPECT_EQ(all.i0.size(), 12u);
    EXPECT_NEAR(volumeOf(all), 1.0, 1e-12);
    const Mesh borders = reduce(in, true);
    EXPECT_EQ(borders.points.size(), 9u);
    EXPECT_EQ(borders.i0.size(), 14u);
}

TEST(VertexRemoval, VerticesThatShapeTheSurfaceStay) {
    struct Case {
        const char* name;
        Mesh mesh;
    };
    const Case cases[] = {
        // A vertex inside a flat square.
        {"flat interior vertex",
         {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}},
          {4, 4, 4, 4},
          {0, 1, 2, 3},
          {1, 2, 3, 0}}},
        // The corner of an L-shaped border.
        {"border corner",
         {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
          {0, 0, 0, 0},
          {1, 2, 3, 4},
          {2, 3, 4, 5}}},
        // A closed octahedron: every vertex is a corner.
        {"octahedron",
         {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
          {4, 4, 4, 4, 5, 5, 5, 5},
          {0, 2, 1, 3, 2, 1, 3, 0},
          {2, 1, 3, 0, 0, 2, 1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string check;
        const Mesh out = reduce(c.mesh, false, &check);
        EXPECT_EQ(check, "");
        EXPECT_EQ(out.points.size(), c.mesh.points.size());
        EXPECT_EQ(out.i0.size(), c.mesh.i0.size());
    }
}

// A vertex V at the origin in the middle of the straight border u - V - o along the x axis, with
// a long fan above it: o, then a chain of points off the border, then u, each pair a triangle
// with V. A ring of points beyond the chain puts the chain inside the mesh. Near either end the
// chain may bend in to x = +-0.5, so that a triangle of the fan would turn over if V slid past
// that line. The fan is long enough to be judged from its bounds instead of a walk.
Mesh slidingFan(bool blockTowardsO, bool blockTowardsU) {
    Mesh m;
    auto add = [&m](double x, double y) {
        m.points.emplace_back(x, y, 0);
        return static_cast<int>(m.points.size()) - 1;
    };
    const int v = add(0, 0);
    std::vector<int> chain{add(0.8, 0)};
    std::vector<Na3DPoint> through;  // the chain's points off the border, in order
    if (blockTowardsO) through.insert(through.end(), {{0.5, 0.01, 0}, {0.5, 1, 0}});
    const double from = blockTowardsO ? 70 : 10, to = blockTowardsU ? 110 : 170;
    for (int i = 0; i <= 14; ++i) {
        const double a = (from + (to - from) * i / 14) * M_PI / 180;
        through.emplace_back(1.2 * std::cos(a), 1.2 * std::sin(a), 0);
    }
    if (blockTowardsU) through.insert(through.end(), {{-0.5, 1, 0}, {-0.5, 0.01, 0}});
    for (const Na3DPoint& p : through) chain.push_back(add(p.x, p.y));
    chain.push_back(add(-1, 0));
    std::vector<int> ring{add(2, -0.005)};
    for (const Na3DPoint& p : through)
        ring.push_back(add(2.5 * p.x / p.length(), 2.5 * p.y / p.length()));
    ring.push_back(add(-2, 0.005));
    auto tri = [&m](int a, int b, int c) {
        m.i0.push_back(a);
        m.i1.push_back(b);
        m.i2.push_back(c);
    };
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        tri(v, chain[i], chain[i + 1]);
        tri(chain[i], ring[i], ring[i + 1]);
        tri(chain[i], ring[i + 1], chain[i + 1]);
    }
    return m;
}

TEST(VertexRemoval, ALongFanSlidesAlongTheBorderOnlyWhereNoTriangleTurnsOver) {
    struct Case {
        const char* name;
        bool blockO, blockU;
        bool vGoes;
    } cases[] = {{"free both ways", false, false, true},
                 {"blocked towards o", true, false, true},
                 {"blocked towards u", false, true, true},
                 {"blocked both ways", true, true, false}};
    for (const Case& c : cases)
        for (bool bordersOnly : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (bordersOnly ? ", borders only" : ", all sides"));
            const Mesh in = slidingFan(c.blockO, c.blockU);
            double areaIn = 0;
            for (size_t t = 0; t < in.i0.size(); ++t)
                areaIn += crossProduct(in.points[in.i1[t]] - in.points[in.i0[t]],
                                       in.points[in.i2[t]] - in.points[in.i0[t]])
                              .z;
            std::string check;
            const Mesh out = reduce(in, bordersOnly, &check);
            EXPECT_EQ(check, "");
            EXPECT_EQ(out.points.size(), in.points.size() - (c.vGoes ? 1 : 0));
            EXPECT_EQ(out.i0.size(), in.i0.size() - (c.vGoes ? 1 : 0));
            EXPECT_EQ(std::count(out.points.begin(), out.points.end(), Na3DPoint(0, 0, 0)),
                      c.vGoes ? 0 : 1);
            // Every triangle still faces up, and together they cover what they covered.
            double areaOut = 0;
            for (size_t t = 0; t < out.i0.size(); ++t) {
                const double z = crossProduct(out.points[out.i1[t]] - out.points[out.i0[t]],
                                              out.points[out.i2[t]] - out.points[out.i0[t]])
                                     .z;
                EXPECT_GT(z, 0) << "triangle " << t;
                areaOut += z;
            }
            EXPECT_NEAR(areaOut, areaIn, 1e-12);
        }
}

TEST(VertexRemoval, IsolatedSliverIsNotCollapsed) {
    // One nearly flat triangle whose middle vertex lies on the line of the other two: collapsing
    // it would leave points without any triangle.
    const Mesh in{{{0, 0, 0}, {1, 1e-10, 0}, {2, 0, 0}}, {0}, {1}, {2}};
    std::string check;
    const Mesh out = reduce(in, false, &check);
    EXPECT_EQ(check, "");
    EXPECT_EQ(out.i0.size(), 1u);
    EXPECT_EQ(out.points.size(), 3u);
}

TEST(VertexRemoval, PrivateHeapComesAndGoes) {
    destroyReductionHeap();
    destroyReductionHeap();  // harmless without a heap
    EXPECT_FALSE(hasReductionHeap());
    {
        NaTSolidBase_ForTReduction s;
        EXPECT_TRUE(s.addTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})));
        EXPECT_TRUE(hasReductionHeap());
        EXPECT_GT(getReductionHeap().liveBlocks(), 0u);
        Na3DPoint p;
        s.getPoint(p, 0);
        p.x = 9;
        Na3DPoint q;
        s.getPoint(q, 0);
        EXPECT_EQ(q.x, 0.0);
        s.lock();
        EXPECT_FALSE(s.addTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})));
        s.clear();
        EXPECT_EQ(getReductionHeap().liveBlocks(), 0u);
        EXPECT_EQ(s.addTriangles({Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}), 1);
        NaTSolidBase_ForTReduction::TriangleIterator it{s.getTriangleTag(0), &s, -1};
        s.eraseTriangle(it);
        EXPECT_EQ(s.getPointCount(), 0);
        EXPECT_EQ(s.getSideCount(), 0);
    }
    destroyReductionHeap();
    EXPECT_FALSE(hasReductionHeap());
    NaTSolidBase_ForTReduction again;
    std::vector<bool> acc;
    ASSERT_TRUE(again.setIndexedTriangles(acc, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                          {0, 0, 0, 1}, {2, 1, 3, 2}, {1, 3, 2, 3}));
    EXPECT_TRUE(hasReductionHeap());
    EXPECT_TRUE(again.isClosed());
    EXPECT_EQ(again.getSideCount(), 6);
}

}  // namespace
