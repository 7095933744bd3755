#include <gtest/gtest.h>

#include <cstdint>

#include "subdiv/SubdivFixtures.h"

using namespace subdivtest;

namespace {

std::unique_ptr<Na3DSubdivSurface_TexData> tex(int64_t t, std::vector<float> u,
                                               std::vector<float> v) {
    return std::make_unique<Na3DSubdivSurface_TexData>(t, std::move(u), std::move(v));
}

}  // namespace

// Control meshes from files are checked as a whole: any bad part refuses all of it.
TEST(ControlMesh, SetFaceDataRefusesBadInputAsAWhole) {
    const MeshData c = cube();
    struct Case {
        const char* name;
        std::vector<std::vector<int>> faces;
        int texFaces;    // how many texture arrays to pass (-1: one per face)
        int texEntries;  // entries per array
        int coords;      // coordinates per record
    };
    const std::vector<Case> cases = {
        {"index at the point count", {{0, 1, 8}}, 0, 0, 0},
        {"negative index", {{0, -1, 2}}, 0, 0, 0},
        {"two corners", {{0, 1}}, 0, 0, 0},
        {"empty face", {{}}, 0, 0, 0},
        {"a corner repeated in a row", {{0, 1, 1, 2}}, 0, 0, 0},
        {"too few texture arrays", {{0, 1, 2}, {0, 2, 3}}, 1, 7, 3},
        {"texture array of the wrong size", {{0, 1, 2}}, -1, 3, 3},
        {"short coordinate list", {{0, 1, 2}}, -1, 7, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Na3DSubdivSurface s(7);
        ASSERT_TRUE(s.setFaceData(c.points, c.faces, {}, {}));
        std::vector<NaSubdivTexArray> texData;
        const int n = k.texFaces < 0 ? static_cast<int>(k.faces.size()) : k.texFaces;
        for (int i = 0; i < n; ++i) {
            NaSubdivTexArray a(static_cast<size_t>(k.texEntries));
            if (!a.empty())
                a[0] = tex(1, std::vector<float>(static_cast<size_t>(k.coords), 0.5f),
                           std::vector<float>(static_cast<size_t>(k.coords), 0.5f));
            texData.push_back(std::move(a));
        }
        EXPECT_FALSE(s.setFaceData(c.points, k.faces, std::move(texData), {}));
        EXPECT_EQ(s.vertexCount(), 0);
        EXPECT_EQ(s.halfEdgeCount(), 0);
        EXPECT_EQ(s.faceCount(), 0);
    }
}

// A quad and a triangle share an edge: its half-edges are twins, the others are borders; the
// face data comes back unchanged through export and import, creases and cusps do not.
TEST(ControlMesh, FaceDataRoundTrip) {
    const std::vector<Na3DPoint> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0}};
    const std::vector<std::vector<int>> faces = {{0, 1, 2, 3}, {1, 4, 2}};
    std::vector<NaSubdivTexArray> texData(2);
    texData[0].resize(7);
    texData[0][0] = tex(11, {0, 1, 1, 0}, {0, 0, 1, 1});
    texData[0][3] = tex(12, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f});
    Na3DSubdivSurface s(7);
    ASSERT_TRUE(s.setFaceData(pts, faces, std::move(texData), {5, 9}));
    ASSERT_TRUE(valid(s));
    int twins = 0;
    for (auto* h : halfEdges(s)) twins += h->twin ? 1 : 0;
    EXPECT_EQ(twins, 2);
    EXPECT_EQ(s.halfEdgeCount(), 7);
    Na3DSubdivSurface::sv(vertices(s)[0])->cusp = 1;
    Na3DSubdivSurface::se(halfEdges(s)[0])->crease = 1;

    Na3DSubdivSurface copy(7);
    ASSERT_TRUE(copy.assignFrom(s));
    ASSERT_TRUE(valid(copy));
    std::vector<std::vector<int>> ids;
    std::vector<NaSubdivTexArray> out;
    std::vector<int64_t> subs;
    copy.getFaceData(ids, out, subs);
    EXPECT_EQ(ids, faces);
    EXPECT_EQ(subs, (std::vector<int64_t>{5, 9}));
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), 7u);
    ASSERT_TRUE(out[0][0] && out[0][3]);
    EXPECT_EQ(out[0][3]->texture, 12);
    EXPECT_EQ(out[0][3]->v, (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f}));
    for (size_t c : {1u, 2u, 4u, 5u, 6u}) EXPECT_FALSE(out[0][c]);
    for (const auto& e : out[1]) EXPECT_FALSE(e);
    for (auto* v : vertices(copy)) EXPECT_EQ(Na3DSubdivSurface::sv(v)->cusp, 0);
    for (auto* h : halfEdges(copy)) EXPECT_EQ(Na3DSubdivSurface::se(h)->crease, 0);

    // Sub-materials are taken only with one value per face.
    Na3DSubdivSurface t(0);
    ASSERT_TRUE(t.setFaceData(pts, faces, {}, {1, 2, 3}));
    for (auto* f : subdivtest::faces(t)) EXPECT_EQ(Na3DSubdivSurface::sf(f)->subMaterial, 0);
    ids.clear();
    out.clear();
    subs.clear();
    t.getFaceData(ids, out, subs);
    for (const auto& a : out) EXPECT_TRUE(a.empty());
}

// A vertex's cusp flag and a half-edge's crease flag share their last 8 bytes with the
// element's scratch slot. Filling and clearing the slot, with a record or with any number a step
// keeps there, changes neither flag nor the position, and the flags change nothing in the slot.
TEST(ControlMesh, ScratchSlotsLeaveCreaseAndCuspAlone) {
    struct Record : NaHalfEdgeStructBase_AddedData {};
    Record record;
    const std::vector<NaHalfEdgeStructBase_AddedData*> values = {
        &record,
        nullptr,
        reinterpret_cast<NaHalfEdgeStructBase_AddedData*>(std::uintptr_t{1}),
        reinterpret_cast<NaHalfEdgeStructBase_AddedData*>(std::uintptr_t{0xffffffff}),
        reinterpret_cast<NaHalfEdgeStructBase_AddedData*>(std::uintptr_t{0x00ab'cdef'0123'4567}),
        reinterpret_cast<NaHalfEdgeStructBase_AddedData*>(std::uintptr_t{0x00ff'ffff'ffff'ffff}),
    };
    Na3DSubdivSurface s(0);
    Na3DSubdivSurface_Vertex* v = Na3DSubdivSurface::sv(s.newVertex());
    Na3DSubdivSurface_HEdge* h = Na3DSubdivSurface::se(s.newHalfEdge());
    Na3DSubdivSurface_Face* f = Na3DSubdivSurface::sf(s.newFace());
    v->position = Na3DPoint(1.5, -2.5, 3.25);
    f->cornerCount = 5;
    for (const unsigned char flag : {1, 0, 0xff}) {
        for (NaHalfEdgeStructBase_AddedData* value : values) {
            SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(value));
            v->cusp = flag;
            h->crease = flag;
            v->addedData = value;
            h->addedData = value;
            f->addedData = value;
            EXPECT_EQ(v->cusp, flag);
            EXPECT_EQ(h->crease, flag);
            EXPECT_EQ(v->addedData.get(), value);
            EXPECT_EQ(h->addedData.get(), value);
            EXPECT_EQ(f->addedData.get(), value);
            EXPECT_EQ(f->cornerCount, 5);
            EXPECT_EQ(v->position.x, 1.5);
            // The flags written over a filled slot leave it as it was.
            v->cusp = static_cast<unsigned char>(~flag);
            h->crease = static_cast<unsigned char>(~flag);
            EXPECT_EQ(v->addedData.get(), value);
            EXPECT_EQ(h->addedData.get(), value);
        }
    }
    h->addedData = &record;
    EXPECT_EQ(static_cast<Record*>(h->addedData), &record);
    v->addedData = nullptr;
    h->addedData = nullptr;
    f->addedData = nullptr;
    delete v;
    delete h;
    delete f;
}
