/*
 * Fills a tree with the document's groups and records which item the user makes current. The
 * constructor does nearly all the work: it creates an item for each listed group that can be
 * reached from a parentless one, stores the group's list position in the item's user data, then
 * sorts and expands. Afterwards only the current-item handler runs, copying that position into
 * m_chosen and enabling OK.
 */
#include "groups/ui/NaAddToGroupDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "commands/ui/NaDialogExchange.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "groups/ui/NaGroupTreeIcons.h"

NaAddToGroupDlg::NaAddToGroupDlg(CTalvixDoc* document, const std::vector<int>& expanded,
                                 QWidget* parent)
    : QDialog(parent), m_document(document) {
    setWindowTitle(QStringLiteral("グループ/関節に図形を追加"));
    setObjectName(QStringLiteral("NaAddToGroupDlg"));
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget();
    m_tree->setObjectName(QStringLiteral("1695"));
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree);
    QDialogButtonBox* buttons = NaDialogExchange::okCancel(this);
    m_ok = [buttons] {
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
        return static_cast<QPushButton*>(nullptr);
    }();
    layout->addWidget(buttons);

    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("グループ/関節")});
    root->setIcon(0, NaGroupTreeIcons::root());
    root->setData(0, Qt::UserRole, -1);
    // Indexed by position in the group list, not by tree order. It shows which groups already have
    // an item and lets the positions in `expanded` be looked up directly.
    std::vector<QTreeWidgetItem*> items(document->m_groups.size(), nullptr);
    // Depth first through a stack, parents before their children.
    std::vector<std::pair<Na3DViewFigureGroup*, QTreeWidgetItem*>> stack;
    for (Na3DViewFigureGroup* g : document->m_groups)
        if (!g->m_parent) stack.emplace_back(g, root);
    while (!stack.empty()) {
        auto [g, parentItem] = stack.back();
        stack.pop_back();
        const auto it = std::find(document->m_groups.begin(), document->m_groups.end(), g);
        if (it == document->m_groups.end()) continue;
        const int index = static_cast<int>(it - document->m_groups.begin());
        // A group met a second time keeps its first item, so a repeated child or a loop in the
        // child lists cannot keep the walk going.
        if (items[index]) continue;
        auto* item = new QTreeWidgetItem(parentItem, {QString::fromStdWString(g->m_name)});
        item->setIcon(0, NaGroupTreeIcons::of(*g));
        item->setData(0, Qt::UserRole, index);
        items[index] = item;
        if (g->m_children)
            for (Na3DViewFigureGroup* c : *g->m_children) stack.emplace_back(c, item);
    }
    // Sorting can wait until here because each item carries its position with it, and the pointers
    // in `items` stay valid when siblings change order.
    m_tree->sortItems(0, Qt::AscendingOrder);
    root->setExpanded(true);
    for (int i : expanded)
        if (i >= 0 && static_cast<size_t>(i) < items.size() && items[i]) items[i]->setExpanded(true);
    m_ok->setEnabled(false);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The root's -1 equals the initial m_chosen, so only the enabled OK button tells that the
        // root was picked.
        if (!item) return;
        m_chosen = item->data(0, Qt::UserRole).toInt();
        m_ok->setEnabled(true);
    });
}
