// The part dialogs and their steps: the reference property dialog with mixed values and bone
// references, the part list (rename, delete with every reference), part replacement (boxes,
// undo and redo, a part that would show itself), the replace dialog, and changes refused for
// what the parts would expand to.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaInputStringDlg.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaCommandComposite.h"
#include "document/NaPartNesting.h"
#include "figures/NaAppSession.h"
#include "fileio/PartTreeFiles.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "groups/JointTestSupport.h"
#include "groups/NaPartActions.h"
#include "groups/ui/NaPartDialogs.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// A document with parts made of point figures and references to them.
struct Parts {
    // Parts are appended, so the order of these calls gives the index that replacePart and the
    // part list work with: the first part added is 0.
    Na3DViewFigureBlock* addPart(const std::wstring& name, std::vector<Na3DPoint> points) {
        auto* part = new Na3DViewFigureBlock();
        part->m_name = name;
        part->setFigures({new TestFigure(std::move(points))}, false);
        doc.m_parts.push_back(part);
        return part;
    }
    // The reference goes to the end of the document's figures, and its position there is the index
    // replacePart takes for a source figure. With no turn and a scale of 1, its box is the part's
    // box moved by `x`: a point at 1 placed at 10 ends at 11.
    Na3DViewBlockRef* addReference(Na3DViewFigureBlock* part, double x = 0) {
        auto* r = new Na3DViewBlockRef;
        r->setGeometry(new NaBlockRef(part));
        r->blockRef()->setTransformParams(x, 0, 0, 0, 0, 0, 1, 1, 1);
        doc.m_figures.push_back(r);
        return r;
    }
    std::wstring lastStep() const {
        std::wstring name;
        if (doc.m_historyIndex >= 0) doc.m_history[doc.m_historyIndex]->getName(name);
        return name;
    }
    // Deletes its nodes and figures when the struct goes, so a test that puts a figure into a node
    // has to call releaseMembers before it returns.
    CTalvixDoc doc;
};

// The call fills all six limits; the tests place everything along x, so the largest x alone shows
// whether a box was refreshed.
double boxMaxX(Na3DViewFigureBase* f) {
    double mx, my, mz, nx, ny, nz;
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    return mx;
}

TEST(Parts, ScalesNearZeroKeepAnInverse) {
    // A scale of zero could not be inverted, so anything closer to zero than 0.0001 moves out to
    // that size. The sign is kept (-0.00005 gives -0.0001), zero itself goes to the positive side,
    // and values on or beyond the bound come back as given.
    const std::pair<float, float> cases[] = {
        {0.00005f, 0.0001f}, {-0.00005f, -0.0001f}, {0, 0.0001f}, {2, 2}, {-0.0001f, -0.0001f}};
    for (auto [given, kept] : cases) EXPECT_EQ(NaPartActions::clampScale(given), kept) << given;
}

TEST(Parts, PropertyDialogLeavesMixedValuesAlone) {
    Parts p;
    Na3DViewFigureBlock* a = p.addPart(L"a", {Na3DPoint(1, 0, 0)});
    Na3DViewFigureBlock* b = p.addPart(L"b", {Na3DPoint(2, 0, 0)});
    Na3DViewBlockRef* ra = p.addReference(a, 0);
    Na3DViewBlockRef* rb = p.addReference(b, 0.00001);
    // The call sets the whole placement at once, so x is given again along with the y of 5 that
    // makes the two references differ.
    rb->blockRef()->setTransformParams(0.00001, 5, 0, 0, 0, 0, 1, 1, 1);

    NaBlockRefPropertyDlg dialog({ra, rb}, &p.doc);
    auto* part = qobject_cast<QComboBox*>(dialog.control(1928));
    ASSERT_NE(part, nullptr);
    // The references place different parts, so no row is current; this is what later lets each one
    // keep its own part.
    EXPECT_EQ(part->currentIndex(), -1);
    // x differs by less than the tolerance: not mixed; y differs: left empty.
    EXPECT_FALSE(dialog.values().mixed[0]);
    EXPECT_TRUE(dialog.values().mixed[1]);
    auto* y = qobject_cast<QLineEdit*>(dialog.control(1171));
    EXPECT_TRUE(y->text().isEmpty());
    auto* z = qobject_cast<QLineEdit*>(dialog.control(1172));
    // Both references have z = 0, so the field already holds text; selecting it makes the typed 7
    // replace that text instead of joining it.
    z->selectAll();
    QTest::keyClicks(z, QStringLiteral("7"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    // The values are applied at once and recorded in this local composite, which is undone
    // directly below; the document's history takes no part.
    NaCommandComposite step(L"属性");
    NaPartActions::applyRefValues(p.doc, {ra, rb}, dialog.values(), &step);
    EXPECT_EQ(ra->getBlock(), a);
    EXPECT_EQ(rb->getBlock(), b);
    // x passed as a shared value, so 0 is written to both and the second loses its 0.00001. y was
    // mixed, so 0 and 5 both survive.
    EXPECT_EQ(rb->blockRef()->m_position[0], 0);
    EXPECT_EQ(ra->blockRef()->m_position[1], 0);
    EXPECT_EQ(rb->blockRef()->m_position[1], 5);
    EXPECT_EQ(ra->blockRef()->m_position[2], 7);
    EXPECT_EQ(rb->blockRef()->m_position[2], 7);
    step.undo();
    // Compared exactly: undo has to bring back the stored number, not the shared one the dialog
    // showed.
    EXPECT_EQ(rb->blockRef()->m_position[0], 0.00001);
    EXPECT_EQ(rb->blockRef()->m_position[2], 0);
}

TEST(Parts, BoneReferencesArePlacedByTheirBone) {
    Parts p;
    Na3DViewBlockRef* r = p.addReference(p.addPart(L"a", {Na3DPoint(1, 0, 0)}));
    // The last value, `true`, is what makes this node a bone; the others are the defaults of
    // JointSpec written out.
    auto* bone = makeJoint(p.doc, L"bone", {2, {}, {1, 0, 0}, {0, 0, 1}, true});
    bone->addFigure(r, false);
    NaBlockRefPropertyDlg dialog({r}, &p.doc);
    // These fields would place the reference by hand, which its bone does instead. The choice of
    // part, 1928, stays open because it does not move anything.
    for (int id : {1170, 1171, 1172, 1181, 1183, 1184, 1370, 1371, 1373})
        EXPECT_FALSE(dialog.control(id)->isEnabled()) << id;
    EXPECT_TRUE(dialog.control(1928)->isEnabled());
    EXPECT_TRUE(dialog.control(1922)->isEnabled());
    // The reference is now in the node as well as in the document's figures, so the node has to
    // let go of it before `p` is destroyed.
    releaseMembers(p.doc);
}

TEST(Parts, PartListRenamesInPlaceAndDeletesEveryReferenceInOneStep) {
    Parts p;
    // Added first, so it is row 0 of the list and index 0 of the document's parts.
    Na3DViewFigureBlock* a = p.addPart(L"a", {Na3DPoint(1, 0, 0)});
    Na3DViewFigureBlock* holder = p.addPart(L"holder", {Na3DPoint(0, 0, 0)});
    auto* nested = new Na3DViewBlockRef;
    nested->setGeometry(new NaBlockRef(a));
    // Placed after the holder's own point figure, at index 1; undo is checked to return it to that
    // very place.
    holder->m_figures.push_back(nested);
    auto* plain = new TestFigure();
    p.doc.m_figures.push_back(plain);
    Na3DViewBlockRef* first = p.addReference(a, 1);
    Na3DViewBlockRef* second = p.addReference(a, 2);
    Na3DViewManager manager;
    manager.setDocument(&p.doc);
    QStringList messages;
    // Any message box is answered with OK and its text collected, so the test cannot hang on one
    // and can show at the end that none came up.
    auto old = naSetMessageBoxHook([&](const NaMessageRequest& m) {
        messages.append(m.text);
        return QMessageBox::Ok;
    });

    NaBlockTableDlg table(&manager);
    ASSERT_EQ(table.list()->count(), 2);
    table.list()->item(0)->setSelected(true);
    // Set before the click, because the click opens the dialog this function has to fill in and
    // close.
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* input = qobject_cast<NaInputStringDlg*>(d);
        ASSERT_NE(input, nullptr);
        QLineEdit* edit = input->edit();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("arm"));
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    QTest::mouseClick(table.button(QStringLiteral("名前変更")), Qt::LeftButton);
    EXPECT_EQ(a->m_name, L"arm");
    EXPECT_EQ(table.list()->item(0)->text(), QStringLiteral("arm"));
    // The delete below relies on this selection: no line selects the row again after the rename,
    // the undo or the redo.
    EXPECT_TRUE(table.list()->item(0)->isSelected());
    EXPECT_EQ(p.lastStep(), L"パーツ名の変更");
    p.doc.OnUndo();
    EXPECT_EQ(a->m_name, L"a");
    p.doc.OnRedo();

    // One step takes out the part, its two references in the document and the one inside `holder`.
    // The single undo that follows has to restore all of them in their old order.
    QTest::mouseClick(table.button(QStringLiteral("削除")), Qt::LeftButton);
    EXPECT_EQ(p.doc.m_parts, (std::vector<Na3DViewFigureBlock*>{holder}));
    EXPECT_EQ(p.doc.m_figures, (std::vector<Na3DViewFigureBase*>{plain}));
    EXPECT_EQ(holder->m_figures.size(), 1u);
    EXPECT_EQ(table.list()->count(), 1);
    EXPECT_EQ(p.lastStep(), L"パーツの削除");
    p.doc.OnUndo();
    EXPECT_EQ(p.doc.m_parts, (std::vector<Na3DViewFigureBlock*>{a, holder}));
    EXPECT_EQ(p.doc.m_figures, (std::vector<Na3DViewFigureBase*>{plain, first, second}));
    ASSERT_EQ(holder->m_figures.size(), 2u);
    EXPECT_EQ(holder->m_figures[1], nested);
    EXPECT_TRUE(messages.isEmpty());
    // The hook outlives this test and the function set above refers to the local `messages`, so
    // the earlier one has to go back.
    naSetMessageBoxHook(old);
}

TEST(Parts, ReplacingRefreshesReferencesAndRefusesAPartThatShowsItself) {
    Parts p;
    Na3DViewFigureBlock* a = p.addPart(L"a", {Na3DPoint(1, 0, 0)});
    Na3DViewFigureBlock* outer = p.addPart(L"outer", {Na3DPoint(0, 0, 0)});
    auto* inner = new Na3DViewBlockRef;
    inner->setGeometry(new NaBlockRef(a));
    outer->m_figures.push_back(inner);
    Na3DViewBlockRef* r = p.addReference(a, 10);
    auto* wide = new TestFigure({Na3DPoint(5, 0, 0), Na3DPoint(9, 0, 0)});
    p.doc.m_figures.push_back(wide);
    Na3DViewFigureBase* const* before = a->m_figures.data();
    // The pointer is kept so that the check after undo proves the same object returned, not an
    // equal copy.
    Na3DViewFigureBase* oldFigure = before[0];
    EXPECT_NEAR(boxMaxX(r), 11, 1e-9);

    // The new figures relative to the base point (5, 0, 0).
    EXPECT_EQ(NaPartActions::replacePart(p.doc, 0, {1}, Na3DPoint(5, 0, 0)), L"");
    EXPECT_EQ(p.lastStep(), L"パーツの置き換え");
    // The wide figure ends at x = 9; less the base point's 5 that is 4 inside the part, and the
    // reference at 10 carries it to 14.
    EXPECT_NEAR(boxMaxX(r), 14, 1e-9);
    EXPECT_EQ(std::count(p.doc.m_figures.begin(), p.doc.m_figures.end(), wide), 1);
    p.doc.OnUndo();
    ASSERT_EQ(a->m_figures.size(), 1u);
    EXPECT_EQ(a->m_figures[0], oldFigure);
    EXPECT_NEAR(boxMaxX(r), 11, 1e-9);
    p.doc.OnRedo();
    EXPECT_NEAR(boxMaxX(r), 14, 1e-9);

    // A reference to `outer` shows `a` through it: it cannot become one of `a`'s figures.
    Na3DViewBlockRef* showsA = p.addReference(outer);
    const size_t steps = p.doc.m_history.size();
    const int index = static_cast<int>(p.doc.m_figures.size()) - 1;
    // replacePart returns an empty string when it has done the work and a message when it refuses,
    // so text here means refusal; the step count below shows that nothing was filed.
    EXPECT_FALSE(NaPartActions::replacePart(p.doc, 0, {index}, Na3DPoint()).empty());
    EXPECT_EQ(p.doc.m_history.size(), steps);
    // `outer` itself may take a reference to `a`.
    EXPECT_EQ(NaPartActions::replacePart(p.doc, 1, {0}, Na3DPoint()), L"");
    (void)showsA;
}

TEST(Parts, ChangingAPartRefreshesTheBoxOfEveryPartThatPlacesItAtAnyDepth) {
    Parts p;
    // `middle` places `a` at x + 10, `outer` places `middle` at x + 100, and the document
    // places `outer`.
    auto nest = [](Na3DViewFigureBlock* into, Na3DViewFigureBlock* part, double x) {
        auto* r = new Na3DViewBlockRef;
        r->setGeometry(new NaBlockRef(part));
        r->blockRef()->setTransformParams(x, 0, 0, 0, 0, 0, 1, 1, 1);
        // setFigures takes the complete list, so the figures the part already has are copied and
        // passed again with the new reference at the end.
        std::vector<Na3DViewFigureBase*> figures = into->m_figures;
        figures.push_back(r);
        into->setFigures(figures, false);
    };
    Na3DViewFigureBlock* a = p.addPart(L"a", {Na3DPoint(1, 0, 0)});
    Na3DViewFigureBlock* middle = p.addPart(L"middle", {Na3DPoint(0, 0, 0)});
    nest(middle, a, 10);
    Na3DViewFigureBlock* outer = p.addPart(L"outer", {Na3DPoint(0, 0, 0)});
    nest(outer, middle, 100);
    Na3DViewBlockRef* r = p.addReference(outer);
    // Index 1 in the document's figures, after the reference to `outer`; this is the figure the
    // replacement takes.
    auto* wide = new TestFigure({Na3DPoint(0, 0, 0), Na3DPoint(5, 0, 0)});
    p.doc.m_figures.push_back(wide);
    // The offsets add up through the levels: 100 + 10 + 1 = 111. With the wider figure's end at 5
    // the same sum gives 115.
    EXPECT_NEAR(boxMaxX(r), 111, 1e-9);

    // `a` made of the wider figure: every part above it widens, and the reference with them.
    EXPECT_EQ(NaPartActions::replacePart(p.doc, 0, {1}, Na3DPoint()), L"");
    EXPECT_NEAR(boxMaxX(r), 115, 1e-9);
    // The document's reference sits at x = 0, so the part's own stored box must show the same
    // limit as the reference.
    EXPECT_NEAR(outer->m_boxMax[0], 115, 1e-9);
    p.doc.OnUndo();
    EXPECT_NEAR(boxMaxX(r), 111, 1e-9);
    p.doc.OnRedo();
    EXPECT_NEAR(boxMaxX(r), 115, 1e-9);

    // Erasing `a` takes its reference out of `middle`: what places `middle` narrows.
    NaPartActions::deleteParts(p.doc, {a});
    // Without `a`, `middle` still has its own point at 0, which `outer` places at 100.
    EXPECT_NEAR(boxMaxX(r), 100, 1e-9);
    p.doc.OnUndo();
    // The deletion alone is undone, so the replacement still holds and the limit is 115, not the
    // first 111.
    EXPECT_NEAR(boxMaxX(r), 115, 1e-9);
    p.doc.OnRedo();
    EXPECT_NEAR(boxMaxX(r), 100, 1e-9);
}

TEST(Parts, ReplaceDialogKeepsTheChosenPartWhenTheBasePointChanges) {
    Parts p;
    for (const wchar_t* n : {L"p1", L"p2", L"p3"}) p.addPart(n, {Na3DPoint()});
    // The point given here is the one the dialog must return once the figure centre button has
    // been pressed.
    NaReplaceBlockDlg dialog(&p.doc, Na3DPoint(1, 2, 3));
    dialog.show();
    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) ok = b;
    ASSERT_NE(ok, nullptr);
    // No part is chosen yet, so there is nothing OK could replace.
    EXPECT_FALSE(ok->isEnabled());
    dialog.list()->setCurrentRow(2);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(NaAppSession::clickButton(&dialog, QStringLiteral("図形中心")));
    // Changing the base point must not clear or move the choice: row 2, the third part, is still
    // current.
    EXPECT_EQ(dialog.chosenPart(), 2);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.basePoint(), Na3DPoint(1, 2, 3));
}

// A part placing 4,111,110 triangle figures through parts inside parts: two references to it are
// within the bound on what parts expand to, three are not. Changing references over to it, and
// making a part that references place into one that places it, are refused and change nothing.
TEST(Parts, ChangesThatWouldTakeTheDocumentPastTheBoundAreRefused) {
    Parts p;
    Na3DViewFigureBlock* small = p.addPart(L"small", {Na3DPoint(1, 0, 0)});
    Na3DViewFigureBlock* heavy = part_tree::addParts(p.doc, 6, 10, 3, part_tree::triangleLeaf);
    // Six levels of ten references over a part of three figures, where a reference counts one more
    // than the part it places: 10 x (3 + 1) = 40, then 410, 4110, 41110, 411110 and 4111110.
    ASSERT_EQ(heavy->m_expandedWork, 4111110u);
    Na3DViewBlockRef* ra = p.addReference(small, 0);
    Na3DViewBlockRef* rb = p.addReference(small, 5);
    Na3DViewBlockRef* rc = p.addReference(small, 10);

    NaPartActions::RefValues v = NaPartActions::refValues(p.doc, {ra, rb, rc});
    // addParts leaves the part that places all the others at the end of the list, so the last
    // index is `heavy`. The other values stay as read, and the differing x positions count as
    // mixed.
    v.part = static_cast<int>(p.doc.m_parts.size()) - 1;
    NaCommandComposite all(L"属性");
    EXPECT_EQ(NaPartActions::applyRefValues(p.doc, {ra, rb, rc}, v, &all),
              naEditExpandsTooMuchMessage());
    // The bound is checked before the first reference is changed: the composite stays empty and
    // there is nothing to take back.
    EXPECT_EQ(all.childCount(), 0u);
    for (Na3DViewBlockRef* r : {ra, rb, rc}) EXPECT_EQ(r->getBlock(), small);
    NaCommandComposite two(L"属性");
    // Two references come to about 8.2 million, where three would have been about 12.3 million.
    EXPECT_EQ(NaPartActions::applyRefValues(p.doc, {ra, rb}, v, &two), L"");
    EXPECT_EQ(rb->getBlock(), heavy);
    // All three references have to place `small` again for the refusal that follows.
    two.undo();
    ASSERT_EQ(rb->getBlock(), small);

    // `small` made of a reference to `heavy`: the three references to it would place it.
    Na3DViewBlockRef* source = p.addReference(heavy, 20);
    source->setDisplayMode(Na3DViewBlockRef::kDrawBoxOnly);
    Na3DViewFigureBase* const before = small->m_figures.front();
    const size_t steps = p.doc.m_history.size();
    EXPECT_EQ(NaPartActions::replacePart(p.doc, 0, {3}, Na3DPoint()),
              naEditExpandsTooMuchMessage());
    ASSERT_EQ(small->m_figures.size(), 1u);
    EXPECT_EQ(small->m_figures.front(), before);
    // The stored count is still that of the single point figure, so the refused change left no
    // trace in the part's totals either.
    EXPECT_EQ(small->m_expandedWork, 1u);
    EXPECT_NEAR(boxMaxX(rc), 11, 1e-9);
    EXPECT_EQ(p.doc.m_history.size(), steps);
    // With one reference to `small` left, it may.
    for (Na3DViewBlockRef* r : {rb, rc}) {
        // Taken out of the list before it is deleted, so the document keeps no pointer to a dead
        // figure. This bypasses the history, and no undo follows it in this test.
        p.doc.m_figures.erase(std::find(p.doc.m_figures.begin(), p.doc.m_figures.end(), r));
        delete r;
    }
    // `ra` and `source` are the figures left, so `source` has moved from index 3 to index 1.
    EXPECT_EQ(NaPartActions::replacePart(p.doc, 0, {1}, Na3DPoint()), L"");
    // The part now consists of one reference to `heavy`: everything `heavy` expands to, plus one
    // for the reference itself.
    EXPECT_EQ(small->m_expandedWork, heavy->m_expandedWork + 1);
}

}  // namespace
