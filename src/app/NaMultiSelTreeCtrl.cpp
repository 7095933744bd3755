/*
 * Keeps a multiple selection as a flag in each item's data and turns mouse and keyboard input into
 * changes of those flags. The view's current item serves as the caret, and `shiftAnchor_` holds
 * the fixed end of a Shift range until another kind of click or key drops it. A plain press, the
 * moves after it and its release share `plainPress_` and `dragged_`, which decide whether a
 * multiple selection survives for dragging or shrinks to one item. Walks over the items cover only
 * the rows not hidden in collapsed branches.
 */
#include "app/NaMultiSelTreeCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <set>

namespace {
constexpr int kSelectedRole = Qt::UserRole + 0x5E1;
}

NaMultiSelTreeCtrl::NaMultiSelTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    // With the view's own selection switched off, setCurrentItem() moves only the caret and cannot
    // disturb the flags.
    setSelectionMode(QAbstractItemView::NoSelection);
    setHeaderHidden(true);
}

bool NaMultiSelTreeCtrl::isSelectedBit(const QTreeWidgetItem* item) {
    return item && item->data(0, kSelectedRole).toBool();
}

void NaMultiSelTreeCtrl::setSelectedBit(QTreeWidgetItem* item, bool selected) {
    // Items already in the wanted state return early, which spares bulk changes the cost of
    // rewriting data and brushes.
    if (!item || isSelectedBit(item) == selected) return;
    item->setData(0, kSelectedRole, selected);
    const QPalette& pal = palette();
    for (int c = 0; c < columnCount(); ++c) {
        // The Active colour group is named explicitly so that the highlight does not fade when the
        // focus leaves. Deselecting sets an empty brush, which returns the column to its default
        // colours.
        item->setBackground(c,
                            selected ? pal.brush(QPalette::Active, QPalette::Highlight) : QBrush());
        item->setForeground(
            c, selected ? pal.brush(QPalette::Active, QPalette::HighlightedText) : QBrush());
    }
}

std::vector<QTreeWidgetItem*> NaMultiSelTreeCtrl::visibleItems() const {
    std::vector<QTreeWidgetItem*> items;
    // An empty tree gives a null first item and so an empty list.
    for (QTreeWidgetItem* it = topLevelItem(0); it; it = itemBelow(it)) items.push_back(it);
    return items;
}

void NaMultiSelTreeCtrl::getSelectedItems(std::vector<QTreeWidgetItem*>& out) const {
    for (QTreeWidgetItem* it : visibleItems())
        if (isSelectedBit(it)) out.push_back(it);
}

void NaMultiSelTreeCtrl::clearSelection() {
    const std::vector<QTreeWidgetItem*> items = visibleItems();
    // The delayed layout is requested after the walk, because itemBelow() would carry out a
    // pending layout at once and the flag changes below would no longer be batched.
    relayoutLater();
    for (QTreeWidgetItem* it : items) setSelectedBit(it, false);
}

// Walks the visible rows once: clears those before the first end it meets, sets those up to the
// other end, and clears the rest. With rows A to E, anchor D and clicked B, A is cleared, B, C and
// D are set, and E is cleared.
void NaMultiSelTreeCtrl::selectRange(QTreeWidgetItem* a, QTreeWidgetItem* b) {
    const std::vector<QTreeWidgetItem*> items = visibleItems();
    std::size_t i = 0;
    for (; i < items.size(); ++i) {
        if (items[i] == a || items[i] == b) break;
        setSelectedBit(items[i], false);
    }
    if (i == items.size()) return;
    if (b) setCurrentItem(b);
    // The ends may come in either order, so the one not met yet closes the range. If `b` is null,
    // nothing matches it and the range runs to the last row.
    QTreeWidgetItem* otherEnd = items[i] == a ? b : a;
    bool inRange = true;
    for (; i < items.size(); ++i) {
        // Set before the end test, so the closing item belongs to the range.
        setSelectedBit(items[i], inRange);
        if (items[i] == otherEnd) inRange = false;
        // A single-item range (anchor == clicked) ends at once.
        if (items[i] == a && a == b) inRange = false;
    }
    emit selectionChangedCommand();
}

bool NaMultiSelTreeCtrl::onExpandButton(QTreeWidgetItem* item, const QPoint& pos) const {
    if (!item || item->childCount() == 0) return false;
    const QRect r = visualItemRect(item);
    // The button fills the strip one indentation wide left of the item: with the item at x = 40
    // and an indentation of 20, x from 20 to 39 hits it.
    return pos.x() < r.left() && pos.x() >= r.left() - indentation();
}

void NaMultiSelTreeCtrl::mousePressEvent(QMouseEvent* event) {
    lastClick_ = event->position().toPoint();
    plainPress_ = false;
    dragged_ = false;
    if (event->button() != Qt::LeftButton) return QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(lastClick_);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;

    if (onExpandButton(item, lastClick_)) {
        // Items inside a collapsed branch keep their old flags. The snapshot makes sure that
        // expanding reveals none of them as selected, since only items selected and visible
        // beforehand stay so.
        std::set<QTreeWidgetItem*> before;
        for (QTreeWidgetItem* it : visibleItems())
            if (isSelectedBit(it)) before.insert(it);
        item->setExpanded(!item->isExpanded());
        for (QTreeWidgetItem* it : visibleItems()) setSelectedBit(it, before.count(it) != 0);
        if (!ctrl && !shift) emit selectionChangedCommand();
        return;
    }
    if (ctrl) {
        if (!item) return;  // Ctrl+click on empty space changes nothing
        // Both flags are read before the caret moves and written afterwards, so the result depends
        // only on the state at the click.
        const bool wasSelected = isSelectedBit(item);
        QTreeWidgetItem* caret = currentItem();
        const bool caretSelected = isSelectedBit(caret);
        setCurrentItem(item);
        setSelectedBit(item, !wasSelected);
        if (caret && caret != item) setSelectedBit(caret, caretSelected);
        shiftAnchor_ = nullptr;
        return;
    }
    if (shift) {
        // The anchor outlives the click, so successive Shift+clicks pivot on the same item: from
        // C, clicking E selects C to E, then clicking A selects A to C.
        if (!shiftAnchor_) shiftAnchor_ = currentItem();
        if (shiftAnchor_) selectRange(shiftAnchor_, item);
        return;
    }
    // Plain click: a click on a selected item keeps the selection so that it can be dragged.
    if (!item || !isSelectedBit(item)) clearSelection();
    shiftAnchor_ = nullptr;
    if (item) {
        setCurrentItem(item);
        setSelectedBit(item, true);
    }
    // Arms the release handler, which reduces the selection to one item unless a drag begins
    // first.
    plainPress_ = true;
    emit selectionChangedCommand();
}

void NaMultiSelTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    // Horizontal and vertical travel are added: with a drag distance of 10, a move of 6 by 5
    // counts as 11 and starts a drag.
    if (plainPress_ && (event->position().toPoint() - lastClick_).manhattanLength() >=
                           QApplication::startDragDistance())
        dragged_ = true;
    QTreeWidget::mouseMoveEvent(event);
}

void NaMultiSelTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // A plain click that did not turn into a drag leaves exactly the clicked item selected.
    if (plainPress_ && !dragged_ &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        clearSelection();
        setSelectedBit(currentItem(), true);
    }
    plainPress_ = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void NaMultiSelTreeCtrl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (event->modifiers() & Qt::ShiftModifier)) {
        QTreeWidgetItem* caret = currentItem();
        if (!shiftAnchor_) {
            // The first Shift+arrow starts a new range at the caret and discards the earlier
            // selection.
            shiftAnchor_ = caret;
            clearSelection();
        }
        QTreeWidgetItem* next =
            caret ? (key == Qt::Key_Up ? itemAbove(caret) : itemBelow(caret)) : nullptr;
        if (next) {
            // With only B selected, Down finds C clear, so B stays set and C joins. Up from C then
            // finds B set, so C is cleared and the range shrinks back to B.
            const bool nextWasSelected = isSelectedBit(next);
            setSelectedBit(caret,
                           !nextWasSelected);  // the selection grows, or shrinks when moving back
            setCurrentItem(next);
            setSelectedBit(next, true);
        }
        emit selectionChangedCommand();
        return;
    }
    // Control keys (Tab, Enter, Escape, the modifiers) keep the selection.
    static const int controlKeys[] = {Qt::Key_Tab,      Qt::Key_Backtab, Qt::Key_Return,
                                      Qt::Key_Enter,    Qt::Key_Escape,  Qt::Key_Shift,
                                      Qt::Key_Control,  Qt::Key_Alt,     Qt::Key_Backspace,
                                      Qt::Key_CapsLock, Qt::Key_Pause};
    const bool controlKey =
        std::find(std::begin(controlKeys), std::end(controlKeys), key) != std::end(controlKeys);
    if (!controlKey) {
        // The old flags go before the base class moves the caret; the item it lands on is marked
        // afterwards.
        shiftAnchor_ = nullptr;
        clearSelection();
    }
    QTreeWidget::keyPressEvent(event);
    if (!controlKey) setSelectedBit(currentItem(), true);
    emit selectionChangedCommand();
}
