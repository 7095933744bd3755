/*
 * Collects the alignment, end-face, rotation and scale settings for a sweep along a path. The
 * fields are parsed into m_values on OK, and build runs after that, so the owner can take the
 * settings from values() there. Only the two check boxes pass from one use to the next, loaded by
 * the constructor and stored by the destructor.
 */
#include "tools/generate/ui/NaSweepDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "tools/generate/NaRevolutionValues.h"

NaSweepValues& NaSweepValues::remembered() {
    static NaSweepValues values;
    return values;
}

NaSweepDlg::NaSweepDlg(bool disableEndFaces)
    : NaGenerateToolDlg(QStringLiteral("経路に沿った押し出し")) {
    // The two flags are copied one by one, so scale and rotation keep their defaults of 1 and 0.
    m_values.alignCentre = NaSweepValues::remembered().alignCentre;
    m_values.endFaces = NaSweepValues::remembered().endFaces;
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(new QLabel(QStringLiteral("経路となる線分、ポリライン、曲線、円弧図形を\n"
                                              "選んでください。"),
                               this),
                    0, 0, 1, 3);
    alignCheck = new QCheckBox(QStringLiteral("中心を合わせる"), this);
    endFacesCheck = new QCheckBox(QStringLiteral("両端に面を作成"), this);
    grid->addWidget(alignCheck, 1, 0, 1, 3);
    grid->addWidget(endFacesCheck, 2, 0, 1, 3);
    // The lambda leaves the edit empty; the start texts are set at the end of the constructor.
    auto realEdit = [this] {
        auto* e = new Na3DViewInputEdit(this);
        e->setValueKind(NaInputEditLogic::SignedReal);
        e->setRealRange(-1e8, true, 1e8, true);
        e->setFixedWidth(64);
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("回転："), this), 3, 0);
    rotationEdit = realEdit();
    grid->addWidget(rotationEdit, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("度"), this), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("拡大："), this), 4, 0);
    scaleEdit = realEdit();
    grid->addWidget(scaleEdit, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("倍"), this), 4, 2);
    makeOkCancel();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 5, 0, 1, 3);

    alignCheck->setChecked(m_values.alignCentre);
    endFacesCheck->setChecked(m_values.endFaces);
    // Disabling leaves the check mark alone, and readFields still reads it, so endFaces can be
    // true while the box is greyed out.
    endFacesCheck->setEnabled(!disableEndFaces);
    // These texts match the defaults of NaSweepValues, so fields left untouched parse to the same
    // numbers.
    rotationEdit->setText(QStringLiteral("0"));
    scaleEdit->setText(QStringLiteral("1"));
}

NaSweepDlg::~NaSweepDlg() {
    // The check boxes as last read by OK (or as loaded) become the next use's defaults.
    NaSweepValues::remembered().alignCentre = m_values.alignCentre;
    NaSweepValues::remembered().endFaces = m_values.endFaces;
}

// Starts from a fresh value set, since each of its members is read here, and assigns out only
// after both numbers have parsed.
bool NaSweepDlg::readFields(NaSweepValues& out, std::wstring& message) const {
    NaSweepValues v;
    if (!naParseRealField(rotationEdit->text().toStdWString(), v.rotation, message) ||
        !naParseRealField(scaleEdit->text().toStdWString(), v.scale, message))
        return false;
    v.alignCentre = alignCheck->isChecked();
    v.endFaces = endFacesCheck->isChecked();
    out = v;
    return true;
}

// After a bad number the dialog stays open with the typed text, and m_values keeps its earlier
// content.
void NaSweepDlg::accept() {
    std::wstring message;
    if (!readFields(m_values, message)) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    if (build) build();
}
