/*
 * Asks for the inward and upward offsets of an edge extrusion. Both fields start from the values
 * last confirmed in this run, and OK parses them, stores them in the members and in the remembered
 * values, and only then closes the dialog.
 */
#include "tools/generate/ui/NaSweepSurfaceEdgeDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "foundation/NaReadableNumber.h"
#include "tools/generate/NaRevolutionValues.h"

namespace {

// Returned by reference so that accept can assign through it; it is 0 until the first OK.
float& rememberedInward() {
    static float value = 0.0f;
    return value;
}

float& rememberedUpward() {
    static float value = 0.0f;
    return value;
}

}  // namespace

// The members start with the remembered values, so inward() and upward() hold numbers even before
// OK.
NaSweepSurfaceEdgeDlg::NaSweepSurfaceEdgeDlg(QWidget* parent)
    : QDialog(parent), m_inward(rememberedInward()), m_upward(rememberedUpward()) {
    setWindowTitle(QStringLiteral("曲面の縁の押し出し"));
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto edit = [this](float value) {
        auto* e = new Na3DViewInputEdit(this);
        e->setValueKind(NaInputEditLogic::SignedReal);
        e->setRealRange(-1e8, true, 1e8, true);
        e->setFixedWidth(72);
        e->setText(QString::fromStdString(naReadableFloat(value)));
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("内側への移動量："), this), 0, 0);
    inwardEdit = edit(m_inward);
    grid->addWidget(inwardEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("上側への移動量："), this), 1, 0);
    upwardEdit = edit(m_upward);
    grid->addWidget(upwardEdit, 1, 1);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    grid->addWidget(okButton, 0, 2);
    grid->addWidget(cancelButton, 1, 2);
    connect(okButton, &QPushButton::clicked, this, &NaSweepSurfaceEdgeDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void NaSweepSurfaceEdgeDlg::accept() {
    // Both numbers go into locals first. With 5 in the first field and letters in the second, the
    // warning appears and neither offset changes.
    std::wstring message;
    float inward = 0, upward = 0;
    if (!naParseRealField(inwardEdit->text().toStdWString(), inward, message) ||
        !naParseRealField(upwardEdit->text().toStdWString(), upward, message)) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    m_inward = rememberedInward() = inward;
    m_upward = rememberedUpward() = upward;
    // The base call ends the dialog with Accepted, so it comes last, when both values are ready
    // for the caller.
    QDialog::accept();
}
