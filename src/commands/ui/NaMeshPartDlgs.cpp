/*
 * Runs the dialogs for dividing part of a triangle mesh and for beveling. Both start from a copy
 * of the values last confirmed, kept in a static that remembered() returns by reference, and
 * accept() writes back to it once the fields have been read. The bevel dialog also carries the
 * size of the current meshes, which its check uses along with the typed values.
 */
#include "commands/ui/NaMeshPartDlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "app/NaMessageBox.h"
#include "commands/ui/NaDialogExchange.h"

using namespace NaDialogExchange;

// The static is created on the first call and shared by all instances; returning a reference lets
// accept() assign to it.
NaMeshDivisionOptions& NaSetParamForPMeshAutoDivisionDlg::remembered() {
    static NaMeshDivisionOptions values;
    return values;
}

NaSetParamForPMeshAutoDivisionDlg::NaSetParamForPMeshAutoDivisionDlg(QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    setWindowTitle(QStringLiteral("三角形メッシュの部分分割"));
    auto* layout = new QVBoxLayout(this);
    m_flat = new QRadioButton(QStringLiteral("平面で分割"), this);
    m_curved = new QRadioButton(QStringLiteral("曲面を近似"), this);
    (m_options.mode == 1 ? m_curved : m_flat)->setChecked(true);
    m_angleLabel = new QLabel(QStringLiteral("角度："), this);
    m_angle = new Na3DViewInputEdit(this);
    m_angle->setValueKind(NaInputEditLogic::UnsignedReal);
    writeFloat(m_angle, m_options.angle);
    m_surroundings = new QCheckBox(QStringLiteral("周りも分割"), this);
    m_surroundings->setChecked(m_options.surroundings != 0);
    // Only the check box is offered: the other controls stay in the dialog, hidden.
    for (QWidget* w : {static_cast<QWidget*>(m_flat), static_cast<QWidget*>(m_curved),
                       static_cast<QWidget*>(m_angleLabel), static_cast<QWidget*>(m_angle)}) {
        layout->addWidget(w);
        w->hide();
    }
    layout->addWidget(m_surroundings);
    layout->addWidget(okCancel(this));
    connect(m_flat, &QRadioButton::clicked, this, [this] { enableByMode(); });
    connect(m_curved, &QRadioButton::clicked, this, [this] { enableByMode(); });
    enableByMode();
}

// The angle belongs to curved division and the surroundings box to flat division, so one is
// enabled exactly when the other is not.
void NaSetParamForPMeshAutoDivisionDlg::enableByMode() {
    const bool curved = m_curved->isChecked();
    m_angle->setEnabled(curved);
    m_angleLabel->setEnabled(curved);
    m_surroundings->setEnabled(!curved);
}

void NaSetParamForPMeshAutoDivisionDlg::accept() {
    // Seeded with the present angle and read into a local, so m_options changes only after the
    // field has parsed.
    float angle = m_options.angle;
    if (!readFloat(m_angle, angle)) return;
    // A negative angle is stored as 0, for example -5 becomes 0.
    m_options.angle = angle < 0 ? 0 : angle;
    m_options.surroundings = m_surroundings->isChecked() ? 1 : 0;
    m_options.mode = 0;  // the division is always flat, at edge midpoints
    remembered() = m_options;
    QDialog::accept();
}

NaBevelOptions& NaFilletDlg::remembered() {
    static NaBevelOptions values;
    return values;
}

NaFilletDlg::NaFilletDlg(QWidget* parent, double figureSize)
    : QDialog(parent), m_options(remembered()) {
    // Set after the copy from remembered(), because the size belongs to the meshes being beveled
    // now and not to those of the last opening.
    m_options.figureSize = figureSize;
    setWindowTitle(QStringLiteral("べベル"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Makes the edits for both movement amounts, which may be negative, within -1e8 to 1e8.
    auto realEdit = [this](float v) {
        auto* e = new Na3DViewInputEdit(this);
        e->setValueKind(NaInputEditLogic::SignedReal);
        e->setRealRange(-1e8, true, 1e8, true);
        writeFloat(e, v);
        return e;
    };
    m_inward = realEdit(m_options.inward);
    m_upward = realEdit(m_options.upward);
    m_shape = new QComboBox(this);
    m_shape->addItems({QStringLiteral("直線"), QStringLiteral("円弧（凸）"),
                       QStringLiteral("円弧（凹）"), QStringLiteral("段")});
    // An index outside 0 to 3 falls back to the first shape, so the box has a valid selection for
    // accept() to read.
    m_shape->setCurrentIndex(m_options.shape >= 0 && m_options.shape < 4 ? m_options.shape : 0);
    m_divisions = new Na3DViewInputEdit(this);
    m_divisions->setValueKind(NaInputEditLogic::UnsignedInt);
    m_divisions->setIntRange(1, true, 0, false);
    writeInt(m_divisions, m_options.divisions);
    form->addRow(QStringLiteral("内側への移動量："), m_inward);
    form->addRow(QStringLiteral("上側への移動量："), m_upward);
    form->addRow(QStringLiteral("断面の形："), m_shape);
    form->addRow(QStringLiteral("分割数："), m_divisions);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void NaFilletDlg::accept() {
    NaBevelOptions o;
    // The size has no field of its own; without this copy the check below would run without the
    // size given to the constructor.
    o.figureSize = m_options.figureSize;
    if (!readFloat(m_inward, o.inward) || !readFloat(m_upward, o.upward)) return;
    o.shape = m_shape->currentIndex();
    if (!readInt(m_divisions, o.divisions, 1, 100000000)) return;
    if (!acceptable(this, checkBevelOptions(o))) return;
    // Reached only when both amounts, the divisions and the check have passed, so neither copy
    // ever holds half-read input.
    m_options = o;
    remembered() = o;
    QDialog::accept();
}
