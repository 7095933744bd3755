/*
 * Lets the user edit the perspective angle and the distance to the screen, held as floats that the
 * tool reads. The constructor fills the edits from the values passed in. OK copies the edits back
 * and ends the tool only if the values pass the check, while Apply just calls the tool's handler.
 */
#include "navigation/ui/NaSetPerspectiveDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "navigation/NaNavigationMath.h"
#include "viewmanager/Na3DViewManager.h"

NaSetPerspectiveDlg::NaSetPerspectiveDlg(Na3DViewManager* manager, double a, double d)
    : NaToolDialog(manager, QStringLiteral("パースの設定")),
      angle(static_cast<float>(a)),
      distance(static_cast<float>(d)) {
    setObjectName(QStringLiteral("152"));
    auto* grid = new QGridLayout(this);
    m_angle = makeEdit(this, 1010, 4);
    m_distance = makeEdit(this, 1168, 4);
    grid->addWidget(new QLabel(QStringLiteral("パース角度："), this), 0, 0);
    grid->addWidget(m_angle, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("画面までの距離："), this), 1, 0);
    grid->addWidget(m_distance, 1, 1);
    auto* apply = new QPushButton(QStringLiteral("適用"), this);
    apply->setObjectName(QStringLiteral("1078"));
    apply->setAutoDefault(false);
    const auto [ok, cancel] = makeOkCancel();
    grid->addWidget(apply, 0, 2);
    grid->addWidget(ok, 2, 1);
    grid->addWidget(cancel, 2, 2);
    // The edits are not read here: `angle` and `distance` hold what was last read until
    // readFields() is called.
    connect(apply, &QPushButton::clicked, this, [this] {
        if (onApply) onApply();
    });
    onOk = [this] {
        readFields();
        const std::wstring message = NaNavMath::checkPerspectiveInput(angle, distance);
        // An empty message means the values are acceptable. Otherwise the warning is shown and the
        // tool keeps running, with the refused values already in the fields.
        if (!message.empty()) {
            naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
            return;
        }
        accepted = true;
        endTool();
    };
    // Cancel clears `accepted` through a reference, so the tool can tell the two endings apart.
    cancelClears(accepted);
    writeFields();
}

void NaSetPerspectiveDlg::writeFields() {
    setValue(m_angle, angle);
    setValue(m_distance, distance);
}

void NaSetPerspectiveDlg::readFields() {
    angle = static_cast<float>(value(m_angle));
    distance = static_cast<float>(value(m_distance));
}
