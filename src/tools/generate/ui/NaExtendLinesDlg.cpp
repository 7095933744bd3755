/*
 * Shows the amount of an extension and turns presses of the Apply button into calls of `apply`.
 * The tool feeds values in through setValue, which resets the total and step that Apply
 * accumulates on. The input stays disabled until enableInput is called. The choice between the two
 * modes is read live, reported through `modeChanged` and kept in a static when the dialog is
 * destroyed.
 */
#include "tools/generate/ui/NaExtendLinesDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "foundation/NaReadableNumber.h"
#include "tools/generate/NaExtendLinesMath.h"
#include "tools/generate/NaRevolutionValues.h"

namespace {

// The mode lasts for the rest of the run.
bool& rememberedPlaneMode() {
    static bool plane = false;
    return plane;
}

}  // namespace

NaExtendLinesDlg::NaExtendLinesDlg() : NaGenerateToolDlg(QStringLiteral("線の延長")) {
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    valueLabel = new QLabel(QStringLiteral("距離："), this);
    grid->addWidget(valueLabel, 0, 0);
    valueEdit = new Na3DViewInputEdit(this);
    valueEdit->setValueKind(NaInputEditLogic::SignedReal);
    valueEdit->setRealRange(-1e8, true, 1e8, true);
    valueEdit->setFixedWidth(72);
    valueEdit->setText(QStringLiteral("0"));
    grid->addWidget(valueEdit, 0, 1);
    applyButton = new QPushButton(QStringLiteral("適用"), this);
    grid->addWidget(applyButton, 0, 2);
    dragRadio = new QRadioButton(QStringLiteral("ドラッグ"), this);
    planeRadio = new QRadioButton(QStringLiteral("延長先の面を指定"), this);
    (rememberedPlaneMode() ? planeRadio : dragRadio)->setChecked(true);
    grid->addWidget(dragRadio, 1, 0, 1, 2);
    grid->addWidget(planeRadio, 2, 0, 1, 2);
    closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    grid->addWidget(closeButton, 2, 2);
    // Connected after the initial setChecked, so opening the dialog reports no mode change.
    // Watching one radio button is enough: the two exclude each other, so planeRadio toggles on a
    // switch in either direction.
    connect(planeRadio, &QRadioButton::toggled, this, [this] {
        if (modeChanged) modeChanged();
    });
    valueEdit->setEnabled(false);
    applyButton->setEnabled(false);
    connect(closeButton, &QPushButton::clicked, this, &NaExtendLinesDlg::reject);
    connect(applyButton, &QPushButton::clicked, this, [this] {
        std::wstring message;
        float typed = 0;
        // Text that does not parse leaves the total, the step and the edit untouched, and `apply`
        // is not called.
        if (!naParseRealField(valueEdit->text().toStdWString(), typed, message)) {
            naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
            return;
        }
        const double v = naAccumulateApply(typed, m_total, m_step);
        // Shown as setValue shows a value, so that Apply pressed again reads back what it shows.
        valueEdit->setText(QString::fromStdString(naReadableFloat(static_cast<float>(v))));
        if (apply) apply(v);
    });
}

NaExtendLinesDlg::~NaExtendLinesDlg() {
    rememberedPlaneMode() = planeMode();
}

bool NaExtendLinesDlg::planeMode() const {
    return planeRadio->isChecked();
}

// Narrowed to float before it is kept, the precision in which Apply parses the edit: 0.1 is held
// as about 0.1000000015.
void NaExtendLinesDlg::setValue(double v) {
    m_total = m_step = static_cast<float>(v);
    valueEdit->setText(QString::fromStdString(naReadableFloat(static_cast<float>(v))));
}

// Only the label depends on `angle`; the accepted range stays the one set in the constructor.
void NaExtendLinesDlg::enableInput(bool angle) {
    valueLabel->setText(angle ? QStringLiteral("角度：") : QStringLiteral("距離："));
    valueEdit->setEnabled(true);
    applyButton->setEnabled(true);
}
