#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mesh/NaHalfEdgeStructBase.h"

namespace {

using V = NaHalfEdgeStructBase_Vertex;
using H = NaHalfEdgeStructBase_HalfEdge;
using F = NaHalfEdgeStructBase_Face;

// Checks the links of the whole structure: counts, list links, loops closed and in one face,
// twins mutual and opposite, vertex half-edges starting at their vertex. Returns "" when sound.
std::string validate(const NaHalfEdgeStructBase& s) {
    int n = 0;
    for (V* v = s.firstVertex(); v; v = v->next, ++n)
        if (v->next && v->next->prev != v) return "vertex list link";
    if (n != s.vertexCount()) return "vertex count";
    n = 0;
    std::set<H*> all;
    for (H* h = s.firstHalfEdge(); h; h = h->next, ++n) all.insert(h);
    if (n != s.halfEdgeCount()) return "half-edge count";
    std::set<F*> faces;
    n = 0;
    for (F* f = s.firstFace(); f; f = f->next, ++n) faces.insert(f);
    if (n != s.faceCount()) return "face count";
    for (H* h : all) {
        if (!h->nextInLoop || h->nextInLoop->prevInLoop != h) return "loop link";
        if (h->nextInLoop->face != h->face) return "loop leaves its face";
        if (!faces.count(h->face)) return "face not listed";
        if (h->twin) {
            if (h->twin->twin != h) return "twin not mutual";
            if (h->twin->origin != h->nextInLoop->origin) return "twin not opposite";
        }
    }
    for (V* v = s.firstVertex(); v; v = v->next)
        if (v->halfEdge && v->halfEdge->origin != v) return "vertex half-edge does not start there";
    return "";
}

struct Built {
    NaHalfEdgeStructBase s;
    std::vector<V*> verts;
    bool ok = false;
    Built(int nv, const std::vector<std::vector<int>>& faces) {
        for (int i = 0; i < nv; ++i) verts.push_back(s.newVertex());
        std::vector<F*> fs;
        for (size_t i = 0; i < faces.size(); ++i) fs.push_back(s.newFace());
        ok = s.init(verts, faces, fs);
        if (!ok) {
            for (V* v : verts) delete v;
            verts.clear();
        }
    }
};

H* findHalfEdge(const NaHalfEdgeStructBase& s, V* a, V* b) {
    for (H* h = s.firstHalfEdge(); h; h = h->next)
        if (h->origin == a && h->nextInLoop->origin == b) return h;
    return nullptr;
}

TEST(HalfEdgeStruct, InitTwoTrianglesAndExportRoundTrip) {
    const std::vector<std::vector<int>> faces = {{0, 1, 2}, {0, 2, 3}};
    Built b(4, faces);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(validate(b.s), "");
    EXPECT_EQ(b.s.vertexCount(), 4);
    EXPECT_EQ(b.s.halfEdgeCount(), 6);
    EXPECT_EQ(b.s.faceCount(), 2);
    EXPECT_EQ(b.s.firstVertex(), b.verts[0]);
    EXPECT_EQ(b.verts[0]->halfEdge->nextInLoop->origin, b.verts[1]);
    int twins = 0;
    for (H* h = b.s.firstHalfEdge(); h; h = h->next) twins += h->twin != nullptr;
    EXPECT_EQ(twins, 2);
    std::vector<std::vector<int>> out;
    b.s.getFaceVertIDs(out);
    EXPECT_EQ(out, faces);
}

TEST(HalfEdgeStruct, InitRejectsBadFacesAndLeavesNothing) {
    for (const auto& faces :
         std::vector<std::vector<std::vector<int>>>{{{0, 1, 2}, {}}, {{0, 1, 3}}, {{0, -1, 2}}}) {
        Built b(3, faces);
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.s.vertexCount(), 0);
        EXPECT_EQ(b.s.halfEdgeCount(), 0);
        EXPECT_EQ(b.s.faceCount(), 0);
    }
}

TEST(HalfEdgeStruct, EdgeUsedTwiceInOneDirectionStaysBorder) {
    // Faces 0 and 1 both run 0->1: neither gets a twin on that edge; face 2 runs 1->0 and pairs
    // with the first one only.
    Built b(5, {{0, 1, 2}, {0, 1, 3}, {1, 0, 4}});
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(validate(b.s), "");
    H* first = findHalfEdge(b.s, b.verts[0], b.verts[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->twin, nullptr);
    EXPECT_EQ(first->twin->origin, b.verts[1]);
    int twinned = 0;
    for (H* h = b.s.firstHalfEdge(); h; h = h->next) twinned += h->twin != nullptr;
    EXPECT_EQ(twinned, 2);
}

TEST(HalfEdgeStruct, TwinIsFoundOnlyAmongHalfEdgesWhoseLoopGoesOn) {
    // One face running 1->2->3->2->1->4: 3->2 comes right after 2->3, which has no successor yet
    // when 3->2 is made, so the two stay apart; 2->1 meets 1->2, made two steps before.
    Built b(5, {{1, 2, 3, 2, 1, 4}});
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(validate(b.s), "");
    std::vector<H*> loop;
    b.s.getFaceHalfEdges(loop, b.s.firstFace());
    ASSERT_EQ(loop.size(), 6u);
    EXPECT_EQ(loop[0]->twin, loop[3]);
    for (int i : {1, 2, 4, 5}) EXPECT_EQ(loop[static_cast<size_t>(i)]->twin, nullptr) << i;
}

TEST(HalfEdgeStruct, InitOfADoubleConeTwinsEverySpoke) {
    // Two apexes, each on every one of the ring's triangles on its side: each spoke's twin is
    // found among thousands of half-edges at the apex.
    const int k = 3000;
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < k; ++i) {
        faces.push_back({i, (i + 1) % k, k});
        faces.push_back({(i + 1) % k, i, k + 1});
    }
    Built b(k + 2, faces);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(validate(b.s), "");
    int borders = 0;
    for (H* h = b.s.firstHalfEdge(); h; h = h->next) borders += h->twin == nullptr;
    EXPECT_EQ(borders, 0);
    for (V* v = b.s.firstVertex(); v; v = v->next) EXPECT_EQ(v->addedData.get(), nullptr);
    std::vector<H*> fan;
    b.s.getHalfEdgesAroundVertex(fan, b.verts[static_cast<size_t>(k)]);
    EXPECT_EQ(fan.size(), static_cast<size_t>(2 * k));
}

TEST(HalfEdgeStruct, FanOfInnerAndBorderVertices) {
    // A closed octahedron and a fan of four triangles around vertex 0 (open).
    Built oct(
        6,
        {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}});
    ASSERT_TRUE(oct.ok);
    EXPECT_EQ(validate(oct.s), "");
    std::vector<H*> fan;
    oct.s.getHalfEdgesAroundVertex(fan, oct.verts[0]);
    ASSERT_EQ(fan.size(), 8u);
    EXPECT_EQ(fan[0], oct.verts[0]->halfEdge);
    for (size_t i = 0; i < fan.size(); ++i)
        EXPECT_EQ(fan[i]->origin == oct.verts[0], i % 2 == 0) << i;
    std::vector<F*> fanFaces;
    oct.s.getFacesAroundVertex(fanFaces, oct.verts[0]);
    EXPECT_EQ(std::set<F*>(fanFaces.begin(), fanFaces.end()).size(), 4u);

    Built open(5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    ASSERT_TRUE(open.ok);
    fan.clear();
    open.s.getHalfEdgesAroundVertex(fan, open.verts[0]);
    ASSERT_EQ(fan.size(), 6u);
    EXPECT_EQ(fan.front()->twin, nullptr);
    EXPECT_EQ(fan.back()->twin, nullptr);
}

TEST(HalfEdgeStruct, FanOfABorderVertexIsTheSameFromAnyStartAndAppends) {
    // The open fan of three triangles around vertex 0, walked from each of its outgoing
    // half-edges in turn (the walk then runs both ways from the middle): the list is appended
    // after what the caller's list holds, runs from one border half-edge to the other, each
    // entry the step from the one before, and is the same whichever half-edge it starts from.
    Built open(5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    ASSERT_TRUE(open.ok);
    V* centre = open.verts[0];
    auto step = [centre](H* h) { return h->origin == centre ? h->prevInLoop : h->twin; };
    std::vector<H*> first;
    for (int far : {1, 2, 3}) {
        H* start = findHalfEdge(open.s, centre, open.verts[static_cast<size_t>(far)]);
        ASSERT_NE(start, nullptr);
        centre->halfEdge = start;
        H* sentinel = open.s.firstHalfEdge();
        std::vector<H*> fan = {sentinel};
        open.s.getHalfEdgesAroundVertex(fan, centre);
        ASSERT_EQ(fan.size(), 7u) << far;
        EXPECT_EQ(fan[0], sentinel) << far;
        EXPECT_EQ(fan[1]->twin, nullptr) << far;
        EXPECT_EQ(fan[6]->twin, nullptr) << far;
        for (size_t i = 1; i + 1 < fan.size(); ++i) EXPECT_EQ(fan[i + 1], step(fan[i])) << far;
        const std::vector<H*> list(fan.begin() + 1, fan.end());
        if (first.empty()) first = list;
        EXPECT_EQ(list, first) << far;
    }
}

TEST(HalfEdgeStruct, SplitEdgeInnerAndBorder) {
    Built b(4, {{0, 1, 2}, {0, 2, 3}});
    ASSERT_TRUE(b.ok);
    H* inner = findHalfEdge(b.s, b.verts[0], b.verts[2]);
    V* v = b.s.newVertex();
    H* p = b.s.newHalfEdge();
    H* q = b.s.newHalfEdge();
    b.s.splitEdge(p, q, v, inner);
    b.s.appendVertex(v);
    b.s.appendHalfEdge(p);
    b.s.appendHalfEdge(q);
    EXPECT_EQ(validate(b.s), "");
    std::vector<std::vector<int>> out;
    b.s.getFaceVertIDs(out);
    EXPECT_EQ(out, (std::vector<std::vector<int>>{{0, 1, 2, 4}, {0, 4, 2, 3}}));

    H* border = findHalfEdge(b.s, b.verts[0], b.verts[1]);
    V* w = b.s.newVertex();
    H* p2 = b.s.newHalfEdge();
    H* q2 = b.s.newHalfEdge();
    b.s.splitEdge(p2, q2, w, border);
    EXPECT_EQ(q2->nextInLoop, nullptr);
    EXPECT_EQ(q2->origin, nullptr);
    EXPECT_EQ(p2->twin, nullptr);
    delete q2;
    b.s.appendVertex(w);
    b.s.appendHalfEdge(p2);
    EXPECT_EQ(validate(b.s), "");
}

TEST(HalfEdgeStruct, SplitFaceThenRemoveEdgeRestoresQuad) {
    Built b(4, {{0, 1, 2, 3}});
    ASSERT_TRUE(b.ok);
    F* f = b.s.firstFace();
    F* g = b.s.newFace();
    H* a = b.s.newHalfEdge();
    H* c = b.s.newHalfEdge();
    b.s.splitFace(a, c, f, g, b.verts[0], b.verts[2], f);
    b.s.appendHalfEdge(a);
    b.s.appendHalfEdge(c);
    b.s.appendFace(g);
    EXPECT_EQ(validate(b.s), "");
    std::vector<std::vector<int>> out;
    b.s.getFaceVertIDs(out);
    EXPECT_EQ(out, (std::vector<std::vector<int>>{{0, 2, 3}, {2, 0, 1}}));

    std::vector<H*> rh;
    std::vector<V*> rv;
    b.s.removeEdge(rh, rv, a, f);
    EXPECT_TRUE(rh.empty());
    EXPECT_TRUE(rv.empty());
    b.s.unlinkHalfEdge(a);
    b.s.unlinkHalfEdge(c);
    b.s.unlinkFace(g);
    delete a;
    delete c;
    delete g;
    EXPECT_EQ(validate(b.s), "");
    std::vector<H*> loop;
    b.s.getFaceHalfEdges(loop, f);
    EXPECT_EQ(loop.size(), 4u);
}

TEST(HalfEdgeStruct, RemoveEdgeWhereEveryEdgeIsSharedChangesNothing) {
    // Two triangles glued along all three edges: no half-edge of f1 leads out of f2.
    Built b(3, {{0, 1, 2}, {0, 2, 1}});
    ASSERT_TRUE(b.ok);
    H* h = b.s.firstFace()->halfEdge;
    std::vector<H*> rh;
    std::vector<V*> rv;
    b.s.removeEdge(rh, rv, h, b.s.firstFace());
    EXPECT_TRUE(rh.empty());
    EXPECT_EQ(validate(b.s), "");
    EXPECT_EQ(h->face, b.s.firstFace());
}

TEST(HalfEdgeStruct, RemoveBorderEdgeOpensAHole) {
    Built b(4, {{0, 1, 2}, {0, 2, 3}});
    ASSERT_TRUE(b.ok);
    H* border = findHalfEdge(b.s, b.verts[0], b.verts[1]);
    F* removedFace = border->face;
    std::vector<H*> rh;
    std::vector<V*> rv;
    b.s.removeEdge(rh, rv, border, nullptr);
    ASSERT_EQ(rh.size(), 3u);
    // Vertex 1 lay only on the removed face's border edges.
    ASSERT_EQ(rv.size(), 1u);
    EXPECT_EQ(rv[0], b.verts[1]);
    for (H* e : rh) {
        b.s.unlinkHalfEdge(e);
        delete e;
    }
    b.s.unlinkVertex(rv[0]);
    delete rv[0];
    b.s.unlinkFace(removedFace);
    delete removedFace;
    EXPECT_EQ(validate(b.s), "");
    for (H* h = b.s.firstHalfEdge(); h; h = h->next) EXPECT_EQ(h->twin, nullptr);
    EXPECT_EQ(b.s.faceCount(), 1);
}

}  // namespace
