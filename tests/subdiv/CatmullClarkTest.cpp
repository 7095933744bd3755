#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

#include "../../bench/ReferenceCatmullClark.h"
#include "mesh/NaTagPool.h"
#include "platform/NaLargePages.h"
#include "subdiv/SubdivFixtures.h"
#include "subdiv/kernel/NaScratchArray.h"

using namespace subdivtest;

namespace {

int twinCount(const NaHalfEdgeStructBase& m) {
    int n = 0;
    for (auto* h : halfEdges(m))
        if (h->twin) ++n;
    return n;
}

const Na3DPoint& P(NaHalfEdgeStructBase_Vertex* v) {
    return Na3DHalfEdgeStruct::pos(v);
}

#if defined(__linux__)
// The set holding only the first processor of `all`, for running a step on one processor.
cpu_set_t firstProcessorOf(const cpu_set_t& all) {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    return one;
}
#endif

}  // namespace

// One step of the unit cube: counts, the moved corner and an edge point.
TEST(CatmullClark, CubeKnownAnswers) {
    auto s = make(cube());
    s->subdivideOnce();
    ASSERT_TRUE(valid(*s));
    EXPECT_EQ(s->faceCount(), 24);
    EXPECT_EQ(s->vertexCount(), 26);
    EXPECT_EQ(s->halfEdgeCount(), 96);
    EXPECT_EQ(twinCount(*s), 96);
    const auto v = vertices(*s);
    // Old corners first, in their order: (0,0,0) moves to (2/9, 2/9, 2/9).
    EXPECT_TRUE(near(P(v[0]), Na3DPoint(2.0 / 9, 2.0 / 9, 2.0 / 9)));
    // The edge point of the edge (0,0,0)-(1,0,0) lies among the edge vertices; face points last.
    bool found = false;
    for (size_t i = 8; i < 20; ++i) found = found || near(P(v[i]), Na3DPoint(0.5, 0.125, 0.125));
    EXPECT_TRUE(found);
    EXPECT_TRUE(near(P(v[20]), Na3DPoint(0.5, 0.5, 0)));
    // Each quad starts at the old corner it belongs to.
    const auto f = faces(*s);
    EXPECT_EQ(f[0]->halfEdge->origin, v[0]);
    for (auto* q : f) EXPECT_EQ(Na3DSubdivSurface::sf(q)->cornerCount, 4);
}

// Creases keep corners and edges sharp; cusps stay; a single crease edge is smooth.
TEST(CatmullClark, CreasesAndCusps) {
    auto s = make(cube());
    for (auto* h : halfEdges(*s)) Na3DSubdivSurface::se(h)->crease = 1;
    s->subdivideOnce();
    ASSERT_TRUE(valid(*s));
    const MeshData c = cube();
    const auto v = vertices(*s);
    for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(near(P(v[i]), c.points[i])) << i;
    for (size_t i = 8; i < 20; ++i) {
        // Edge midpoints of the unit cube have two coordinates in {0, 1} and one 0.5.
        int half = 0;
        for (double x : {P(v[i]).x, P(v[i]).y, P(v[i]).z}) half += x == 0.5 ? 1 : 0;
        EXPECT_EQ(half, 1) << i;
    }
    const auto h = halfEdges(*s);
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(Na3DSubdivSurface::se(h[i])->crease, 1);
    for (size_t i = 48; i < 96; ++i) EXPECT_EQ(Na3DSubdivSurface::se(h[i])->crease, 0);

    // A cusp on a smooth cube stays; the corner with one crease edge moves as a smooth one.
    auto a = make(cube());
    auto b = make(cube());
    Na3DSubdivSurface::sv(vertices(*a)[6])->cusp = 1;
    for (auto* e : halfEdges(*b))
        if (e->origin == vertices(*b)[0] && Na3DSubdivSurface::endOf(e) == vertices(*b)[1]) {
            Na3DSubdivSurface::se(e)->crease = 1;
            Na3DSubdivSurface::se(e->twin)->crease = 1;
        }
    a->subdivideOnce();
    b->subdivideOnce();
    EXPECT_TRUE(near(P(vertices(*a)[6]), Na3DPoint(1, 1, 1)));
    EXPECT_FALSE(near(P(vertices(*a)[5]), Na3DPoint(1, 0, 1)));
    for (size_t i = 8; i < vertices(*a).size(); ++i)
        EXPECT_EQ(Na3DSubdivSurface::sv(vertices(*a)[i])->cusp, 0);
    EXPECT_TRUE(near(P(vertices(*b)[0]), Na3DPoint(2.0 / 9, 2.0 / 9, 2.0 / 9)));
}

// A single open quad: borders are sharp, corners move by (a + 4v + b) / 6.
TEST(CatmullClark, OpenQuadAndTextureCoordinates) {
    MeshData d{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}}};
    auto s = make(d);
    s->subdivideOnce();
    ASSERT_TRUE(valid(*s));
    EXPECT_EQ(s->vertexCount(), 9);
    EXPECT_EQ(s->halfEdgeCount(), 16);
    EXPECT_EQ(twinCount(*s), 8);
    EXPECT_TRUE(near(P(vertices(*s)[0]), Na3DPoint(1.0 / 3, 1.0 / 3, 0)));

    // A triangle with coordinates (0,0), (1,0), (0,1): each quad gets its corner, the two edge
    // midpoints and the centre; a channel without data stays empty.
    Na3DSubdivSurface t(7);
    std::vector<NaSubdivTexArray> tex(1);
    tex[0].resize(7);
    tex[0][1] = std::make_unique<Na3DSubdivSurface_TexData>(7, std::vector<float>{0, 1, 0},
                                                            std::vector<float>{0, 0, 1});
    ASSERT_TRUE(t.setFaceData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, std::move(tex), {3}));
    t.subdivideOnce();
    ASSERT_TRUE(valid(t));
    const auto f = faces(t);
    ASSERT_EQ(f.size(), 3u);
    const auto& q0 = Na3DSubdivSurface::sf(f[0])->texData;
    ASSERT_TRUE(q0[1]);
    EXPECT_FALSE(q0[0]);
    EXPECT_EQ(q0[1]->texture, 7);
    const float third = static_cast<float>(1.0 / 3.0);
    EXPECT_FLOAT_EQ(q0[1]->u[0], 0.0f);
    EXPECT_FLOAT_EQ(q0[1]->u[1], 0.5f);
    EXPECT_NEAR(q0[1]->u[2], third, 1e-6);
    EXPECT_NEAR(q0[1]->v[2], third, 1e-6);
    EXPECT_FLOAT_EQ(q0[1]->v[3], 0.5f);
    for (auto* q : f) EXPECT_EQ(Na3DSubdivSurface::sf(q)->subMaterial, 3);
}

// A point that no face uses (possible from files and mesh conversion) has no average: it stays,
// and no NaN reaches the other vertices.
TEST(CatmullClark, VertexWithoutFacesStays) {
    MeshData d = cube();
    d.points.emplace_back(5, 5, 5);
    auto s = make(d);
    s->subdivideOnce();
    ASSERT_TRUE(valid(*s));
    EXPECT_TRUE(near(P(vertices(*s)[8]), Na3DPoint(5, 5, 5)));
    for (auto* v : vertices(*s)) EXPECT_FALSE(std::isnan(P(v).x + P(v).y + P(v).z));
    std::vector<Na3DPoint> disp;
    s->smoothOnce(disp);
    EXPECT_TRUE(near(disp[8], Na3DPoint()));
}

// The linear split keeps old points and puts new ones at midpoints and centroids.
TEST(CatmullClark, LinearSplitMovesNothing) {
    auto s = make(cube());
    s->splitFacesLinear();
    ASSERT_TRUE(valid(*s));
    const MeshData c = cube();
    const auto v = vertices(*s);
    for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(near(P(v[i]), c.points[i]));
    EXPECT_TRUE(near(P(v[20]), Na3DPoint(0.5, 0.5, 0)));
    EXPECT_EQ(s->faceCount(), 24);
}

// Texture coordinates through two steps, on faces of three, four and five corners side by side
// in two channels (one left empty on the quad): each new quad holds its old corner's value, the
// middles of the two sides at that corner and the face centre, and the texture it belongs to;
// the second step works on what the first made. The first quad of a face takes the face's own
// records over, so its values must not be read after they are replaced.
TEST(CatmullClark, TextureCoordinatesOfMixedFacesThroughTwoSteps) {
    // A strip: triangle 0-1-2, quad 1-3-4-2, pentagon 3-5-6-7-4.
    const std::vector<Na3DPoint> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0},
                                        {2, 1, 0}, {3, 0, 0}, {4, 0.5, 0}, {3, 1, 0}};
    const std::vector<std::vector<int>> faceIds = {{0, 1, 2}, {1, 3, 4, 2}, {3, 5, 6, 7, 4}};
    struct Channel {
        int face, channel;
        int64_t texture;
        std::vector<float> u, v;
    };
    const std::vector<Channel> given = {
        {0, 0, 11, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {0, 3, 12, {0.5f, 0.25f, 0.75f}, {0.1f, 0.2f, 0.3f}},
        {1, 0, 11, {1.0f, 2.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {2, 0, 13, {0.3f, 0.7f, 0.9f, 0.6f, 0.2f}, {0.0f, 0.1f, 0.5f, 0.9f, 0.8f}},
        {2, 3, 14, {1.0f, 3.0f, 5.0f, 7.0f, 9.0f}, {2.0f, 4.0f, 6.0f, 8.0f, 0.5f}},
    };
    auto makeTex = [&] {
        std::vector<NaSubdivTexArray> tex(faceIds.size());
        for (auto& t : tex) t.resize(4);
        for (const Channel& c : given)
            tex[static_cast<size_t>(c.face)][static_cast<size_t>(c.channel)] =
                std::make_unique<Na3DSubdivSurface_TexData>(c.texture, c.u, c.v);
        return tex;
    };
    // One quad's expected values from its face's corner values, computed as the step defines
    // them (the centre summed in corner order, then scaled).
    auto expectQuad = [](const std::vector<float>& w, size_t k, const std::vector<float>& got,
                         const std::string& what) {
        const size_t n = w.size(), kn = (k + 1) % n, kp = (k + n - 1) % n;
        float sum = 0.0f;
        for (float x : w) sum += x;
        const float centre = sum * static_cast<float>(1.0 / static_cast<double>(n));
        ASSERT_EQ(got.size(), 4u) << what;
        EXPECT_EQ(got[0], w[k]) << what;
        EXPECT_EQ(got[1], (w[k] + w[kn]) * 0.5f) << what;
        EXPECT_EQ(got[2], centre) << what;
        EXPECT_EQ(got[3], (w[kp] + w[k]) * 0.5f) << what;
    };

    Na3DSubdivSurface s(4);
    ASSERT_TRUE(s.setFaceData(pts, faceIds, makeTex(), {5, 6, 7}));
    s.subdivideOnce();
    ASSERT_TRUE(valid(s));
    std::vector<NaHalfEdgeStructBase_Face*> f = faces(s);
    ASSERT_EQ(f.size(), 12u);
    // The quads of face i come in corner order from quad first[i].
    const size_t first[] = {0, 3, 7};
    for (const Channel& c : given) {
        const size_t n = c.u.size();
        for (size_t k = 0; k < n; ++k) {
            const auto& arr = Na3DSubdivSurface::sf(f[first[c.face] + k])->texData;
            ASSERT_EQ(arr.size(), 4u);
            const auto& t = arr[static_cast<size_t>(c.channel)];
            const std::string what = "face " + std::to_string(c.face) + " channel " +
                                     std::to_string(c.channel) + " quad " + std::to_string(k);
            ASSERT_TRUE(t) << what;
            EXPECT_EQ(t->texture, c.texture) << what;
            expectQuad(c.u, k, t->u, what + " u");
            expectQuad(c.v, k, t->v, what + " v");
        }
    }
    // Channels without data stay empty on every quad of their face.
    for (size_t q = 0; q < f.size(); ++q) {
        const auto& arr = Na3DSubdivSurface::sf(f[q])->texData;
        EXPECT_FALSE(arr[1]) << q;
        EXPECT_FALSE(arr[2]) << q;
        if (q >= 3 && q < 7) {
            EXPECT_FALSE(arr[3]) << q;
        }
    }

    // The second step splits every quad the same way from the values the first step gave it.
    std::vector<std::vector<float>> us;
    for (auto* q : f) us.push_back(Na3DSubdivSurface::sf(q)->texData[0]->u);
    s.subdivideOnce();
    ASSERT_TRUE(valid(s));
    f = faces(s);
    ASSERT_EQ(f.size(), 48u);
    for (size_t q = 0; q < us.size(); ++q)
        for (size_t k = 0; k < 4; ++k) {
            const auto& t = Na3DSubdivSurface::sf(f[4 * q + k])->texData[0];
            ASSERT_TRUE(t);
            expectQuad(us[q], k, t->u, "second step, quad " + std::to_string(q));
        }
    for (size_t q = 0; q < f.size(); ++q)
        EXPECT_EQ(Na3DSubdivSurface::sf(f[q])->subMaterial, q < 12 ? 5 : q < 28 ? 6 : 7);
}

// A face count larger than the face list makes the step number the faces again from the front
// alone (the walks from both ends run past each other and meet some faces twice); every face
// still hands its texture coordinates and sub-material on, as with the right count.
TEST(CatmullClark, FaceCountAboveTheListKeepsTextureCoordinates) {
    struct Miscounted : Na3DSubdivSurface {
        Miscounted() : Na3DSubdivSurface(2) {}
        void countFacesOver(int extra) {
            Face* f = lastFace();
            unlinkFace(f);
            appendFaceRun(f, f, 1 + extra);
        }
    };
    const MeshData d = grid(3);
    const auto makeTex = [&d] {
        std::vector<NaSubdivTexArray> tex(d.faces.size());
        for (size_t f = 0; f < tex.size(); ++f) {
            tex[f].resize(2);
            const float a = static_cast<float>(f);
            tex[f][f % 2] = std::make_unique<Na3DSubdivSurface_TexData>(
                static_cast<int64_t>(f), std::vector<float>{a, a + 1, a + 2, a + 3},
                std::vector<float>{a, a * 2, a * 3, a * 4});
        }
        return tex;
    };
    const auto texOf = [](const Na3DSubdivSurface& s) {
        std::vector<std::vector<float>> out;
        for (auto* q = s.firstFace(); q; q = q->next) {
            const auto* sq = Na3DSubdivSurface::sf(q);
            out.push_back({static_cast<float>(sq->subMaterial)});
            for (const auto& t : sq->texData) {
                out.back().push_back(t ? static_cast<float>(t->texture) : -1.0f);
                if (t) out.back().insert(out.back().end(), t->u.begin(), t->u.end());
                if (t) out.back().insert(out.back().end(), t->v.begin(), t->v.end());
            }
        }
        return out;
    };
    std::vector<int64_t> sub(d.faces.size());
    for (size_t f = 0; f < sub.size(); ++f) sub[f] = static_cast<int64_t>(f + 1);
    Na3DSubdivSurface right(2);
    ASSERT_TRUE(right.setFaceData(d.points, d.faces, makeTex(), sub));
    right.subdivideOnce();
    const auto want = texOf(right);
    ASSERT_EQ(want.size(), 4 * d.faces.size());
    for (int extra : {1, 2, 5, 9}) {
        Miscounted s;
        ASSERT_TRUE(s.setFaceData(d.points, d.faces, makeTex(), sub));
        s.countFacesOver(extra);
        ASSERT_EQ(s.faceCount(), static_cast<int>(d.faces.size()) + extra);
        s.subdivideOnce();
        EXPECT_TRUE(valid(s)) << extra;
        EXPECT_EQ(texOf(s), want) << extra;
    }
}

// A cage large enough for the step to bring its memory in on a helper thread and to number its
// lists from both ends, through two steps, against the flat-array refinement: the same quads
// corner for corner (edge vertices are numbered in another order: matched through the quads, one
// to one) and the same points.
TEST(CatmullClark, LargeCageThroughTwoStepsMatchesTheFlatRefinement) {
    NaRefMesh ref = naRefSphereCage(40);
    Na3DSubdivSurface s(7);
    ASSERT_TRUE(s.setFaceData(naRefPoints<Na3DPoint>(ref), naRefFaceLists(ref), {}, {}));
    ASSERT_GE(s.halfEdgeCount(), 16384);

    for (int level = 1; level <= 2; ++level) {
        ref = naRefCatmullClark(ref);
        s.subdivideOnce();
        ASSERT_TRUE(valid(s)) << level;
        std::vector<std::vector<int>> ids;
        std::vector<NaSubdivTexArray> tex;
        std::vector<int64_t> sub;
        s.getFaceData(ids, tex, sub);
        std::vector<Na3DPoint> pts;
        s.getVertexPositions(pts);
        ASSERT_EQ(pts.size(), static_cast<size_t>(ref.vertexCount())) << level;
        ASSERT_EQ(ids.size(), static_cast<size_t>(ref.faceCount())) << level;

        std::vector<int> refOf(pts.size(), -1);
        std::vector<char> taken(pts.size(), 0);
        for (size_t f = 0; f < ids.size(); ++f) {
            ASSERT_EQ(ids[f].size(), 4u) << level << " face " << f;
            for (size_t k = 0; k < 4; ++k) {
                const int ours = ids[f][k];
                const int theirs = ref.corner[static_cast<size_t>(ref.start[f]) + k];
                int& m = refOf[static_cast<size_t>(ours)];
                if (m < 0) {
                    ASSERT_FALSE(taken[static_cast<size_t>(theirs)]) << level << " vertex " << ours;
                    taken[static_cast<size_t>(theirs)] = 1;
                    m = theirs;
                }
                ASSERT_EQ(m, theirs) << level << " face " << f << " corner " << k;
            }
        }
        double worst = 0;
        for (size_t v = 0; v < pts.size(); ++v) {
            ASSERT_GE(refOf[v], 0) << level << " vertex " << v;
            const double* q = &ref.p[3 * static_cast<size_t>(refOf[v])];
            worst = std::max({worst, std::fabs(pts[v].x - q[0]), std::fabs(pts[v].y - q[1]),
                              std::fabs(pts[v].z - q[2])});
        }
        EXPECT_LT(worst, 1e-12) << level;
    }
}

// The step writes its new elements into the old half-edges' and faces' blocks where they belong
// to the mesh's own pool; elements made by another mesh (which a mesh may hold) go back to theirs.
// A mesh whose every third half-edge and every other face were made by another mesh, stepped
// twice, comes out as the same mesh stepped from its own elements alone, every new element made
// by its own pool.
TEST(CatmullClark, ElementsOfAnotherMeshGoBackToItsPool) {
    struct Borrowing : Na3DSubdivSurface {
        Na3DSubdivSurface* lender = nullptr;
        int halfEdgesMade = 0, facesMade = 0;
        Borrowing() : Na3DSubdivSurface(0) {}
        HalfEdge* newHalfEdge() override {
            return halfEdgesMade++ % 3 == 0 ? lender->newHalfEdge()
                                            : Na3DSubdivSurface::newHalfEdge();
        }
        Face* newFace() override {
            return facesMade++ % 2 == 0 ? lender->newFace() : Na3DSubdivSurface::newFace();
        }
    };
    const NaRefMesh ref = naRefSphereCage(12);
    Na3DSubdivSurface lender(0), own(0);
    auto mixed = std::make_unique<Borrowing>();
    mixed->lender = &lender;
    ASSERT_TRUE(own.setFaceData(naRefPoints<Na3DPoint>(ref), naRefFaceLists(ref), {}, {}));
    ASSERT_TRUE(mixed->setFaceData(naRefPoints<Na3DPoint>(ref), naRefFaceLists(ref), {}, {}));
    const NaTagPool* pool = NaTagPool::ownerOf(mixed->firstVertex());
    int borrowed = 0;
    for (auto* h : halfEdges(*mixed)) borrowed += NaTagPool::ownerOf(h) != pool;
    for (auto* f : faces(*mixed)) borrowed += NaTagPool::ownerOf(f) != pool;
    ASSERT_GT(borrowed, 0);

    for (int level = 1; level <= 2; ++level) {
        own.subdivideOnce();
        mixed->subdivideOnce();
        ASSERT_TRUE(valid(*mixed)) << level;
        std::vector<std::vector<int>> ownIds, mixedIds;
        std::vector<NaSubdivTexArray> tex;
        std::vector<int64_t> sub;
        own.getFaceData(ownIds, tex, sub);
        mixed->getFaceData(mixedIds, tex, sub);
        EXPECT_EQ(mixedIds, ownIds) << level;
        std::vector<Na3DPoint> ownPts, mixedPts;
        own.getVertexPositions(ownPts);
        mixed->getVertexPositions(mixedPts);
        ASSERT_EQ(mixedPts.size(), ownPts.size()) << level;
        for (size_t v = 0; v < ownPts.size(); ++v)
            ASSERT_TRUE(near(mixedPts[v], ownPts[v], 0.0)) << level << " vertex " << v;
        for (auto* v : vertices(*mixed)) ASSERT_EQ(NaTagPool::ownerOf(v), pool) << level;
        for (auto* h : halfEdges(*mixed)) ASSERT_EQ(NaTagPool::ownerOf(h), pool) << level;
        for (auto* f : faces(*mixed)) ASSERT_EQ(NaTagPool::ownerOf(f), pool) << level;
    }
}

#if defined(__linux__)
// The step shares its passes among threads only as far as the processors the process may run on
// allow: bound to one processor it runs every pass alone. Two steps of a large cage with creases
// and cusps (every pass of the second one large enough to be shared) give the same mesh, bit for
// bit and in the same list orders, either way.
TEST(CatmullClark, OneProcessorAndSeveralGiveTheSameMesh) {
    struct Stepped {
        std::vector<Na3DPoint> points;
        std::vector<std::vector<int>> ids;
        std::vector<int64_t> sub;
        std::vector<unsigned char> creases, cusps;
    };
    const auto stepTwice = [] {
        const NaRefMesh ref = naRefSphereCage(40);
        Na3DSubdivSurface s(7);
        EXPECT_TRUE(s.setFaceData(naRefPoints<Na3DPoint>(ref), naRefFaceLists(ref), {}, {}));
        int k = 0;
        for (auto* h : halfEdges(s))
            if (k++ % 11 == 0 && h->twin)
                Na3DSubdivSurface::se(h)->crease = Na3DSubdivSurface::se(h->twin)->crease = 1;
        k = 0;
        for (auto* v : vertices(s))
            if (k++ % 17 == 0) Na3DSubdivSurface::sv(v)->cusp = 1;
        s.subdivideOnce();
        s.subdivideOnce();
        EXPECT_TRUE(valid(s));
        Stepped out;
        std::vector<NaSubdivTexArray> tex;
        s.getFaceData(out.ids, tex, out.sub);
        s.getVertexPositions(out.points);
        for (auto* h : halfEdges(s)) out.creases.push_back(Na3DSubdivSurface::se(h)->crease);
        for (auto* v : vertices(s)) out.cusps.push_back(Na3DSubdivSurface::sv(v)->cusp);
        return out;
    };

    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    const Stepped several = stepTwice();
    const cpu_set_t one = firstProcessorOf(all);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const Stepped alone = stepTwice();
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);

    ASSERT_GE(several.creases.size(), size_t{1} << 18);
    EXPECT_EQ(alone.ids, several.ids);
    EXPECT_EQ(alone.sub, several.sub);
    EXPECT_EQ(alone.creases, several.creases);
    EXPECT_EQ(alone.cusps, several.cusps);
    ASSERT_EQ(alone.points.size(), several.points.size());
    size_t differ = 0;
    for (size_t i = 0; i < alone.points.size(); ++i) {
        const Na3DPoint &a = alone.points[i], &b = several.points[i];
        if (std::memcmp(&a.x, &b.x, sizeof(double)) || std::memcmp(&a.y, &b.y, sizeof(double)) ||
            std::memcmp(&a.z, &b.z, sizeof(double)))
            ++differ;
    }
    EXPECT_EQ(differ, 0u);
}
#endif

// The step's tables are hundreds of kilobytes to hundreds of megabytes. Memory the process has
// given back to the system comes back as fresh pages, each first write a trap into the system
// that on a virtual machine costs more than the step's work in the page; so a step repeated on
// meshes of one size takes its memory from what the earlier steps gave back: its tables from the
// kept scratch blocks (all but those below 64 KiB, which the heap keeps in place), the mesh's
// elements from the kept large pages. (The heap hands the free memory at its top back after each
// step once it exceeds its threshold; tables of a few hundred kilobytes taken from there came
// back fresh in every step.)
TEST(CatmullClark, RepeatedStepsBringNoFreshMemoryIn) {
    const NaRefMesh ref = naRefSphereCage(16);
    const std::vector<Na3DPoint> points = naRefPoints<Na3DPoint>(ref);
    const std::vector<std::vector<int>> faces = naRefFaceLists(ref);
    // What earlier tests gave back goes, so that the first round takes its memory anew.
    naReleaseIdleScratch(std::chrono::seconds(0));
    naReleaseIdleLargePages(std::chrono::seconds(0));
    size_t first = 0, worst = 0;
    for (int round = 0; round < 6; ++round) {
        Na3DSubdivSurface s(7);
        ASSERT_TRUE(s.setFaceData(points, faces, {}, {}));
        s.subdivideOnce();
        s.subdivideOnce();
        const size_t scratch = naScratchFreshBytes(), pages = naLargePageFreshBytes();
        s.subdivideOnce();
        const size_t fresh = (naScratchFreshBytes() - scratch) + (naLargePageFreshBytes() - pages);
        ASSERT_GE(s.halfEdgeCount(), 1 << 18);
        // The first rounds take the memory anew.
        if (round == 0) first = fresh;
        if (round >= 3) worst = std::max(worst, fresh);
    }
    // The step's memory is tens of megabytes; its few small tables are some tens of kilobytes.
    EXPECT_GT(first, size_t{8} << 20);
    EXPECT_LE(worst, size_t{256} << 10) << first << " bytes fresh in the first step";
}
