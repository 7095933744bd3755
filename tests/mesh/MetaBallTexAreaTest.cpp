// Relaxing a mesh onto an implicit surface, and the per-texture areas of a textured mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "MeshOpsTestUtil.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMeshOperations.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace metaball_tex_area_test_file {

using namespace mesh_ops;
using namespace solid_shapes;

namespace {

class Field : public NaTPolyMeshImplicitField {
public:
    explicit Field(std::function<double(double, double, double)> f, double cell = 0.1)
        : m_f(std::move(f)), m_cell(cell) {}
    void getCellSizes(double& x, double& y, double& z) const override {
        x = m_cell * 2;
        y = m_cell;
        z = m_cell * 3;
    }
    double evaluate(double x, double y, double z) const override {
        ++evaluations;
        return m_f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }
    mutable long evaluations = 0;

private:
    std::function<double(double, double, double)> m_f;
    double m_cell;
};

}  // namespace

TEST(MetaBallRelax, PointsSettleOnTheSurface) {
    NaTPolyMesh m = make(sphere({0, 0, 0}, 1.04, 8, 12));
    Field ball([](double x, double y, double z) { return 1.0 - std::sqrt(x * x + y * y + z * z); });
    m.makeFromMetaBall(ball);
    for (int i = 0; i < m.getPointCount(); ++i)
        EXPECT_NEAR(m.getPoint(i)->length(), 1.0, 1e-4) << i;
    EXPECT_VALID(m);
}

TEST(MetaBallRelax, ABallSettlesAlikeAtAnySize) {
    // The same ball at unit size and far larger: each point settles where the unit ball's point
    // does, scaled.
    NaTPolyMesh unit = make(sphere({0, 0, 0}, 1.04, 8, 12));
    Field unitBall(
        [](double x, double y, double z) { return 1.0 - std::sqrt(x * x + y * y + z * z); });
    unit.makeFromMetaBall(unitBall);
    for (double size : {1e4, 1e6}) {
        SCOPED_TRACE(size);
        NaTPolyMesh m = make(sphere({0, 0, 0}, 1.04 * size, 8, 12));
        ASSERT_EQ(m.getPointCount(), unit.getPointCount());
        Field ball([size](double x, double y,
                          double z) { return 1.0 - std::sqrt(x * x + y * y + z * z) / size; },
                   0.1 * size);
        m.makeFromMetaBall(ball);
        for (int i = 0; i < m.getPointCount(); ++i) {
            const Na3DPoint p = *m.getPoint(i) * (1 / size);
            EXPECT_NEAR(p.length(), 1.0, 1e-4) << i;
            EXPECT_LT((p - *unit.getPoint(i)).length(), 5e-4) << i;
        }
    }
}

TEST(MetaBallRelax, BorderPointsAreProjectedButNotRelaxed) {
    Tris g = grid(4, 0.25);
    for (Na3DTriangle& t : g)
        t = Na3DTriangle(t.getPoint0() + Na3DPoint(0, 0, 0.3), t.getPoint1() + Na3DPoint(0, 0, 0.3),
                         t.getPoint2() + Na3DPoint(0, 0, 0.3));
    NaTPolyMesh m = make(g);
    const std::vector<double> start = positions(m);
    // The points whose first side (leaving them in their incident triangle) is open.
    std::vector<bool> openFirst(m.getPointCount());
    int openCount = 0;
    for (int i = 0; i < m.getPointCount(); ++i) {
        std::vector<NaTSolidBase_SideIterator<char>> sides;
        m.getSidesAroundPoint(sides, {m.getPoint(i), &m, -1});
        openFirst[i] = !sides.front().tag->secondTriangle;
        openCount += openFirst[i];
    }
    ASSERT_GT(openCount, 4);
    Field below([](double, double, double z) { return -z; });
    m.makeFromMetaBall(below);
    for (int i = 0; i < m.getPointCount(); ++i) {
        const Na3DPoint& p = *m.getPoint(i);
        EXPECT_NEAR(p.z, 0.0, 1e-4) << i;
        if (openFirst[i]) {
            EXPECT_EQ(p.x, start[3 * i]) << i;
            EXPECT_EQ(p.y, start[3 * i + 1]) << i;
        }
    }
}

TEST(MetaBallRelax, WalksThatFindNoSurfaceEndAndFlatFieldsMoveNothing) {
    // Everywhere outside, rising along +x without ever reaching the surface: the walk along the
    // gradient must give up, and the points stay finite at their relaxed places.
    NaTPolyMesh m = make(octahedron());
    Field never([](double x, double, double) { return -std::exp(x); });
    m.makeFromMetaBall(never);
    for (int i = 0; i < m.getPointCount(); ++i) {
        const Na3DPoint& p = *m.getPoint(i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_LT(p.length(), 2.0);
    }
    EXPECT_LT(never.evaluations, 6 * 5 * 1100 * 2);

    NaTPolyMesh still = make(octahedron());
    const std::vector<double> start = positions(still);
    Field flat([](double, double, double) { return -1.0; });
    still.makeFromMetaBall(flat);
    EXPECT_TRUE(sameBits(positions(still), start));
}

namespace {

struct TexAreas {
    std::vector<std::vector<int>> points, c0, c1, c2, triangles;
    std::vector<std::vector<float>> u, v;

    void run(NaTPolyMesh& m, const std::vector<NaTriangleTexCoords*>* channel) {
        m.GetSameTexAreaData(points, u, v, c0, c1, c2, triangles, channel);
    }
};

NaTriangleTexCoords* coords(NaOpenGLTexture* t, float u0, float v0, float u1, float v1, float u2,
                            float v2) {
    auto* c = new NaTriangleTexCoords;
    c->u[0] = u0;
    c->u[1] = u1;
    c->u[2] = u2;
    c->v[0] = v0;
    c->v[1] = v1;
    c->v[2] = v2;
    c->texture = t;
    return c;
}

}  // namespace

TEST(TexAreas, UntexturedMeshIsOneAreaOfItsPoints) {
    NaTPolyMesh m = make(unitCube());
    TexAreas a;
    a.run(m, nullptr);
    ASSERT_EQ(a.points.size(), 1u);
    std::vector<int> expected(m.getPointCount());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
    EXPECT_EQ(a.points[0], expected);
    EXPECT_EQ(a.triangles[0].size(), 12u);

    NaTPolyMesh empty;
    a.points.assign(3, {7});
    a.run(empty, nullptr);
    EXPECT_EQ(a.points.size(), 3u) << "no triangles: the outputs stay";
}

TEST(TexAreas, SeamsAndAreaBordersRepeatPoints) {
    auto* tex = reinterpret_cast<NaOpenGLTexture*>(0x1000);
    auto* other = reinterpret_cast<NaOpenGLTexture*>(0x2000);
    // A cube whose every face shows the whole image (each face its own tile, so that no two
    // faces happen to agree along an edge): corners repeat once per face around them.
    {
        NaTPolyMesh m = make(unitCube());
        std::vector<NaTriangleTexCoords*> channel;
        for (int i = 0; i < 12; ++i) {
            const float o = static_cast<float>(2 * (i / 2));
            channel.push_back(i % 2 == 0 ? coords(tex, o, 0, o + 1, 0, o + 1, 1)
                                         : coords(tex, o, 0, o + 1, 1, o, 1));
        }
        TexAreas a;
        a.run(m, &channel);
        ASSERT_EQ(a.points.size(), 1u);
        EXPECT_EQ(a.points[0].size(), 24u);
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(std::count(a.points[0].begin(), a.points[0].end(), p), 3);
        for (auto* c : channel) delete c;
    }
    // Two textures on the two halves of a grid.
    {
        NaTPolyMesh m = make(grid(2));
        std::vector<NaTriangleTexCoords*> channel;
        for (int i = 0; i < 8; ++i) {
            Na3DTriangle t;
            m.getTriangle(t, i);
            const bool left = t.getPoint0().x + t.getPoint1().x + t.getPoint2().x < 3;
            channel.push_back(
                coords(left ? tex : other, static_cast<float>(t.getPoint0().x),
                       static_cast<float>(t.getPoint0().y), static_cast<float>(t.getPoint1().x),
                       static_cast<float>(t.getPoint1().y), static_cast<float>(t.getPoint2().x),
                       static_cast<float>(t.getPoint2().y)));
        }
        TexAreas a;
        a.run(m, &channel);
        ASSERT_EQ(a.points.size(), 2u);
        // The middle column (x = 1) appears in both areas.
        int shared = 0;
        for (int p = 0; p < m.getPointCount(); ++p) {
            if (m.getPoint(p)->x != 1) continue;
            EXPECT_EQ(std::count(a.points[0].begin(), a.points[0].end(), p), 1);
            EXPECT_EQ(std::count(a.points[1].begin(), a.points[1].end(), p), 1);
            ++shared;
        }
        EXPECT_EQ(shared, 3);
        EXPECT_EQ(a.points[0].size() + a.points[1].size(), 12u);
        for (auto* c : channel) delete c;
    }
}

}  // namespace metaball_tex_area_test_file
