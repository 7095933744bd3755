// The figure-level mesh edits: what each does to the solid and how the figure's per-triangle
// lists follow, and that the returned record takes everything back exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include "MeshTestUtil.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "foundation/Na3DTMatrix.h"

using namespace mesh_test;

namespace {

// Coordinates that are the points' own x and y, so that a record can be checked against the
// triangle it belongs to.
Na3DViewTPolyMesh::TexList* planarChannel(const NaTPolyMesh& s, NaOpenGLTexture* t) {
    // Record i belongs to triangle i, so the list is filled in the solid's own order with exactly
    // one record per triangle.
    auto* list = new Na3DViewTPolyMesh::TexList;
    for (int i = 0; i < s.getTriangleCount(); ++i) {
        Na3DTriangle tri;
        s.getTriangle(tri, i);
        auto* r = new NaTriangleTexCoords;
        r->texture = t;
        // The pointers refer into tri, so they hold only for this pass of the loop, and k runs
        // over the corners in the order the solid gives them.
        const Na3DPoint* p[3] = {&tri.getPoint0(), &tri.getPoint1(), &tri.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            r->u[k] = static_cast<float>(p[k]->x);
            r->v[k] = static_cast<float>(p[k]->y);
        }
        list->push_back(r);
    }
    return list;
}

// Every record of the channel sits on its triangle: u = x and v = y at each corner.
void expectPlanarRecords(Na3DViewTPolyMesh& f, int channel) {
    // ASSERT leaves only this helper, not the test that called it. It still keeps the loop below
    // from reading through a missing list or past the end of a short one.
    ASSERT_NE(f.getTexList(channel), nullptr);
    ASSERT_EQ(f.getTexList(channel)->size(), static_cast<size_t>(f.getTriangleCount()));
    for (int i = 0; i < f.getTriangleCount(); ++i) {
        const NaTriangleTexCoords* r = f.getTexCoords(i, channel);
        // A triangle may have no record. It is passed over here, so for such a triangle only the
        // length check above says anything.
        if (!r) continue;
        Na3DTriangle tri;
        f.getSolid()->getTriangle(tri, i);
        const Na3DPoint* p[3] = {&tri.getPoint0(), &tri.getPoint1(), &tri.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            // The records are floats while the points are doubles, hence a tolerance. An edit that
            // shifts the list by one triangle misses by far more than 1e-5.
            EXPECT_NEAR(r->u[k], p[k]->x, 1e-5) << "triangle " << i << " corner " << k;
            EXPECT_NEAR(r->v[k], p[k]->y, 1e-5) << "triangle " << i << " corner " << k;
        }
    }
}

// An orthographic camera looking down -z: window x = 100 x + 200, y = 200 - 100 y.
Na3DTMatrix topCamera() {
    Na3DTMatrix m;
    setIdentityMatrix(m);
    // set takes row, column, value, with the shift in column 3: the point (0.5, 0.5) lands at
    // window (250, 150). The bottom row stays 0 0 0 1 from the identity, so w is 1 at every point
    // until a test overwrites that row.
    m.set(0, 0, 100);
    m.set(0, 3, 200);
    m.set(1, 1, -100);
    m.set(1, 3, 200);
    return m;
}

// Turns each x, y pair into a segment parallel to the z axis, from z = 10 down to z = -10, so it
// passes through the plane z = 0 in which the flat grids lie. The order of the points is kept.
std::vector<Na3DSegment> raysThrough(std::initializer_list<std::pair<double, double>> points) {
    std::vector<Na3DSegment> rays;
    for (const auto& [x, y] : points) rays.emplace_back(Na3DPoint(x, y, 10), Na3DPoint(x, y, -10));
    return rays;
}

}  // namespace

// Triangles 1 and 4 are picked from the middle of the list, so both the detached part and the
// remainder have to renumber their data. Records are recognised by the triangle number that
// namedBy reads back from them.
TEST(MeshDetach, TheSelectedTrianglesMoveWithTheirData) {
    Na3DViewMaterial m(L"m"), a(L"a");
    auto f = meshOf(gridTris(3, 1), &m);  // triangles 0..5
    f->setTexCoords(channel(fakeTexture(1), 6), 0);
    f->setSubMaterial(1, &a);
    f->setSubMaterial(4, &a);
    f->selectPart(1, true);
    f->selectPart(4, true);
    // Corner indices are compared instead of coordinates, so undo must restore the vertex
    // numbering as well as the shape.
    const std::vector<int> corners = cornerIndices(*f->getSolid());
    Na3DViewTPolyMesh* part = nullptr;
    std::unique_ptr<Na3DVTPMCommandComposite> c(f->detachPart(part));
    ASSERT_NE(c, nullptr);
    // The detached figure comes back through the reference parameter and is the caller's to
    // delete. The record does not need it for the undo below to restore f.
    std::unique_ptr<Na3DViewTPolyMesh> detached(part);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getTriangleCount(), 2);
    EXPECT_EQ(namedBy(part->getTexCoords(0, 0)), 1);
    EXPECT_EQ(namedBy(part->getTexCoords(1, 0)), 4);
    // Old triangles 1 and 4 became 0 and 1 of the part, so this entry is the one that was set on
    // triangle 4.
    EXPECT_EQ(part->getSubMaterial(1), &a);
    EXPECT_EQ(part->getMaterial(), &m);
    EXPECT_EQ(f->getTriangleCount(), 4);
    // The kept triangles close up without changing order: old triangle 2 is now number 1, and old
    // 5 is number 3.
    const int kept[4] = {0, 2, 3, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(namedBy(f->getTexCoords(i, 0)), kept[i]);
    EXPECT_FALSE(f->hasSubMaterials()) << "the kept triangles used the figure material";
    EXPECT_FALSE(f->hasPartSelection());
    EXPECT_EQ(f->getSolid()->checkConsistency(), "");

    ASSERT_TRUE(c->undo());
    EXPECT_EQ(cornerIndices(*f->getSolid()), corners);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(namedBy(f->getTexCoords(i, 0)), i);
    EXPECT_EQ(f->getSubMaterial(4), &a);
    EXPECT_TRUE(f->isPartSelected(1) && f->isPartSelected(4));
    EXPECT_EQ(f->getSolid()->checkConsistency(), "");
}

TEST(MeshDetach, ErasingAndDetachingNeedASelectionThatLeavesSomething) {
    auto f = meshOf(gridTris(1, 1));
    // A made-up address that is compared but never dereferenced. Starting from null would not show
    // whether detachPart left the pointer alone or cleared it.
    Na3DViewTPolyMesh* part = reinterpret_cast<Na3DViewTPolyMesh*>(1);
    EXPECT_EQ(f->detachPart(part), nullptr);
    EXPECT_EQ(part, reinterpret_cast<Na3DViewTPolyMesh*>(1)) << "no part selection: untouched";
    EXPECT_EQ(f->eraseSelectedParts(), nullptr);
    f->selectPart(0, true);
    f->selectPart(1, true);
    EXPECT_EQ(f->eraseSelectedParts(), nullptr) << "everything selected: the whole figure goes";
    // The two refusals differ: with no selection the pointer is left as it was, with everything
    // selected it is set to null.
    EXPECT_EQ(f->detachPart(part), nullptr);
    EXPECT_EQ(part, nullptr);

    // Erasing one of them; a figure that does not draw smoothly loses its normal cache.
    auto g = meshOf(gridTris(2, 2));
    g->setTexCoords(planarChannel(*g->getSolid(), fakeTexture(1)), 2);
    // 72 floats are 8 triangles times 3 corners times 3 components, a full cache for the 2 x 2
    // grid.
    g->meshDrawObject()->setNormalCache(std::vector<float>(72, 0.0f));
    // Triangle 7 is the last and 1 is near the front, so the erase has to handle both the end of
    // the list and a gap whose followers all move down.
    g->selectPart(1, true);
    g->selectPart(7, true);
    std::unique_ptr<Na3DVTPMCommandComposite> c(g->eraseSelectedParts());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(g->getTriangleCount(), 6);
    EXPECT_EQ(g->meshDrawObject()->getNormalCount(), 0);
    expectPlanarRecords(*g, 2);
    EXPECT_EQ(g->getSolid()->checkConsistency(), "");
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(g->getTriangleCount(), 8);
    expectPlanarRecords(*g, 2);
    // Redo runs on the lists that undo has just put back, so the records must follow the triangles
    // a second time.
    ASSERT_TRUE(c->redo());
    expectPlanarRecords(*g, 2);
}

TEST(MeshIslands, EachIslandCarriesItsOwnData) {
    Na3DViewMaterial m(L"m"), s(L"s");
    Tris tris = gridTris(1, 1);
    // The second square lies away from the first and shares no vertex with it, which makes two
    // islands: triangles 0 and 1, then 2 and 3.
    const Tris far = gridTris(1, 1, 1.0, 5.0);
    tris.insert(tris.end(), far.begin(), far.end());
    auto f = meshOf(tris, &m);
    // The record of triangle 2 is null. That triangle becomes number 0 of the second island, where
    // the null is looked for below.
    f->setTexCoords(channel(fakeTexture(1), 4, {2}), 3);
    // Triangle 3 becomes number 1 of the second island. The first island has no sub material at
    // all, so it is expected to report none instead of a list of nulls.
    f->setSubMaterial(3, &s);
    f->selectPart(0, true);
    f->m_drawingMethod = 1;
    Na3DViewFigureGroup group(L"g", 0);
    group.addFigure(f.get(), nullptr);
    std::vector<Na3DViewTPolyMesh*> out;
    f->divideIntoIslands(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(out[0]->hasSubMaterials());
    ASSERT_TRUE(out[1]->hasSubMaterials());
    EXPECT_EQ(out[1]->getSubMaterial(1), &s);
    EXPECT_EQ(namedBy(out[0]->getTexCoords(1, 3)), 1);
    EXPECT_EQ(out[1]->getTexCoords(0, 3), nullptr) << "a null entry stays null";
    EXPECT_EQ(namedBy(out[1]->getTexCoords(1, 3)), 3);
    for (Na3DViewTPolyMesh* g : out) {
        EXPECT_FALSE(g->hasPartSelection());
        EXPECT_EQ(g->getMaterial(), &m);
        EXPECT_EQ(g->m_drawingMethod, 1);
        EXPECT_EQ(g->getGroup(), &group);
        // The new figures joined the group of the figure they came from, so each is taken out
        // before it is deleted and the group keeps no pointer to it.
        group.removeFigure(g);
        delete g;
    }
    // Locals are destroyed in reverse order, so the group goes before f does. The figure is taken
    // out while both still exist.
    group.removeFigure(f.get());

    // One island: the same triangles in the same order.
    auto one = meshOf(cubeTris());
    one->setTexCoords(channel(fakeTexture(1), 12), 0);
    // out still holds the two pointers deleted above, and the size check below expects only the
    // new figure.
    out.clear();
    one->divideIntoIslands(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(cornerList(*out[0]->getSolid()), cornerList(*one->getSolid()));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(namedBy(out[0]->getTexCoords(i, 0)), i);
    delete out[0];
}

TEST(MeshIslands, FrontAndBackAgreeWithinEachGroup) {
    // A 2 x 1 grid whose last triangle is given the other way round, and a tiny triangle with
    // corners 5e-7 apart that the orientation lattice refuses.
    Tris tris = gridTris(2, 1);
    // Exchanging two corners reverses the direction round the triangle and so its normal. The
    // shape and the place in the list stay the same.
    tris[3] = Na3DTriangle(tris[3].getPoint0(), tris[3].getPoint2(), tris[3].getPoint1());
    tris.emplace_back(Na3DPoint(5, 5, 0), Na3DPoint(5 + 5e-7, 5, 0), Na3DPoint(5, 6, 0));
    auto f = meshOf(tris);
    // The mesh itself accepts the tiny triangle, so its absence from the result below is the work
    // of alignFrontBack.
    ASSERT_EQ(f->getTriangleCount(), 5);
    f->setTexCoords(channel(fakeTexture(1), 5), 0);
    std::vector<Na3DViewTPolyMesh*> out;
    f->alignFrontBack(out, 180.0f);
    ASSERT_EQ(out.size(), 1u);
    Na3DViewTPolyMesh* g = out[0];
    EXPECT_EQ(g->getTriangleCount(), 4) << "the refused triangle is left out";
    // Four triangles have 12 sides. Six lie on the border and the other six are three shared
    // pairs, so 6 + 3 = 9 when each pair is joined.
    EXPECT_EQ(g->getSolid()->getSideCount(), 9) << "joined now that they agree";
    EXPECT_EQ(g->getSolid()->checkConsistency(), "");
    // The lambda returns the vector by value, and the range for keeps that temporary alive until
    // the loop ends. Three of the four triangles faced +z from the start, so the odd one must be
    // the one that was turned.
    for (const Na3DTriangle& t : [&] {
             std::vector<Na3DTriangle> v(4);
             for (int i = 0; i < 4; ++i) g->getSolid()->getTriangle(v[i], i);
             return v;
         }())
        EXPECT_GT(t.getNormal().z, 0);
    // The reversed triangle's record had its corners 1 and 2 exchanged with its corners.
    for (int i = 0; i < 4; ++i) {
        const NaTriangleTexCoords* r = g->getTexCoords(i, 0);
        ASSERT_NE(r, nullptr);
        // The triangles may come out in another order, so the reversed one is found by its record.
        // Before the turn that record held 3.1 at corner 1 and 3.2 at corner 2.
        if (namedBy(r) == 3) {
            EXPECT_NEAR(r->u[1], 3.2f, 1e-6);
            EXPECT_NEAR(r->u[2], 3.1f, 1e-6);
        }
    }
    delete g;

    // A mesh that agrees already: one figure, nothing turned (the triangles come in the
    // lattice's group order).
    auto cube = meshOf(cubeTris());
    out.clear();
    // The cube's faces meet at right angles, and with 180 degrees it still comes out as a single
    // figure.
    cube->alignFrontBack(out, 180.0f);
    ASSERT_EQ(out.size(), 1u);
    // Cuts the coordinate list into runs of nine, three corners of x, y and z, and sorts the runs.
    // The order of the triangles then no longer matters, but the order of corners within a
    // triangle does, so a turned triangle would still show.
    auto triples = [](const NaTPolyMesh& m) {
        std::vector<std::vector<double>> v;
        const std::vector<double> all = cornerList(m);
        for (size_t i = 0; i < all.size(); i += 9)
            v.emplace_back(all.begin() + i, all.begin() + i + 9);
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(triples(*out[0]->getSolid()), triples(*cube->getSolid()));
    EXPECT_EQ(out[0]->getSolid()->checkConsistency(true), "");
    delete out[0];
}

TEST(MeshRefine, DivideAndCutCornersDropPerTriangleDataUndoably) {
    Na3DViewMaterial s(L"s");
    auto f = meshOf(cubeTris());
    f->setTexCoords(channel(fakeTexture(1), 12), 0);
    f->setSubMaterial(0, &s);
    EXPECT_EQ(f->divideParts(false, false, nullptr), nullptr) << "nothing selected";
    EXPECT_FALSE(f->cutCorners(nullptr));
    f->setSelected(true);
    const std::vector<double> corners = cornerList(*f->getSolid());
    std::unique_ptr<Na3DVTPMCommandComposite> c(f->divideParts(false, false, nullptr));
    ASSERT_NE(c, nullptr);
    // Each of the 12 triangles is divided into 4, giving 48.
    EXPECT_EQ(f->getTriangleCount(), 48);
    EXPECT_FALSE(f->hasAnyTexCoords());
    EXPECT_FALSE(f->hasSubMaterials());
    // The bit list has been resized to the new triangle count although no bit in it is set.
    // hasPartSelection therefore answers by the bits and not by whether a list exists.
    ASSERT_EQ(f->m_partSelection.size(), 48u);
    EXPECT_FALSE(f->hasPartSelection()) << "a whole figure without parts hands in no bits";
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(cornerList(*f->getSolid()), corners);
    EXPECT_EQ(namedBy(f->getTexCoords(5, 0)), 5);
    EXPECT_EQ(f->getSubMaterial(0), &s);

    // Selected as a whole with a part selection: everything is divided and the parts stay
    // selected in their pieces.
    f->selectPart(2, true);
    std::unique_ptr<Na3DVTPMCommandComposite> d(f->divideParts(false, false, nullptr));
    ASSERT_NE(d, nullptr);
    int selected = 0;
    for (bool b : f->m_partSelection) selected += b;
    // Only triangle 2 was selected, and its 4 pieces inherit the bit while the pieces of the other
    // 11 triangles stay clear.
    EXPECT_EQ(selected, 4);
    // cutCorners answers with a plain bool and hands back no record, so unlike divideParts it
    // gives the caller nothing to undo with.
    EXPECT_TRUE(f->cutCorners(nullptr));
    EXPECT_EQ(f->getSolid()->checkConsistency(true), "");
}

TEST(MeshRefine, BevelMakesNewFlatDrawnFiguresOrRefuses) {
    Na3DViewMaterial m(L"m");
    auto f = meshOf(gridTris(1, 1), &m);
    f->setSmoothDrawing(true);
    f->setTexCoords(channel(fakeTexture(1), 2), 0);
    const double p = 0.25, q = 0.5;
    std::vector<Na3DViewTPolyMesh*> out;
    ASSERT_TRUE(f->bevel(out, &p, &q, 1, 2)) << "no part bits: the whole mesh";
    ASSERT_EQ(out.size(), 2u);
    for (Na3DViewTPolyMesh* g : out) {
        EXPECT_FALSE(g->isSmoothDrawing());
        EXPECT_EQ(g->getMaterial(), &m);
        delete g;
    }
    // On success the source figure is emptied and its smooth flag and texture lists go with the
    // triangles. The results live only in out and are the caller's to delete.
    EXPECT_EQ(f->getTriangleCount(), 0);
    EXPECT_FALSE(f->isSmoothDrawing());
    EXPECT_FALSE(f->hasAnyTexCoords());

    // A border over a ridge: refused, the figure as it was.
    auto cube = meshOf(cubeTris());
    for (int i : {2, 3, 6, 7}) cube->selectPart(i, true);
    const std::vector<double> corners = cornerList(*cube->getSolid());
    // The pointers left in out were deleted in the loop above. Clearing it also lets the next
    // check show that a refusal adds nothing.
    out.clear();
    EXPECT_FALSE(cube->bevel(out, &p, &q, 0, 1));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(cornerList(*cube->getSolid()), corners);
    EXPECT_TRUE(cube->hasPartSelection());
}

TEST(MeshShell, ThicknessMovesEachRecordToItsFrontCopy) {
    Na3DViewMaterial s(L"s");
    auto f = meshOf(gridTris(2, 1));
    f->setTexCoords(channel(fakeTexture(1), 4), 0);
    f->setSubMaterial(2, &s);
    f->selectPart(1, true);
    f->setSmoothDrawing(true);
    const std::vector<double> corners = cornerList(*f->getSolid());
    // moved and factors start with a stray entry to tell replacing from appending: moved ends with
    // just the 6 vertices of the 2 x 1 grid, while factors ends with 1 + 6 = 7 entries.
    std::vector<unsigned> moved = {99};
    std::vector<Na3DPoint> directions;
    std::vector<double> factors = {7.0};
    std::unique_ptr<Na3DVTPMCommandComposite> c(f->giveThickness(moved, directions, factors, 1));
    ASSERT_NE(c, nullptr);
    // Four back triangles, four front ones, and two for each of the 6 border sides make 20.
    EXPECT_EQ(f->getTriangleCount(), 4 + 4 + 6 * 2);
    EXPECT_EQ(factors.front(), 7.0) << "the factors are appended";
    EXPECT_EQ(moved.size(), 6u);
    EXPECT_EQ(factors.size(), 7u);
    // The back copy comes first, then the front copy with the old triangles' data.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f->getTexCoords(i, 0), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(namedBy(f->getTexCoords(4 + i, 0)), i);
    for (int i = 8; i < f->getTriangleCount(); ++i) EXPECT_EQ(f->getTexCoords(i, 0), nullptr);
    // Front copies start at number 4, so old triangle 2 is now 4 + 2 = 6. Number 2 is a back
    // triangle and has no sub material.
    EXPECT_EQ(f->getSubMaterial(6), &s);
    EXPECT_EQ(f->getSubMaterial(2), nullptr);
    EXPECT_FALSE(f->hasPartSelection());
    EXPECT_FALSE(f->isSmoothDrawing());
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(cornerList(*f->getSolid()), corners);
    EXPECT_EQ(namedBy(f->getTexCoords(3, 0)), 3);
    EXPECT_EQ(f->getSubMaterial(2), &s);
    EXPECT_TRUE(f->isPartSelected(1));
    EXPECT_TRUE(f->isSmoothDrawing());
}

TEST(MeshShell, PushKeepsTheSurvivorsDataAndDropsMisfitLists) {
    auto f = meshOf(gridTris(3, 1));  // 6 triangles
    f->setTexCoords(channel(fakeTexture(1), 6), 0);
    // Channel 1 holds 5 records for 6 triangles. The push drops the whole list, yet the record
    // must keep it, since undo has to bring it back with its wrong length.
    f->setTexCoords(channel(fakeTexture(1), 5), 1);  // one short: it cannot be remapped
    f->selectPart(2, true);
    f->selectPart(3, true);
    std::vector<int> moved;
    std::vector<Na3DPoint> directions;
    std::vector<double> factors;
    std::unique_ptr<Na3DVTPMCommandComposite> c(f->pushPart(moved, directions, factors, 1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->childCount(), 3u) << "part selection, textures and geometry";
    EXPECT_EQ(f->getTexList(1), nullptr);
    // Fixed triangles first, then the pushed ones, then the side faces.
    const int expected[6] = {0, 1, 4, 5, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(namedBy(f->getTexCoords(i, 0)), expected[i]);
    // The side faces are new and have no old triangle to take a record from.
    for (int i = 6; i < f->getTriangleCount(); ++i) EXPECT_EQ(f->getTexCoords(i, 0), nullptr);
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(f->getTriangleCount(), 6);
    EXPECT_EQ(namedBy(f->getTexCoords(4, 1)), 4);
    // The part selection is the old triangles' own again, not the pushed layout's.
    EXPECT_EQ(f->getPartSelection(), (std::vector<bool>{false, false, true, true, false, false}));

    // Bits that do not cover the mesh select nothing: the mesh is rebuilt as it was and keeps
    // its records.
    f->m_partSelection = {true, true};
    std::unique_ptr<Na3DVTPMCommandComposite> d(f->pushPart(moved, directions, factors, 1));
    EXPECT_EQ(f->getTriangleCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(namedBy(f->getTexCoords(i, 0)), i);
}

TEST(MeshEdgeCut, CutSidesSplitTheirTrianglesByCase) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<double, double>> line;
        int triangles;
    };
    // The square is split by the diagonal from (0, 0) to (1, 1). The first line crosses only that
    // diagonal, at (0.5, 0.5), and halves both triangles: 2 + 2 = 4. The second crosses the lower
    // triangle's sides at (0.5, 0) and (1, 0.5), which gives 3 pieces plus the untouched triangle,
    // again 4.
    const Case cases[] = {
        {"across the shared side only", {{0.3, 0.7}, {0.7, 0.3}}, 4},
        {"across two sides of one triangle", {{0.4, -0.1}, {1.1, 0.6}}, 4},
        {"missing the mesh", {{3, 3}, {4, 4}}, 2},
    };
    for (const Case& k : cases) {
        auto f = meshOf(gridTris(1, 1));
        f->setTexCoords(planarChannel(*f->getSolid(), fakeTexture(1)), 0);
        std::unique_ptr<Na3DVTPMCommandComposite> c(
            f->cutEdges(raysThrough(k.line), false, topCamera()));
        EXPECT_EQ(f->getTriangleCount(), k.triangles) << k.name;
        // Two triangles is the uncut count, so it marks the case in which cutEdges must return no
        // record.
        if (k.triangles == 2) {
            EXPECT_EQ(c, nullptr) << k.name;
            continue;
        }
        ASSERT_NE(c, nullptr) << k.name;
        EXPECT_EQ(f->getSolid()->checkConsistency(), "") << k.name;
        // With u = x and v = y, linear interpolation along a side gives a new point its own
        // position: the cut at (0.5, 0.5) must carry u = 0.5 and v = 0.5.
        expectPlanarRecords(*f, 0);
        ASSERT_TRUE(c->undo());
        EXPECT_EQ(f->getTriangleCount(), 2);
        expectPlanarRecords(*f, 0);
        EXPECT_EQ(f->getSolid()->checkConsistency(), "") << k.name;
    }
}

TEST(MeshEdgeCut, ALineThroughVerticesKeepsTheRecordsInStep) {
    // The line x = 1 runs through the middle vertices of a 2 x 2 grid: the sides that end there
    // are hit at their very end, where a new point would coincide with the vertex and the solid
    // refuses the triangle. The records must still belong to the triangles they sit on.
    Na3DViewMaterial a(L"a");
    auto f = meshOf(gridTris(2, 2));
    f->setTexCoords(planarChannel(*f->getSolid(), fakeTexture(1)), 0);
    // Odd triangles get a material and even ones none, so neighbouring entries differ.
    for (int i = 0; i < 8; ++i) f->setSubMaterial(i, i % 2 ? &a : nullptr);
    std::unique_ptr<Na3DVTPMCommandComposite> c(
        f->cutEdges(raysThrough({{1, -0.5}, {1, 2.5}}), false, topCamera()));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(f->getSolid()->checkConsistency(), "");
    expectPlanarRecords(*f, 0);
    ASSERT_NE(f->m_subMaterials, nullptr);
    // A sub material entry added for a triangle the solid refused would make this list longer than
    // the triangle count.
    EXPECT_EQ(f->m_subMaterials->size(), static_cast<size_t>(f->getTriangleCount()));
    ASSERT_TRUE(c->undo());
    expectPlanarRecords(*f, 0);
    EXPECT_EQ(f->getSubMaterial(3), &a);
}

TEST(MeshEdgeCut, FrontSideOnlyAndPointsBehindTheViewer) {
    // Facing away from the camera (clockwise seen from +z): not cut with front side only.
    Tris back = gridTris(1, 1);
    for (Na3DTriangle& t : back) t = Na3DTriangle(t.getPoint0(), t.getPoint2(), t.getPoint1());
    // auto deduces an initializer_list here, whose elements live as long as line itself, so it can
    // be passed to raysThrough several times.
    const auto line = {std::pair<double, double>{0.3, 0.7}, std::pair<double, double>{0.7, 0.3}};
    auto f = meshOf(back);
    EXPECT_EQ(f->cutEdges(raysThrough(line), true, topCamera()), nullptr);
    // Same mesh, line and camera as above. Only the front side flag changes, so the facing alone
    // caused the refusal.
    std::unique_ptr<Na3DVTPMCommandComposite> c(f->cutEdges(raysThrough(line), false, topCamera()));
    EXPECT_NE(c, nullptr);

    // A camera whose w is 5 - z: the corner lifted to z = 6 lies behind it.
    Na3DTMatrix m = topCamera();
    // At z = 0 w is 5, and at z = 6 it is -1, which puts the lifted corner behind the viewer.
    m.set(3, 2, -1);
    m.set(3, 3, 5);
    Tris lifted = gridTris(1, 1);
    // Both triangles get the same lifted corner, so the diagonal remains their shared side. It is
    // the only side the line crosses, and it now runs from (0, 0, 0) to (1, 1, 6).
    lifted[0] = Na3DTriangle(lifted[0].getPoint0(), lifted[0].getPoint1(), Na3DPoint(1, 1, 6));
    lifted[1] = Na3DTriangle(lifted[1].getPoint0(), Na3DPoint(1, 1, 6), lifted[1].getPoint2());
    auto g = meshOf(lifted);
    EXPECT_EQ(g->cutEdges(raysThrough(line), false, m), nullptr) << "the diagonal ends behind";
}

TEST(MeshCut, TheFigureFallsApartIntoNewFigures) {
    CTalvixDoc doc;
    Na3DViewMaterial m(L"m");
    Na3DViewFigureGroup group(L"g", 0);
    // The figure leaves its unique_ptr because it goes into the document's figure list, and the
    // cut then takes it out of there and undo puts it back.
    auto* f = meshOf(gridTris(1, 1), &m).release();
    f->setTexCoords(channel(fakeTexture(1), 2), 0);
    f->m_smoothingAngle = 33;
    group.addFigure(f, nullptr);
    doc.m_figures.push_back(f);
    f->setSelected(true);
    std::vector<int> added;
    EXPECT_EQ(f->cutAlongSheet(added, 0, raysThrough({{5, -1}, {5, 2}}), false, &doc), nullptr)
        << "beside the mesh";
    std::unique_ptr<NaCommandComposite> c(
        f->cutAlongSheet(added, 0, raysThrough({{0.5, -1}, {0.5, 2}}), false, &doc));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    // added holds positions in doc.m_figures. The original has left the list, so the two halves
    // sit at 0 and 1.
    EXPECT_EQ(added, (std::vector<int>{0, 1}));
    for (Na3DViewFigureBase* x : doc.m_figures) {
        auto* g = dynamic_cast<Na3DViewTPolyMesh*>(x);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->getMaterial(), &m);
        EXPECT_EQ(g->m_smoothingAngle, 33);
        EXPECT_TRUE(g->isSelected());
        EXPECT_EQ(g->getGroup(), &group);
        // Material, smoothing angle, selection and group pass to the halves, but the texture
        // coordinates do not. They come back only with the original on undo.
        EXPECT_FALSE(g->hasAnyTexCoords());
        EXPECT_EQ(g->getSolid()->checkConsistency(), "");
    }
    EXPECT_FALSE(group.hasMember(f));
    ASSERT_TRUE(c->undo());
    ASSERT_EQ(doc.m_figures.size(), 1u);
    // Undo returns the very same object, not a copy, so pointers to f held elsewhere are valid
    // again as list members.
    EXPECT_EQ(doc.m_figures[0], f);
    EXPECT_TRUE(group.hasMember(f));
    EXPECT_EQ(namedBy(f->getTexCoords(1, 0)), 1);
    // The record is destroyed first, while the document, the group and f all still exist. The
    // remaining figure then leaves the group, which as a later local is destroyed before doc.
    c.reset();
    for (Na3DViewFigureBase* x : doc.m_figures) group.removeFigure(x);
}
