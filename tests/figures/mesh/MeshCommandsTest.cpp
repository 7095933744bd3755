// The mesh's undo records: snapshots of properties, channels and sub-materials, the exact part
// add/erase and the edge flip.
#include <gtest/gtest.h>

#include "MeshTestUtil.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DVTPolyMeshCPropCommand.h"
#include "figures/mesh/NaTPMAddErasePartCommand.h"
#include "figures/mesh/NaTPMChangeSubMaterialsCommand.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"
#include "figures/mesh/NaTPMEdgeFlipCommand.h"

using namespace mesh_test;

// Checks each undo record by comparing the mesh before an edit, after undo and after redo. The
// records come in two kinds. Snapshot commands must be built before the edit, which the test then
// makes directly on the figure, and undo and redo exchange the stored state with the current one.
// The part and flip commands make the edit themselves through erasePart, addPart or flip, so
// nothing can be undone until one of those has succeeded. Where the topology changes,
// checkConsistency returning an empty string shows that the mesh still holds together.
TEST(MeshSnapshots, PropertyChangesSwapBackAndForth) {
    Na3DViewMaterial a(L"a"), b(L"b");
    auto f = meshOf(cubeTris(), &a);
    auto* c = new Na3DVTPMCommandComposite(f.get());
    // The record reads the figure when it is built, so it has to come before the setters below;
    // built after them, undo would have nothing older to return to.
    c->add(new Na3DVTPolyMeshCPropCommand(f.get()));
    f->setMaterial(&b);
    f->m_drawingMethod = 3;
    f->m_smoothingAngle = 30;
    f->selectPart(5, true);
    f->setSmoothDrawing(true);
    // The second round shows that redo leaves the record holding the old state again. A record
    // that gave its snapshot away on the first undo would pass one round and fail the next.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(c->undo());
        EXPECT_EQ(f->getMaterial(), &a);
        EXPECT_EQ(f->m_drawingMethod, 0);
        EXPECT_EQ(f->m_smoothingAngle, 90.0);
        EXPECT_FALSE(f->hasPartSelection());
        EXPECT_FALSE(f->isSmoothDrawing());
        EXPECT_EQ(f->meshDrawObject()->getNormalCount(), 0) << "the cache goes with smoothing";
        ASSERT_TRUE(c->redo());
        EXPECT_EQ(f->getMaterial(), &b);
        EXPECT_EQ(f->m_drawingMethod, 3);
        EXPECT_TRUE(f->isPartSelected(5));
        EXPECT_TRUE(f->isSmoothDrawing());
        // 12 cube triangles with 3 corners of 3 components each make 108 values, so redo has to
        // bring the normals back along with the smoothing flag.
        EXPECT_EQ(f->meshDrawObject()->getNormalCount(), 12 * 9);
    }
    std::wstring name;
    c->child(0)->getName(name);
    EXPECT_EQ(name, L"三角形メッシュの属性の変更");
    delete c;
}

TEST(MeshSnapshots, ChannelsAndSubMaterialsSwapAsCopies) {
    Na3DViewMaterial m(L"m");
    auto f = meshOf(gridTris(2, 1));
    NaOpenGLTexture* t = fakeTexture(1);
    f->setTexCoords(channel(t, 4), 1);
    f->setTexCoords(new Na3DViewTPolyMesh::TexList(4, nullptr), 2);  // no record at all
    // Both snapshots are taken before the three edits below, and each covers only its own kind of
    // data, which is why they can be undone one after the other without disturbing each other.
    auto* textures = new NaTPMChangeTextureCommand(f.get());
    auto* materials = new NaTPMChangeSubMaterialsCommand(f.get());  // there is no list yet
    f->clearTexCoords();
    f->setTriangleTexCoords(record(t, 7), 2, 4);
    f->setSubMaterial(3, &m);

    ASSERT_TRUE(textures->undo());
    // Channel 4 did not exist when the snapshot was taken, so undo must remove it, not just refill
    // the channels it knew.
    EXPECT_EQ(f->getTexList(4), nullptr) << "the edit's records are gone";
    EXPECT_EQ(f->getTexList(2), nullptr) << "a channel of null entries comes back empty";
    EXPECT_EQ(namedBy(f->getTexCoords(3, 1)), 3);
    ASSERT_TRUE(materials->undo());
    EXPECT_FALSE(f->hasSubMaterials());

    ASSERT_TRUE(textures->redo());
    // Redo brings back the edited state as a whole: channel 1 is empty again because of
    // clearTexCoords, and channel 4 holds the record set after it.
    EXPECT_EQ(f->getTexList(1), nullptr);
    EXPECT_EQ(namedBy(f->getTexCoords(2, 4)), 7);
    ASSERT_TRUE(materials->redo());
    EXPECT_EQ(f->getSubMaterial(3), &m);
    delete textures;
    delete materials;
}

TEST(PartAddErase, ErasingEverythingAndUndoingRestoresEveryIndex) {
    auto f = meshOf(cubeTris());
    NaTPolyMesh& s = *f->getSolid();
    // Copies, not references: the erase below empties the solid, and the comparison needs the
    // values from before it.
    const std::vector<double> points = positions(s);
    const std::vector<int> corners = cornerIndices(s);
    NaTPMAddErasePartCommand unrecorded(false, f.get());
    EXPECT_FALSE(unrecorded.undo()) << "nothing recorded yet";
    EXPECT_EQ(cornerIndices(s), corners);
    NaTPMAddErasePartCommand c(false, f.get());
    // The selection needs exactly one bit per triangle, 12 for the cube. The refused call leaves
    // the command unused, so the same object can still record the next erase.
    EXPECT_FALSE(c.erasePart(std::vector<bool>(11, true), true)) << "one bit too few";
    ASSERT_TRUE(c.erasePart(std::vector<bool>(12, true), true));
    // Counts cannot be negative, so a zero sum means that triangles, points and sides are all
    // gone.
    EXPECT_EQ(s.getTriangleCount() + s.getPointCount() + s.getSideCount(), 0);
    ASSERT_TRUE(c.undo());
    EXPECT_EQ(positions(s), points);
    EXPECT_EQ(cornerIndices(s), corners);
    EXPECT_EQ(s.checkConsistency(true), "");
    ASSERT_TRUE(c.redo());
    EXPECT_EQ(s.getTriangleCount(), 0);
    ASSERT_TRUE(c.undo());
    EXPECT_EQ(cornerIndices(s), corners);
}

TEST(PartAddErase, BorderVerticesMoveToKeptTrianglesOrSplitIntoFans) {
    // Around the middle vertex of a 2 x 2 grid, in turn: 0, 1, 4, 7, 6, 3. Erasing 1 and 7
    // leaves two fans, {4} and {6, 3, 0}.
    const std::vector<bool> band = {false, true, false, false, false, false, false, true};
    for (bool split : {false, true}) {
        auto f = meshOf(gridTris(2, 2));
        NaTPolyMesh& s = *f->getSolid();
        const std::vector<double> points = positions(s);
        const std::vector<int> corners = cornerIndices(s);
        NaTPMAddErasePartCommand c(false, f.get());
        ASSERT_TRUE(c.erasePart(band, split));
        EXPECT_EQ(s.getTriangleCount(), 6);
        // The 3 x 3 points all stay in use by the 6 kept triangles. With splitting, one fan keeps
        // the middle vertex and the other gets a copy, 9 + 1 = 10.
        EXPECT_EQ(s.getPointCount(), split ? 10 : 9) << "a duplicate of the middle vertex";
        EXPECT_EQ(s.checkConsistency(), "");
        if (split) {
            // The original points are 0 to 8, so the copy is the one appended at index 9.
            EXPECT_TRUE(*s.getPoint(9) == Na3DPoint(1, 1, 0));
        }
        // The side between triangle 1 (erased) and triangle 0 (kept) is open and runs as
        // triangle 0 does: from (1, 1) to (0, 0).
        bool found = false;
        for (int i = 0; i < s.getSideCount(); ++i) {
            const auto* side = s.getSideTag(i);
            // Sides are matched by position because after a split two different points lie at (1,
            // 1, 0), and either may be the start.
            if (*side->start == Na3DPoint(1, 1, 0) && *side->end == Na3DPoint(0, 0, 0)) {
                found = true;
                EXPECT_EQ(side->secondTriangle, nullptr);
            }
        }
        EXPECT_TRUE(found);
        ASSERT_TRUE(c.undo());
        EXPECT_EQ(positions(s), points);
        EXPECT_EQ(cornerIndices(s), corners);
        EXPECT_EQ(s.checkConsistency(), "");
    }
}

TEST(PartAddErase, AddsComeOffExactlyAndClosedSidesLeaveTheIndex) {
    auto f = meshOf(gridTris(1, 1));
    NaTPolyMesh& s = *f->getSolid();
    const std::vector<int> corners = cornerIndices(s);
    NaTPMAddErasePartCommand add(true, f.get());
    std::vector<bool> accepted;
    // The first triangle shares the side (1,0)-(1,1) with the grid and is accepted. The second has
    // two equal corners and is refused, yet the call succeeds, and the accepted flags keep one
    // entry per input.
    ASSERT_TRUE(add.addPart({{{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
                            &accepted));
    EXPECT_EQ(accepted, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.getTriangleCount(), 3);
    // The grid had triangles 0 and 1, so the accepted one is appended as 2; the refused one takes
    // no index.
    EXPECT_EQ(add.triangleIndices(), std::vector<int>{2});
    EXPECT_EQ(s.checkConsistency(), "");
    ASSERT_TRUE(add.undo());
    EXPECT_EQ(cornerIndices(s), corners);
    ASSERT_TRUE(add.redo());
    EXPECT_EQ(s.getTriangleCount(), 3);
    // Back to two triangles, which the two-bit selection below relies on.
    ASSERT_TRUE(add.undo());

    // Erase a triangle and take it back: the side it shared is closed again, out of the
    // open-side index, and a new triangle along it does not join it.
    NaTPMAddErasePartCommand erase(false, f.get());
    ASSERT_TRUE(erase.erasePart({true, false}, false));
    ASSERT_TRUE(erase.undo());
    EXPECT_EQ(s.checkConsistency(), "");
    const int sides = s.getSideCount();
    ASSERT_TRUE(s.addTriangle(Na3DTriangle({1, 1, 0}, {0, 0, 0}, {2, 2, 0}), 0));
    // Joining the diagonal would add only two sides. Three new ones show that the restored
    // diagonal was not offered as open.
    EXPECT_EQ(s.getSideCount(), sides + 3);
}

TEST(EdgeFlip, TheOtherDiagonalAndBack) {
    auto f = meshOf(gridTris(1, 1));  // diagonal (0,0)-(1,1)
    NaTPolyMesh& s = *f->getSolid();
    int diagonal = -1;
    // Two triangles have 6 edges and share one, which leaves 5 sides, and only the diagonal is not
    // open.
    for (int i = 0; i < s.getSideCount(); ++i)
        if (!s.isSideOpen(i)) diagonal = i;
    ASSERT_GE(diagonal, 0);
    auto* c = new NaTPMEdgeFlipCommand(f.get(), nullptr);
    ASSERT_TRUE(c->flip(diagonal, true));
    // One command records one flip, so flipping back needs a command of its own.
    EXPECT_FALSE(c->flip(diagonal, true)) << "a second flip";
    const auto* side = s.getSideTag(diagonal);
    // Either direction of the new diagonal is accepted. The pointer is read again after the next
    // flip, so the test counts on the side being changed in place under the same index.
    EXPECT_TRUE((*side->start == Na3DPoint(1, 0, 0) && *side->end == Na3DPoint(0, 1, 0)) ||
                (*side->start == Na3DPoint(0, 1, 0) && *side->end == Na3DPoint(1, 0, 0)));
    EXPECT_EQ(s.checkConsistency(), "");
    NaTPMEdgeFlipCommand again(f.get(), nullptr);
    ASSERT_TRUE(again.flip(diagonal, true));
    EXPECT_TRUE((*side->start == Na3DPoint(0, 0, 0) || *side->start == Na3DPoint(1, 1, 0)));
    EXPECT_EQ(s.checkConsistency(), "");
    // Undone newest first: each record expects the mesh as its own flip left it.
    ASSERT_TRUE(again.undo());
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(s.checkConsistency(), "");
    ASSERT_TRUE(c->redo());
    EXPECT_EQ(s.checkConsistency(), "");
    delete c;
}

// A flip joins the two corners opposite the side. On a tetrahedron these are already joined, for
// example c-d when a-b is flipped, so a second side between them would appear. An open side has
// only one triangle and hence no second opposite corner.
TEST(EdgeFlip, RefusedOnATetrahedronAndOnOpenSides) {
    const Na3DPoint a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, 0, 1);
    auto f = meshOf({{a, c, b}, {a, b, d}, {b, c, d}, {c, a, d}});
    NaTPolyMesh& s = *f->getSolid();
    ASSERT_EQ(s.checkConsistency(true), "");
    for (int i = 0; i < s.getSideCount(); ++i) {
        NaTPMEdgeFlipCommand flip(f.get(), nullptr);
        EXPECT_FALSE(flip.flip(i, false)) << i;
    }
    auto g = meshOf(gridTris(1, 1));
    for (int i = 0; i < g->getSolid()->getSideCount(); ++i) {
        if (!g->getSolid()->isSideOpen(i)) continue;
        NaTPMEdgeFlipCommand flip(g.get(), nullptr);
        EXPECT_FALSE(flip.flip(i, false));
    }
    NaTPMEdgeFlipCommand beyond(g.get(), nullptr);
    // The side count is one past the last valid index and must be refused, not read.
    EXPECT_FALSE(beyond.flip(g->getSolid()->getSideCount(), false));
}

TEST(EdgeFlip, TextureCoordinatesFollowOrGoAtSeams) {
    // Coordinates u = x, v = y on both triangles: continuous; every corner keeps the
    // coordinates of its point after the flip.
    auto uvOfPoints = [](Na3DViewTPolyMesh& f, NaOpenGLTexture* t0, NaOpenGLTexture* t1) {
        auto* list = new Na3DViewTPolyMesh::TexList;
        for (int i = 0; i < f.getTriangleCount(); ++i) {
            Na3DTriangle tri;
            f.getSolid()->getTriangle(tri, i);
            auto* r = new NaTriangleTexCoords;
            // Passing the same texture twice gives a continuous surface; two different ones make
            // the diagonal a seam.
            r->texture = i == 0 ? t0 : t1;
            const Na3DPoint* p[3] = {&tri.getPoint0(), &tri.getPoint1(), &tri.getPoint2()};
            for (int k = 0; k < 3; ++k) {
                r->u[k] = static_cast<float>(p[k]->x);
                r->v[k] = static_cast<float>(p[k]->y);
            }
            list->push_back(r);
        }
        f.setTexCoords(list, 0);
    };
    auto diagonalOf = [](NaTPolyMesh& s) {
        for (int i = 0; i < s.getSideCount(); ++i)
            if (!s.isSideOpen(i)) return i;
        return -1;
    };
    {
        auto f = meshOf(gridTris(1, 1));
        uvOfPoints(*f, fakeTexture(1), fakeTexture(1));
        NaTPMEdgeFlipCommand c(f.get(), nullptr);
        ASSERT_TRUE(c.flip(diagonalOf(*f->getSolid()), true));
        for (int i = 0; i < 2; ++i) {
            Na3DTriangle tri;
            f->getSolid()->getTriangle(tri, i);
            // The flip may reorder corners, so the triangle is read anew and each corner compared
            // with its own point: the corner at (0, 1) must have u = 0, v = 1.
            const NaTriangleTexCoords* r = f->getTexCoords(i, 0);
            ASSERT_NE(r, nullptr);
            const Na3DPoint* p[3] = {&tri.getPoint0(), &tri.getPoint1(), &tri.getPoint2()};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(r->u[k], static_cast<float>(p[k]->x));
                EXPECT_EQ(r->v[k], static_cast<float>(p[k]->y));
            }
        }
    }
    // Two textures meet at the diagonal: a seam.
    {
        auto f = meshOf(gridTris(1, 1));
        uvOfPoints(*f, fakeTexture(1), fakeTexture(2));
        const int d = diagonalOf(*f->getSolid());
        NaTPMEdgeFlipCommand strict(f.get(), nullptr);
        // With true, a flip across a seam is refused and the records stay, so d is still valid for
        // the next command. With false, the flip goes ahead and both triangles lose their
        // coordinates.
        EXPECT_FALSE(strict.flip(d, true));
        EXPECT_NE(f->getTexCoords(0, 0), nullptr);
        NaTPMEdgeFlipCommand loose(f.get(), nullptr);
        ASSERT_TRUE(loose.flip(d, false));
        EXPECT_EQ(f->getTexCoords(0, 0), nullptr);
        EXPECT_EQ(f->getTexCoords(1, 0), nullptr);
        ASSERT_TRUE(loose.undo());
        // Textures are compared by pointer, which relies on fakeTexture returning the same object
        // for the same number.
        EXPECT_EQ(f->getTexCoords(0, 0)->texture, fakeTexture(1));
        EXPECT_EQ(f->getTexCoords(1, 0)->texture, fakeTexture(2));
        ASSERT_TRUE(loose.redo());
        EXPECT_EQ(f->getTexCoords(0, 0), nullptr);
        EXPECT_EQ(f->getSolid()->checkConsistency(), "");
    }
}
