/*
 * Shows the document's groups and joints as a tree and runs the commands of the buttons, the
 * context menu and the mouse on them. Each item carries the number of a record in m_records, which
 * leads to its group, and m_items leads back from group to item; rebuildTree renews all three
 * together. The group commands collect the selected groups, pass them to NaGroupTreeActions with
 * the document and show the text that comes back. The tree is rebuilt after a deletion, a new
 * group or a successful drop. Drags are followed in eventFilter, which ends them in dropOn.
 */
#include "groups/ui/NaSelectGroupDlg.h"

#include "app/NaCommandIcons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/NaCommandIcons.h"
#include "app/NaMessageBox.h"
#include "app/NaMultiSelTreeCtrl.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaMEGroupCommand.h"
#include "groups/NaGroupTreeActions.h"
#include "groups/NaSetJointParamHandler.h"
#include "groups/NaSetMovePathJointParamHandler.h"
#include "groups/ui/NaGroupTreeIcons.h"
#include "groups/ui/NaSelectGroupAddGroupDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The id serves as the button's object name and as its key in m_buttons.
struct ButtonSpec {
    int id;
    const char* icon;  // the drawing in the program's icons
    const char* tip;
};

// The buttons stand in the column in this order. The constructor connects them by id, so each id
// it names must have a row here, or connect would be given a null button.
const ButtonSpec kButtons[] = {
    {1773, "group_new", "新規グループ/関節"},
    {1218, "select", "グループ/関節選択"},
    {1554, "select_none", "グループ/関節選択解除"},
    {1345, "members_show", "グループ/関節に属している図形を表示"},
    {1346, "members_hide", "グループ/関節に属している図形を非表示"},
    {1561, "selection_lock", "選択ロック"},
    {1562, "selection_unlock", "選択ロック解除"},
    {1221, "group_delete", "グループ/関節削除"},
};

}  // namespace

// Builds the tree and the button column and connects them. The document comes later through
// setViewManager, so the commands have to cope with having none.
NaSelectGroupDlg::NaSelectGroupDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("グループ/関節一覧"));
    setObjectName(QStringLiteral("NaSelectGroupDlg"));
    auto* layout = new QHBoxLayout(this);
    m_tree = new NaMultiSelTreeCtrl();
    m_tree->setObjectName(QStringLiteral("1695"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // In a Qt item view the mouse events arrive at the viewport and not at the tree widget, so the
    // filter that follows drags is installed there.
    m_tree->viewport()->installEventFilter(this);
    layout->addWidget(m_tree, 1);
    auto* column = new QVBoxLayout();
    for (const ButtonSpec& b : kButtons) {
        auto* button = new QToolButton();
        button->setObjectName(QString::number(b.id));
        button->setIcon(naNamedIcon(b.icon));
        button->setToolTip(QString::fromUtf8(b.tip));
        column->addWidget(button);
        m_buttons[b.id] = button;
    }
    column->addStretch(1);
    layout->addLayout(column);
    connect(m_buttons[1773], &QToolButton::clicked, this, [this] { newGroup(); });
    connect(m_buttons[1218], &QToolButton::clicked, this, [this] { selectMembers(true); });
    connect(m_buttons[1554], &QToolButton::clicked, this, [this] { selectMembers(false); });
    connect(m_buttons[1345], &QToolButton::clicked, this, [this] { showMembers(true); });
    connect(m_buttons[1346], &QToolButton::clicked, this, [this] { showMembers(false); });
    connect(m_buttons[1561], &QToolButton::clicked, this, [this] { lock(true); });
    connect(m_buttons[1562], &QToolButton::clicked, this, [this] { lock(false); });
    connect(m_buttons[1221], &QToolButton::clicked, this, [this] { deleteGroups(); });
    connect(m_tree, &NaMultiSelTreeCtrl::selectionChangedCommand, this, [this] { updateButtons(); });
    // The point is in viewport coordinates, which is what itemAt expects, and is mapped to the
    // screen for the menu.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        contextMenuFor(m_tree->itemAt(p), m_tree->viewport()->mapToGlobal(p));
    });
    rebuildTree();
}

// Gives null for an unknown id; looking it up with find avoids adding an empty entry to the map.
QToolButton* NaSelectGroupDlg::button(int id) const {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

// The document is always taken from the manager, so the two cannot disagree. A null manager clears
// both, which leaves the root row alone in the tree and makes the commands return early.
void NaSelectGroupDlg::setViewManager(Na3DViewManager* manager) {
    m_manager = manager;
    m_document = manager ? manager->document() : nullptr;
    rebuildTree();
    updateButtons();
}

// The root row carries -1 and so gives null, as does a null item. Callers rely on this to leave
// the root out of selections and drags.
Na3DViewFigureGroup* NaSelectGroupDlg::groupOf(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    const int r = item->data(0, Qt::UserRole).toInt();
    return r >= 0 && static_cast<size_t>(r) < m_records.size() ? m_records[r].group : nullptr;
}

// Gives null for a group without an item, such as a joint still being placed, which rebuildTree
// leaves out.
QTreeWidgetItem* NaSelectGroupDlg::itemOf(const Na3DViewFigureGroup* group) const {
    const auto it = m_items.find(group);
    return it == m_items.end() ? nullptr : it->second;
}

// Makes the item and its record as a pair. The index is the group's position in the document's
// list, or -1 if it is not there. With a null parent the item belongs to no tree until addChild
// takes it.
QTreeWidgetItem* NaSelectGroupDlg::addItem(QTreeWidgetItem* parent, Na3DViewFigureGroup* group,
                                           int index) {
    auto* item = new QTreeWidgetItem(parent, {QString::fromStdWString(group->m_name)});
    item->setIcon(0, NaGroupTreeIcons::of(*group));
    // The number is taken before the record is added: with three records present the item gets 3,
    // and the new record then lands at position 3.
    item->setData(0, Qt::UserRole, static_cast<int>(m_records.size()));
    m_records.push_back({index, group, false, false});
    m_items[group] = item;
    return item;
}

// Replaces the whole tree with the document's present groups and keeps the selection and expansion
// of those that remain. It first notes the old states, then makes the items, and finally sorts and
// joins them level by level. The old group pointers serve only as keys to compare and are not
// followed, because a group may have gone since the last rebuild.
void NaSelectGroupDlg::rebuildTree() {
    // The states of the old items, by group.
    std::map<const Na3DViewFigureGroup*, std::pair<bool, bool>> old;
    {
        std::vector<QTreeWidgetItem*> stack;
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) stack.push_back(m_tree->topLevelItem(i));
        while (!stack.empty()) {
            QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            if (Na3DViewFigureGroup* g = groupOf(item))
                old[g] = {NaMultiSelTreeCtrl::isSelectedBit(item), item->isExpanded()};
            for (int i = 0; i < item->childCount(); ++i) stack.push_back(item->child(i));
        }
    }
    // This must come after the states are saved, since groupOf reads m_records. Clearing the tree
    // deletes its items, so the pointers in m_items have to go at the same time.
    m_tree->clear();
    m_records.clear();
    m_items.clear();
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("グループ/関節")});
    root->setIcon(0, NaGroupTreeIcons::root());
    root->setData(0, Qt::UserRole, -1);
    if (m_document) {
        const auto& groups = m_document->m_groups;
        Na3DViewFigureGroup* skipped = m_manager ? m_manager->jointInConstruction : nullptr;
        // Finding a child's position through this map saves a search of the whole list for each
        // child.
        std::unordered_map<const Na3DViewFigureGroup*, int> indexOf;
        for (size_t i = 0; i < groups.size(); ++i) indexOf.emplace(groups[i], static_cast<int>(i));
        // The items are made apart from the tree, then each parent takes its children one by one
        // in the order the sort below gives them (the items' own comparison), so that the sort
        // moves none, and each item's state goes back right as it joins. Qt finds an item's row
        // by a search among its siblings from the last one, unless it still knows it from the
        // item's last look-up: looked up while it is the last child, and never moved after, each
        // item is found at once (a parent may hold thousands of children).
        std::vector<std::pair<Na3DViewFigureGroup*, QTreeWidgetItem*>> stack;
        std::vector<std::pair<QTreeWidgetItem*, QTreeWidgetItem*>> made;  // parent item, item
        for (size_t i = 0; i < groups.size(); ++i) {
            Na3DViewFigureGroup* g = groups[i];
            // Only groups without a parent start a walk; the others are reached through their
            // parent's children, so they are not made twice.
            if (g->m_parent || g == skipped) continue;
            QTreeWidgetItem* item = addItem(nullptr, g, static_cast<int>(i));
            made.emplace_back(root, item);
            if (g->m_children)
                for (Na3DViewFigureGroup* c : *g->m_children) stack.emplace_back(c, item);
            while (!stack.empty()) {
                auto [child, parentItem] = stack.back();
                stack.pop_back();
                // Skipping before the children are pushed leaves out the whole branch below the
                // joint in construction.
                if (child == skipped) continue;
                const auto it = indexOf.find(child);
                const int index = it == indexOf.end() ? -1 : it->second;
                QTreeWidgetItem* item2 = addItem(nullptr, child, index);
                made.emplace_back(parentItem, item2);
                if (child->m_children)
                    for (Na3DViewFigureGroup* c : *child->m_children) stack.emplace_back(c, item2);
            }
        }
        // The stack yields siblings in reverse, so children B and C of A are made as C, then B.
        // That does no harm, because each list is sorted before it is joined.
        std::unordered_map<QTreeWidgetItem*, std::vector<QTreeWidgetItem*>> childrenOf;
        for (const auto& [parentItem, item] : made) childrenOf[parentItem].push_back(item);
        // The list grows while it is walked: root adds A, then A adds B and C, and so on. A parent
        // is thus in the tree before its children join it. The loop counts by index because
        // push_back may move the storage.
        std::vector<QTreeWidgetItem*> joined{root};
        for (size_t k = 0; k < joined.size(); ++k) {
            const auto found = childrenOf.find(joined[k]);
            if (found == childrenOf.end()) continue;
            std::vector<QTreeWidgetItem*>& list = found->second;
            std::stable_sort(
                list.begin(), list.end(),
                [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return *a < *b; });
            for (QTreeWidgetItem* item : list) {
                joined[k]->addChild(item);
                // The state can be restored only after addChild, as an item outside a tree cannot
                // be expanded. A group that was not in the old tree has no entry and starts
                // collapsed and unselected.
                const auto it = old.find(groupOf(item));
                if (it != old.end() && it->second.second)
                    item->setExpanded(true);
                else
                    (void)item->isExpanded();  // the look-up that notes the row
                if (it != old.end()) m_tree->setSelectedBit(item, it->second.first);
                joined.push_back(item);
            }
        }
        m_tree->sortItems(0, Qt::AscendingOrder);
    }
    // The root is opened on each rebuild, and its selected bit is cleared because it stands for no
    // group.
    root->setExpanded(true);
    m_tree->setSelectedBit(root, false);
    m_tree->viewport()->update();
    updateButtons();
}

// The marks on the document's groups and the selection in the tree are kept separately, so both
// are cleared.
void NaSelectGroupDlg::clearSelection() {
    if (m_document)
        for (Na3DViewFigureGroup* g : m_document->m_groups) g->m_marked = 0;
    m_tree->clearSelection();
    updateButtons();
}

// Selects or deselects one group's item, and its whole branch if asked. Selecting also opens the
// ancestors so that the item can be seen; deselecting leaves them as they are. A group without an
// item is ignored.
void NaSelectGroupDlg::selectGroupItem(Na3DViewFigureGroup* group, bool select,
                                       bool withDescendants) {
    QTreeWidgetItem* item = itemOf(group);
    if (!item) return;
    m_tree->relayoutLater();
    if (select)
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    // Without descendants the loop ends after the item itself, as nothing more is pushed.
    std::vector<QTreeWidgetItem*> stack{item};
    while (!stack.empty()) {
        QTreeWidgetItem* i = stack.back();
        stack.pop_back();
        m_tree->setSelectedBit(i, select);
        if (withDescendants)
            for (int k = 0; k < i->childCount(); ++k) stack.push_back(i->child(k));
    }
    m_tree->viewport()->update();
    // The buttons without a walk over the tree: a rectangle over many figures marks their groups
    // one call each. A marked item is shown (its branch was expanded), so every button has
    // something to act on; after an unmarking the walk runs once control returns, however many
    // groups were unmarked in a row.
    if (select) {
        for (auto& [id, b] : m_buttons) b->setEnabled(true);
    } else if (!m_buttonsPending) {
        // The flag lets a hundred deselections in a row queue a single update. It is cleared
        // before the update runs, so a later deselection can queue the next one.
        m_buttonsPending = true;
        // With this dialog as the context object, Qt drops the queued call if the dialog is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_buttonsPending = false;
                updateButtons();
            },
            Qt::QueuedConnection);
    }
}

// Appends to the list without clearing it. A selected root row adds nothing, since it has no
// group.
void NaSelectGroupDlg::collectSelectedGroups(std::vector<Na3DViewFigureGroup*>& out) const {
    std::vector<QTreeWidgetItem*> items;
    m_tree->getSelectedItems(items);
    for (QTreeWidgetItem* item : items)
        if (Na3DViewFigureGroup* g = groupOf(item)) out.push_back(g);
}

// The groups come in the order their records were made, which puts a parent before its descendants
// but is not the sorted order on screen.
void NaSelectGroupDlg::collectExpandedGroups(std::vector<Na3DViewFigureGroup*>& out) const {
    for (const Record& r : m_records)
        if (QTreeWidgetItem* item = itemOf(r.group); item && item->isExpanded())
            out.push_back(r.group);
}

// Creating a group (1773) needs no selection; the other commands need at least one selected group,
// and the root row does not count as one.
void NaSelectGroupDlg::updateButtons() {
    std::vector<Na3DViewFigureGroup*> selected;
    collectSelectedGroups(selected);
    for (auto& [id, b] : m_buttons) b->setEnabled(id == 1773 || !selected.empty());
}

// An empty text means there is nothing to report, so callers can pass on an action's result
// without testing it.
void NaSelectGroupDlg::showMessage(const std::wstring& text) {
    if (!text.empty()) naMessage(QString::fromStdWString(text), QMessageBox::Warning, this);
}

// Acts on the figures that belong to the selected groups; the selection in the tree itself is not
// changed.
void NaSelectGroupDlg::selectMembers(bool select) {
    if (!m_document) return;
    std::vector<Na3DViewFigureGroup*> groups;
    collectSelectedGroups(groups);
    showMessage(NaGroupTreeActions::selectMembers(*m_document, groups, select));
}

void NaSelectGroupDlg::showMembers(bool show) {
    if (!m_document) return;
    std::vector<Na3DViewFigureGroup*> groups;
    collectSelectedGroups(groups);
    showMessage(NaGroupTreeActions::showMembers(*m_document, groups, show));
}

// The icons are renewed for all records and not just for the selected groups, without a rebuild,
// so the items stay valid.
void NaSelectGroupDlg::lock(bool lock) {
    if (!m_document) return;
    std::vector<Na3DViewFigureGroup*> groups;
    collectSelectedGroups(groups);
    showMessage(NaGroupTreeActions::lockGroups(*m_document, groups, lock));
    // The key on the items.
    m_tree->relayoutLater();
    for (const Record& r : m_records)
        if (QTreeWidgetItem* item = itemOf(r.group)) item->setIcon(0, NaGroupTreeIcons::of(*r.group));
}

// The rebuild follows whatever the action returned, so that no item or record is left for a group
// that has been deleted.
void NaSelectGroupDlg::deleteGroups() {
    if (!m_document) return;
    std::vector<Na3DViewFigureGroup*> groups;
    collectSelectedGroups(groups);
    showMessage(NaGroupTreeActions::deleteGroups(*m_document, groups));
    rebuildTree();
}

// Asks for the values, makes the group and, if a command record comes back, hands both to the tool
// that places the joint. Cancelling the dialog leaves the document as it was.
void NaSelectGroupDlg::newGroup() {
    if (!m_document) return;
    NaSelectGroupAddGroupDlg dialog(this);
    dialog.setName(NaGroupTreeActions::defaultGroupName(*m_document));
    if (dialog.exec() != QDialog::Accepted) return;
    NaGroupTreeActions::NewGroupValues v;
    v.name = dialog.name();
    v.joint = dialog.isJoint();
    v.kindIndex = dialog.kindIndex();
    const NaJointSettings& s = dialog.settings();
    v.useLimits = s.useLimits;
    v.min1 = s.min1, v.max1 = s.max1, v.min2 = s.min2, v.max2 = s.max2;
    v.bone = s.bone;
    v.originWeight = s.originWeight, v.tipWeight = s.tipWeight;
    v.followPath = s.followPath;
    // The new group stands at the centre of the main view's box.
    Na3DPoint centre;
    if (m_manager) {
        if (Na3DView* view = m_manager->getMainView()) {
            double box[6];
            view->frame->getViewBox(box);
            // The box holds two opposite corners, three numbers each, and the centre is their
            // midpoint: x from -10 to 30 gives 10. Without a main view the centre keeps its
            // default value.
            centre = Na3DPoint((box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2);
        }
    }
    Na3DViewFigureGroup* made = nullptr;
    NaMEGroupCommand* record = NaGroupTreeActions::makeGroup(*m_document, v, centre, made);
    // Without a record there is nothing for a placing tool to finish, so showing the present
    // groups is all that remains.
    if (!record) {
        rebuildTree();
        return;
    }
    // No handler can take over the record without a manager, so it is deleted here.
    if (!m_manager) {
        delete record;
        return;
    }
    // The joint is placed by its tool, which files the step or takes the joint back.
    m_manager->jointInConstruction = made;
    m_manager->installNormalHandler();
    // A path joint is placed by a tool of its own. The mode must come from the same class as the
    // handler, so the two are set together in each branch.
    if (v.kindIndex == 4) {
        m_manager->setHandler(new NaSetMovePathJointParamHandler(m_manager, made, record,
                                                                 L"新規グループ/関節", false));
        m_manager->setMode(NaSetMovePathJointParamHandler::kMode);
    } else {
        m_manager->setHandler(
            new NaSetJointParamHandler(m_manager, made, record, L"新規グループ/関節", false));
        m_manager->setMode(NaSetJointParamHandler::kMode);
    }
    // While jointInConstruction is set, this leaves the joint being placed out of the tree.
    rebuildTree();
}

// Moves the dragged groups under the target's group. A drop on the root row passes null as the new
// parent, and a drop on no item does nothing. The items are turned into groups first, because a
// rebuild deletes them all; it runs only when reparent reports success.
void NaSelectGroupDlg::dropOn(const std::vector<QTreeWidgetItem*>& dragged,
                              QTreeWidgetItem* target) {
    if (!m_document || !target) return;
    std::vector<Na3DViewFigureGroup*> groups;
    for (QTreeWidgetItem* item : dragged)
        if (Na3DViewFigureGroup* g = groupOf(item)) groups.push_back(g);
    if (NaGroupTreeActions::reparent(*m_document, groups, groupOf(target))) rebuildTree();
    updateButtons();
}

// Menu commands go through the manager's routing and are dropped when there is no manager.
void NaSelectGroupDlg::forward(unsigned command) {
    if (m_manager) m_manager->routeCommand(command);
}

// A routed command carries only its number, so the clicked group is first noted in the document as
// the target. The selection in the tree plays no part here. The root row and empty space have no
// group and get no menu.
void NaSelectGroupDlg::contextMenuFor(QTreeWidgetItem* item, const QPoint& globalPos) {
    Na3DViewFigureGroup* g = groupOf(item);
    if (!g || !m_document) return;
    m_document->m_targetGroup = g;
    // Kind 0 gets no menu and goes straight to the command that the joint menu offers as its last
    // entry.
    if (g->getKind() == 0) {
        forward(33227);
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("jointMenu"));
    const std::pair<unsigned, const char*> items[] = {{33224, "関節の移動"},
                                                      {33225, "姿勢の初期化"},
                                                      {33228, "姿勢の保存..."},
                                                      {33226, "姿勢の読み込み..."},
                                                      {33227, "属性..."}};
    // Each action carries its command number as data, so the choice can be forwarded without
    // comparing texts. Closing the menu without a choice gives null and sends nothing.
    for (const auto& [id, text] : items) menu.addAction(QString::fromUtf8(text))->setData(id);
    if (QAction* chosen = menu.exec(globalPos)) forward(chosen->data().toUInt());
}

// Follows a left-button drag from press to release. Presses and moves are also passed on, so the
// tree keeps its normal clicking and selecting; only the release that ends a drag is held back.
bool NaSelectGroupDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_tree->viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // A press only notes the item and the point. Whether it becomes a drag is decided by
            // the moves that follow.
            if (e->button() == Qt::LeftButton) {
                m_pressItem = m_tree->itemAt(e->position().toPoint());
                m_pressPoint = e->position().toPoint();
                m_dragging = false;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            // A drag needs a pressed item with a group, so the root cannot be dragged, and enough
            // movement. The distance is the sum of both directions: with a start distance of 10,
            // moving 6 across and 4 down is enough.
            if ((e->buttons() & Qt::LeftButton) && m_pressItem && groupOf(m_pressItem) &&
                (e->position().toPoint() - m_pressPoint).manhattanLength() >=
                    QApplication::startDragDistance()) {
                // The cursor is set once, on the move that starts the drag.
                if (!m_dragging) m_tree->viewport()->setCursor(Qt::DragMoveCursor);
                m_dragging = true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // A release without a drag just forgets the pressed item, and the tree handles it as
            // an ordinary click.
            if (e->button() != Qt::LeftButton || !m_dragging) {
                m_pressItem = nullptr;
                break;
            }
            m_tree->viewport()->unsetCursor();
            m_dragging = false;
            QTreeWidgetItem* target = m_tree->itemAt(e->position().toPoint());
            // The pressed item comes first, whether it is selected or not; the other selected
            // items follow, without the root and without listing the pressed one twice.
            std::vector<QTreeWidgetItem*> dragged{m_pressItem};
            std::vector<QTreeWidgetItem*> selected;
            m_tree->getSelectedItems(selected);
            for (QTreeWidgetItem* s : selected)
                if (s != m_pressItem && groupOf(s)) dragged.push_back(s);
            // The pointer is cleared before the drop, since a rebuild there deletes the item it
            // points to.
            m_pressItem = nullptr;
            dropOn(dragged, target);
            // Holding the event back keeps the tree from treating the end of the drag as a click
            // on the target.
            return true;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}
