// Part selection: the undo record of part changes, the part selection tool driven by mouse
// events in a real view, the clearing command, and part picking in the selection wait.
#include <QCheckBox>
#include <QDockWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include "viewmanager/NaFigurePartSelHandler.h"
#include "viewmanager/NaPartSelDlg.h"
#include "viewmanager/NaPartSelectCommand.h"
#include "viewmanager/NaSelectionBeforeCommandDlg.h"
#include "viewmanager/NaSelectionBeforeCommandHandler.h"
#include "viewmanager/NaSelectionOptions.h"
#include "document/Na3DViewMaterial.h"
#include "viewmanager/NaToolModes.h"
#include "viewmanager/NaToolPaneHost.h"
#include "common/NaTestPartFigure.h"
#include "viewmanager/VmViewFixture.h"

namespace {

using Bits = std::vector<bool>;

// A figure of n point parts (no drawing needed for the record's logic).
VmPartFigure* pointFigure(int n) {
    // Part i is the single point (i, 0, 0), so the figure has exactly n parts.
    std::vector<std::vector<Na3DPoint>> parts;
    for (int i = 0; i < n; ++i) parts.push_back({Na3DPoint(i, 0, 0)});
    return new VmPartFigure(kFigNurbsCurve, parts);
}

Bits bits(int n, std::initializer_list<int> on) {
    // The indices must lie below n, since operator[] does not check them. An empty list gives a
    // figure with nothing selected.
    Bits b(n, false);
    for (int i : on) b[i] = true;
    return b;
}

TEST(PartSelectCommandTest, ClearingAMostlySelectedFigureUndoesAndRedoesExactly) {
    CTalvixDoc doc;
    auto* f = pointFigure(1000);
    doc.m_figures.push_back(f);
    // The state is written directly and not through the command, so this start is not part of the
    // record.
    for (int i = 0; i < 900; ++i) f->m_state[i] = true;
    const Bits before = f->parts();
    NaPartSelectCommand c(&doc);
    // The first argument is the position of the figure in doc.m_figures.
    ASSERT_TRUE(c.setAllParts(0, false));
    EXPECT_EQ(f->parts(), Bits(1000, false));
    // Undo, redo, undo alternate exactly between the two states.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(c.undo());
        EXPECT_EQ(f->parts(), before);
        ASSERT_TRUE(c.redo());
        EXPECT_EQ(f->parts(), Bits(1000, false));
    }
}

TEST(PartSelectCommandTest, SetAllPartsRecordsEveryStartingMix) {
    // (part count, selected parts, state): each case must undo to the start and redo to all-s.
    struct Case {
        int n;
        std::initializer_list<int> on;
        bool state;
    };
    // The rows have few or many parts selected, for both target states. {10, {1}, true} changes
    // nine parts, {0..6} with true three, {1, 2} with false two and {0..6} with false seven.
    const Case cases[] = {{10, {1}, true},     {10, {0, 1, 2, 3, 4, 5, 6}, true},
                          {10, {1, 2}, false}, {10, {0, 1, 2, 3, 4, 5, 6}, false},
                          {1, {}, true},       {3, {0}, true},
                          {3, {0, 1}, false}};
    for (const Case& k : cases) {
        CTalvixDoc doc;
        auto* f = pointFigure(k.n);
        doc.m_figures.push_back(f);
        f->m_state = bits(k.n, k.on);
        const Bits before = f->parts();
        NaPartSelectCommand c(&doc);
        ASSERT_TRUE(c.setAllParts(0, k.state)) << k.n << " " << k.state;
        EXPECT_EQ(f->parts(), Bits(k.n, k.state));
        // Undo must bring back the mix and not the opposite state: in the first row part 1 stays
        // selected while the other nine are cleared.
        c.undo();
        EXPECT_EQ(f->parts(), before) << k.n << " " << k.state;
        c.redo();
        EXPECT_EQ(f->parts(), Bits(k.n, k.state));
        c.undo();
        EXPECT_EQ(f->parts(), before);
    }
}

TEST(PartSelectCommandTest, NoChangeRecordsNothing) {
    CTalvixDoc doc;
    auto* f = pointFigure(4);
    doc.m_figures.push_back(f);
    doc.m_figures.push_back(new VmQuad(0, 0, 0, 1));  // a kind without parts
    NaPartSelectCommand c(&doc);
    EXPECT_FALSE(c.setAllParts(0, false));  // nothing selected
    f->m_state = Bits(4, true);
    EXPECT_FALSE(c.setAllParts(0, true));  // all already selected
    // Parts 1 and 2 are selected already, so a list of parts that changes nothing is refused as
    // well.
    EXPECT_FALSE(c.setParts(0, true, {1, 2}));
    EXPECT_FALSE(c.setAllParts(1, true));
    EXPECT_FALSE(c.setParts(1, true, {0}));
    EXPECT_FALSE(c.setParts(7, true, {0}));  // no such figure
    // None of the six refused calls may leave an entry behind.
    EXPECT_TRUE(c.empty());
}

TEST(PartSelectCommandTest, SetPartsRecordsOnlyWhatChanged) {
    CTalvixDoc doc;
    auto* f = pointFigure(5);
    doc.m_figures.push_back(f);
    f->m_state = bits(5, {1});
    NaPartSelectCommand c(&doc);
    // Part 1 is selected already, so only 3 and 4 change here. Of {4, 0} in the next call only 4
    // changes, which leaves 1 and 3.
    ASSERT_TRUE(c.setParts(0, true, {1, 3, 4}));
    ASSERT_TRUE(c.setParts(0, false, {4, 0}));
    EXPECT_EQ(f->parts(), bits(5, {1, 3}));
    // One undo takes back both calls, the later one first. In the other order part 4 would be
    // cleared and then selected again.
    c.undo();
    EXPECT_EQ(f->parts(), bits(5, {1}));  // part 1 was selected before and stays so
    c.redo();
    EXPECT_EQ(f->parts(), bits(5, {1, 3}));
}

// ---- the tool in a real view ----

class PartToolTest : public VmViewFixture {
protected:
    // Builds the scene of the tool tests: mesh a at x = -30, mesh b at x = 30 and a curve of two
    // single points at y = 25. They are figures 0, 1 and 2, and the selection wait tests rely on
    // these numbers.
    void SetUp() override {
        VmViewFixture::SetUp();
        // These options are kept outside the dialog and would carry over from one test to the
        // next.
        NaPartSelDlg::storedOnlySelectedFigures() = false;
        NaPartSelDlg::storedFrontSideOnly() = false;
        a = add(makeTwoTriangleMesh(-30, 0, 0, 8));
        b = add(makeTwoTriangleMesh(30, 0, 0, 8));
        curve = add(
            new VmPartFigure(kFigNurbsCurve, {{Na3DPoint(-10, 25, 0)}, {Na3DPoint(10, 25, 0)}}));
        main->setTopView();  // looking down the Z axis: x to the right, y up
        settle();
        // Confirms that the view is set up as expected, because the clicks below are computed from
        // it.
        ASSERT_LT(at(a->centre()).x(), at(b->centre()).x());
    }

    // Appends the figure and marks the scene as changed. A test that adds a figure after SetUp
    // calls settle() before it clicks.
    VmPartFigure* add(VmPartFigure* f) {
        doc.m_figures.push_back(f);
        doc.m_sceneChanged = true;
        return f;
    }

    // Starts the part selection tool and returns its handler, or null if another handler is
    // current, which callers check. Call it only while the tool is off, since a second start ends
    // it.
    NaFigurePartSelHandler* startTool() {
        EXPECT_TRUE(manager->onCommand(33017));
        EXPECT_EQ(manager->getMode(), NaToolModes::kPartSelection);
        return dynamic_cast<NaFigurePartSelHandler*>(manager->currentHandler());
    }

    // Gives the window point over the centre of part e, as the view stands at the moment of the
    // call.
    QPoint partAt(VmPartFigure* f, int e) { return at(f->partCentre(e)); }

    VmPartFigure *a, *b, *curve;
};

TEST_F(PartToolTest, ClickReplacesThePartSelectionAsOneUndoStep) {
    // b and the curve have parts selected before the tool starts, so that the plain click on a has
    // something to clear.
    b->m_state = bits(2, {1});
    curve->m_state = bits(2, {0});
    ASSERT_NE(startTool(), nullptr);
    click(Qt::LeftButton, partAt(a, 0));
    EXPECT_EQ(a->parts(), bits(2, {0}));
    EXPECT_EQ(b->parts(), bits(2, {}));
    EXPECT_EQ(curve->parts(), bits(2, {}));
    // Clearing two figures and selecting in a third is a single entry, so one undo brings all
    // three back.
    ASSERT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"図形の一部分を選択");
    // Undo and redo below run while the tool is still active, so its handler has to allow them.
    EXPECT_TRUE(manager->currentHandler()->allowsHistory());
    doc.OnUndo();
    EXPECT_EQ(a->parts(), bits(2, {}));
    EXPECT_EQ(b->parts(), bits(2, {1}));
    EXPECT_EQ(curve->parts(), bits(2, {0}));
    doc.OnRedo();
    EXPECT_EQ(a->parts(), bits(2, {0}));
    EXPECT_EQ(b->parts(), bits(2, {}));
}

TEST_F(PartToolTest, ShiftAddsRightDeselectsAndNoChangeRegistersNothing) {
    ASSERT_NE(startTool(), nullptr);
    click(Qt::LeftButton, partAt(a, 1));
    click(Qt::LeftButton, partAt(curve, 1), Qt::ShiftModifier);
    EXPECT_EQ(a->parts(), bits(2, {1}));
    EXPECT_EQ(curve->parts(), bits(2, {1}));
    ASSERT_EQ(doc.GetHistoryPosition(), 2);
    // Nothing changes: a shifted click on a selected part, a right click on an unselected one,
    // a click on empty space.
    click(Qt::LeftButton, partAt(a, 1), Qt::ShiftModifier);
    click(Qt::RightButton, partAt(a, 0));
    click(Qt::LeftButton, at(Na3DPoint(0, -30, 0)));
    EXPECT_EQ(doc.GetHistoryPosition(), 2);
    // The click on empty space had no Shift, yet the selection is still there: a click that hits
    // nothing does not clear.
    EXPECT_EQ(a->parts(), bits(2, {1}));
    // This part is selected, so the right click changes something and gets an entry with a name of
    // its own.
    click(Qt::RightButton, partAt(curve, 1));
    EXPECT_EQ(curve->parts(), bits(2, {}));
    ASSERT_EQ(doc.GetHistoryPosition(), 3);
    EXPECT_EQ(historyName(doc, 3), L"図形の部分選択を解除");
    doc.OnUndo();
    EXPECT_EQ(curve->parts(), bits(2, {1}));
}

TEST_F(PartToolTest, ClickTakesTheNearestPartOnly) {
    // A second mesh right above a, nearer the viewer who looks down.
    VmPartFigure* top = add(makeTwoTriangleMesh(-30, 0, 20, 8));
    settle();
    ASSERT_NE(startTool(), nullptr);
    click(Qt::LeftButton, partAt(a, 0));
    // Both meshes lie under the same pixel. The one at z = 20 is taken and the one at z = 0 is
    // left alone.
    EXPECT_EQ(top->parts(), bits(2, {0}));
    EXPECT_EQ(a->parts(), bits(2, {}));
}

TEST_F(PartToolTest, RectangleSelectsTheCoveredPartsOfSeveralFigures) {
    NaFigurePartSelHandler* tool = startTool();
    ASSERT_NE(tool, nullptr);
    // A band across both meshes, crossing the diagonal of each; the curve lies above it.
    const QPoint pa = at(Na3DPoint(-36, 2, 0)), pb = at(Na3DPoint(36, -2, 0));
    // The path has a middle point, so the tool sees the pointer on its way before the release.
    drag(Qt::LeftButton, {pa, QPoint((pa.x() + pb.x()) / 2, pa.y() + 2), pb});
    EXPECT_FALSE(tool->hasRubberBand());
    EXPECT_EQ(a->parts(), bits(2, {0, 1}));
    EXPECT_EQ(b->parts(), bits(2, {0, 1}));
    EXPECT_EQ(curve->parts(), bits(2, {}));
    // Four parts in two figures were selected, and that is still one undo step.
    ASSERT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"図形の一部分を選択");
}

TEST_F(PartToolTest, ShortDragIsAClickAtTheReleasePoint) {
    ASSERT_NE(startTool(), nullptr);
    const QPoint p = partAt(b, 0);
    // The press is 10 pixels left of the part's centre and 1 above it. A box this small still
    // counts as a click, made where the button is released.
    drag(Qt::LeftButton, {p - QPoint(10, 1), p});
    EXPECT_EQ(b->parts(), bits(2, {0}));
    EXPECT_EQ(a->parts(), bits(2, {}));
}

TEST_F(PartToolTest, FrontSideOnlyDropsBackFacingTriangles) {
    // A mesh turned away from the viewer: its triangles face -z.
    VmPartFigure* back = add(makeTwoTriangleMesh(0, -25, 0, 8, false));
    settle();
    for (bool frontOnly : {true, false}) {
        NaFigurePartSelHandler* tool = startTool();
        ASSERT_NE(tool, nullptr);
        // setChecked gives the box a known state; a click would flip whatever was kept from the
        // round before.
        tool->dialog()->frontOnlyCheck->setChecked(frontOnly);
        click(Qt::LeftButton, partAt(back, 0));
        // With the box ticked the first click finds nothing on the mesh turned away, so a alone is
        // selected. Without it, part 0 of that mesh is selected and Shift adds a's part to it.
        click(Qt::LeftButton, partAt(a, 0), Qt::ShiftModifier);
        EXPECT_EQ(back->parts(), frontOnly ? bits(2, {}) : bits(2, {0})) << frontOnly;
        EXPECT_EQ(a->parts(), bits(2, {0})) << frontOnly;  // front-facing: always counts
        manager->onCommand(33017);                         // a second start ends the tool
        EXPECT_EQ(manager->getMode(), 0);
        // Only a needs clearing for the next round: the mesh turned away gets selected in the last
        // round and not before.
        a->m_state = bits(2, {});
    }
}

TEST_F(PartToolTest, OnlySelectedFiguresSparesTheOthers) {
    // b is the one selected figure; a and the curve are not selected as figures.
    b->setSelected(true);
    curve->m_state = bits(2, {0});
    NaFigurePartSelHandler* tool = startTool();
    ASSERT_NE(tool, nullptr);
    tool->dialog()->onlySelectedCheck->click();
    // The nearest part belongs to an unselected figure: nothing is selected.
    click(Qt::LeftButton, partAt(a, 0));
    EXPECT_EQ(a->parts(), bits(2, {}));
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    // A click on the selected figure clears only selected figures' parts.
    click(Qt::LeftButton, partAt(b, 1));
    EXPECT_EQ(b->parts(), bits(2, {1}));
    // A plain click would normally clear the curve too. It keeps part 0 because the curve is not a
    // selected figure.
    EXPECT_EQ(curve->parts(), bits(2, {0}));
}

TEST_F(PartToolTest, HiddenFiguresKeepTheirPartsAndGetNoPickObjects) {
    VmPartFigure* hidden = add(makeTwoTriangleMesh(-30, 0, 20, 8));
    hidden->m_state = bits(2, {1});
    // Hidden before settle(), so the scene is brought up to date without this mesh, which lies
    // right above a.
    hidden->m_shown = false;
    settle();
    ASSERT_NE(startTool(), nullptr);
    click(Qt::LeftButton, partAt(a, 0));
    EXPECT_EQ(a->parts(), bits(2, {0}));  // the hidden mesh above does not hide a
    // The plain click clears the parts of shown figures but leaves those of a hidden one.
    EXPECT_EQ(hidden->parts(), bits(2, {1}));
}

TEST_F(PartToolTest, ClearingIsUndoableEvenWhenTheFigureRefusesTheSelection) {
    b->m_state = bits(2, {0, 1});
    // a will not take the selection, so clearing b is all the click achieves, and the entry is
    // named after the clearing.
    a->refuseSelection = true;
    ASSERT_NE(startTool(), nullptr);
    click(Qt::LeftButton, partAt(a, 0));
    EXPECT_EQ(b->parts(), bits(2, {}));
    ASSERT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"図形の部分選択を解除");
    doc.OnUndo();
    EXPECT_EQ(b->parts(), bits(2, {0, 1}));
}

TEST_F(PartToolTest, DialogOptionsLastUntilTheNextUse) {
    NaFigurePartSelHandler* tool = startTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->dialog()->isVisible());
    EXPECT_FALSE(tool->dialog()->onlySelectedCheck->isChecked());
    EXPECT_FALSE(tool->dialog()->frontOnlyCheck->isChecked());
    tool->dialog()->frontOnlyCheck->click();
    EXPECT_TRUE(tool->dialog()->frontSideOnly());
    // This ends the tool, so the handler is fetched again below and the old pointer is not used
    // any more.
    manager->setMode(0);
    tool = startTool();
    ASSERT_NE(tool, nullptr);
    // The new dialog takes over the box ticked in the previous use, while the other option stays
    // off.
    EXPECT_TRUE(tool->dialog()->frontOnlyCheck->isChecked());
    EXPECT_FALSE(tool->dialog()->onlySelectedCheck->isChecked());
}

TEST_F(PartToolTest, ClearAllCommandClearsShownFiguresAsOneStep) {
    // Nothing selected: nothing registered.
    EXPECT_TRUE(manager->onCommand(33018));
    // The command reports that it was handled even with nothing to clear, but leaves no entry.
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    a->m_state = bits(2, {0});
    curve->m_state = bits(2, {0, 1});
    VmPartFigure* hidden = add(makeTwoTriangleMesh(0, -25, 0, 8));
    hidden->m_state = bits(2, {1});
    hidden->m_shown = false;
    EXPECT_TRUE(manager->onCommand(33018));
    EXPECT_EQ(a->parts(), bits(2, {}));
    EXPECT_EQ(curve->parts(), bits(2, {}));
    EXPECT_EQ(hidden->parts(), bits(2, {1}));
    // Three parts in two figures are cleared as one step; the hidden figure is not touched.
    ASSERT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"部分選択をすべて解除");
    doc.OnUndo();
    EXPECT_EQ(a->parts(), bits(2, {0}));
    EXPECT_EQ(curve->parts(), bits(2, {0, 1}));
}

// Real docking panes in a main window; the list panes record the entries they are told to show.
class ListPaneHost : public NaToolPaneHost {
public:
    // Creates nine docks as children of the window, so they are destroyed with it. Pane numbers
    // are used as indices without a check and must lie between 0 and 8.
    ListPaneHost() {
        for (int i = 0; i < 9; ++i) {
            docks[i] = new QDockWidget(QString::number(i), &window);
            window.addDockWidget(Qt::RightDockWidgetArea, docks[i]);
            // Hidden explicitly, so that showing the window does not bring the dock up as well.
            docks[i]->hide();
        }
        window.show();
    }
    // A dock counts as visible only while its window is shown too, which is why the constructor
    // shows the window.
    bool isToolPaneVisible(int i) override { return docks[i]->isVisible(); }
    void setToolPaneVisible(int i, bool v) override { docks[i]->setVisible(v); }
    void refreshToolPane(int) override {}
    void stopAnimationPlayback() override {}
    void selectMaterialEntry(int index) override { materialEntries.push_back(index); }
    QMainWindow window;
    QDockWidget* docks[9];
    // The entries in the order they were asked for; -1 means that no single material is to be
    // shown.
    std::vector<int> materialEntries;
};

TEST_F(PartToolTest, MaterialListFollowsThePartSelectedFigures) {
    Na3DViewMaterial red(L"red"), blue(L"blue");
    // Appended after the document's own materials, which it owns.
    const int blueIndex = static_cast<int>(doc.m_materials.size()) + 1;
    doc.m_materials.push_back(&red);
    doc.m_materials.push_back(&blue);
    a->setMaterial(&blue);
    b->setMaterial(&red);
    curve->setMaterial(&blue);
    ListPaneHost host;
    manager->setToolPaneHost(&host);
    manager->showToolPane(5, true);
    ASSERT_NE(startTool(), nullptr);
    click(Qt::LeftButton, partAt(a, 0));                         // blue alone
    click(Qt::LeftButton, partAt(curve, 0), Qt::ShiftModifier);  // still blue alone
    click(Qt::LeftButton, partAt(b, 0), Qt::ShiftModifier);      // blue and red
    manager->onCommand(33018);                                   // nothing part-selected
    // Four actions give exactly four entries, so starting the tool adds none. Two different
    // materials and no selection at all both give -1.
    EXPECT_EQ(host.materialEntries, (std::vector<int>{blueIndex, blueIndex, -1, -1}));
    // The tool is ended and the host detached while the host still exists, since it is a local
    // object.
    manager->setMode(0);
    manager->setToolPaneHost(nullptr);
    // red and blue are local objects and must leave the document's list before it deletes its
    // materials. The figures must not keep pointing at them either.
    doc.m_materials.resize(doc.m_materials.size() - 2);
    for (Na3DViewFigureBase* f : doc.m_figures) f->setMaterial(nullptr);
}

// ---- part picking in the selection wait ----

class PartWaitTest : public PartToolTest {
protected:
    void SetUp() override {
        PartToolTest::SetUp();
        // part() refers to options that last beyond one wait, so each test starts from the
        // defaults.
        NaSelectionOptions::part() = NaSelectionOptions();
    }

    NaSelectionBeforeCommandHandler* waitTool() {
        return dynamic_cast<NaSelectionBeforeCommandHandler*>(manager->currentHandler());
    }

    // Runs a selection wait and carries out during inside it. waitForSelection returns only when
    // the wait ends, so the steps are queued on a zero timer beforehand and run from the wait's
    // own event loop. The locals that during refers to stay alive for that time.
    bool waitWith(std::vector<int>& out, const NaSelectionRequest& request,
                  std::function<void()> during) {
        QTimer::singleShot(0, manager, [this, during] {
            ASSERT_NE(waitTool(), nullptr);
            during();
            // A disabled OK would leave the loop running: end the wait so the failure shows.
            if (manager->isWaitingForSelection()) {
                ADD_FAILURE() << "the wait did not end";
                waitTool()->finish(1);
            }
        });
        return manager->waitForSelection(out, request);
    }

    // Asks for parts of triangle meshes only and refuses whole figures, so a and b can answer the
    // request and the curve cannot.
    static NaSelectionRequest meshPartRequest() {
        NaSelectionRequest r;
        r.commandId = 32814;
        r.partTypes = {kFigTriangleMesh};
        r.acceptWhole = false;
        r.acceptPart = true;
        return r;
    }
};

TEST_F(PartWaitTest, OkReturnsTheFiguresWhosePartsWereChosen) {
    std::vector<int> out;
    // Each flag starts as the opposite of what is expected, so a callback that never ran makes the
    // test fail.
    bool okBefore = true, okAfterCurve = true, okAfter = false;
    const bool r = waitWith(out, meshPartRequest(), [&] {
        auto* dlg = waitTool()->partDialog();
        okBefore = dlg->okButton->isEnabled();
        // The curve is not a type the request takes: its parts are not picked.
        click(Qt::LeftButton, partAt(curve, 0));
        okAfterCurve = dlg->okButton->isEnabled();
        click(Qt::LeftButton, partAt(b, 1));
        okAfter = dlg->okButton->isEnabled();
        dlg->okButton->click();
    });
    EXPECT_TRUE(r);
    // The result holds figure positions and not part numbers: 1 stands for b.
    EXPECT_EQ(out, std::vector<int>{1});
    EXPECT_FALSE(okBefore);
    EXPECT_FALSE(okAfterCurve);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(curve->parts(), bits(2, {}));
    EXPECT_EQ(b->parts(), bits(2, {1}));
    // The click on the curve left no entry; the pick on b is the only one.
    ASSERT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"図形の一部分を選択");
    manager->endTransientTool();
}

TEST_F(PartWaitTest, CancelLeavesTheDocumentAsItWas) {
    // A part selection of a kind the request does not take: the wait clears it first, then a
    // new pick, then Cancel.
    curve->m_state = bits(2, {0});
    // Filled beforehand, so that emptying the list on Cancel can be seen.
    std::vector<int> out{5};
    Bits aDuring, curveDuring;
    int positionDuring = -1;
    const bool r = waitWith(out, meshPartRequest(), [&] {
        // The state is copied before the first click and shows what the wait itself did on
        // starting.
        aDuring = a->parts();
        curveDuring = curve->parts();
        positionDuring = doc.GetHistoryPosition();
        click(Qt::LeftButton, partAt(b, 0));
        waitTool()->partDialog()->cancelButton->click();
    });
    EXPECT_FALSE(r);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(aDuring, bits(2, {}));
    EXPECT_EQ(curveDuring, bits(2, {}));
    // The clearing of the curve was already registered as a step when the wait began.
    EXPECT_EQ(positionDuring, 1);
    // The position is back at 0, but the undone entry is still in the list and can be read by its
    // number.
    EXPECT_EQ(historyName(doc, 1), L"図形の部分選択を解除");
    EXPECT_EQ(a->parts(), bits(2, {}));
    EXPECT_EQ(b->parts(), bits(2, {}));
    // Cancel takes back the pick on b and also the clearing made at the start, so the curve has
    // its part again.
    EXPECT_EQ(curve->parts(), bits(2, {0}));
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    manager->endTransientTool();
}

TEST_F(PartWaitTest, RightClickDeselectsWithinTheWait) {
    std::vector<int> out;
    const bool r = waitWith(out, meshPartRequest(), [&] {
        click(Qt::LeftButton, partAt(a, 0));
        click(Qt::LeftButton, partAt(a, 1), Qt::ShiftModifier);
        // The selection goes from {0} to {0, 1} and then to {1}. One part of a remains, so OK can
        // still be pressed and returns figure 0.
        click(Qt::RightButton, partAt(a, 0));
        waitTool()->partDialog()->okButton->click();
    });
    EXPECT_TRUE(r);
    EXPECT_EQ(out, std::vector<int>{0});
    EXPECT_EQ(a->parts(), bits(2, {1}));
    EXPECT_EQ(historyName(doc, doc.GetHistoryPosition()), L"図形の部分選択を解除");
    manager->endTransientTool();
}

}  // namespace
