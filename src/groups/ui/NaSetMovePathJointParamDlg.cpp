/*
 * Shows a prompt with two buttons and reports the end of the curve picking through finish.
 * setPicked keeps m_picked and the OK button in step, and the handler tells the outcome from
 * picked(), as there is no separate OK flag.
 */
#include "groups/ui/NaSetMovePathJointParamDlg.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/ui/NaDialogExchange.h"

NaSetMovePathJointParamDlg::NaSetMovePathJointParamDlg() {
    setWindowTitle(QStringLiteral("曲線の選択"));
    setObjectName(QStringLiteral("NaSetMovePathJointParamDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("移動経路の元となる\n曲線を選択して下さい。")));
    QDialogButtonBox* buttons = NaDialogExchange::okCancel(this, QStringLiteral("キャンセル"));
    okButton = [buttons] {
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
        return static_cast<QPushButton*>(nullptr);
    }();
    okButton->setEnabled(false);
    layout->addWidget(buttons);
}

void NaSetMovePathJointParamDlg::setPicked(bool picked) {
    m_picked = picked;
    okButton->setEnabled(picked);
}

void NaSetMovePathJointParamDlg::accept() {
    if (finish) finish();
}

void NaSetMovePathJointParamDlg::reject() {
    // Cleared before finish runs, so that the handler sees a cancelled pick even when a curve had
    // been chosen.
    m_picked = false;
    if (finish) finish();
}

void NaSetMovePathJointParamDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    // Closing the window leaves m_picked as it stands, unlike reject.
    accept();
}
