/*
 * Drives a multi-selection tree with simulated mouse and key input and checks which items it
 * reports as selected. A fixture builds and shows a fresh tree for each test; clicks are aimed at
 * item rectangles, and the selection is read back through getSelectedItems. The expected lists run
 * in display order from top to bottom, not in click order, so the comparisons depend on order as
 * well as content.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/NaMultiSelTreeCtrl.h"

namespace {

// A tree of: A, B (with children B1, B2, collapsed), C, D, E.
struct TreeFixture : ::testing::Test {
    NaMultiSelTreeCtrl tree;
    // Owned by the tree through their parents, so the fixture never deletes them.
    QTreeWidgetItem *a, *b, *b1, *b2, *c, *d, *e;

    void SetUp() override {
        a = new QTreeWidgetItem(&tree, {QStringLiteral("A")});
        b = new QTreeWidgetItem(&tree, {QStringLiteral("B")});
        b1 = new QTreeWidgetItem(b, {QStringLiteral("B1")});
        b2 = new QTreeWidgetItem(b, {QStringLiteral("B2")});
        c = new QTreeWidgetItem(&tree, {QStringLiteral("C")});
        d = new QTreeWidgetItem(&tree, {QStringLiteral("D")});
        e = new QTreeWidgetItem(&tree, {QStringLiteral("E")});
        tree.resize(200, 300);
        tree.show();
        // The clicks need laid-out rows; a failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // In viewport coordinates, so clicks go to the viewport. The item must not lie under a
    // collapsed parent, where its rectangle is empty.
    QPoint at(QTreeWidgetItem* item) { return tree.visualItemRect(item).center(); }
    void click(QTreeWidgetItem* item, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, mods, at(item));
    }
    std::vector<QTreeWidgetItem*> selected() {
        std::vector<QTreeWidgetItem*> out;
        tree.getSelectedItems(out);
        return out;
    }
    using Items = std::vector<QTreeWidgetItem*>;
};

}  // namespace

TEST_F(TreeFixture, PlainCtrlAndShiftClicks) {
    QSignalSpy changed(&tree, &NaMultiSelTreeCtrl::selectionChangedCommand);
    click(a);
    EXPECT_EQ(selected(), Items{a});
    click(c);
    EXPECT_EQ(selected(), Items{c});
    // A lower bound: each click must signal, but may do so more than once.
    EXPECT_GE(changed.count(), 2);

    click(e, Qt::ControlModifier);
    EXPECT_EQ(selected(), (Items{c, e}));
    click(c, Qt::ControlModifier);  // deselects only that item
    EXPECT_EQ(selected(), Items{e});
    // The point must lie below the last row, E, in the 300-pixel-high tree.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 290));
    EXPECT_EQ(selected(), Items{e});  // Ctrl on empty space: nothing

    click(b);
    click(d, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (Items{b, c, d}));
    click(a, Qt::ShiftModifier);  // same anchor, the other way
    EXPECT_EQ(selected(), (Items{a, b}));
    // Shift on empty space: from the anchor to the last visible item.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 290));
    // The anchor is still B, so A drops out again.
    EXPECT_EQ(selected(), (Items{b, c, d, e}));
}

TEST_F(TreeFixture, ExpandingKeepsTheSelectionAndCollapsedItemsAreNotReported) {
    click(a);
    click(c, Qt::ControlModifier);
    const QRect r = tree.visualItemRect(b);
    // Half an indentation left of B's rectangle is its expander; clicking there must not select B.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(r.left() - tree.indentation() / 2, r.center().y()));
    ASSERT_TRUE(b->isExpanded());
    EXPECT_EQ(selected(), (Items{a, c}));  // B1 and B2 appear unselected

    click(b1, Qt::ControlModifier);
    EXPECT_EQ(selected(), (Items{a, b1, c}));
    b->setExpanded(false);
    EXPECT_EQ(selected(), (Items{a, c}));
    // Collapsing only leaves B1 out of the report; its own selected bit stays set.
    EXPECT_TRUE(NaMultiSelTreeCtrl::isSelectedBit(b1));
}

TEST_F(TreeFixture, ShiftArrowsGrowAndShrinkTheSelection) {
    click(a);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&tree, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (Items{a, b, c, d}));
    QTest::keyClick(&tree, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (Items{a, b, c}));
    // A plain arrow starts over from the caret.
    QTest::keyClick(&tree, Qt::Key_Down);
    // Shift+Up left the caret on C, so Down lands on D.
    EXPECT_EQ(selected(), Items{d});
    EXPECT_EQ(tree.shiftAnchor(), nullptr);
}
