/*
 * Asks for the options of converting between triangle meshes and subdivision surfaces, in either
 * direction. Each dialog starts from file-level values, copies its controls into public members
 * that the caller reads, and writes those members back in its destructor. A second dialog opened
 * before the first is destroyed therefore still starts from the older values.
 */
#include "figures/subdiv/ui/NaSDivSurfConversionDlgs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "foundation/NaReadableNumber.h"

namespace {
// What the dialogs keep between openings while the program runs.
int g_mergeToQuads = 1;
float g_angle = 10.0f;
int g_source = 0;

// The connections name QDialog's slots, but accept is virtual, so pressing OK runs the override of
// the dialog passed in and its controls are read before it closes.
QDialogButtonBox* okCancel(QDialog* dlg) {
    auto* buttons = new QDialogButtonBox(dlg);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}
}  // namespace

NaMakeSDivSurfFromPMeshDlg::NaMakeSDivSurfFromPMeshDlg(QWidget* parent)
    : QDialog(parent), mergeToQuads(g_mergeToQuads), angle(g_angle) {
    setWindowTitle(QStringLiteral("細分割曲面作成"));
    auto* layout = new QVBoxLayout(this);
    mergeBox = new QCheckBox(QStringLiteral("隣り合う三角形を四角形にして計算"), this);
    mergeBox->setChecked(mergeToQuads != 0);
    layout->addWidget(mergeBox);
    auto* row = new QHBoxLayout;
    m_angleLabel = new QLabel(QStringLiteral("許容角度："), this);
    angleEdit = new Na3DViewInputEdit(this);
    angleEdit->setValueKind(NaInputEditLogic::UnsignedReal);
    angleEdit->setRealRange(0.0, true, 180.0, true);
    angleEdit->setText(QString::fromStdString(naReadableFloat(angle)));
    m_unitLabel = new QLabel(QStringLiteral("度"), this);
    row->addWidget(m_angleLabel);
    row->addWidget(angleEdit);
    row->addWidget(m_unitLabel);
    layout->addLayout(row);
    layout->addWidget(okCancel(this));
    // The order matters: enableAngle looks at mergeToQuads, not at the check box, so exchange must
    // refresh the member first.
    connect(mergeBox, &QCheckBox::clicked, this, [this] {
        exchange();
        enableAngle();
    });
    // setChecked does not emit clicked, so the initial enabled state has to be set here.
    enableAngle();
}

// Runs after Cancel too, but the members change only in exchange, so text typed into the angle
// field and then cancelled is not kept.
NaMakeSDivSurfFromPMeshDlg::~NaMakeSDivSurfFromPMeshDlg() {
    g_mergeToQuads = mergeToQuads;
    g_angle = angle;
}

void NaMakeSDivSurfFromPMeshDlg::exchange() {
    mergeToQuads = mergeBox->isChecked() ? 1 : 0;
    angleEdit->normalizeText();
    const double a = NaInputEditLogic::parseReal(angleEdit->text());
    // Limits whatever was parsed to the range of the field: 200 becomes 180.
    angle = static_cast<float>(std::clamp(a, 0.0, 180.0));
}

void NaMakeSDivSurfFromPMeshDlg::enableAngle() {
    const bool on = mergeToQuads != 0;
    angleEdit->setEnabled(on);
    m_angleLabel->setEnabled(on);
    m_unitLabel->setEnabled(on);
}

void NaMakeSDivSurfFromPMeshDlg::accept() {
    // The members must be current before the base class ends the dialog, since the caller reads
    // them afterwards.
    exchange();
    QDialog::accept();
}

NaMakePMeshFromSDivSurfDlg::NaMakePMeshFromSDivSurfDlg(QWidget* parent)
    : QDialog(parent), source(g_source) {
    setWindowTitle(QStringLiteral("細分割曲面から三角形メッシュ作成"));
    auto* layout = new QVBoxLayout(this);
    shapeButton = new QRadioButton(QStringLiteral("分割形状から作成"), this);
    latticeButton = new QRadioButton(QStringLiteral("制御格子から作成"), this);
    (source == 1 ? latticeButton : shapeButton)->setChecked(true);
    layout->addWidget(shapeButton);
    layout->addWidget(latticeButton);
    layout->addWidget(okCancel(this));
}

// source changes only in accept, so Cancel writes back the value the dialog opened with.
NaMakePMeshFromSDivSurfDlg::~NaMakePMeshFromSDivSurfDlg() {
    g_source = source;
}

void NaMakePMeshFromSDivSurfDlg::accept() {
    source = latticeButton->isChecked() ? 1 : 0;
    QDialog::accept();
}
