/*
 * Builds the window with the lock check and the close button, passing a toggle to lockModeChanged
 * and a click to the inherited accept, which calls the tool's close callback.
 */
#include "groups/ui/NaInverseKinematicsDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

NaInverseKinematicsDlg::NaInverseKinematicsDlg()
    : NaJointToolDlg(QStringLiteral("IK"), QStringLiteral("NaInverseKinematicsDlg")) {
    auto* layout = new QVBoxLayout(this);
    lockCheck = new QCheckBox(QStringLiteral("関節を固定"));
    lockCheck->setObjectName(QStringLiteral("lockMode"));
    layout->addWidget(lockCheck);
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(closeButton);
    // The callback is tested at each toggle, so it can be assigned after construction.
    connect(lockCheck, &QCheckBox::toggled, this, [this] {
        if (lockModeChanged) lockModeChanged();
    });
    connect(closeButton, &QPushButton::clicked, this, &NaInverseKinematicsDlg::accept);
}

bool NaInverseKinematicsDlg::lockMode() const {
    return lockCheck->isChecked();
}
