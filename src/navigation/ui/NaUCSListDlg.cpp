/*
 * Lists the document's user coordinate systems in document order, so a row number is also the
 * index of a system. refresh() rebuilds the list and selectCurrent() then marks the current
 * system; both mute the list's signals and set the buttons directly. User selections go through
 * selectionChanged() instead. The buttons act on the document or the manager, and the manager's
 * signals bring later changes back into the list. Row 0 is the one that cannot be deleted.
 */
#include "navigation/ui/NaUCSListDlg.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaAddEraseUserCoordSystemCommand.h"
#include "viewmanager/Na3DViewManager.h"

NaUCSListDlg::NaUCSListDlg(QWidget* parent) : NaPaneListDlg(parent) {
    setWindowTitle(QStringLiteral("ユーザー座標系一覧"));
    setObjectName(QStringLiteral("651"));
    auto* grid = new QGridLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("2095"));
    grid->addWidget(m_list, 0, 0, 4, 1);
    auto make = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    m_change = make(2096, QStringLiteral("座標系\n変更"));
    m_add = make(1033, QStringLiteral("追加"));
    m_delete = make(1221, QStringLiteral("削除"));
    grid->addWidget(m_change, 0, 1);
    grid->addWidget(m_add, 1, 1);
    grid->addWidget(m_delete, 2, 1);
    grid->setRowStretch(3, 1);
    m_change->setEnabled(false);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &NaUCSListDlg::selectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { makeCurrent(); });
    connect(m_change, &QPushButton::clicked, this, &NaUCSListDlg::makeCurrent);
    connect(m_add, &QPushButton::clicked, this, &NaUCSListDlg::addSystem);
    connect(m_delete, &QPushButton::clicked, this, &NaUCSListDlg::eraseSelected);
}

QPushButton* NaUCSListDlg::button(int id) const {
    return id == 2096 ? m_change : id == 1033 ? m_add : id == 1221 ? m_delete : nullptr;
}

// The old manager's connections are dropped first, so switching managers, or attaching the same
// one twice, does not leave duplicate or stale updates. Null detaches and empties the list.
void NaUCSListDlg::attach(Na3DViewManager* manager) {
    if (m_manager) disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager) {
        connect(manager, &Na3DViewManager::userCoordSystemsChanged, this, [this] {
            // A hidden list is not rebuilt; showEvent() catches up when it appears.
            if (isVisible()) refresh();
        });
        connect(manager, &Na3DViewManager::currentUCSSelected, this, &NaUCSListDlg::selectCurrent);
    }
    refresh();
}

void NaUCSListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
}

void NaUCSListDlg::refresh() {
    {
        // Clearing and filling would otherwise fire selectionChanged() on a half-built list. The
        // block ends with this scope, before the current row is chosen.
        const QSignalBlocker block(m_list);
        m_list->clear();
        const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
        if (doc)
            for (const Na3DViewUserCoordSystemData* u : doc->m_userCoordSystems)
                m_list->addItem(QString::fromStdWString(u->name));
    }
    selectCurrent();
}

void NaUCSListDlg::selectCurrent() {
    const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    const int current = doc ? doc->m_currentUCS : 0;
    {
        const QSignalBlocker block(m_list);
        // An index outside the list leaves the selection as it was.
        if (current >= 0 && current < m_list->count()) m_list->setCurrentRow(current);
    }
    // Signals were muted, so the buttons are set here. Row 0 and an empty list, where the row is
    // -1, both disable deletion; the change button is off because the current system is selected.
    m_delete->setEnabled(m_list->currentRow() > 0);
    m_change->setEnabled(false);
}

void NaUCSListDlg::selectionChanged() {
    const int s = m_list->currentRow();
    const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    m_delete->setEnabled(s > 0);
    m_change->setEnabled(s >= 0 && doc && s != doc->m_currentUCS);
}

// Also reached by double click, which the disabled state of the change button does not stop, hence
// the checks for a row and a document. selectionChanged() runs at the end to turn that button off
// for the new current system.
void NaUCSListDlg::makeCurrent() {
    const int s = m_list->currentRow();
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (s < 0 || !doc) return;
    doc->SetCurrentUserCoordSystem(s, true);
    m_manager->redrawViews(0);
    selectionChanged();
}

// The list is not touched here: the command goes to the manager, and a new system shows up through
// userCoordSystemsChanged.
void NaUCSListDlg::addSystem() {
    if (!m_manager || m_manager->getMode() == 83) return;
    m_manager->routeCommand(33555);
}

void NaUCSListDlg::eraseSelected() {
    const int s = m_list->currentRow();
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    // Rejects row 0, no selection and a row beyond the document's systems, which a list older than
    // the document could give.
    if (s <= 0 || !doc || s >= static_cast<int>(doc->m_userCoordSystems.size())) return;
    // The current system is switched to 0 before the erase, so the document does not go on using
    // the system being removed.
    if (s == doc->m_currentUCS) {
        doc->SetCurrentUserCoordSystem(0, true);
        m_manager->redrawViews(0);
    }
    auto* command = new NaAddEraseUserCoordSystemCommand(doc);
    // A failed erase leaves nothing to record, so the command is deleted here and never reaches
    // the document.
    if (!command->eraseUserCoordSystem(s)) {
        delete command;
        return;
    }
    doc->AddCommand(command);
    doc->m_ucsListChanged = true;
    refresh();
}
