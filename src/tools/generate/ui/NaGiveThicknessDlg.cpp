/*
 * Edits a displacement either as one distance or as three components, with the first edit serving
 * both as distance and as X. showMode switches the visible widgets, readFields and showValues move
 * numbers between edits and tool, and typed tells user input from program output by comparing
 * texts. Buttons act through callbacks; accept and reject record in m_commit how the dialog was
 * ended before they call out.
 */
#include "tools/generate/ui/NaGiveThicknessDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaInputEdit.h"
#include "tools/generate/NaRevolutionValues.h"

namespace {}  // namespace

// The flag is held by reference and written in the destructor, so it must outlive the dialog.
NaGiveThicknessDlg::NaGiveThicknessDlg(const QString& title, bool& rememberedAlongNormal)
    : NaGenerateToolDlg(title), m_remembered(rememberedAlongNormal) {
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    normalCheck = new QCheckBox(QStringLiteral("法線方向に移動"), this);
    normalCheck->setChecked(m_remembered);
    grid->addWidget(normalCheck, 0, 0, 1, 3);
    auto* box = new QGroupBox(QStringLiteral("移動距離"), this);
    auto* boxGrid = new QGridLayout(box);
    distanceLabel = new QLabel(QStringLiteral("距離："), box);
    boxGrid->addWidget(distanceLabel, 0, 0);
    const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                              QStringLiteral("Ｚ：")};
    for (int i = 0; i < 3; ++i) {
        axisLabels[i] = new QLabel(names[i], box);
        QPalette p = axisLabels[i]->palette();
        p.setColor(QPalette::WindowText, naAxisColour(i));
        axisLabels[i]->setPalette(p);
        boxGrid->addWidget(axisLabels[i], i, 1);
        edits[i] = new Na3DViewInputEdit(box);
        edits[i]->setValueKind(NaInputEditLogic::SignedReal);
        edits[i]->setRealRange(-1e8, true, 1e8, true);
        edits[i]->setFixedWidth(72);
        edits[i]->setText(QStringLiteral("0"));
        // The snapshot is taken from the edit itself after setText, so an untouched edit compares
        // equal in typed().
        m_shownText[i] = edits[i]->text();
        boxGrid->addWidget(edits[i], i, 2);
    }
    grid->addWidget(box, 1, 0, 2, 2);
    applyButton = new QPushButton(QStringLiteral("適用"), this);
    zeroButton = new QPushButton(QStringLiteral("0"), this);
    grid->addWidget(applyButton, 1, 2);
    grid->addWidget(zeroButton, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("縦の分割数："), this), 3, 0);
    divisionsEdit = new Na3DViewInputEdit(this);
    divisionsEdit->setValueKind(NaInputEditLogic::UnsignedInt);
    divisionsEdit->setIntRange(1, true, 0, false);
    divisionsEdit->setFixedWidth(48);
    divisionsEdit->setText(QStringLiteral("1"));
    grid->addWidget(divisionsEdit, 3, 1);
    makeOkCancel();
    grid->addWidget(okButton, 4, 1);
    grid->addWidget(cancelButton, 4, 2);
    // Needed explicitly, because the check box got its state before its toggled signal was
    // connected.
    showMode();

    connect(applyButton, &QPushButton::clicked, this, [this] {
        if (apply) apply();
    });
    connect(zeroButton, &QPushButton::clicked, this, [this] {
        if (zero) zero();
    });
    connect(normalCheck, &QCheckBox::toggled, this, [this] {
        showMode();
        if (modeChanged) modeChanged();
    });
}

// The mode is remembered after Cancel as well as after OK.
NaGiveThicknessDlg::~NaGiveThicknessDlg() {
    m_remembered = normalCheck->isChecked();
}

bool NaGiveThicknessDlg::alongNormal() const {
    return normalCheck->isChecked();
}

// edits[0] is never hidden. Hiding the Y and Z edits does not clear them, and readFields still
// parses them in normal mode.
void NaGiveThicknessDlg::showMode() {
    const bool normal = alongNormal();
    distanceLabel->setVisible(normal);
    for (int i = 0; i < 3; ++i) axisLabels[i]->setVisible(!normal);
    edits[1]->setVisible(!normal);
    edits[2]->setVisible(!normal);
    adjustSize();
}

// Works on local copies and assigns the results only after every field has parsed, so on false the
// caller's xyz and divisions are unchanged.
bool NaGiveThicknessDlg::readFields(double xyz[3], int& divisions, std::wstring& message) const {
    float v[3];
    for (int i = 0; i < 3; ++i)
        if (!naParseRealField(edits[i]->text().toStdWString(), v[i], message)) return false;
    int d = 1;
    // Divisions typed as 0 count as 1.
    const std::wstring text = divisionsEdit->text().toStdWString();
    // Only the exact text "0" skips the parser and leaves d at 1.
    if (text != L"0" && !naParseIntField(text, 1, d, message)) return false;
    for (int i = 0; i < 3; ++i) xyz[i] = v[i];
    divisions = d;
    return true;
}

// Seven significant digits are shown, so 1234.56789 appears as 1234.568. Storing that text lets
// typed() ignore the rounding.
void NaGiveThicknessDlg::showValues(const double xyz[3]) {
    for (int i = 0; i < 3; ++i) {
        edits[i]->setText(QString::number(xyz[i], 'g', 7));
        m_shownText[i] = edits[i]->text();
    }
}

// Compares text, not numbers: "1.0" typed over a shown "1" counts as typed. An index outside 0 to
// 2 gives false.
bool NaGiveThicknessDlg::typed(int i) const {
    return i >= 0 && i < 3 && edits[i]->text() != m_shownText[i];
}

// m_commit is set before the callback so that commits() is already right inside it. This override
// calls `ok`, not `close`.
void NaGiveThicknessDlg::accept() {
    m_commit = true;
    if (ok) ok();
}

void NaGiveThicknessDlg::reject() {
    m_commit = false;
    if (close) close();
}
