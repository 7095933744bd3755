// The triangle-mesh figure's own state: channels, sub-materials, part bits, smooth drawing and
// the point moves that return undo records.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshTestUtil.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaPointTransfer.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "foundation/Na3DTMatrix.h"

using namespace mesh_test;

// A mesh made without geometry must answer every query rather than fail. It counts 0 triangles,
// and all the optional lists (texture channels, sub-materials, part bits) start out absent, which
// the has... calls report as false.
TEST(MeshFigure, StartsPlainAndAnswersItsKind) {
    Na3DViewTPolyMesh f;
    EXPECT_EQ(f.getType(), 3);
    EXPECT_EQ(f.m_smoothingAngle, 90.0);
    EXPECT_FALSE(f.m_smoothDrawing);
    EXPECT_EQ(f.m_drawingMethod, 0);
    EXPECT_TRUE(f.m_partSelection.empty());
    EXPECT_FALSE(f.hasAnyTexCoords());
    EXPECT_FALSE(f.hasSubMaterials());
    EXPECT_FALSE(f.hasPartSelection());
    EXPECT_EQ(f.getTriangleCount(), 0);
}

TEST(MeshFigure, PartBitsCountOnlyWhenTheyCoverTheMesh) {
    auto f = meshOf(gridTris(2, 1));  // 4 triangles
    // Writing the vector directly bypasses selectPart, which is how its length can disagree with
    // the mesh. Such a list is ignored as a whole, so even triangle 0, whose bit is set, counts as
    // unselected.
    f->m_partSelection = {true, false, true};
    EXPECT_FALSE(f->hasPartSelection()) << "three bits for four triangles select nothing";
    EXPECT_FALSE(f->isPartSelected(0));
    EXPECT_FALSE(f->selectPart(4, true)) << "one past the last triangle";
    // A valid index makes selectPart bring the list to one bit per triangle, here from 3 to 4. The
    // bits already set for triangles 0 and 2 survive and count from now on.
    EXPECT_TRUE(f->selectPart(3, true));
    EXPECT_EQ(f->m_partSelection.size(), 4u);
    EXPECT_TRUE(f->hasPartSelection());
    double box[6];
    ASSERT_TRUE(f->getPartSelectionBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]));
    EXPECT_EQ(box[0], 2.0);  // max x of triangles 0, 2 and 3
    EXPECT_EQ(box[1], 0.0);

    Na3DViewFigureGroup group(L"g", 0);
    group.addFigure(f.get(), nullptr);
    // With the lock on, selectPart refuses an index that is in range; unlike triangle 4 above, the
    // refusal comes from the group and not from the mesh.
    group.setSelectionLock(true);
    EXPECT_FALSE(f->selectPart(1, true)) << "the group is selected as a whole";
    group.setSelectionLock(false);
    // The mesh still belongs to its unique_ptr, so it leaves the group before either of them is
    // destroyed.
    group.removeFigure(f.get());
}

TEST(MeshFigure, ChannelsCountSevenAndRemoveTheirTextures) {
    auto f = meshOf(gridTris(2, 1));
    NaOpenGLTexture* t = fakeTexture(1);
    NaOpenGLTexture* other = fakeTexture(2);
    f->setTexCoords(channel(t, 4), 0);
    // The braces name the triangles without a record: entry 2 is null, while the list still has
    // one entry per triangle.
    f->setTexCoords(channel(t, 4, {2}), 5);
    (*f->getTexList(5))[1]->texture = other;
    // Channels run from 0 to 6 and triangles from 0 to 3, so both 7 and 4 lie one past the end.
    // The answer there is null, the same as for a triangle without a record.
    EXPECT_EQ(f->getTexCoords(0, 7), nullptr);
    EXPECT_EQ(f->getTexCoords(4, 0), nullptr);
    EXPECT_EQ(namedBy(f->getTexCoords(3, 0)), 3);
    // Channel c sets bit c + 1, so bit 0 stays clear: channel 0 gives 2, channel 5 gives 64,
    // together 66.
    EXPECT_EQ(f->getTextureChannelMask(t), 66u) << "channels 0 and 5";
    EXPECT_EQ(f->getTextureChannelMask(other), 64u);
    // A null texture asks for the channels that hold records of whatever texture, so t and the
    // other texture both count.
    EXPECT_EQ(f->getTextureChannelMask(nullptr), 66u);

    // Channel 5 holds t, another texture and a null entry: only the t records go.
    f->removeTexture(t);
    EXPECT_EQ(f->getTexList(0), nullptr) << "every entry was t: the channel is empty";
    ASSERT_NE(f->getTexList(5), nullptr);
    EXPECT_EQ(f->getTexCoords(0, 5), nullptr);
    EXPECT_EQ(f->getTexCoords(1, 5)->texture, other);
    EXPECT_EQ(f->getTexCoords(2, 5), nullptr);
    // Null entries keep a list in use: it stays, without records.
    f->removeTexture(nullptr);
    // Null means every texture here too, so the last record goes. The mask looks at records and
    // not at lists, which is why it is 0 although channel 5 still has its list.
    EXPECT_EQ(f->getTextureChannelMask(nullptr), 0u);
    ASSERT_NE(f->getTexList(5), nullptr);

    // A record for a triangle of an empty channel creates the list; out of range is refused.
    f->setTriangleTexCoords(record(t, 1), 1, 3);
    // The new list covers the whole mesh, 4 entries for 4 triangles, with null in those that were
    // not set.
    EXPECT_EQ(f->getTexList(3)->size(), 4u);
    // A refused record stays with the caller. Both calls below refuse it, one for the triangle and
    // one for the channel, so the test deletes it itself, whereas the accepted record above is
    // left to the mesh.
    auto* outside = record(t, 9);
    f->setTriangleTexCoords(outside, 4, 3);
    f->setTriangleTexCoords(outside, 0, 7);
    EXPECT_EQ(f->getTexCoords(0, 3), nullptr);
    delete outside;
}

TEST(MeshFigure, ReplacedMaterialsFallBackToTheFigureMaterial) {
    // Meshes point to materials without owning them, so these are declared first and outlive both
    // meshes.
    Na3DViewMaterial a(L"a"), b(L"b"), c(L"c");
    auto f = meshOf(gridTris(2, 1), &a);
    EXPECT_FALSE(f->setSubMaterial(4, &a));
    ASSERT_TRUE(f->setSubMaterial(1, &a));
    ASSERT_TRUE(f->setSubMaterial(2, &c));
    EXPECT_TRUE(f->usesMaterial(&c));
    EXPECT_EQ(f->getEffectiveMaterial(2), &c);
    EXPECT_EQ(f->getEffectiveMaterial(0), &a);
    // Entry 1 held the old material and becomes null instead of b. It still shows b, because the
    // figure material was replaced in the same call.
    f->replaceMaterial(&a, &b);
    EXPECT_EQ(f->getMaterial(), &b);
    EXPECT_EQ(f->getSubMaterial(1), nullptr) << "falls back to the figure material";
    EXPECT_EQ(f->getSubMaterial(2), &c);
    EXPECT_FALSE(f->usesMaterial(&a));
    // Only entry 2 held c. The list is kept although it now has nothing but nulls, because entries
    // 0, 1 and 3 were already null before the call; compare g below, whose list goes.
    f->replaceMaterial(&c, &b);
    EXPECT_TRUE(f->hasSubMaterials()) << "the list had other entries than the old material";
    EXPECT_EQ(f->getSubMaterial(2), nullptr);
    auto g = meshOf(gridTris(1, 1), &a);
    g->setSubMaterials({&c, &c});
    g->replaceMaterial(&c, &b);
    EXPECT_FALSE(g->hasSubMaterials()) << "every entry was the old material";
}

TEST(MeshFigure, TurningOverTwiceRestoresCornersCoordinatesAndNormals) {
    auto f = meshOf(cubeTris());
    f->setTexCoords(channel(fakeTexture(1), 12), 2);
    f->setSmoothDrawing(true);
    const std::vector<int> corners = cornerIndices(*f->getSolid());
    // Nine floats per triangle, three corners of three components, so corner k of triangle i
    // starts at 9 * i + 3 * k. The values are copied out because the comparisons come after the
    // mesh has been turned.
    std::vector<float> normals(f->meshDrawObject()->getNormalCount());
    for (int i = 0; i < 12; ++i) {
        const float* n = nullptr;
        ASSERT_TRUE(f->meshDrawObject()->getCornerNormals(i, n));
        std::copy(n, n + 9, normals.begin() + 9 * i);
    }
    // Turning over swaps corners 0 and 1 of each triangle and leaves corner 2, which reverses the
    // winding. The texture coordinates and normals are stored per corner and have to be swapped
    // with it.
    f->turnOver();
    const std::vector<int> turned = cornerIndices(*f->getSolid());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(turned[3 * i], corners[3 * i + 1]);
        EXPECT_EQ(turned[3 * i + 1], corners[3 * i]);
        EXPECT_EQ(turned[3 * i + 2], corners[3 * i + 2]);
    }
    // The test record gives corner k of triangle i the value i + 0.1 * k, so triangle 4 had 4.0
    // and 4.1 at corners 0 and 1.
    EXPECT_NEAR(f->getTexCoords(4, 2)->u[0], 4.1f, 1e-6) << "corner 0 took corner 1's place";
    const float* n = nullptr;
    ASSERT_TRUE(f->meshDrawObject()->getCornerNormals(0, n));
    // Index 3 is the x component of the old normal at corner 1. It arrives at corner 0 with its
    // sign reversed, since the face now looks the other way.
    EXPECT_NEAR(n[0], -normals[3], 1e-6);
    EXPECT_EQ(f->getSolid()->checkConsistency(true), "");
    f->turnOver();
    EXPECT_EQ(cornerIndices(*f->getSolid()), corners);
    EXPECT_NEAR(f->getTexCoords(4, 2)->u[0], 4.0f, 1e-6);
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(f->meshDrawObject()->getCornerNormals(i, n));
        for (int j = 0; j < 9; ++j) EXPECT_NEAR(n[j], normals[9 * i + j], 1e-6);
    }
}

TEST(MeshFigure, SmoothDrawingKeepsAnInstalledCacheAndComputesAMissingOne) {
    auto f = meshOf(gridTris(1, 1));
    // Two triangles of three corners with three components make 18 floats; every third one is a z.
    std::vector<float> exact(18, 0.0f);
    for (int k = 0; k < 6; ++k) exact[3 * k + 2] = -1.0f;  // deliberately not the face normal
    f->meshDrawObject()->setNormalCache(exact);
    // Switching on smooth drawing must not recompute normals that are already there. The face
    // normal would give z = 1, so reading -1 below proves that the installed values were kept.
    f->setSmoothDrawing(true);
    const float* n = nullptr;
    ASSERT_TRUE(f->meshDrawObject()->getCornerNormals(1, n));
    EXPECT_EQ(n[2], -1.0f);

    auto g = meshOf(gridTris(1, 1));
    g->setSmoothDrawing(true);
    ASSERT_TRUE(g->meshDrawObject()->getCornerNormals(1, n));
    EXPECT_EQ(n[2], 1.0f);
    // Dropping the normals also ends smooth drawing, so the figure is never left smooth without a
    // cache.
    g->clearNormals();
    EXPECT_FALSE(g->isSmoothDrawing());
    EXPECT_FALSE(g->meshDrawObject()->getCornerNormals(0, n));
}

TEST(MeshFigure, MovesComeBackThroughTheirRecords) {
    auto f = meshOf(cubeTris());
    const std::vector<double> start = positions(*f->getSolid());
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0.3, -0.2, 1.1);
    // The call moves the points at once and returns the record of the move, so nothing has to be
    // executed before the box is read. The caller owns the record.
    NaCommandBase* c = f->makeTransformCommand(m);
    double mx, my, mz, nx, ny, nz;
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_GT(mx - nx, 1.0) << "the box follows the rotated points";
    ASSERT_TRUE(c->undo());
    const std::vector<double> back = positions(*f->getSolid());
    for (size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(back[i], start[i], 1e-12);
    delete c;

    // A soft move by a transfer: the lists come back holding every moved point, so that the
    // record undoes exactly this move.
    struct Halving : NaPointTransfer {
        void transferPoint(Na3DPoint& out, const Na3DPoint& point, const Na3DPoint& move,
                           const Na3DPoint& origin) override {
            // The reach of 1.01 takes in points at distance 1 despite rounding but leaves out
            // those across a face diagonal, at about 1.414. Points out of reach get a zero move.
            out = (point - origin).length() < 1.01 ? move * 0.5 : Na3DPoint();
        }
    } falloff;
    std::vector<Na3DPoint> moves = {{0, 0, 2}};
    std::vector<int> indices = {0};
    // Both lists are input and output: one point with the move (0, 0, 2) goes in, four points with
    // the moves really made, (0, 0, 1) each, come out. Restoring with the original lists would
    // leave the neighbours displaced.
    f->moveControlPointsAll(moves, indices, falloff);
    EXPECT_EQ(indices.size(), 4u) << "the point and its three neighbours at distance 1";
    f->restoreControlPoints(moves, indices);
    const std::vector<double> again = positions(*f->getSolid());
    for (size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(again[i], start[i], 1e-12);
}

TEST(MeshFigure, ChangesInProgressPutOffTheDerivedData) {
    // The mesh is never handed this document, yet the document's option decides how it behaves, so
    // the document has to live as long as the moves below.
    CTalvixDoc doc;  // its option "update after moving" is on
    auto f = meshOf(gridTris(1, 1));
    f->setSmoothDrawing(true);
    f->beginChange();
    EXPECT_FALSE(f->isSmoothDrawing()) << "flat while dragging";
    f->moveControlPoints({{0, 0, 5}}, {0}, false);
    double mx, my, mz, nx, ny, nz;
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_EQ(mz, 0.0) << "the box waits for the end of the change";
    // Ending the change brings the box up to date and restores the smooth drawing that beginChange
    // had switched off.
    f->endChange();
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_EQ(mz, 5.0);
    EXPECT_TRUE(f->isSmoothDrawing());

    doc.m_updateFiguresAfterMove = false;
    f->beginChange();
    EXPECT_TRUE(f->isSmoothDrawing());
    // Moves add up: the corner stood at z = 5 after the first change, and 1 more makes 6, visible
    // before endChange.
    f->moveControlPoints({{0, 0, 1}}, {0}, false);
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_EQ(mz, 6.0) << "every move updates at once";
    f->endChange();
}

TEST(MeshFigure, ClonesAreDeepAndIndependent) {
    Na3DViewMaterial m(L"m"), s(L"s");
    auto f = meshOf(gridTris(2, 1), &m);
    // The gap at triangle 1 is part of what a clone has to reproduce: a null entry must stay null
    // and not shift the records behind it.
    f->setTexCoords(channel(fakeTexture(1), 4, {1}), 0);
    f->setSubMaterial(2, &s);
    f->selectPart(3, true);
    f->m_drawingMethod = 3;
    f->setSmoothDrawing(true);
    std::unique_ptr<Na3DViewFigureBase> c(f->clone());
    auto* g = dynamic_cast<Na3DViewTPolyMesh*>(c.get());
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->getSolid(), f->getSolid());
    EXPECT_NE(g->getTexCoords(0, 0), f->getTexCoords(0, 0));
    EXPECT_EQ(namedBy(g->getTexCoords(0, 0)), 0);
    EXPECT_EQ(g->getTexCoords(1, 0), nullptr);
    // Materials are shared, not cloned: the copy points to the same objects, while its geometry
    // and texture records are its own.
    EXPECT_EQ(g->getSubMaterial(2), &s);
    EXPECT_EQ(g->getMaterial(), &m);
    EXPECT_TRUE(g->isPartSelected(3));
    EXPECT_EQ(g->m_drawingMethod, 3);
    const float* n = nullptr;
    EXPECT_TRUE(g->meshDrawObject()->getCornerNormals(3, n));
    // Clearing the original's records shows that the clone owns its own: triangle 2 must still be
    // readable there.
    f->clearTexCoords();
    EXPECT_EQ(namedBy(g->getTexCoords(2, 0)), 2);
}
