/*
 * Asks for the preview sphere's radius, typed in or taken from the 3D cursor or the default. The
 * radius member carries the value both ways: the caller sets it before exec(), which shows it, and
 * readControls() writes the edited text back. The apply button hands a usable value to the owner
 * editor while the dialog stays open, and OK closes with it.
 */
#include "materials/ui/NaSetMatPreviewRadiusDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "foundation/NaReadableNumber.h"
#include "materials/ui/NaSetupMaterialDlg.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

// Zero, negative values and NaN fail this comparison too, so one test covers them.
bool naPreviewRadiusUsable(double radius) {
    return radius >= 5e-05;
}

// Magnitudes are compared, so a negative size is no obstacle: sizes 4, -6 and 3 give halves of 2,
// 3 and 1.5, and the result is 1.5.
float naCursorPreviewRadius(double sx, double sy, double sz) {
    return std::min({std::abs(static_cast<float>(sx * 0.5)), std::abs(static_cast<float>(sy * 0.5)),
                     std::abs(static_cast<float>(sz * 0.5))});
}

NaSetMatPreviewRadiusDlg::NaSetMatPreviewRadiusDlg(NaSetupMaterialDlg* owner,
                                                   Na3DViewManager* manager, QWidget* parent)
    : QDialog(parent), m_owner(owner), m_manager(manager) {
    setWindowTitle(QStringLiteral("プレビューの半径"));
    setObjectName(QStringLiteral("NaSetMatPreviewRadiusDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("半径："), this));
    m_edit = new Na3DViewInputEdit(this);
    m_edit->setObjectName(QStringLiteral("radiusEdit"));
    m_edit->setValueKind(4);
    row->addWidget(m_edit, 1);
    auto* cursor = new QPushButton(QStringLiteral("三次元カーソル"), this);
    auto* deflt = new QPushButton(QStringLiteral("デフォルト"), this);
    row->addWidget(cursor);
    row->addWidget(deflt);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* apply = new QPushButton(QStringLiteral("適用"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    buttons->addWidget(apply);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Decided once, at construction; OnCursorRadius() therefore looks the cursor up again before
    // using it.
    cursor->setEnabled(m_manager && m_manager->get3DCursor());
    connect(cursor, &QPushButton::clicked, this, &NaSetMatPreviewRadiusDlg::OnCursorRadius);
    connect(deflt, &QPushButton::clicked, this, &NaSetMatPreviewRadiusDlg::OnDefault);
    connect(apply, &QPushButton::clicked, this, &NaSetMatPreviewRadiusDlg::OnApply);
    connect(ok, &QPushButton::clicked, this, &NaSetMatPreviewRadiusDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaSetMatPreviewRadiusDlg::reject);
}

int NaSetMatPreviewRadiusDlg::exec() {
    showValue();
    // The size has to be settled before the move, which subtracts the width: an anchor at x 900
    // and a width of 300 put the left edge at 600. A null anchor, (0, 0), leaves the placement to
    // Qt.
    adjustSize();
    // The window keeps its size; its right edge goes to the anchor's x and its top to its y.
    if (!anchor.isNull()) move(anchor.x() - width(), anchor.y());
    return QDialog::exec();
}

void NaSetMatPreviewRadiusDlg::showValue() {
    m_edit->setText(QString::fromStdString(naReadableFloat(radius)));
}

// Text that is not a number leaves radius unchanged, and the callers then return without a message
// and keep the dialog open.
bool NaSetMatPreviewRadiusDlg::readControls() {
    bool ok = false;
    const double v = m_edit->text().toDouble(&ok);
    if (!ok) return false;
    radius = static_cast<float>(v);
    return true;
}

void NaSetMatPreviewRadiusDlg::OnCursorRadius() {
    const Na3DCursorDObject* c = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!c) return;
    radius = naCursorPreviewRadius(c->m_sizeX, c->m_sizeY, c->m_sizeZ);
    showValue();
}

void NaSetMatPreviewRadiusDlg::OnDefault() {
    radius = 10.0f;
    showValue();
}

// radius is overwritten before it is tested and also by the two preset buttons, so only an
// Accepted result tells the caller that the value was confirmed.
void NaSetMatPreviewRadiusDlg::OnApply() {
    if (!readControls()) return;
    if (!naPreviewRadiusUsable(radius)) {
        naMessage(QStringLiteral("半径は、０より大きな値を指定して下さい。"),
                  QMessageBox::Information, this);
        return;
    }
    // The owner may be null, in which case there is no editor to try the radius in.
    if (m_owner) m_owner->OnApplyPreviewRadius(radius);
}

void NaSetMatPreviewRadiusDlg::accept() {
    if (!readControls()) return;
    if (!naPreviewRadiusUsable(radius)) {
        naMessage(QStringLiteral("半径は、０より大きな値を指定して下さい。"),
                  QMessageBox::Information, this);
        return;
    }
    QDialog::accept();
}
