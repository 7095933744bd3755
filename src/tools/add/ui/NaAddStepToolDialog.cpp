/*
 * Supplies what the one-figure-per-step dialogs share: the two buttons, focus moves that the code
 * itself makes, appending a figure, and the history lock. The constructor takes the lock and
 * releaseHistory() gives it back; ending the tool through accept() or reject() only runs
 * endTool(), so the unlock needs its own call.
 */
#include "tools/add/ui/NaAddStepToolDialog.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "document/CTalvixDoc.h"
#include "tools/add/NaAddFigureCommit.h"
#include "viewmanager/Na3DViewManager.h"

NaAddStepToolDialog::NaAddStepToolDialog(CTalvixDoc& document, Na3DViewManager* manager,
                                         const QString& title, bool collapsed)
    : NaAddToolDialog(document, manager, title, ColourRow::Material, collapsed) {
    document.SetHistoryLock(true);
    m_locked = true;
}

// Call before finishToolLayout(), which appends the stretch and the fold button to the same row.
// The click on "追加" reaches the subclass, since add() is virtual.
void NaAddStepToolDialog::addStepButtons() {
    auto* close = addButton(1, QStringLiteral("閉じる"));
    auto* addButtonWidget = addButton(1704, QStringLiteral("追加"));
    upper()->addWidget(close);
    upper()->addWidget(addButtonWidget);
    connect(close, &QPushButton::clicked, this, &NaAddStepToolDialog::accept);
    connect(addButtonWidget, &QPushButton::clicked, this, &NaAddStepToolDialog::add);
}

void NaAddStepToolDialog::activate(int id) {
    m_activating = true;
    if (QWidget* w = control(id)) w->setFocus();
    m_activating = false;
}

void NaAddStepToolDialog::appendFigure(Na3DViewFigureBase* figure, const std::wstring& undoName) {
    naAppendAddedFigure(document(), figure, undoName);
    if (manager()) manager()->redrawViews(0);
    // The first call clears the flag, so the calls after it leave the history setting alone.
    if (firstAddPending) {
        firstAddPending = false;
        document().SetHistoryEnabled(true);
    }
}

void NaAddStepToolDialog::releaseHistory() {
    // A second call does nothing, so the lock taken in the constructor is given back once.
    if (!m_locked) return;
    m_locked = false;
    document().SetHistoryLock(false);
}
