/*
 * Checks the behaviour that figures inherit from their base class: selection rules, bounding
 * boxes, materials, type names, ownership of the geometry, assignment and moves of single points.
 * A simple test figure made of a point list stands for the real kinds. The tests often set members
 * directly, which goes round the checks in the setters and allows states the setters would refuse.
 */
#include <gtest/gtest.h>

#include "common/NaTestFigure.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaObjectTransferInterface.h"

namespace {
// Counts deletions of the geometry objects it stands for.
struct CountingGeometry : public TestPointSet {
    // The counter is borrowed and goes up in the destructor, so it shows exactly when a geometry
    // object is deleted.
    explicit CountingGeometry(int* deleted) : deleted(deleted) {}
    ~CountingGeometry() override { ++*deleted; }
    int* deleted;
};

struct IdentityTransfer : NaObjectTransferInterface {
    void getTransfer(Na3DTMatrix& out, int) override { setIdentityMatrix(out); }
};

// Gives each point its own matrix, so a mixed-up point index shows in the result.
struct PerPointShift : NaObjectTransferInterface {
    void getTransfer(Na3DTMatrix& out, int i) override { setTranslateMatrix(out, i, 0, 0); }
};
}  // namespace

TEST(FigureBase, SelectionFollowsVisibilityAndTheGroupLock) {
    TestFigure f;
    f.m_shown = false;
    f.setSelected(true);
    EXPECT_FALSE(f.isSelected());
    f.m_shown = true;
    f.setSelected(true);
    f.m_shown = false;
    f.setSelected(false);
    EXPECT_TRUE(f.isSelected()) << "a hidden figure keeps its state";

    TestFigure g;
    Na3DViewFigureGroup group(L"g", 0);
    group.addFigure(&g, nullptr);
    group.setSelectionLock(true);
    g.setSelected(true);
    EXPECT_FALSE(g.isSelected());
    // The lock makes setSelected(true) ineffective, so the flag is set directly to have something
    // to deselect.
    g.m_selected = true;
    g.setSelected(false);
    EXPECT_FALSE(g.isSelected()) << "deselecting a shown figure always works";
    group.removeFigure(&g);
}

TEST(FigureBase, SelectedBoxIsWrittenOnlyForSelectedFigures) {
    TestFigure f({Na3DPoint(1, 2, 3), Na3DPoint(-1, 0, 5)});
    double mx[3] = {7, 7, 7}, mn[3] = {7, 7, 7};
    EXPECT_FALSE(f.getSelectedBoundingBox(mx, mn));
    // When the figure is not selected the output arrays keep their contents, so a caller has to
    // check the result before reading them.
    EXPECT_EQ(mx[0], 7);
    f.setSelected(true);
    ASSERT_TRUE(f.getSelectedBoundingBox(mx, mn));
    EXPECT_EQ(mx[0], 1);
    EXPECT_EQ(mx[2], 5);
    EXPECT_EQ(mn[0], -1);
    Na3DTMatrix shift;
    setTranslateMatrix(shift, 10, 0, 0);
    // The arrays are written afresh rather than extended: the X range -1 to 1 becomes 9 to 11,
    // with nothing left from the earlier call.
    ASSERT_TRUE(f.getSelectedBoundingBoxUnder(mx, mn, shift));
    EXPECT_DOUBLE_EQ(mx[0], 11);
    EXPECT_DOUBLE_EQ(mn[0], 9);
}

TEST(FigureBase, MaterialOperations) {
    Na3DViewMaterial a(L"a"), b(L"b"), c(L"c");
    TestFigure f;
    EXPECT_EQ(f.setMaterial(&a), nullptr);
    // The figure uses a, not c, so the replacement does not apply and a stays.
    f.replaceMaterial(&c, &b);
    EXPECT_EQ(f.getMaterial(), &a);
    f.replaceMaterial(&a, &b);
    EXPECT_EQ(f.getMaterial(), &b);
    EXPECT_TRUE(f.usesMaterial(&b));
    EXPECT_FALSE(f.usesMaterial(&a));
    // setMaterial returns the material it displaced, which gives a caller what it needs for an
    // undo record.
    EXPECT_EQ(f.setMaterial(&c), &b);
}

TEST(FigureBase, OnlyLightsCameraPathsAndJointsCannotHaveAMaterial) {
    for (int t = 0; t < NaFigureTypeCount; ++t) {
        TestFigure f({Na3DPoint()}, t);
        EXPECT_EQ(f.canHaveMaterial(), t != 5 && t != 9 && t != 17) << t;
    }
}

TEST(FigureBase, TypeNames) {
    EXPECT_EQ(figureTypeName(0), L"点");
    EXPECT_EQ(figureTypeName(3), L"三角形メッシュ");
    EXPECT_EQ(figureTypeName(17), L"関節図形");
    EXPECT_EQ(figureTypeName(20), L"パーツ図形");
    EXPECT_EQ(figureTypeName(22), L"文字列");
    // Numbers past the last named type and negative ones give an empty name instead of reading
    // outside the names.
    EXPECT_EQ(figureTypeName(23), L"");
    EXPECT_EQ(figureTypeName(-1), L"");
}

TEST(FigureBase, SetGeometryDeletesTheOldObjectOnce) {
    int deleted = 0;
    TestFigure f;
    // The figure comes with a geometry of its own. It is deleted and cleared first, so the counts
    // below start from null.
    delete f.m_geometry;
    f.m_geometry = nullptr;
    f.setGeometry(new CountingGeometry(&deleted));
    EXPECT_EQ(deleted, 0);
    f.setGeometry(new CountingGeometry(&deleted));
    EXPECT_EQ(deleted, 1);
    // Deleting the old object before comparing the pointers would leave the figure with a freed
    // one.
    f.setGeometry(f.m_geometry);  // the same object again is kept, not deleted
    EXPECT_EQ(deleted, 1);
}

TEST(FigureBase, AssignBaseCopiesTheGeometryAndDropsTheDrawObject) {
    Na3DViewMaterial mat(L"m");
    TestFigure src({Na3DPoint(1, 1, 1), Na3DPoint(2, 2, 2)});
    src.setMaterial(&mat);
    src.setSelected(true);
    TestFigure dst;
    // Asking for the draw object creates it, so there is one to drop when the assignment makes it
    // out of date.
    dst.getDrawObject();
    ASSERT_NE(dst.m_drawObject, nullptr);
    dst.assign(&src);
    EXPECT_EQ(dst.m_drawObject, nullptr);
    EXPECT_NE(dst.m_geometry, src.m_geometry);
    EXPECT_EQ(dst.pts().size(), 2u);
    EXPECT_EQ(dst.getMaterial(), &mat);
    EXPECT_TRUE(dst.isSelected());
    // Changing the copy must not reach the source, which shows that the points were copied and not
    // shared.
    dst.pts()[0].x = 99;
    EXPECT_EQ(src.pts()[0].x, 1);
}

TEST(FigureBase, VerticesComeFromTheMarkers) {
    TestFigure f({Na3DPoint(1, 0, 0), Na3DPoint(0, 2, 0), Na3DPoint(0, 0, 3)});
    std::vector<Na3DPoint> v;
    f.getVertices(v);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1], Na3DPoint(0, 2, 0));
    EXPECT_EQ(f.getVertexCount(), 3);
}

TEST(FigureBase, MoveCommandFromPerPointTransforms) {
    TestFigure f({Na3DPoint(1, 0, 0), Na3DPoint(0, 2, 0), Na3DPoint(0, 0, 3)});
    IdentityTransfer identity;
    // An identity transfer still yields one entry, with a zero offset for each point, so a caller
    // always gets a command here, which it must delete.
    NaMoveCPointCommand* still = f.makeMoveCPointCommand(identity);
    ASSERT_EQ(still->m_offsetLists.size(), 1u);
    for (const Na3DPoint& o : still->m_offsetLists[0]) EXPECT_EQ(o, Na3DPoint());
    delete still;

    PerPointShift shift;  // point i moves by (i, 0, 0)
    NaMoveCPointCommand* moved = f.makeMoveCPointCommand(shift);
    // The figure is moved while the command is being made. Point 2 goes from (0, 0, 3) to (2, 0,
    // 3), and the undo subtracts the same offset.
    EXPECT_EQ(f.pts()[2], Na3DPoint(2, 0, 3));
    moved->undo();
    EXPECT_EQ(f.pts()[2], Na3DPoint(0, 0, 3));
    moved->redo();
    EXPECT_EQ(f.pts()[1], Na3DPoint(1, 2, 0));
    delete moved;
}
