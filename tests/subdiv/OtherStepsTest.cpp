/*
 * Runs the mesh steps beside plain Catmull-Clark (joining triangle pairs, Loop, smoothing,
 * Doo-Sabin, cutting into pieces) on meshes small enough to work out by hand. A test builds a
 * surface from point and corner lists, applies a step to it in place and compares the counts,
 * positions or per-face data that result. Many checks index the vertex or face list directly, so
 * they also fix the order in which a step leaves its elements.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "subdiv/SubdivFixtures.h"
#include "subdiv/kernel/Na3DSubdivSurface_OneFace.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace other_steps_test_file {

using namespace subdivtest;

namespace {

const Na3DPoint& P(NaHalfEdgeStructBase_Vertex* v) {
    return Na3DHalfEdgeStruct::pos(v);
}

// A unit square split along its diagonal 0-2, the second triangle folded by `foldDeg`.
MeshData splitSquare(double foldDeg) {
    const double a = foldDeg * M_PI / 180.0;
    // Point 3 swings about the line x = 1, so side 2-3 keeps length 1 and the diagonal stays the
    // longest edge for small folds. The triangles' normals part by more than `foldDeg`: a fold of
    // 1 degree gives about 1.41, still under the limit of 2 used below.
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1 - std::cos(a), 1, std::sin(a)}},
            {{0, 1, 2}, {0, 2, 3}}};
}

// An n x n grid of squares, each split along the diagonal from its lower left.
MeshData splitGrid(int n) {
    MeshData g = grid(n);
    MeshData m{g.points, {}};
    for (const auto& q : g.faces) {
        // Both triangles keep the square's winding, so they run along the shared diagonal in
        // opposite directions (2 to 0, then 0 to 2), as the two halves of one edge must.
        m.faces.push_back({q[0], q[1], q[2]});
        m.faces.push_back({q[0], q[2], q[3]});
    }
    return m;
}

}  // namespace

TEST(TrianglePairs, JoinsCoplanarPairsAlongTheirLongestEdge) {
    struct Case {
        const char* name;
        double fold, angle;
        int faces;
    };
    for (const Case& k : {Case{"flat, angle 0", 0, 0, 1}, Case{"folded 1 degree, angle 0", 1, 0, 2},
                          Case{"folded 1 degree, angle 2", 1, 2, 1}}) {
        SCOPED_TRACE(k.name);
        auto s = make(splitSquare(k.fold));
        s->mergeTrianglePairsToQuads(k.angle, nullptr);
        ASSERT_TRUE(valid(*s));
        EXPECT_EQ(s->faceCount(), k.faces);
        if (k.faces == 1) {
            EXPECT_EQ(Na3DSubdivSurface::sf(s->firstFace())->cornerCount, 4);
        }
    }
    // 18 coplanar triangles also have flat neighbours across the squares' sides. Only pairing
    // along the diagonals, the longest edges, leaves exactly 9 faces of 4 corners.
    auto g = make(splitGrid(3));
    g->mergeTrianglePairsToQuads(10, nullptr);
    ASSERT_TRUE(valid(*g));
    EXPECT_EQ(g->faceCount(), 9);
    for (auto* f : faces(*g)) EXPECT_EQ(Na3DSubdivSurface::sf(f)->cornerCount, 4);
}

// The square is flat and the limit is 10 degrees, so geometry alone would allow the join. Any pair
// left at 2 faces was kept apart by its data.
TEST(TrianglePairs, FlagsSubMaterialsAndTexturesMustAgree) {
    const MeshData d = splitSquare(0);
    {
        auto s = make(d);
        // One flag per face; the two triangles differ, which bars the join.
        const std::vector<bool> flags{true, false};
        s->mergeTrianglePairsToQuads(10, &flags);
        EXPECT_EQ(s->faceCount(), 2);
    }
    {
        Na3DSubdivSurface s(0);
        ASSERT_TRUE(s.setFaceData(d.points, d.faces, {}, {1, 2}));
        s.mergeTrianglePairsToQuads(10, nullptr);
        EXPECT_EQ(s.faceCount(), 2);
    }
    // Only channel 2 of the 7 carries coordinates. `mismatch` shifts u at the second triangle's
    // corner 1, which is point 2 on the shared diagonal, so even 0.001 makes a seam there. With
    // `secondHasData` false, only one side has coordinates, and that must block the join too.
    auto withTex = [&](float mismatch, bool secondHasData) {
        auto s = std::make_unique<Na3DSubdivSurface>(7);
        std::vector<NaSubdivTexArray> tex(2);
        tex[0].resize(7);
        tex[1].resize(7);
        // Corners: triangle 0 (0, 1, 2), triangle 1 (0, 2, 3), coordinates = positions.
        tex[0][2] = std::make_unique<Na3DSubdivSurface_TexData>(4, std::vector<float>{0, 1, 1},
                                                                std::vector<float>{0, 0, 1});
        if (secondHasData)
            tex[1][2] = std::make_unique<Na3DSubdivSurface_TexData>(
                4, std::vector<float>{0, 1 + mismatch, 0}, std::vector<float>{0, 1, 1});
        // EXPECT, not ASSERT: a failed ASSERT returns without a value, which this lambda cannot do
        // since it returns the surface.
        EXPECT_TRUE(s->setFaceData(d.points, d.faces, std::move(tex), {}));
        s->mergeTrianglePairsToQuads(10, nullptr);
        return s;
    };
    EXPECT_EQ(withTex(0.001f, true)->faceCount(), 2);
    EXPECT_EQ(withTex(0, false)->faceCount(), 2);
    auto joined = withTex(0, true);
    ASSERT_EQ(joined->faceCount(), 1);
    ASSERT_TRUE(valid(*joined));
    // The quad's coordinates follow its own corners.
    std::vector<NaHalfEdgeStructBase_Vertex*> corners;
    // The joined quad may start at any corner, so the expected coordinates are read from its own
    // vertices: u is x and v is y.
    joined->getFaceVertices(corners, joined->firstFace());
    const auto& t = Na3DSubdivSurface::sf(joined->firstFace())->texData[2];
    ASSERT_TRUE(t);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(t->u[k], static_cast<float>(P(corners[k]).x));
        EXPECT_FLOAT_EQ(t->v[k], static_cast<float>(P(corners[k]).y));
    }
}

TEST(Loop, TetrahedronAndSingleTriangle) {
    auto s = make(tetrahedron());
    // One flag per face, replaced by one per new face: the four children of face i take places 4i
    // to 4i + 3. Marking face 2 must therefore mark exactly 8 to 11.
    std::vector<bool> flags(4, false);
    flags[2] = true;
    const MeshData t = tetrahedron();
    s->subdivideLoop(flags);
    ASSERT_TRUE(valid(*s));
    EXPECT_EQ(s->faceCount(), 16);
    // 4 old points plus one for each of the 6 edges; 16 triangles have 48 half-edges.
    EXPECT_EQ(s->vertexCount(), 10);
    EXPECT_EQ(s->halfEdgeCount(), 48);
    ASSERT_EQ(flags.size(), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(flags[i], i / 4 == 2) << i;

    // Without flags every vertex has valence 3 and beta 3/16.
    auto u = make(tetrahedron());
    std::vector<bool> none(4, false);
    u->subdivideLoop(none);
    // The old point keeps 1 - 3 * 3/16 = 7/16 of its weight and each of its three neighbours gives
    // 3/16.
    const Na3DPoint expected =
        t.points[0] * (1 - 9.0 / 16) + (t.points[1] + t.points[2] + t.points[3]) * (3.0 / 16);
    EXPECT_TRUE(near(P(vertices(*u)[0]), expected));

    // A single triangle: corners move to (6v + a + b) / 8, edge points are midpoints.
    MeshData tri{{{0, 0, 0}, {8, 0, 0}, {0, 8, 0}}, {{0, 1, 2}}};
    auto w = make(tri);
    std::vector<bool> f1(1, false);
    w->subdivideLoop(f1);
    ASSERT_TRUE(valid(*w));
    // (6 * (0,0,0) + (8,0,0) + (0,8,0)) / 8 = (1,1,0). Old points come first in the list, so entry
    // 3 is the first edge point, halfway along 0-1.
    EXPECT_TRUE(near(P(vertices(*w)[0]), Na3DPoint(1, 1, 0)));
    EXPECT_TRUE(near(P(vertices(*w)[3]), Na3DPoint(4, 0, 0)));
}

TEST(Smoothing, OpenQuadCorner) {
    MeshData d{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}};
    auto s = make(d);
    std::vector<Na3DPoint> disp;
    s->smoothOnce(disp);
    ASSERT_EQ(disp.size(), 4u);
    const Na3DPoint v(0, 0, 0);
    // The mean of the corner, the midpoint of its two neighbours and the face centre: ((0,0,0) +
    // (0.5,0.5,0) + (0.5,0.5,0)) / 3 = (1/3,1/3,0). The step reports half of the move,
    // (1/6,1/6,0).
    const Na3DPoint moved =
        ((v + (Na3DPoint(1, 0, 0) + Na3DPoint(0, 1, 0)) * 0.5) + Na3DPoint(0.5, 0.5, 0)) *
        (1.0 / 3);
    EXPECT_TRUE(near(disp[0], (moved - v) * 0.5));
    EXPECT_EQ(s->faceCount(), 1);
}

TEST(DooSabin, CubeAndOpenQuad) {
    auto s = make(cube());
    s->subdivideDooSabin();
    ASSERT_TRUE(valid(*s));
    // 6 faces, 12 edges and 8 corners each give a face, and each of the 24 face corners gives a
    // point. The faces and edges make the 18 quads; the corners, where three faces meet, make the
    // 8 triangles.
    EXPECT_EQ(s->faceCount(), 26);
    EXPECT_EQ(s->vertexCount(), 24);
    EXPECT_EQ(s->halfEdgeCount(), 96);
    int quads = 0, tris = 0;
    for (auto* f : faces(*s)) {
        const int n = Na3DSubdivSurface::sf(f)->cornerCount;
        quads += n == 4;
        tris += n == 3;
    }
    EXPECT_EQ(quads, 18);
    EXPECT_EQ(tris, 8);
    for (auto* h : halfEdges(*s)) EXPECT_TRUE(h->twin);

    MeshData d{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}};
    Na3DSubdivSurface q(7);
    ASSERT_TRUE(q.setFaceData(d.points, d.faces, {}, {6}));
    q.subdivideDooSabin();
    ASSERT_TRUE(valid(q));
    // The face, its 4 edges and its 4 corners each give a face. The border ones have one open side
    // each, hence 8 half-edges without a twin.
    EXPECT_EQ(q.faceCount(), 9);
    EXPECT_EQ(q.vertexCount(), 12);
    int border = 0;
    for (auto* h : halfEdges(q)) border += h->twin ? 0 : 1;
    EXPECT_EQ(border, 8);
    // The corner point of corner (0,0): (0.25, 0.25); the F-face keeps its sub-material.
    EXPECT_TRUE(near(P(vertices(q)[0]), Na3DPoint(0.25, 0.25, 0)));
    const auto f = faces(q);
    EXPECT_EQ(Na3DSubdivSurface::sf(f[0])->subMaterial, 6);
    for (size_t i = 1; i < f.size(); ++i) EXPECT_EQ(Na3DSubdivSurface::sf(f[i])->subMaterial, 0);
}

TEST(FacePieces, RegularQuadBecomesAPatchOthersALocalMesh) {
    auto s = make(grid(3), 7);
    // Texture of the centre face (face 4): its corners' positions.
    std::vector<NaHalfEdgeStructBase_Vertex*> cs;
    auto* centre = faces(*s)[4];
    s->getFaceVertices(cs, centre);
    auto& texArray = Na3DSubdivSurface::sf(centre)->texData;
    texArray[0] = std::make_unique<Na3DSubdivSurface_TexData>(1, std::vector<float>{0, 1, 1, 0},
                                                              std::vector<float>{0, 0, 1, 1});
    std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>> pieces;
    s->decomposeAllFaces(pieces);
    ASSERT_EQ(pieces.size(), 9u);
    // Only the centre face of the 3 x 3 grid has no corner on the border, so it alone becomes a
    // patch. The cast below relies on that.
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(pieces[i]->isRegular(), i == 4) << i;
    auto* patch = static_cast<Na3DSubdivSurface_OneFaceSimple*>(pieces[4].get());
    std::vector<Na3DPoint> net;
    patch->getControlPoints(net);
    // The control points are the grid's own 16 points, row by row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(near(net[4 * r + c], Na3DPoint(c, r, 0)));
    double box[6];
    patch->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Entries 2 and 5 are the two z bounds, equal because the grid is flat.
    EXPECT_DOUBLE_EQ(box[2], box[5]);

    std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>> kids;
    patch->split(kids);
    ASSERT_EQ(kids.size(), 4u);
    float u, v;
    int64_t t = 0;
    ASSERT_TRUE(kids[3]->getCentreTexCoords(u, v, t, 0));
    EXPECT_FLOAT_EQ(u, 0.75f);
    EXPECT_FLOAT_EQ(v, 0.75f);
    // Channel 1 was given no coordinates, so the call must report failure.
    EXPECT_FALSE(kids[3]->getCentreTexCoords(u, v, t, 1));
    // The children cover quarters: their centres lie at the quarter points of the face.
    Na3DPoint c0, n0;
    kids[0]->getCentre(c0, n0);
    // The centre face spans 1 to 2 in x and y, which puts the first quarter's centre at 1.25.
    EXPECT_NEAR(c0.x, 1.25, 1e-9);
    EXPECT_NEAR(c0.y, 1.25, 1e-9);
    EXPECT_GT(n0.z, 0);

    // A cusp or crease at a corner makes the face a local mesh; splitting it gives one piece
    // per corner.
    Na3DSubdivSurface::sv(cs[0])->cusp = 1;
    // This frees the piece `patch` points to, so `patch` must not be used from here on.
    pieces.clear();
    s->getDecomposedFaceData(pieces, {centre});
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FALSE(pieces[0]->isRegular());
    std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>> quads;
    pieces[0]->split(quads);
    EXPECT_EQ(quads.size(), 4u);
}

}  // namespace other_steps_test_file
