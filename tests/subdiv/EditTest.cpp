#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mesh/NaTagPool.h"
#include "subdiv/SubdivFixtures.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

using namespace subdivtest;

namespace {

std::unique_ptr<NaSDivSurfFigure> figure(const MeshData& d, int channels = 7) {
    auto s = std::make_unique<NaSDivSurfFigure>(channels);
    EXPECT_TRUE(s->setFaceData(d.points, d.faces, {}, {}));
    s->rebuildIndexTables();
    return s;
}

// A capped square tube from z0 to z1 around (cx, cy): bottom cap, top cap, four sides.
void addTube(MeshData& m, double cx, double z0, double z1) {
    const int b = static_cast<int>(m.points.size());
    for (double z : {z0, z1}) {
        m.points.emplace_back(cx - 1, -1, z);
        m.points.emplace_back(cx + 1, -1, z);
        m.points.emplace_back(cx + 1, 1, z);
        m.points.emplace_back(cx - 1, 1, z);
    }
    m.faces.push_back({b + 0, b + 3, b + 2, b + 1});
    m.faces.push_back({b + 4, b + 5, b + 6, b + 7});
    for (int k = 0; k < 4; ++k) {
        const int k1 = (k + 1) % 4;
        m.faces.push_back({b + k, b + k1, b + 4 + k1, b + 4 + k});
    }
}

int borderCount(const NaHalfEdgeStructBase& m) {
    int n = 0;
    for (auto* h : halfEdges(m)) n += h->twin ? 0 : 1;
    return n;
}

int creaseCount(const NaHalfEdgeStructBase& m) {
    int n = 0;
    for (auto* h : halfEdges(m)) n += Na3DSubdivSurface::se(h)->crease;
    return n;
}

// The hexagon (0..5) of unit radius, with coordinates u = corner index, v = 0.
std::unique_ptr<NaSDivSurfFigure> hexagon() {
    MeshData d;
    std::vector<int> ids;
    for (int k = 0; k < 6; ++k) {
        d.points.emplace_back(std::cos(k * M_PI / 3), std::sin(k * M_PI / 3), 0);
        ids.push_back(k);
    }
    d.faces = {ids};
    auto s = figure(d);
    s->faceAt(0)->texData[0] = std::make_unique<Na3DSubdivSurface_TexData>(
        3, std::vector<float>{0, 1, 2, 3, 4, 5}, std::vector<float>(6, 0.0f));
    return s;
}

}  // namespace

TEST(EditableMesh, CopyTablesAndQueries) {
    auto s = figure(cube());
    s->setCusp(true, 2);
    ASSERT_TRUE(s->setEdgeCreaseFlags({true}, {5}));
    NaSDivSurfFigure c(7);
    c.copyFrom(*s);
    c.rebuildIndexTables();
    ASSERT_TRUE(valid(c));
    EXPECT_TRUE(c.isCusp(2));
    std::vector<bool> bits;
    ASSERT_TRUE(c.getEdgeCreaseFlags(bits, {5, 4}));
    EXPECT_EQ(bits, (std::vector<bool>{true, false}));
    double box[6];
    c.getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(box[0], 1.0);
    EXPECT_EQ(box[5], 0.0);

    // Checked setters refuse mismatched sizes and indices as a whole.
    EXPECT_FALSE(s->setEdgeCreaseFlags({true, false, true}, {0, 1}));
    EXPECT_FALSE(s->setCuspFlags({0, 8}, {true, true}));
    EXPECT_FALSE(s->isCusp(0));
    EXPECT_FALSE(s->setFaceCreaseFlags({true, true}, 0));
    EXPECT_FALSE(s->getEdgeCreaseFlags(bits, {96}));
    EXPECT_FALSE(s->newVertexPointer(8));
    ASSERT_TRUE(s->newVertexPointer(7));

    // Edges: four on one quad, seven on two quads sharing one.
    std::vector<int> he, o, e;
    auto one = figure({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}});
    one->getEdgeVertexIDs(he, o, e);
    EXPECT_EQ(he.size(), 4u);
    auto two = figure(grid(1));
    he.clear();
    auto g = figure({grid(2).points, {grid(2).faces[0], grid(2).faces[1]}});
    g->getEdgeVertexIDs(he, o, e);
    EXPECT_EQ(he.size(), 7u);
    for (size_t i = 0; i < o.size(); ++i) EXPECT_NE(o[i], e[i]);

    // A quad's border edge never keeps a crease once re-indexed.
    for (auto* h : halfEdges(*one)) Na3DSubdivSurface::se(h)->crease = 1;
    one->rebuildIndexTables();
    EXPECT_EQ(creaseCount(*one), 0);

    int a, b, f;
    EXPECT_TRUE(s->findCommonFace(a, b, f, 0, 2));
    EXPECT_FALSE(s->findCommonFace(a, b, f, 0, 6));
    EXPECT_FALSE(s->isOnSameBorderLoop(0, 1));
    auto tri = figure({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}});
    EXPECT_TRUE(tri->isOnSameBorderLoop(0, 1));
    EXPECT_FALSE(tri->isOnSameBorderLoop(0, 0));

    // Selection border centre: the ring between the bottom face and the rest.
    Na3DPoint centre;
    EXPECT_TRUE(s->selectionBorderCentre(centre, {true, false, false, false, false, false}));
    EXPECT_TRUE(near(centre, Na3DPoint(0.5, 0.5, 0)));
    EXPECT_FALSE(s->selectionBorderCentre(centre, std::vector<bool>(6, true)));
}

TEST(EditableMesh, EraseKeepsVerticesAndCusps) {
    auto s = figure(cube());
    for (auto* h : halfEdges(*s)) Na3DSubdivSurface::se(h)->crease = 1;
    s->setCusp(true, 0);
    s->eraseSelectedPart({0});
    ASSERT_TRUE(valid(*s));
    EXPECT_EQ(s->faceCount(), 5);
    EXPECT_EQ(s->vertexCount(), 8);
    EXPECT_EQ(borderCount(*s), 4);
    for (auto* h : halfEdges(*s))
        if (!h->twin) {
            EXPECT_EQ(Na3DSubdivSurface::se(h)->crease, 0);
        }
    // No corner of the hole changed identity or lost its cusp.
    const MeshData c = cube();
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(near(*s->getVertexPosition(i), c.points[i])) << i;
    EXPECT_TRUE(s->isCusp(0));

    // Erasing every face leaves nothing.
    auto all = figure(cube());
    all->eraseSelectedPart({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(all->vertexCount(), 0);
    EXPECT_EQ(all->halfEdgeCount(), 0);

    // Two faces of a grid that touch only at the centre once the others go: the centre vertex
    // splits into one vertex per fan, both keeping its cusp.
    auto g = figure(grid(2));
    g->setCusp(true, 4);
    g->eraseSelectedPart({1, 2});
    ASSERT_TRUE(valid(*g));
    EXPECT_EQ(g->faceCount(), 2);
    EXPECT_EQ(g->vertexCount(), 8);
    EXPECT_TRUE(g->isCusp(6));
    EXPECT_TRUE(g->isCusp(7));
}

TEST(EditableMesh, TurnOverTwiceRestores) {
    auto s = hexagon();
    ASSERT_TRUE(s->setEdgeCreaseFlags({true}, {0}));
    auto before = halfEdges(*s);
    s->turnOver();
    ASSERT_TRUE(valid(*s));
    std::vector<NaHalfEdgeStructBase_Vertex*> corners;
    s->getFaceVertices(corners, s->faceAt(0));
    EXPECT_EQ(corners[0], s->vertexAt(0));
    EXPECT_EQ(corners[1], s->vertexAt(5));
    EXPECT_EQ(s->faceAt(0)->texData[0]->u, (std::vector<float>{0, 5, 4, 3, 2, 1}));
    s->turnOver();
    corners.clear();
    s->getFaceVertices(corners, s->faceAt(0));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(corners[static_cast<size_t>(k)], s->vertexAt(k));
    EXPECT_EQ(s->faceAt(0)->texData[0]->u, (std::vector<float>{0, 1, 2, 3, 4, 5}));

    auto c = figure(cube());
    ASSERT_TRUE(c->setEdgeCreaseFlags({true, true}, {0, 5}));
    std::vector<std::vector<unsigned char>> flags0, flags2;
    c->getFaceCreaseFlags(flags0);
    c->turnOver();
    ASSERT_TRUE(valid(*c));
    c->turnOver();
    c->getFaceCreaseFlags(flags2);
    EXPECT_EQ(flags0, flags2);
}

TEST(EditableMesh, CutSplitsCrossedEdges) {
    // Sight lines along -z through x = 0.5, from y = -1 to y = 2: they cross the edges y = 0
    // and y = 1 of the quad in their middles.
    const std::vector<Na3DSegment> cutLine = {Na3DSegment({0.5, -1, 5}, {0.5, -1, -5}),
                                              Na3DSegment({0.5, 2, 5}, {0.5, 2, -5})};
    const MeshData quad{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}};
    auto s = figure(quad);
    ASSERT_TRUE(s->cut(cutLine, false, true));
    ASSERT_TRUE(valid(*s));
    EXPECT_EQ(s->faceCount(), 2);
    for (int f = 0; f < 2; ++f) EXPECT_EQ(s->faceAt(f)->cornerCount, 4);
    EXPECT_EQ(s->vertexCount(), 6);

    // Without connecting, the quad keeps one face of six corners and the triangle beyond the
    // cut edge gains one corner.
    auto t = figure(MeshData{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 3, 0}},
                             {{0, 1, 2, 3}, {3, 2, 4}}});
    ASSERT_TRUE(t->cut(cutLine, false, false));
    ASSERT_TRUE(valid(*t));
    EXPECT_EQ(t->faceCount(), 2);
    EXPECT_EQ(t->faceAt(0)->cornerCount, 6);
    EXPECT_EQ(t->faceAt(1)->cornerCount, 4);
    EXPECT_EQ(t->vertexCount(), 7);

    auto u = figure(quad);
    EXPECT_FALSE(u->cut({cutLine[0]}, false, true));
    EXPECT_EQ(u->vertexCount(), 4);
}

TEST(EditableMesh, FillHoles) {
    auto closed = figure(cube());
    EXPECT_FALSE(closed->fillHoles({0}));

    auto open = figure(cube());
    open->eraseSelectedPart({1});       // the top face
    EXPECT_TRUE(open->fillHoles({0}));  // the bottom does not touch the top hole
    EXPECT_EQ(open->faceCount(), 5);
    EXPECT_TRUE(open->fillHoles({2}));
    ASSERT_TRUE(valid(*open));
    EXPECT_EQ(open->faceCount(), 6);
    EXPECT_EQ(borderCount(*open), 0);
    const auto* f = open->faceAt(5);
    EXPECT_EQ(f->cornerCount, 4);
    EXPECT_EQ(f->subMaterial, 0);
    for (const auto& t : f->texData) EXPECT_FALSE(t);
    // The new face closes the cube facing outwards again: its normal points up.
    std::vector<Na3DPoint> c;
    open->getFace(5, c);
    EXPECT_GT(crossProduct(c[1] - c[0], c[2] - c[1]).z, 0);
}

// The part is a figure of its own: every element comes from its own pool, so that it stays
// whole when the surface it came from is deleted first (an undo does that).
TEST(EditableMesh, ASeparatedPartOutlivesItsSource) {
    auto g = figure(grid(3));
    std::vector<Na3DPoint> before;
    g->getFace(4, before);
    auto part = g->separatePart({4});
    ASSERT_TRUE(part);
    const NaTagPool* pool = NaTagPool::ownerOf(part->firstHalfEdge());
    EXPECT_NE(pool, NaTagPool::ownerOf(g->firstHalfEdge()));
    for (auto* v = part->firstVertex(); v; v = v->next) EXPECT_EQ(NaTagPool::ownerOf(v), pool);
    for (auto* f = part->firstFace(); f; f = f->next) EXPECT_EQ(NaTagPool::ownerOf(f), pool);
    g.reset();
    std::vector<Na3DPoint> after;
    part->getFace(0, after);
    ASSERT_EQ(after.size(), before.size());
    for (const Na3DPoint& p : after)
        EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                                [&](const Na3DPoint& q) { return near(p, q); }));
}

TEST(EditableMesh, SeparateDivideAndDeleteEdge) {
    auto g = figure(grid(3));
    g->setCusp(true, 5);
    auto part = g->separatePart({4});
    ASSERT_TRUE(valid(*g));
    ASSERT_TRUE(valid(*part));
    EXPECT_EQ(part->faceCount(), 1);
    EXPECT_EQ(part->vertexCount(), 4);
    EXPECT_EQ(g->faceCount(), 8);
    EXPECT_EQ(g->vertexCount(), 16);
    EXPECT_EQ(borderCount(*g), 16);
    // The four hole corners were replaced by copies at the end, the cusp kept on both sides.
    EXPECT_TRUE(g->isCusp(12));
    EXPECT_TRUE(part->isCusp(0));

    for (auto order : {std::pair{1, 4}, std::pair{4, 1}}) {
        auto h = hexagon();
        h->divideFace(order.first, order.second, 0);
        ASSERT_TRUE(valid(*h));
        ASSERT_EQ(h->faceCount(), 2);
        EXPECT_EQ(h->faceAt(0)->texData[0]->u, (std::vector<float>{0, 1, 4, 5}));
        EXPECT_EQ(h->faceAt(1)->texData[0]->u, (std::vector<float>{1, 2, 3, 4}));
        std::vector<NaHalfEdgeStructBase_Vertex*> corners;
        h->getFaceVertices(corners, h->faceAt(1));
        EXPECT_EQ(corners[0], h->vertexAt(1));
    }
    // Neighbouring corners are refused.
    auto h = hexagon();
    h->divideFace(1, 2, 0);
    EXPECT_EQ(h->faceCount(), 1);

    // Closing a hole and dividing it between two border vertices two steps apart.
    auto open = figure(cube());
    open->eraseSelectedPart({1});
    open->fillHoleAndDivide(4, 6);
    ASSERT_TRUE(valid(*open));
    EXPECT_EQ(open->faceCount(), 7);
    EXPECT_EQ(open->faceAt(5)->cornerCount + open->faceAt(6)->cornerCount, 6);

    // Deleting the shared edge of two quads gives a hexagon with the twin face's sub-material.
    auto two = figure({grid(2).points, {grid(2).faces[0], grid(2).faces[1]}});
    two->setFaceSubMaterial(8, 1);
    std::vector<int> he, o, e;
    two->getEdgeVertexIDs(he, o, e);
    int shared = -1;
    const auto list = two->halfEdgeList();
    for (int i : he)
        if (list[static_cast<size_t>(i)]->twin) shared = i;
    int removed, fa, fb = -1, added;
    bool changed;
    ASSERT_TRUE(two->deleteEdge(shared, removed, fa, fb, changed, added));
    ASSERT_TRUE(valid(*two));
    EXPECT_EQ(two->faceCount(), 1);
    EXPECT_EQ(two->faceAt(0)->cornerCount, 6);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(added, 1);
    EXPECT_FALSE(changed);
    EXPECT_EQ(two->faceAt(0)->subMaterial, 8);
    for (const auto& t : two->faceAt(0)->texData) EXPECT_FALSE(t);
    // The border edge of the last face cannot go; nor can an edge that does not exist.
    EXPECT_FALSE(two->deleteEdge(0, removed, fa, fb, changed, added));
    EXPECT_EQ(two->faceCount(), 1);
    EXPECT_FALSE(two->deleteEdge(999, removed, fa, fb, changed, added));

    // Two faces sharing two consecutive edges: both edges and the vertex between them go.
    auto bent = figure({{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, {3, 1, 0}},
                        {{0, 1, 4, 2, 3}, {1, 5, 2, 4}}});
    he.clear();
    o.clear();
    e.clear();
    bent->getEdgeVertexIDs(he, o, e);
    const auto blist = bent->halfEdgeList();
    int inner = -1;
    for (int i : he)
        if (blist[static_cast<size_t>(i)]->twin) inner = i;
    ASSERT_TRUE(bent->deleteEdge(inner, removed, fa, fb, changed, added));
    ASSERT_TRUE(valid(*bent));
    EXPECT_TRUE(changed);
    EXPECT_EQ(bent->vertexCount(), 5);
    EXPECT_EQ(bent->faceCount(), 1);
    EXPECT_EQ(bent->faceAt(0)->cornerCount, 5);

    // Faces that also touch at another vertex are both deleted.
    auto touching = figure({{{0, 0, 0},
                             {1, 0, 0},
                             {1, 1, 0},
                             {0, 1, 0},
                             {0.5, -1, 0},
                             {2, 0.5, 0},
                             {2, 1.5, 0},
                             {1.5, 0.5, 0}},
                            {{0, 1, 2, 3}, {1, 0, 4, 5, 6, 2, 7}}});
    ASSERT_TRUE(touching->deleteEdge(0, removed, fa, fb, changed, added));
    ASSERT_TRUE(valid(*touching));
    EXPECT_EQ(touching->faceCount(), 0);
    EXPECT_EQ(added, 0);
}

TEST(EditableMesh, PushRaisesABumpWithRings) {
    for (int rings : {1, 3}) {
        SCOPED_TRACE(rings);
        auto g = figure(grid(3));
        g->setCusp(true, 5);  // a corner of the centre face
        std::vector<int> idx;
        std::vector<Na3DPoint> dirs;
        std::vector<double> factors;
        g->pushPart(idx, dirs, factors, rings, {4});
        ASSERT_TRUE(valid(*g));
        EXPECT_EQ(g->faceCount(), 9 + 4 * rings);
        EXPECT_EQ(g->vertexCount(), 16 + 4 + 4 * (rings - 1));
        ASSERT_EQ(idx.size(), static_cast<size_t>(4 * rings));
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(idx[k], 16 + static_cast<int>(k));
            EXPECT_EQ(factors[k], 1.0);
            EXPECT_TRUE(near(dirs[k], Na3DPoint(0, 0, 1), 1e-9));
        }
        if (rings == 3) {
            EXPECT_DOUBLE_EQ(factors[4], 2.0 / 3);
            EXPECT_DOUBLE_EQ(factors[5], 1.0 / 3);
        }
        // The bump: the listed vertices move up, the rest stays; the surface stays closed
        // around it (no new border).
        EXPECT_EQ(borderCount(*g), 12);
        for (size_t k = 0; k < idx.size(); ++k)
            *g->getVertexPosition(idx[k]) += dirs[k] * factors[k];
        std::vector<Na3DPoint> c;
        g->getFace(4, c);
        for (const Na3DPoint& p : c) EXPECT_DOUBLE_EQ(p.z, 1.0);
        // The vertical edges at the cusp corner are creases (both halves), one per ring.
        EXPECT_EQ(creaseCount(*g), 2 * rings);
    }
}

TEST(EditableMesh, ThicknessMakesAClosedShell) {
    auto q = figure({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}});
    std::vector<int> idx;
    std::vector<Na3DPoint> dirs;
    std::vector<double> factors;
    q->giveThickness(idx, dirs, factors, 1);
    ASSERT_TRUE(valid(*q));
    EXPECT_EQ(q->faceCount(), 6);
    EXPECT_EQ(q->vertexCount(), 8);
    EXPECT_EQ(borderCount(*q), 0);
    EXPECT_EQ(idx, (std::vector<int>{4, 5, 6, 7}));
    for (const auto& d : dirs) EXPECT_GT(d.z, 0.5);

    auto c = figure(cube());
    idx.clear();
    dirs.clear();
    factors.clear();
    c->giveThickness(idx, dirs, factors, 2);
    ASSERT_TRUE(valid(*c));
    EXPECT_EQ(c->faceCount(), 12);
    EXPECT_EQ(idx.size(), 8u);
}

TEST(EditableMesh, MergeWeldsOppositeBorders) {
    const MeshData a{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}};
    const MeshData b{{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 3}}};
    const MeshData flipped{{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{0, 3, 2, 1}}};
    struct Case {
        const char* name;
        const MeshData* other;
        bool weld;
        int vertices, border;
    };
    for (const Case& k : {Case{"welded", &b, true, 6, 6}, Case{"not welded", &b, false, 8, 8},
                          Case{"opposite orientation", &flipped, true, 8, 8}}) {
        SCOPED_TRACE(k.name);
        auto s = figure(a);
        auto o = figure(*k.other);
        s->merge(*o, k.weld);
        ASSERT_TRUE(valid(*s));
        EXPECT_EQ(s->faceCount(), 2);
        EXPECT_EQ(s->vertexCount(), k.vertices);
        EXPECT_EQ(borderCount(*s), k.border);
        EXPECT_EQ(o->faceCount(), 1);
    }
}

TEST(EditableMesh, ConnectBridgesTwoLoops) {
    MeshData m;
    addTube(m, 0, 0, 1);
    addTube(m, 0, 3, 4);
    auto s = figure(m);
    s->setCusp(true, 4);
    s->setCusp(true, 8);
    ASSERT_TRUE(s->connectParts({1, 6}));  // the facing caps
    ASSERT_TRUE(valid(*s));
    EXPECT_EQ(s->faceCount(), 14);
    EXPECT_EQ(s->vertexCount(), 16);
    EXPECT_EQ(borderCount(*s), 0);
    // The bridge's rungs are straight up: each bridge quad is a side of one long tube.
    for (int f = 10; f < 14; ++f) {
        std::vector<Na3DPoint> c;
        s->getFace(f, c);
        ASSERT_EQ(c.size(), 4u);
        double x = 0, y = 0;
        for (const auto& p : c) {
            x += std::fabs(p.x);
            y += std::fabs(p.y);
        }
        EXPECT_DOUBLE_EQ(x + y, 8.0);
    }
    // The rung between the two cusps is a crease on both sides.
    EXPECT_EQ(creaseCount(*s), 2);

    // One loop (a single cap) or a region touching itself is refused, unchanged.
    auto one = figure(m);
    EXPECT_FALSE(one->connectParts({1}));
    EXPECT_EQ(one->faceCount(), 12);
    EXPECT_FALSE(one->connectParts({}));
}

TEST(SubdivEdit, CommonFaceOfVerticesWithManyFaces) {
    // A double cone of triangles: the apexes (k, k + 1) have k faces each and none in common.
    const int k = 3000;
    MeshData d;
    for (int i = 0; i < k; ++i)
        d.points.emplace_back(std::cos(2 * M_PI * i / k), std::sin(2 * M_PI * i / k), 0);
    d.points.insert(d.points.end(), {{0, 0, 1}, {0, 0, -1}});
    for (int i = 0; i < k; ++i) {
        d.faces.push_back({i, (i + 1) % k, k});
        d.faces.push_back({(i + 1) % k, i, k + 1});
    }
    auto s = figure(d);
    std::vector<std::vector<int>> ids;
    std::vector<NaSubdivTexArray> tex;
    std::vector<int64_t> sub;
    s->getFaceData(ids, tex, sub);
    struct Case {
        int a, b;
        bool found;
    };
    const Case cases[] = {{k, k + 1, false}, {k, 5, true},          {5, k + 1, true},
                          {5, 6, true},      {k - 1, 0, true},      {5, 7, false},
                          {k + 1, k - 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
        int ca = -1, cb = -1, f = -1;
        ASSERT_EQ(s->findCommonFace(ca, cb, f, c.a, c.b), c.found);
        if (!c.found) continue;
        ASSERT_GE(f, 0);
        ASSERT_LT(f, static_cast<int>(ids.size()));
        const std::vector<int>& corners = ids[static_cast<size_t>(f)];
        ASSERT_TRUE(ca >= 0 && cb >= 0 && ca < 3 && cb < 3);
        EXPECT_EQ(corners[static_cast<size_t>(ca)], c.a);
        EXPECT_EQ(corners[static_cast<size_t>(cb)], c.b);
    }
}
