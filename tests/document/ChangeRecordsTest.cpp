/*
 * Checks the commands that record edits to figures, groups, materials and selection by making an
 * edit and then comparing state after undo and after redo. When the command must meet the edit
 * differs. The whole-figure, show/hide and material records are taken before the figure changes,
 * because they keep the old state. The move, rotation and turn-over records are added after the
 * figure has changed, because they describe the step itself. The select command makes the change
 * on its own.
 */
#include <gtest/gtest.h>

#include "common/NaTestFigure.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeFigureAllCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaChangeMaterialCommand.h"
#include "document/NaFigureMoveCommand.h"
#include "document/NaFigureShowHideCommand.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaSelectCommand.h"
#include "document/NaTurnOverCommand.h"

TEST(ChangeFigureCommand, SwapsTheGeometryAndTheGroupData) {
    TestFigure f({Na3DPoint(1, 0, 0)});
    Na3DViewFigureGroup g(L"g", 0);
    auto* d = new Na3DViewFigureGroup::OneFigData();
    setRecordWeights(d, {1.0});
    g.addFigure(&f, d);

    Na3DTMatrix m;
    setTranslateMatrix(m, 0, 5, 0);
    // The call transforms the figure at once and returns the record of it, which the test owns and
    // deletes below. The group data with weight 1.0 has to be captured here, since it is replaced
    // before the first undo.
    NaCommandBase* c = f.makeTransformCommand(m);
    auto* before = new Na3DViewFigureGroup::OneFigData();
    setRecordWeights(before, {2.0});
    g.replaceFigureData(&f, before);  // the change also rebuilt the bone data
    Na3DFigure* transformed = f.m_geometry;

    c->undo();
    EXPECT_EQ(f.pts()[0], Na3DPoint(1, 0, 0));
    // Undo puts another geometry object in place instead of moving the points back inside the
    // transformed one, so a pointer to the geometry taken before an undo no longer names the
    // figure's geometry.
    EXPECT_NE(f.m_geometry, transformed);
    EXPECT_EQ(recordWeights(g.figureData(&f)), std::vector<double>{1.0});
    c->redo();
    EXPECT_EQ(f.pts()[0], Na3DPoint(1, 5, 0));
    EXPECT_EQ(recordWeights(g.figureData(&f)), std::vector<double>{2.0});
    delete c;
    // Figure and group are both locals, so the membership is ended before either goes out of
    // scope.
    g.removeFigure(&f);

    TestFigure loose;
    // Without a group there is no bone data to save, and undo must cope with the null record and
    // leave the figure ungrouped.
    NaChangeFigureCommand ungrouped(&loose);
    EXPECT_EQ(ungrouped.m_savedGroupData, nullptr);
    ungrouped.undo();
    EXPECT_EQ(loose.getGroup(), nullptr);
}

TEST(ChangeFigureAllCommand, SwapsTheWholeFigure) {
    Na3DViewMaterial m1(L"1"), m2(L"2");
    TestFigure f({Na3DPoint(1, 0, 0)});
    f.setMaterial(&m1);
    // The state is captured on construction, so the command has to exist before the size, the
    // point and the material are edited.
    NaChangeFigureAllCommand c(&f);
    f.m_size = 3;
    f.pts()[0] = Na3DPoint(9, 9, 9);
    f.setMaterial(&m2);
    c.undo();
    EXPECT_EQ(f.m_size, 1);
    EXPECT_EQ(f.pts()[0], Na3DPoint(1, 0, 0));
    EXPECT_EQ(f.getMaterial(), &m1);
    c.redo();
    EXPECT_EQ(f.m_size, 3);
    EXPECT_EQ(f.getMaterial(), &m2);
}

TEST(MoveCPointCommand, UndoesTheLastFigureFirst) {
    // Both entries move the same point of one figure; restoring in the wrong order would be
    // invisible for sums, so the record logs through a figure that notes the order.
    struct OrderFigure : TestFigure {
        // Notes the tag before passing the call on, so the shared list shows in which sequence the
        // figures were restored.
        void restoreControlPoints(const std::vector<Na3DPoint>& o,
                                  const std::vector<int>& i) override {
            order->push_back(tag);
            TestFigure::restoreControlPoints(o, i);
        }
        std::vector<int>* order;
        int tag;
    };
    std::vector<int> order;
    OrderFigure a, b;
    a.order = b.order = &order;
    a.tag = 1;
    b.tag = 2;
    NaMoveCPointCommand c;
    std::wstring name;
    c.getName(name);
    EXPECT_EQ(name, L"制御点の移動");
    a.moveControlPoints({Na3DPoint(1, 0, 0)}, {0}, false);
    // The move is already applied, and the record takes the same offsets and point indices without
    // applying them again. The point is at (1, 0, 0) before and after this call, and undo takes it
    // back to the origin.
    c.addMove(&a, {Na3DPoint(1, 0, 0)}, {0});
    b.moveControlPoints({Na3DPoint(0, 1, 0)}, {0}, false);
    c.addMove(&b, {Na3DPoint(0, 1, 0)}, {0});
    c.undo();
    // Figure b was recorded last and is restored first. The list is compared before redo, so it
    // holds the calls of the undo alone.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(a.pts()[0], Na3DPoint(0, 0, 0));
    EXPECT_EQ(b.pts()[0], Na3DPoint(0, 0, 0));
    c.redo();
    EXPECT_EQ(b.pts()[0], Na3DPoint(0, 1, 0));
}

TEST(FigureMoveCommand, ReplaysMovesAndRotationsBackwards) {
    CTalvixDoc doc;
    auto* f = new TestFigure({Na3DPoint(1, 0, 0)});
    doc.m_figures.push_back(f);
    NaFigureMoveCommand c(&doc);
    const double dx = 1, dy = 0, dz = 0;
    f->translate(Na3DPoint(dx, dy, dz));
    c.addTranslation(0, &dx, &dy, &dz);
    const double ax = 0, ay = 0, az = 3.14159265358979 / 2;
    const Na3DPoint centre(0, 0, 0);
    f->rotate(ax, ay, az, centre);
    c.addRotation(0, &ax, &ay, &az, &centre);
    // The point goes from (1, 0, 0) to (2, 0, 0) by the translation, then to (0, 2, 0) by the
    // quarter turn about Z.
    EXPECT_EQ(f->pts()[0], Na3DPoint(0, 2, 0));
    // The steps must be reverted last first: turning back gives (2, 0, 0), then moving back gives
    // (1, 0, 0). Moving back first would give (-1, 2, 0) and end at (2, 1, 0).
    c.undo();
    EXPECT_EQ(f->pts()[0], Na3DPoint(1, 0, 0));
    c.redo();
    EXPECT_EQ(f->pts()[0], Na3DPoint(0, 2, 0));
}

TEST(FigureShowHideCommand, HidingASelectedFigureIsUndoneWithItsSelection) {
    CTalvixDoc doc;
    auto* f = new TestFigure();
    doc.m_figures.push_back(f);
    f->setSelected(true);
    NaFigureShowHideCommand c(&doc);
    // Added while the figure is still shown and selected, because undo has to bring both flags
    // back. The flags are then cleared directly, as the record does not hide the figure.
    c.addFigure(0);
    f->m_shown = false;
    f->m_selected = false;
    c.undo();
    EXPECT_TRUE(f->m_shown);
    EXPECT_TRUE(f->isSelected());
    c.redo();
    EXPECT_FALSE(f->m_shown);
    EXPECT_FALSE(f->isSelected());
}

TEST(TurnOverCommand, TurningOverIsItsOwnInverse) {
    CTalvixDoc doc;
    auto* f = new TestFigure({Na3DPoint(1, 0, 0), Na3DPoint(2, 0, 0)});
    doc.m_figures.push_back(f);
    NaTurnOverCommand c(&doc);
    f->turnOver();
    EXPECT_TRUE(c.addFigure(0));
    c.undo();
    EXPECT_EQ(f->pts()[0], Na3DPoint(1, 0, 0));
    // A figure already in the record is refused. Turning it over twice in one replay would cancel
    // out and leave the points unchanged.
    EXPECT_FALSE(c.addFigure(0));
    c.redo();
    EXPECT_EQ(f->pts()[0], Na3DPoint(2, 0, 0));
}

namespace {
// Takes the selection flags in document order, so two snapshots can be compared as a whole.
std::vector<bool> selection(CTalvixDoc& doc) {
    std::vector<bool> s;
    for (auto* f : doc.m_figures) s.push_back(f->isSelected());
    return s;
}
}  // namespace

TEST(SelectCommand, SelectAllKeepsTheSmallerListAndUndoesExactly) {
    struct Case {
        bool select;
        int selectedBefore;
        size_t listed;
        bool allMode;
    };
    // The list holds whichever is fewer, the figures that change or those that already had the
    // wanted state. Selecting with 4 of 10 selected changes 6, so the 4 exceptions are listed and
    // the all mode is on. With 5 selected the halves tie and the changed ones are listed.
    // Deselecting 6 lists the 4 that were not selected.
    for (Case c : {Case{true, 4, 4, true}, Case{true, 5, 5, false}, Case{false, 4, 4, false},
                   Case{false, 6, 4, true}}) {
        CTalvixDoc doc;
        for (int i = 0; i < 10; ++i) doc.m_figures.push_back(new TestFigure());
        // Spreads the selected figures over the document without hitting one twice: 4 gives
        // indices 0, 2, 5 and 7. A list that assumed a leading run would fail the comparison after
        // undo.
        for (int i = 0; i < c.selectedBefore; ++i)
            doc.m_figures[i * 10 / c.selectedBefore % 10]->setSelected(true);
        const auto before = selection(doc);
        NaSelectCommand cmd(&doc);
        EXPECT_TRUE(cmd.selectAll(c.select));
        EXPECT_EQ(cmd.m_figures.size(), c.listed) << c.select << c.selectedBefore;
        EXPECT_EQ(cmd.m_allMode, c.allMode);
        const auto after = selection(doc);
        EXPECT_EQ(after, std::vector<bool>(10, c.select));
        cmd.undo();
        EXPECT_EQ(selection(doc), before);
        cmd.redo();
        EXPECT_EQ(selection(doc), after);
        cmd.undo();
        EXPECT_EQ(selection(doc), before);
    }
}

TEST(SelectCommand, SelectByIndicesSkipsUnknownIndicesAndHiddenFiguresStayUnchanged) {
    CTalvixDoc doc;
    for (int i = 0; i < 3; ++i) doc.m_figures.push_back(new TestFigure());
    doc.m_figures[2]->m_shown = false;
    NaSelectCommand cmd(&doc);
    // Index 7 is beyond the three figures and is dropped. Hidden figure 2 is listed but stays
    // unselected, so the list has two entries.
    EXPECT_TRUE(cmd.selectByIndices(true, {0, 2, 7}));
    EXPECT_EQ(cmd.m_figures.size(), 2u);
    EXPECT_TRUE(doc.m_figures[0]->isSelected());
    EXPECT_FALSE(doc.m_figures[2]->isSelected());
    cmd.undo();
    EXPECT_FALSE(doc.m_figures[0]->isSelected());
    NaSelectCommand none(&doc);
    // Neither figure is selected after the undo, so deselecting them changes nothing and the call
    // returns false.
    EXPECT_FALSE(none.selectByIndices(false, {0, 1}));
}

TEST(ChangeMaterialCommand, SwapsMaterialsAndRefusesADoubleUndo) {
    Na3DViewMaterial oldM(L"old"), newM(L"new");
    TestFigure a, b;
    a.setMaterial(&oldM);
    NaChangeMaterialCommand c;
    c.addFigure(&a, a.getMaterial());
    a.setMaterial(&newM);
    // A figure without a material is recorded with null, and undo has to give it null back.
    c.addFigure(&b, b.getMaterial());
    b.setMaterial(&newM);
    EXPECT_TRUE(c.undo());
    // The second undo in a row is refused and leaves the materials as the first one put them.
    EXPECT_FALSE(c.undo());
    EXPECT_EQ(a.getMaterial(), &oldM);
    EXPECT_EQ(b.getMaterial(), nullptr);
    c.redo();
    EXPECT_EQ(a.getMaterial(), &newM);
    EXPECT_EQ(b.getMaterial(), &newM);
}
