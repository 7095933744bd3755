#pragma once

#include <QPoint>
#include <QTreeWidget>
#include <vector>

// A tree in which several items can be selected with Ctrl and Shift, by mouse and keyboard. The
// selection is a bit of each item of its own (not the view's single selection) and is drawn in
// the highlight colours even without the focus. Selection changes are reported with
// selectionChangedCommand() (the owner's command 1524).
class NaMultiSelTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit NaMultiSelTreeCtrl(QWidget* parent = nullptr);

    // Appends every visible item whose bit is set, in visible order (items inside collapsed
    // branches are not reported).
    void getSelectedItems(std::vector<QTreeWidgetItem*>& out) const;
    // Clears the bit of every visible item.
    void clearSelection();
    // From the anchor to `clicked` (which may be null: to the last visible item).
    void selectRange(QTreeWidgetItem* anchor, QTreeWidgetItem* clicked);

    static bool isSelectedBit(const QTreeWidgetItem* item);
    void setSelectedBit(QTreeWidgetItem* item, bool selected);
    // Lays the items out anew once control returns (or a query needs it) instead of at each
    // change: a change to a laid-out item measures the item and searches the view for its row,
    // which many changes in a row (marks or icons of thousands of items) would pay each time.
    void relayoutLater() { scheduleDelayedItemsLayout(); }

    QPoint lastClick() const { return lastClick_; }
    QTreeWidgetItem* shiftAnchor() const { return shiftAnchor_; }

signals:
    void selectionChangedCommand();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<QTreeWidgetItem*> visibleItems() const;
    bool onExpandButton(QTreeWidgetItem* item, const QPoint& pos) const;

    QPoint lastClick_;
    QTreeWidgetItem* shiftAnchor_ = nullptr;
    bool plainPress_ = false;
    bool dragged_ = false;
};
