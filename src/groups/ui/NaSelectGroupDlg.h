#pragma once

#include <QDialog>
#include <QPoint>
#include <map>
#include <unordered_map>
#include <vector>

#include "viewmanager/NaToolPaneContent.h"

class CTalvixDoc;
class Na3DViewFigureGroup;
class Na3DViewManager;
class NaMultiSelTreeCtrl;
class QToolButton;
class QTreeWidgetItem;

// "グループ/関節一覧", tool pane 3: the document's groups and joints as a tree under the root item
// "グループ/関節" (siblings by name, a bone icon for joints, a key on selection-locked ones) with
// multiple selection, and eight buttons: new group or joint, select and deselect, show and hide
// the member figures, lock and unlock selection, delete. Groups are re-parented by dragging their
// items onto another item (or the root). A right click on a joint opens its menu ("関節の移動",
// "姿勢の初期化", "姿勢の保存...", "姿勢の読み込み...", "属性..."), on a plain group its
// properties; the commands go to the document with the group as its target.
//
// Item data (Qt::UserRole) is the position of the item's record, -1 for the root. The tree keeps
// each group's expanded and selected state across rebuilds.
class NaSelectGroupDlg : public QDialog, public NaToolPaneContent {
    Q_OBJECT
public:
    explicit NaSelectGroupDlg(QWidget* parent = nullptr);

    void setViewManager(Na3DViewManager* manager);
    void rebuildTree();
    void clearSelection();
    // Selects (or deselects) the group's item and, with withDescendants, its descendants',
    // expanding the branch down to it.
    void selectGroupItem(Na3DViewFigureGroup* group, bool select, bool withDescendants);
    // The groups of the selected visible items (root excluded), in display order.
    void collectSelectedGroups(std::vector<Na3DViewFigureGroup*>& out) const;
    // The groups whose items are expanded (at any depth).
    void collectExpandedGroups(std::vector<Na3DViewFigureGroup*>& out) const;
    void updateButtons();

    // NaToolPaneContent
    void refreshPane() override { rebuildTree(); }
    void selectGroup(Na3DViewFigureGroup* group, bool selected) override {
        selectGroupItem(group, selected, true);
    }
    void clearGroupSelection() override { clearSelection(); }

    // The buttons' work.
    void newGroup();
    void selectMembers(bool select);
    void showMembers(bool show);
    void lock(bool lock);
    void deleteGroups();
    // A drop of the dragged items on `target` (the root item: the top level).
    void dropOn(const std::vector<QTreeWidgetItem*>& dragged, QTreeWidgetItem* target);
    // The right click's work on an item: the menu of a joint, the properties of a group.
    void contextMenuFor(QTreeWidgetItem* item, const QPoint& globalPos);

    NaMultiSelTreeCtrl* tree() const { return m_tree; }
    QToolButton* button(int id) const;
    Na3DViewFigureGroup* groupOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(const Na3DViewFigureGroup* group) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Record {
        int index;
        Na3DViewFigureGroup* group;
        bool selected;
        bool expanded;
    };
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, Na3DViewFigureGroup* group, int index);
    void showMessage(const std::wstring& text);
    void forward(unsigned command);

    Na3DViewManager* m_manager = nullptr;
    CTalvixDoc* m_document = nullptr;
    NaMultiSelTreeCtrl* m_tree;
    std::map<int, QToolButton*> m_buttons;
    std::vector<Record> m_records;
    // Each group's item, so that a look-up does not walk the tree (a pane may hold thousands).
    std::unordered_map<const Na3DViewFigureGroup*, QTreeWidgetItem*> m_items;
    // A deselection asked for the buttons to be brought up to date once control returns.
    bool m_buttonsPending = false;
    // Dragging items onto others.
    QTreeWidgetItem* m_pressItem = nullptr;
    QPoint m_pressPoint;
    bool m_dragging = false;
};
