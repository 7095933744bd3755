/*
 * Mirrors the names of the document's eye positions in a list whose row numbers serve as indexes
 * into m_eyePositions. The manager's signals and the show event refill it, and the buttons act on
 * the selected rows. Because the list is only a copy, rows are checked against the document before
 * a position is shown or edited. Property changes and deletions hand a command to the document
 * before the list is brought up to date.
 */
#include "navigation/ui/NaEyePositionsDlg.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "navigation/NaChangeEyePositionPropCommand.h"
#include "navigation/NaEraseEyePositionCommand.h"
#include "navigation/NaViewSteps.h"
#include "navigation/ui/NaEyePositionNameDlg.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
const QString kSelectFirst = QStringLiteral("この操作は、視点を選択してから行ってください。");
}

NaEyePositionsDlg::NaEyePositionsDlg(QWidget* parent) : NaPaneListDlg(parent) {
    setWindowTitle(QStringLiteral("視点一覧"));
    setObjectName(QStringLiteral("293"));
    auto* grid = new QGridLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1432"));
    // Several rows can be selected for deletion; showing and editing use only the topmost of them.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_list, 0, 0, 5, 1);
    auto make = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    m_register = make(1921, "登録");
    m_show = make(1345, "表示");
    m_property = make(1092, "属性");
    m_delete = make(1221, "削除");
    grid->addWidget(m_register, 0, 1);
    grid->addWidget(m_show, 1, 1);
    grid->addWidget(m_property, 2, 1);
    grid->addWidget(m_delete, 3, 1);
    grid->setRowStretch(4, 1);
    // Only sends the command; the list is left alone here and catches up through the signals
    // connected in attach.
    connect(m_register, &QPushButton::clicked, this, [this] {
        if (m_manager) m_manager->routeCommand(33069);
    });
    connect(m_show, &QPushButton::clicked, this, &NaEyePositionsDlg::showSelected);
    connect(m_property, &QPushButton::clicked, this, &NaEyePositionsDlg::editProperties);
    connect(m_delete, &QPushButton::clicked, this, &NaEyePositionsDlg::eraseSelected);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &NaEyePositionsDlg::updateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { showSelected(); });
    updateButtons();
}

QPushButton* NaEyePositionsDlg::button(int id) const {
    switch (id) {
        case 1921:
            return m_register;
        case 1345:
            return m_show;
        case 1092:
            return m_property;
        case 1221:
            return m_delete;
        default:
            return nullptr;
    }
}

// The old connections are cut first, so attaching again, even to the same manager, doesn't run the
// slots twice. A null manager leaves the list empty.
void NaEyePositionsDlg::attach(Na3DViewManager* manager) {
    if (m_manager) disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager) {
        connect(manager, &Na3DViewManager::documentViewsUpdated, this,
                &NaEyePositionsDlg::refreshList);
        connect(manager, &Na3DViewManager::eyePositionRegistered, this, [this](int row) {
            // The refill comes first because the new row may not be in the list yet. While the
            // pane is hidden the selection is left as it was.
            refreshList();
            if (isVisible()) selectOnly(row);
        });
    }
    refreshList();
}

void NaEyePositionsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Picks up changes made to the document while the pane was hidden.
    refreshList();
}

// Selection is remembered by row number and not by name. With rows 1 and 3 selected and only three
// entries after the refill, row 1 is selected again and row 3 is dropped.
void NaEyePositionsDlg::refreshList() {
    std::set<int> selected;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected()) selected.insert(i);
    // Keeps clearing and reselecting from calling updateButtons at each change; it is called once
    // at the end instead.
    const QSignalBlocker block(m_list);
    m_list->clear();
    const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (doc)
        for (const Na3DViewEyePosition* e : doc->m_eyePositions)
            m_list->addItem(QString::fromStdWString(e->name));
    for (int i : selected)
        if (i < m_list->count()) m_list->item(i)->setSelected(true);
    updateButtons();
}

// A row outside the list, such as -1, just clears the selection.
void NaEyePositionsDlg::selectOnly(int row) {
    {
        const QSignalBlocker block(m_list);
        m_list->clearSelection();
        if (row >= 0 && row < m_list->count()) {
            // NoUpdate moves the current row without touching the selection, which the next line
            // sets explicitly.
            m_list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
            m_list->item(row)->setSelected(true);
        }
    }
    updateButtons();
}

void NaEyePositionsDlg::updateButtons() {
    const bool any = !m_list->selectedItems().isEmpty();
    m_show->setEnabled(any);
    m_property->setEnabled(any);
    m_delete->setEnabled(any);
}

// Searches from the top, so the result depends on list order and not on the order of clicking; -1
// means nothing is selected.
int NaEyePositionsDlg::firstSelectedRow() const {
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected()) return i;
    return -1;
}

// Also reached by double click. Without a usable row it returns silently, unlike editProperties,
// which shows a message.
void NaEyePositionsDlg::showSelected() {
    const int row = firstSelectedRow();
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (row < 0 || !doc || row >= static_cast<int>(doc->m_eyePositions.size())) return;
    NaViewSteps::applyEyePosition(*m_manager, *doc->m_eyePositions[row]);
}

void NaEyePositionsDlg::editProperties() {
    const int row = firstSelectedRow();
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (row < 0 || !doc || row >= static_cast<int>(doc->m_eyePositions.size())) {
        naMessage(kSelectFirst, QMessageBox::Warning, this);
        return;
    }
    // Reduces a multiple selection to the row being edited, so the user sees which position the
    // dialog is about.
    selectOnly(row);
    Na3DViewEyePosition* position = doc->m_eyePositions[row];
    // The dialog works on copies; the position itself stays untouched until OK is known.
    std::wstring name = position->name;
    bool applyOnOpen = position->useWhenOpened;
    bool ok = false;
    if (propertyHook) {
        ok = propertyHook(name, applyOnOpen);
    } else {
        NaEyePositionPropertyDlg dialog(window());
        dialog.setValues(name, applyOnOpen);
        ok = dialog.exec() == QDialog::Accepted;
        name = dialog.name();
        applyOnOpen = dialog.applyOnOpen();
    }
    if (!ok) return;
    auto* command = new NaChangeEyePositionPropCommand(doc);
    // Recording must come before the assignments below, as the command would otherwise see the new
    // name and flag instead of the old ones.
    command->record(position);
    doc->AddCommand(command);
    position->name = name;
    position->useWhenOpened = applyOnOpen;
    m_list->item(row)->setText(QString::fromStdWString(name));
    selectOnly(row);
    doc->m_modified = true;
}

void NaEyePositionsDlg::eraseSelected() {
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (firstSelectedRow() < 0 || !doc) {
        naMessage(kSelectFirst, QMessageBox::Warning, this);
        return;
    }
    // One flag for each list row: with four rows and the first and third selected, it is true,
    // false, true, false.
    std::vector<bool> marked(static_cast<size_t>(m_list->count()), false);
    for (int i = 0; i < m_list->count(); ++i) marked[i] = m_list->item(i)->isSelected();
    auto* command = new NaEraseEyePositionCommand(doc);
    // A command that erased nothing is deleted here, since it was never handed to the document,
    // and the document isn't marked as modified.
    if (!command->erase(marked)) {
        delete command;
        return;
    }
    doc->AddCommand(command);
    // Without this refreshList would select the same row numbers again: after erasing row 1, the
    // position that moved up into row 1 would appear selected.
    m_list->clearSelection();
    refreshList();
    doc->m_modified = true;
}
