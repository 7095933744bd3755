/*
 * Edits the angle, axis, shifts, twist and scale of a revolution, with m_values as the working
 * copy between the fields and the values remembered for the next use. readFields carries the
 * fields into a value set and writeFields carries one back, so code that changes m_values reads
 * the fields first and writes them afterwards, or typed input would be lost. Confirming parses the
 * fields, checks the axis, stores the values and runs build; the destructor stores only the
 * layout.
 */
#include "tools/generate/ui/NaRevolutionDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "tools/generate/ui/NaSweepDlgEdits.h"

// m_values is a copy, so edits stay private to this dialog until accept stores them.
NaRevolutionDlg::NaRevolutionDlg(bool disableDivisions, bool disableEndFaces)
    : NaGenerateToolDlg(QStringLiteral("回転押し出し")),
      m_values(NaRevolutionValues::remembered()) {
    auto* top = new QVBoxLayout(this);
    // SetFixedSize ties the window to the layout's size hint, so it shrinks and grows by itself
    // when m_lower is hidden or shown.
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* upper = new QGridLayout;
    upper->addWidget(new QLabel(QStringLiteral("角度："), this), 0, 0, Qt::AlignRight);
    angleEdit = naSweepCoordEdit(this);
    upper->addWidget(angleEdit, 0, 1);
    auto* divisionsLabel = new QLabel(QStringLiteral("分割数："), this);
    upper->addWidget(divisionsLabel, 1, 0, Qt::AlignRight);
    divisionsEdit = new Na3DViewInputEdit(this);
    divisionsEdit->setValueKind(NaInputEditLogic::SignedInt);
    // The lower limit of 1 goes with the 1 that readFields passes to naParseIntField; change both
    // together.
    divisionsEdit->setIntRange(1, true, 0, false);
    divisionsEdit->setFixedWidth(64);
    upper->addWidget(divisionsEdit, 1, 1);
    makeOkCancel();
    upper->addWidget(okButton, 0, 2);
    upper->addWidget(cancelButton, 1, 2);
    endFacesCheck = new QCheckBox(QStringLiteral("端の面"), this);
    upper->addWidget(endFacesCheck, 2, 0, 1, 2);
    expandButton = new NaDlgExpandButton(this);
    expandButton->setText(QStringLiteral(">>"));
    upper->addWidget(expandButton, 2, 2, Qt::AlignRight);
    top->addLayout(upper);

    m_lower = new QWidget(this);
    auto* lower = new QGridLayout(m_lower);
    lower->setContentsMargins(0, 0, 0, 0);
    cursorButton = new QPushButton(QStringLiteral("三次元カーソル"), m_lower);
    lower->addWidget(cursorButton, 0, 1);
    lower->addWidget(naSweepXyzGroup(QStringLiteral("回転軸の通る点"), pointEdits, m_lower), 1, 0);
    lower->addWidget(naSweepXyzGroup(QStringLiteral("回転軸方向"), directionEdits, m_lower), 1, 1);
    auto* shift = new QGroupBox(QStringLiteral("移動量"), m_lower);
    auto* shiftGrid = new QGridLayout(shift);
    shiftGrid->addWidget(new QLabel(QStringLiteral("軸方向："), shift), 0, 0);
    axialEdit = naSweepCoordEdit(shift);
    shiftGrid->addWidget(axialEdit, 1, 0);
    shiftGrid->addWidget(new QLabel(QStringLiteral("半径方向："), shift), 2, 0);
    radialEdit = naSweepCoordEdit(shift);
    shiftGrid->addWidget(radialEdit, 3, 0);
    lower->addWidget(shift, 2, 0);
    auto* growth = new QGridLayout;
    growth->addWidget(new QLabel(QStringLiteral("押し出し方向の\n回転角度："), m_lower), 0, 0);
    twistEdit = naSweepCoordEdit(m_lower);
    growth->addWidget(twistEdit, 1, 0);
    growth->addWidget(new QLabel(QStringLiteral("拡大率："), m_lower), 2, 0);
    scaleEdit = naSweepCoordEdit(m_lower);
    growth->addWidget(scaleEdit, 3, 0);
    lower->addLayout(growth, 2, 1);
    top->addWidget(m_lower);

    // A disabled divisions edit still shows its value, but readFields then skips it.
    if (disableDivisions) {
        divisionsLabel->setEnabled(false);
        divisionsEdit->setEnabled(false);
    }
    endFacesCheck->setEnabled(!disableEndFaces);

    connect(expandButton, &QToolButton::clicked, this,
            [this] { setCollapsed(!m_values.collapsed); });
    // The fields are read before the callback, so the owner starts from what the user has typed. A
    // parse failure is not reported here; m_values then stays as it was.
    connect(cursorButton, &QPushButton::clicked, this, [this] {
        std::wstring ignored;
        readFields(m_values, ignored);
        if (axisFromCursor) axisFromCursor();
    });
    writeFields(m_values);
    setCollapsed(m_values.collapsed);
}

NaRevolutionDlg::~NaRevolutionDlg() {
    // Only whether the dialog was collapsed outlives a use that was not confirmed.
    NaRevolutionValues::remembered().collapsed = m_values.collapsed;
}

// m_values.collapsed is the state the expand button toggles from and the one the destructor
// stores, so change the layout through this method only.
void NaRevolutionDlg::setCollapsed(bool collapsed) {
    m_values.collapsed = collapsed;
    showLowerPart(m_lower, expandButton, collapsed);
}

// Parses into a copy and assigns it to out only when everything succeeded. With 90 as the angle
// but letters as the scale, the result is false and out keeps its old angle too. Starting the copy
// from out carries over what is not read from a field, such as collapsed.
bool NaRevolutionDlg::readFields(NaRevolutionValues& out, std::wstring& message) const {
    NaRevolutionValues v = out;
    if (!naParseRealField(angleEdit->text().toStdWString(), v.angle, message)) return false;
    // The user cannot correct a disabled field, so its text must not block OK; divisions keeps the
    // value it had in out.
    if (divisionsEdit->isEnabled() &&
        !naParseIntField(divisionsEdit->text().toStdWString(), 1, v.divisions, message))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!naParseRealField(pointEdits[i]->text().toStdWString(), v.point[i], message))
            return false;
        if (!naParseRealField(directionEdits[i]->text().toStdWString(), v.direction[i], message))
            return false;
    }
    if (!naParseRealField(axialEdit->text().toStdWString(), v.axialShift, message) ||
        !naParseRealField(radialEdit->text().toStdWString(), v.radialShift, message) ||
        !naParseRealField(twistEdit->text().toStdWString(), v.twist, message) ||
        !naParseRealField(scaleEdit->text().toStdWString(), v.scale, message))
        return false;
    v.endFaces = endFacesCheck->isChecked();
    out = v;
    return true;
}

void NaRevolutionDlg::writeFields(const NaRevolutionValues& in) {
    angleEdit->setText(naSweepNumber(in.angle));
    divisionsEdit->setText(QString::number(in.divisions));
    endFacesCheck->setChecked(in.endFaces);
    for (int i = 0; i < 3; ++i) {
        pointEdits[i]->setText(naSweepNumber(in.point[i]));
        directionEdits[i]->setText(naSweepNumber(in.direction[i]));
    }
    axialEdit->setText(naSweepNumber(in.axialShift));
    radialEdit->setText(naSweepNumber(in.radialShift));
    twistEdit->setText(naSweepNumber(in.twist));
    scaleEdit->setText(naSweepNumber(in.scale));
}

// The fields are read first so that writeFields at the end does not undo other typed input.
// NaRevolutionValues decides what the click means from the current state and returns the next one,
// which m_state holds until the following click.
void NaRevolutionDlg::inputAxisPoint(const Na3DPoint& ucsPoint) {
    std::wstring ignored;
    readFields(m_values, ignored);
    m_state = m_values.inputAxisPoint(m_state, ucsPoint);
    writeFields(m_values);
}

// Both checks return early with the dialog still open and the remembered values untouched.
void NaRevolutionDlg::accept() {
    std::wstring message;
    if (!readFields(m_values, message)) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    // An empty message means that the axis is accepted. The test follows the parsing because it
    // works on the numbers just read into m_values.
    message = m_values.axisMessage();
    if (!message.empty()) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    // Assigning the whole struct would carry the layout along, so the remembered flag is saved and
    // put back. If it was true and the user has expanded the dialog, it stays true here and
    // becomes false in the destructor.
    const bool collapsed = NaRevolutionValues::remembered().collapsed;
    NaRevolutionValues::remembered() = m_values;
    NaRevolutionValues::remembered().collapsed = collapsed;
    if (build) build();
}
