/*
 * Lists the document's eye positions once at construction and, on OK or double click, copies the
 * chosen one into the mini view. The row number is the index into m_eyePositions, so accept checks
 * it against the document again before use. The view is only borrowed, and the document is reached
 * through its manager.
 */
#include "navigation/ui/NaMini3DEyePositionsDlg.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "navigation/NaCameraEdit.h"
#include "navigation/mini/NaCameraView.h"
#include "viewmanager/Na3DViewManager.h"

NaMini3DEyePositionsDlg::NaMini3DEyePositionsDlg(NaCameraView* view, QWidget* parent)
    : QDialog(parent), m_view(view) {
    setWindowTitle(QStringLiteral("視点位置の選択"));
    setObjectName(QStringLiteral("417"));
    auto* grid = new QGridLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1432"));
    grid->addWidget(m_list, 0, 0, 1, 2);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    grid->addWidget(m_ok, 1, 0);
    grid->addWidget(cancel, 1, 1);
    connect(m_ok, &QPushButton::clicked, this, &NaMini3DEyePositionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    const CTalvixDoc* doc = view && view->manager() ? view->manager()->document() : nullptr;
    if (doc)
        for (const Na3DViewEyePosition* e : doc->m_eyePositions)
            m_list->addItem(QString::fromStdWString(e->name));
    // A single entry is chosen in advance so that OK works at once. The signal isn't connected
    // yet, so the next statement sets the button's first state.
    if (m_list->count() == 1) m_list->setCurrentRow(0);
    m_ok->setEnabled(m_list->currentRow() >= 0);
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_ok->setEnabled(row >= 0); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

// Without a valid row or document it returns without closing the dialog.
void NaMini3DEyePositionsDlg::accept() {
    const int row = m_list->currentRow();
    const CTalvixDoc* doc = m_view && m_view->manager() ? m_view->manager()->document() : nullptr;
    if (row < 0 || !doc || row >= static_cast<int>(doc->m_eyePositions.size())) return;
    const Na3DViewEyePosition& eye = *doc->m_eyePositions[row];
    double a[3];
    eye.getAngles(a[0], a[1], a[2]);
    {
        // The inner scope ends the camera edit before the angles are handed to the view.
        NaCameraEdit edit(m_view->frame());
        eye.applyToCamera(edit.camera());
    }
    m_view->setAngles(a[0], a[1], a[2]);
    // The dialog is closed first, and the view is repainted after that with the new camera and
    // angles.
    QDialog::accept();
    m_view->repaintNow();
}
