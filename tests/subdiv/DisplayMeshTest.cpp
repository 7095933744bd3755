#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "subdiv/SubdivFixtures.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

using namespace subdivtest;

namespace {

std::unique_ptr<NaSDivSurfFigure> control(const MeshData& d) {
    auto s = std::make_unique<NaSDivSurfFigure>(7);
    EXPECT_TRUE(s->setFaceData(d.points, d.faces, {}, {}));
    s->rebuildIndexTables();
    return s;
}

// The display mesh of a control mesh at a level, as the figure builds it.
std::unique_ptr<NaSDivSurfDrawFigure> display(const NaSDivSurfFigure& c, int level) {
    auto d = std::make_unique<NaSDivSurfDrawFigure>(7);
    d->load(c, level > 0);
    for (int i = 1; i < level; ++i) d->refine();
    d->buildFaceIndex();
    if (level > 0) d->recalcNormals();
    return d;
}

Na3DPoint gridPoint(const NaSDivSurfDrawFigure::FaceGrids& g, int i, int j, bool normal = false) {
    const int k = i * g.n + j;
    return normal ? Na3DPoint(g.nx[k], g.ny[k], g.nz[k]) : Na3DPoint(g.x[k], g.y[k], g.z[k]);
}

// Point k of side s of a grid (from the side's start).
Na3DPoint sidePoint(const NaSDivSurfDrawFigure::FaceGrids& g, int s, int k, bool normal = false) {
    const int n = g.n;
    switch (s) {
        case 0:
            return gridPoint(g, 0, k, normal);
        case 1:
            return gridPoint(g, k, n - 1, normal);
        case 2:
            return gridPoint(g, n - 1, n - 1 - k, normal);
        default:
            return gridPoint(g, n - 1 - k, 0, normal);
    }
}

struct Side {
    int face, side;
};

// Every shared side of the display mesh: (this side, its twin's side).
std::vector<std::pair<Side, Side>> sharedSides(const NaSDivSurfDrawFigure& d) {
    std::map<const NaHalfEdgeStructBase_HalfEdge*, Side> where;
    for (int f = 0; f < d.displayFaceCount(); ++f) {
        const auto* h = d.displayFace(f)->halfEdge;
        for (int s = 0; s < 4; ++s, h = h->nextInLoop) where[h] = {f, s};
    }
    std::vector<std::pair<Side, Side>> out;
    for (auto& [h, side] : where)
        if (h->twin) out.emplace_back(side, where[h->twin]);
    return out;
}

// A cube with 2 x 2 quads per side pushed onto the sphere of radius 2.
MeshData roundCage() {
    MeshData m;
    std::map<std::tuple<int, int, int>, int> ids;
    auto id = [&](int x, int y, int z) {
        auto [it, added] = ids.emplace(std::make_tuple(x, y, z), static_cast<int>(m.points.size()));
        if (added) {
            Na3DPoint p(x - 1.0, y - 1.0, z - 1.0);
            m.points.push_back(p.normalized() * 2.0);
        }
        return it->second;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) {
                    auto P = [&](int u, int v) {
                        int c[3];
                        c[axis] = side * 2;
                        c[(axis + 1) % 3] = u;
                        c[(axis + 2) % 3] = v;
                        return id(c[0], c[1], c[2]);
                    };
                    std::vector<int> q = {P(a, b), P(a + 1, b), P(a + 1, b + 1), P(a, b + 1)};
                    if (side == 0) std::reverse(q.begin() + 1, q.end());
                    m.faces.push_back(q);
                }
    return m;
}

}  // namespace

// At every level the common side of two display faces holds identical values in both grids, for
// smooth, creased, cusped, open and mixed cages.
TEST(DisplayMesh, SharedSidesAreIdenticalAtEveryLevel) {
    struct Case {
        const char* name;
        MeshData mesh;
        std::vector<int> creased;  // half-edge indices
        std::vector<int> cusps;
    };
    MeshData mixed{
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0.3}, {1, 1, 0.2}, {0, 1, 0}, {2, 1.5, 0}, {1, 2, 0.5}},
        {{0, 1, 3, 4}, {1, 2, 3}, {3, 2, 5, 6}}};
    const std::vector<Case> cases = {{"cube", cube(), {}, {}},
                                     {"creased cube", cube(), {0, 5, 9}, {6}},
                                     {"open grid", grid(3), {12}, {5}},
                                     {"mixed faces", mixed, {}, {3}},
                                     {"round cage", roundCage(), {}, {}}};
    for (const Case& k : cases) {
        auto c = control(k.mesh);
        std::vector<bool> on(k.creased.size(), true);
        ASSERT_TRUE(c->setEdgeCreaseFlags(on, k.creased));
        std::vector<bool> cusp(k.cusps.size(), true);
        ASSERT_TRUE(c->setCuspFlags(k.cusps, cusp));
        for (int level = 0; level <= 4; ++level) {
            SCOPED_TRACE(std::string(k.name) + " level " + std::to_string(level));
            auto d = display(*c, level);
            const int n = d->gridSize();
            EXPECT_EQ(n, level < 2 ? 2 : (1 << (level - 1)) + 1);
            const auto pairs = sharedSides(*d);
            ASSERT_FALSE(pairs.empty());
            for (auto& [a, b] : pairs) {
                const auto ga = d->getFaceGrids(a.face), gb = d->getFaceGrids(b.face);
                for (int i = 0; i < n; ++i) {
                    const Na3DPoint pa = sidePoint(ga, a.side, i);
                    const Na3DPoint pb = sidePoint(gb, b.side, n - 1 - i);
                    ASSERT_EQ(pa.x, pb.x);
                    ASSERT_EQ(pa.y, pb.y);
                    ASSERT_EQ(pa.z, pb.z);
                }
            }
        }
    }
}

// Without creases, display refinement is Catmull-Clark subdivision: the grid points of level L
// are the vertices of L kernel steps.
TEST(DisplayMesh, SmoothRefinementEqualsRepeatedSteps) {
    auto c = control(roundCage());
    Na3DSubdivSurface ref(0);
    ASSERT_TRUE(ref.assignFrom(*c));
    for (int level = 1; level <= 3; ++level) {
        ref.subdivideOnce();
        auto d = display(*c, level);
        std::vector<Na3DPoint> vs;
        ref.getVertexPositions(vs);
        for (int f = 0; f < d->displayFaceCount(); ++f) {
            const auto g = d->getFaceGrids(f);
            for (int i = 0; i < g.n; ++i)
                for (int j = 0; j < g.n; ++j) {
                    const Na3DPoint p = gridPoint(g, i, j);
                    double best = 1e9;
                    for (const auto& v : vs) best = std::min(best, (v - p).length());
                    ASSERT_LT(best, 1e-5) << "level " << level;
                }
        }
    }
}

// Sharp rules of the refinement: a fully creased cube keeps its corners and straight edges; a
// cusp stays; a vertex with two crease edges follows them with (A + 6V + B) / 8.
TEST(DisplayMesh, CreaseAndCuspRules) {
    auto c = control(cube());
    std::vector<int> all;
    for (int i = 0; i < c->halfEdgeCount(); ++i) all.push_back(i);
    ASSERT_TRUE(c->setEdgeCreaseFlags(std::vector<bool>(all.size(), true), all));
    auto d = display(*c, 4);
    const MeshData cu = cube();
    for (int f = 0; f < d->displayFaceCount(); ++f) {
        const auto g = d->getFaceGrids(f);
        // Corner 0 of every display face is a control vertex of the cube at level 4 too.
        const Na3DPoint p = gridPoint(g, 0, 0);
        bool atCorner = false;
        for (const auto& q : cu.points) atCorner = atCorner || near(p, q, 1e-6);
        EXPECT_TRUE(atCorner) << f;
        // Side 0 runs along a cube edge: two coordinates stay 0 or 1.
        for (int k = 0; k < g.n; ++k) {
            const Na3DPoint s = sidePoint(g, 0, k);
            int onFace = 0;
            for (double x : {s.x, s.y, s.z})
                onFace += (std::fabs(x) < 1e-6 || std::fabs(x - 1) < 1e-6);
            EXPECT_GE(onFace, 2);
        }
    }

    // Vertex 0 with the creased edges 0-1 and 0-3 (both in the bottom face, control face 0):
    // its display face 0 has the crease neighbours at corners 1 and 3.
    auto two = control(cube());
    std::vector<int> he, o, e;
    two->getEdgeVertexIDs(he, o, e);
    std::vector<int> chosen;
    for (size_t i = 0; i < he.size(); ++i)
        if (o[i] == 0 && (e[i] == 1 || e[i] == 3)) chosen.push_back(he[i]);
    ASSERT_EQ(chosen.size(), 2u);
    ASSERT_TRUE(two->setEdgeCreaseFlags({true, true}, chosen));
    auto l1 = display(*two, 1);
    auto l2 = display(*two, 2);
    const auto g1 = l1->getFaceGrids(0);
    ASSERT_TRUE(near(gridPoint(g1, 0, 1), Na3DPoint(0, 0.5, 0), 1e-6));
    const Na3DPoint expected =
        (gridPoint(g1, 0, 1) + gridPoint(g1, 0, 0) * 6.0 + gridPoint(g1, 1, 0)) * 0.125;
    EXPECT_TRUE(near(gridPoint(l2->getFaceGrids(0), 0, 0), expected, 1e-6));

    auto cusp = control(cube());
    cusp->setCusp(true, 6);
    auto dc = display(*cusp, 5);
    bool found = false;
    for (int f = 0; f < dc->displayFaceCount(); ++f)
        found = found || near(gridPoint(dc->getFaceGrids(f), 0, 0), Na3DPoint(1, 1, 1), 1e-6);
    EXPECT_TRUE(found);
}

// Normals: smooth across ordinary edges and outwards on a closed cage; level 0 shares one normal
// per control face at its centre.
TEST(DisplayMesh, NormalsAndTriangles) {
    auto c = control(roundCage());
    auto d = display(*c, 3);
    for (int f = 0; f < d->displayFaceCount(); ++f) {
        const auto g = d->getFaceGrids(f);
        for (int i = 0; i < g.n; ++i)
            for (int j = 0; j < g.n; ++j) {
                const Na3DPoint p = gridPoint(g, i, j), nrm = gridPoint(g, i, j, true);
                EXPECT_NEAR(nrm.length(), 1.0, 1e-5);
                EXPECT_GT(dotProduct(nrm, p.normalized()), 0.95);
            }
    }
    for (auto& [a, b] : sharedSides(*d)) {
        const auto ga = d->getFaceGrids(a.face), gb = d->getFaceGrids(b.face);
        for (int i = 0; i < ga.n; ++i)
            EXPECT_TRUE(near(sidePoint(ga, a.side, i, true),
                             sidePoint(gb, b.side, ga.n - 1 - i, true), 1e-6));
    }
    // Triangles wind like the normals point.
    ASSERT_EQ(d->triangleCount(), 2 * 96 * 16);
    for (int e = 0; e < d->triangleCount(); e += 37) {
        Na3DPoint p[3], nrm[3];
        const NaSubdivTexArray* tex;
        int64_t sub;
        float s0, s1, t0, t1;
        d->getTriangle(e, p, nrm, tex, sub, s0, s1, t0, t1);
        EXPECT_GT(dotProduct(crossProduct(p[1] - p[0], p[2] - p[0]), nrm[0]), 0) << e;
        EXPECT_FLOAT_EQ(s1 - s0, 0.25f);
    }

    auto cube0 = control(cube());
    auto flat = display(*cube0, 0);
    ASSERT_EQ(flat->displayFaceCount(), 24);
    EXPECT_EQ(flat->triangleCount(), 48);
    for (int f = 0; f < 4; ++f) {
        const auto g = flat->getFaceGrids(f);
        EXPECT_TRUE(near(gridPoint(g, 1, 1, true), Na3DPoint(0, 0, -1), 1e-6));
        EXPECT_TRUE(near(gridPoint(g, 0, 0, true), Na3DPoint(0, 0, -1), 1e-6));
    }
    auto cube2 = display(*cube0, 2);
    EXPECT_EQ(cube2->triangleCount(), 192);
}

// The display mesh takes its first step in index form: it must equal the index form of a copy
// stepped on the half-edge mesh, value for value and in every list order, on meshes with
// borders, creases, a cusp, faces of three to five corners and texture coordinates, small and
// large.
TEST(DisplayMesh, SteppedIndexFormEqualsTheSteppedCopy) {
    auto withTexture = [](MeshData d, int channel) {
        auto s = std::make_unique<NaSDivSurfFigure>(7);
        std::vector<NaSubdivTexArray> tex;
        for (size_t f = 0; f < d.faces.size(); ++f) {
            NaSubdivTexArray a(7);
            if (f % 3 != 1) {
                std::vector<float> u, v;
                for (size_t k = 0; k < d.faces[f].size(); ++k) {
                    u.push_back(0.1f * static_cast<float>(k) + 0.01f * static_cast<float>(f));
                    v.push_back(0.3f - 0.07f * static_cast<float>(k));
                }
                a[static_cast<size_t>(channel)] =
                    std::make_unique<Na3DSubdivSurface_TexData>(42 + f, u, v);
            }
            tex.push_back(std::move(a));
        }
        std::vector<int64_t> subs(d.faces.size());
        for (size_t f = 0; f < subs.size(); ++f) subs[f] = static_cast<int64_t>(f % 2) * 77;
        EXPECT_TRUE(s->setFaceData(d.points, d.faces, std::move(tex), subs));
        s->rebuildIndexTables();
        return s;
    };
    std::vector<std::unique_ptr<NaSDivSurfFigure>> meshes;
    meshes.push_back(withTexture(roundCage(), 2));
    meshes.push_back(withTexture(grid(3), 0));  // open: borders and corners
    meshes.push_back(control(tetrahedron()));
    {
        MeshData mixed = grid(2);
        // A triangle and a pentagon along one border of the quads.
        const int t = static_cast<int>(mixed.points.size());
        mixed.points.push_back(Na3DPoint(0.5, -0.7, 0.2));
        mixed.points.push_back(Na3DPoint(1.2, -1.5, 0.1));
        mixed.points.push_back(Na3DPoint(2.2, -0.8, -0.1));
        mixed.faces.push_back({1, 0, t});
        mixed.faces.push_back({2, 1, t, t + 1, t + 2});
        meshes.push_back(withTexture(mixed, 6));
    }
    {
        auto c = control(cube());
        std::vector<int> he, o, e;
        c->getEdgeVertexIDs(he, o, e);
        std::vector<int> chosen;
        for (size_t i = 0; i < he.size(); ++i)
            if (o[i] == 0 || e[i] == 0 || (o[i] == 5 && e[i] == 6)) chosen.push_back(he[i]);
        ASSERT_TRUE(c->setEdgeCreaseFlags(std::vector<bool>(chosen.size(), true), chosen));
        c->setCusp(true, 6);
        meshes.push_back(std::move(c));
    }
    {
        // The smallest grid on which the step shares every pass and the writing of the new
        // elements among threads (65536 faces), with creases and a cusp.
        auto g = withTexture(grid(256), 3);
        std::vector<int> he, o, e;
        g->getEdgeVertexIDs(he, o, e);
        std::vector<int> chosen;
        for (size_t i = 0; i < he.size(); i += 7) chosen.push_back(he[i]);
        ASSERT_TRUE(g->setEdgeCreaseFlags(std::vector<bool>(chosen.size(), true), chosen));
        g->setCusp(true, 1000);
        meshes.push_back(std::move(g));
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        for (bool smooth : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mesh " << i << (smooth ? " smooth" : " linear"));
            const NaSDivSurfFigure& m = *meshes[i];
            NaSDivSurfFigure copy(m.channelCount());
            copy.copyFrom(m);
            if (smooth)
                copy.subdivideOnce();
            else
                copy.splitFacesLinear();
            NaSDivSurfTopology want, got;
            copy.exportTopology(want);
            m.exportSteppedTopology(got, smooth);
            ASSERT_EQ(got.positions.size(), want.positions.size());
            for (size_t v = 0; v < want.positions.size(); ++v) {
                EXPECT_EQ(got.positions[v].x, want.positions[v].x) << v;
                EXPECT_EQ(got.positions[v].y, want.positions[v].y) << v;
                EXPECT_EQ(got.positions[v].z, want.positions[v].z) << v;
            }
            EXPECT_EQ(got.vertexHalfEdge, want.vertexHalfEdge);
            EXPECT_EQ(got.cusp, want.cusp);
            EXPECT_EQ(got.faceHalfEdge, want.faceHalfEdge);
            EXPECT_EQ(got.faceSubMaterial, want.faceSubMaterial);
            EXPECT_EQ(got.origin, want.origin);
            EXPECT_EQ(got.next, want.next);
            EXPECT_EQ(got.prev, want.prev);
            EXPECT_EQ(got.twin, want.twin);
            EXPECT_EQ(got.crease, want.crease);
            ASSERT_EQ(got.faceTex.size(), want.faceTex.size());
            for (size_t f = 0; f < want.faceTex.size(); ++f) {
                ASSERT_EQ(got.faceTex[f].size(), want.faceTex[f].size()) << f;
                for (size_t c = 0; c < want.faceTex[f].size(); ++c) {
                    const auto& a = got.faceTex[f][c];
                    const auto& b = want.faceTex[f][c];
                    ASSERT_EQ(a == nullptr, b == nullptr) << f << " " << c;
                    if (!b) continue;
                    EXPECT_EQ(a->texture, b->texture);
                    EXPECT_EQ(a->u, b->u);
                    EXPECT_EQ(a->v, b->v);
                }
            }
        }
    }
}
