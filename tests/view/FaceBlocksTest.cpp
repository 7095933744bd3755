// The blocks of like-facing triangles a frame draws large meshes in: the sorted triangles are
// the input's, and a block said to face away from a view has no face the view sees from the
// front.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "view/NaFaceBlocks.h"

namespace {

struct Mesh {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
};

// A torus of nu x nv squares, faces turned outward; a flat corner cut, and a few faces without
// area and thin slivers mixed in.
Mesh torus(int nu, int nv) {
    Mesh m;
    const double pi = 3.14159265358979323846;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const double u = 2 * pi * i / nu, v = 2 * pi * j / nv;
            const double r = 1 + 0.4 * std::cos(v);
            m.vertices.insert(m.vertices.end(), {static_cast<float>(r * std::cos(u)),
                                                 static_cast<float>(r * std::sin(u)),
                                                 static_cast<float>(0.4 * std::sin(v))});
        }
    auto at = [&](int i, int j) { return static_cast<uint32_t>((j % nv) * nu + (i % nu)); };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // A face without area and a sliver along one edge.
    m.indices.insert(m.indices.end(), {at(0, 0), at(0, 0), at(1, 0)});
    m.indices.insert(m.indices.end(), {at(0, 0), at(1, 0), at(2, 0)});
    return m;
}

// The value whose sign says which side of triangle t a view sees (positive: its front).
double facing(const Mesh& m, size_t t, const NaFaceBlocks::Facing& f) {
    double p[3][3];
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) p[j][k] = m.vertices[m.indices[t * 3 + j] * 3 + k];
    double u[3], v[3], n[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = p[1][k] - p[0][k];
        v[k] = p[2][k] - p[0][k];
    }
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len == 0) return 1;
    if (f.parallel) {
        const double d =
            std::sqrt(f.direction[0] * f.direction[0] + f.direction[1] * f.direction[1] +
                      f.direction[2] * f.direction[2]);
        return (n[0] * f.direction[0] + n[1] * f.direction[1] + n[2] * f.direction[2]) / (len * d);
    }
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = p[0][k] - f.eye[k];
    const double dist = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    return f.sign * (n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / (len * dist);
}

// Column-major GL matrices: a camera turned by yaw and pitch at distance `distance` from the
// origin, with a frustum or an orthographic box.
void camera(double yaw, double pitch, double distance, bool perspective, double mv[16],
            double pr[16]) {
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Rows of the rotation: right, up, back.
    const double R[3][3] = {{cy, sy, 0}, {-sy * sp, cy * sp, cp}, {sy * cp, -cy * cp, sp}};
    for (int i = 0; i < 16; ++i) mv[i] = pr[i] = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) mv[c * 4 + r] = R[r][c];
    mv[14] = -distance;
    mv[15] = 1;
    const double n = 0.5, f = 20, h = 0.3;
    if (perspective) {
        pr[0] = n / h;
        pr[5] = n / h;
        pr[10] = -(f + n) / (f - n);
        pr[11] = -1;
        pr[14] = -2 * f * n / (f - n);
    } else {
        pr[0] = 1 / 2.0;
        pr[5] = 1 / 2.0;
        pr[10] = -2 / (f - n);
        pr[14] = -(f + n) / (f - n);
        pr[15] = 1;
    }
}

}  // namespace

TEST(FaceBlocks, SortedTrianglesAreTheInputs) {
    const Mesh m = torus(120, 60);
    NaFaceBlocks b;
    b.build(m.vertices, m.indices, 256);
    const size_t n = m.indices.size() / 3;
    ASSERT_EQ(b.triangleOrder().size(), n);
    const std::vector<uint32_t> sorted = b.sortedIndices(m.indices);
    ASSERT_EQ(sorted.size(), m.indices.size());
    std::vector<bool> seen(n, false);
    for (size_t t = 0; t < n; ++t) {
        const uint32_t orig = b.triangleOrder()[t];
        ASSERT_LT(orig, n);
        EXPECT_FALSE(seen[orig]);
        seen[orig] = true;
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(sorted[t * 3 + j], m.indices[orig * 3 + j]) << "corner order kept";
    }
    // The blocks tile the sorted triangles.
    uint32_t next = 0;
    for (const auto& block : b.blocks()) {
        EXPECT_EQ(block.first, next);
        EXPECT_GT(block.count, 0u);
        next += block.count;
    }
    EXPECT_EQ(next, n);
}

namespace {

// Vertices a GL keeping the last `recent` distinct vertices transforms for the triangles of
// `order`.
size_t transformed(const Mesh& m, const std::vector<uint32_t>& order, size_t recent) {
    std::vector<uint32_t> last;  // most recent first
    size_t misses = 0;
    for (uint32_t t : order)
        for (int j = 0; j < 3; ++j) {
            const uint32_t v = m.indices[size_t{t} * 3 + j];
            auto it = std::find(last.begin(), last.end(), v);
            if (it != last.end()) {
                last.erase(it);
            } else {
                ++misses;
                if (last.size() == recent) last.pop_back();
            }
            last.insert(last.begin(), v);
        }
    return misses;
}

}  // namespace

// Reordering for vertex reuse moves triangles only within their block (so the blocks, their
// cones and spheres still describe them), keeps every triangle once, faces without area
// included, and has a GL keeping the last 64 vertices transform each vertex of a block little more than
// once, where a shuffled order has it transform most of them several times.
TEST(FaceBlocks, ReorderingKeepsEachBlocksTrianglesAndReusesVertices) {
    // A flat sheet of 64 x 32 squares (one cell of normals, so two blocks of 2048) in a
    // shuffled order, and the torus with its faces without area.
    Mesh sheet;
    const int nu = 64, nv = 32;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i)
            sheet.vertices.insert(sheet.vertices.end(),
                                  {static_cast<float>(i), static_cast<float>(j), 0.0f});
    std::vector<std::array<uint32_t, 3>> tris;
    auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (nu + 1) + i); };
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            tris.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            tris.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    std::mt19937 rng(7);
    std::shuffle(tris.begin(), tris.end(), rng);
    for (const auto& t : tris) sheet.indices.insert(sheet.indices.end(), t.begin(), t.end());

    for (const Mesh* m : std::initializer_list<const Mesh*>{&sheet, nullptr}) {
        const Mesh fixture = m ? *m : torus(120, 60);
        SCOPED_TRACE(m ? "shuffled sheet" : "torus");
        NaFaceBlocks b;
        b.build(fixture.vertices, fixture.indices, m ? 2048 : 256);
        const std::vector<uint32_t> before = b.triangleOrder();
        const auto blocksBefore = b.blocks();
        b.orderForVertexReuse(fixture.indices, 64);
        const std::vector<uint32_t>& after = b.triangleOrder();
        ASSERT_EQ(after.size(), before.size());
        ASSERT_EQ(b.blocks().size(), blocksBefore.size());
        size_t distinct = 0;  // vertices of each block, summed over the blocks
        for (size_t k = 0; k < b.blocks().size(); ++k) {
            const auto& block = b.blocks()[k];
            EXPECT_EQ(block.first, blocksBefore[k].first);
            EXPECT_EQ(block.count, blocksBefore[k].count);
            std::vector<uint32_t> was(before.begin() + block.first,
                                      before.begin() + block.first + block.count);
            std::vector<uint32_t> is(after.begin() + block.first,
                                     after.begin() + block.first + block.count);
            std::sort(was.begin(), was.end());
            std::sort(is.begin(), is.end());
            ASSERT_EQ(is, was) << "block at " << block.first;
            std::vector<uint32_t> v;
            for (uint32_t t : is)
                for (int j = 0; j < 3; ++j) v.push_back(fixture.indices[size_t{t} * 3 + j]);
            std::sort(v.begin(), v.end());
            distinct += static_cast<size_t>(std::unique(v.begin(), v.end()) - v.begin());
        }
        EXPECT_LE(transformed(fixture, after, 64), distinct * 5 / 4);
        if (m) {
            EXPECT_GT(transformed(fixture, before, 64), distinct * 2);
        }
    }
}

// From many views, perspective (also from inside the hole and near the surface) and parallel: no
// triangle of a block left out faces the view or lies within the margin of edge on; and the
// blocks leave out a good part of the back faces.
TEST(FaceBlocks, BlocksLeftOutFaceAwayFromTheView) {
    const Mesh m = torus(200, 100);
    NaFaceBlocks b;
    b.build(m.vertices, m.indices, 512);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-3.2, 3.2);
    for (int view = 0; view < 60; ++view) {
        double mv[16], pr[16];
        const bool perspective = view % 3 != 0;
        const double distance = view % 5 == 1 ? 0.05 : (view % 5 == 2 ? 1.1 : 4.0);
        camera(angle(rng), angle(rng) / 2, distance, perspective, mv, pr);
        NaFaceBlocks::Facing f;
        ASSERT_TRUE(f.setFromMatrices(mv, pr));
        EXPECT_EQ(f.parallel, !perspective);
        size_t back = 0, left = 0;
        for (size_t t = 0; t < m.indices.size() / 3; ++t) back += facing(m, t, f) < 0;
        for (const auto& block : b.blocks()) {
            if (!NaFaceBlocks::facesAway(block, f)) continue;
            left += block.count;
            for (uint32_t s = block.first; s < block.first + block.count; ++s)
                ASSERT_LT(facing(m, b.triangleOrder()[s], f), -NaFaceBlocks::kMargin * 0.999)
                    << "view " << view;
        }
        std::vector<uint32_t> front;
        size_t outside = 0;
        EXPECT_EQ(b.frontBlocks(f, NaFaceBlocks::Sides(), front, outside) + left,
                  m.indices.size() / 3);
        if (distance > 3) {
            EXPECT_GT(left, back / 4) << "view " << view;
        }
    }
}

// The eye a perspective projection gives lies where the camera stands, and the facing sign
// makes faces turned to it fronts, as the GL's window winding does.
TEST(FaceBlocks, FacingFromMatricesFindsTheEye) {
    for (bool perspective : {true, false}) {
        double mv[16], pr[16];
        camera(0.3, 0.2, 5.0, perspective, mv, pr);
        NaFaceBlocks::Facing f;
        ASSERT_TRUE(f.setFromMatrices(mv, pr));
        // The camera looks at the origin from 5 units away: a face at the origin turned towards
        // the eye is a front face. The eye is minus the rotation's transpose times the shift.
        double eye[3];
        for (int k = 0; k < 3; ++k) eye[k] = -mv[k * 4 + 2] * mv[14];
        if (perspective) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.eye[k], eye[k], 1e-12);
        }
        Mesh m;
        // A small triangle at the origin, counter-clockwise seen from the eye.
        double a[3], c[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = mv[k * 4 + 0];  // the camera's right
            c[k] = mv[k * 4 + 1];  // its up
        }
        m.vertices = {0,
                      0,
                      0,
                      static_cast<float>(0.01 * a[0]),
                      static_cast<float>(0.01 * a[1]),
                      static_cast<float>(0.01 * a[2]),
                      static_cast<float>(0.01 * c[0]),
                      static_cast<float>(0.01 * c[1]),
                      static_cast<float>(0.01 * c[2])};
        m.indices = {0, 1, 2};
        EXPECT_GT(facing(m, 0, f), 0.9);
        m.indices = {0, 2, 1};
        EXPECT_LT(facing(m, 0, f), -0.9);
    }
    // A model view that flattens the scene gives no facing test.
    double mv[16], pr[16];
    camera(0.3, 0.2, 5, true, mv, pr);
    mv[0] = mv[1] = mv[2] = 0;
    NaFaceBlocks::Facing f;
    EXPECT_FALSE(f.setFromMatrices(mv, pr));
}

// Views close up (perspective, and parallel boxes smaller than the torus): every corner of a
// block left out lies beyond one and the same side of the view, and some blocks are left out.
TEST(FaceBlocks, BlocksOutsideTheSidesOfTheView) {
    const Mesh m = torus(120, 60);
    NaFaceBlocks b;
    b.build(m.vertices, m.indices, 64);
    size_t leftOut = 0;
    for (bool perspective : {true, false})
        for (double yaw = 0; yaw < 6.2; yaw += 0.7)
            for (double distance : {1.6, 2.5}) {
                double mv[16], pr[16];
                camera(yaw, 0.3, distance, perspective, mv, pr);
                if (!perspective) {
                    // A box a fifth of the torus across, off the middle.
                    pr[0] = pr[5] = 1 / 0.3;
                    pr[12] = 0.5;
                }
                NaFaceBlocks::Sides sides;
                ASSERT_TRUE(sides.setFromMatrices(mv, pr));
                for (const auto& block : b.blocks()) {
                    if (!NaFaceBlocks::outside(block, sides)) continue;
                    ++leftOut;
                    // Clip coordinates x, y, w of each corner; some side holds them all out.
                    bool beyond[4] = {true, true, true, true};
                    for (uint32_t s = block.first; s < block.first + block.count; ++s)
                        for (int j = 0; j < 3; ++j) {
                            const float* p = &m.vertices[m.indices[size_t{b.triangleOrder()[s]} * 3 + j] * 3];
                            double clip[4];
                            for (int r = 0; r < 4; ++r) {
                                double eye[4];
                                for (int e = 0; e < 4; ++e)
                                    eye[e] = mv[e] * p[0] + mv[4 + e] * p[1] + mv[8 + e] * p[2] +
                                             mv[12 + e];
                                clip[r] = pr[r] * eye[0] + pr[4 + r] * eye[1] +
                                          pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
                            }
                            beyond[0] = beyond[0] && clip[3] + clip[0] < 0;
                            beyond[1] = beyond[1] && clip[3] - clip[0] < 0;
                            beyond[2] = beyond[2] && clip[3] + clip[1] < 0;
                            beyond[3] = beyond[3] && clip[3] - clip[1] < 0;
                        }
                    EXPECT_TRUE(beyond[0] || beyond[1] || beyond[2] || beyond[3])
                        << "block at " << block.first;
                }
            }
    EXPECT_GT(leftOut, 100u);
}
