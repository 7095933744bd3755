/*
 * Edits a private copy of the surfaces' properties. The constructor builds the rows, ties them to
 * m_p and fills them through showValues; colour choices, check box clicks and spin steps then
 * change m_p at once, while typed numbers wait in their fields. On OK, accept gathers the controls
 * into a second copy, validates it and stores it back only when it passes. Properties still marked
 * mixed are not read from their controls, and their flags come out still set.
 */
#include "figures/nurbs/ui/NaNurbsSurfacePropertyDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/nurbs/ui/NaNurbsDialogParts.h"

using namespace NaNurbsSurfacePropertyRules;

using NaNurbsDialogParts::addCountRow;

NaNurbsSurfacePropertyDlg::NaNurbsSurfacePropertyDlg(const NaNurbsSurfaceProperties& initial,
                                                     CTalvixDoc* document, QWidget* parent)
    : NaNurbsPropertyDlg(initial, document, parent) {
    setWindowTitle(QStringLiteral("曲面の属性"));
    auto* layout = new QVBoxLayout(this);

    m_summary = NaNurbsDialogParts::addInfoText(this, layout, m_p.summary);

    // The braces fill ColourFields by position with references into m_p; swapping the two bools
    // would compile but exchange their meanings.
    m_swatch = NaNurbsDialogParts::addColourRow(
        this, layout, m_document, {m_p.color, m_p.material, m_p.materialFromColor, m_p.colorMixed});

    auto* displayBox = new QGroupBox(QStringLiteral("編集画面での表示："), this);
    auto* displayRow = new QHBoxLayout(displayBox);
    const char* ids[3] = {"1454", "1455", "1456"};
    const char* labels[3] = {"ワイヤーフレーム", "表面", "制御多角形"};
    for (int k = 0; k < 3; ++k) {
        m_display[k] = new QCheckBox(QString::fromUtf8(labels[k]), displayBox);
        m_display[k]->setObjectName(QString::fromLatin1(ids[k]));
        displayRow->addWidget(m_display[k]);
        connect(m_display[k], &QCheckBox::clicked, this, [this, k] { onDisplayClicked(k); });
    }
    layout->addWidget(displayBox);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("次数"), this), 0, 1);
    std::tie(m_degreeU, m_spinU) =
        addCountRow(this, grid, 1, QStringLiteral("横方向："), "1459", "1462", m_p.degreeU,
                    m_p.degreeUMixed, NaNurbsSurfacePropertyRules::stepDegree);
    m_closedU = new QCheckBox(QStringLiteral("閉じる"), this);
    m_closedU->setObjectName(QStringLiteral("1457"));
    grid->addWidget(m_closedU, 1, 3);
    std::tie(m_degreeV, m_spinV) =
        addCountRow(this, grid, 2, QStringLiteral("縦方向："), "1460", "1463", m_p.degreeV,
                    m_p.degreeVMixed, NaNurbsSurfacePropertyRules::stepDegree);
    m_closedV = new QCheckBox(QStringLiteral("閉じる"), this);
    m_closedV->setObjectName(QStringLiteral("1458"));
    grid->addWidget(m_closedV, 2, 3);
    std::tie(m_divisions, m_spinDivisions) =
        addCountRow(this, grid, 3, QStringLiteral("描画の細かさ："), "1464", "1461", m_p.divisions,
                    m_p.divisionsMixed, NaNurbsSurfacePropertyRules::stepDivisions);
    layout->addLayout(grid);

    NaNurbsDialogParts::addOkCancel(this, layout);

    NaNurbsDialogParts::tieMixedCheck(m_closedU, m_p.closedUMixed, &m_p.closedU);
    NaNurbsDialogParts::tieMixedCheck(m_closedV, m_p.closedVMixed, &m_p.closedV);

    // accept reads these controls even while they are disabled; they give back what showValues
    // wrote, so the structure leaves the dialog as it came in.
    const bool structure = m_p.structureEditable;
    for (QWidget* w : std::initializer_list<QWidget*>{m_degreeU, m_degreeV, m_spinU, m_spinV,
                                                      m_closedU, m_closedV})
        w->setEnabled(structure);
    showValues();
}

void NaNurbsSurfacePropertyDlg::showValues() {
    m_swatch->setColor(m_p.color);
    m_swatch->setMixed(m_p.colorMixed);
    m_display[0]->setChecked(m_p.wireframe);
    m_display[1]->setChecked(m_p.surface);
    m_display[2]->setChecked(m_p.controlPolygon);
    for (QCheckBox* b : m_display) NaNurbsDialogParts::setCheckMixed(b, m_p.displayMixed);
    m_closedU->setChecked(m_p.closedU);
    m_closedV->setChecked(m_p.closedV);
    NaNurbsDialogParts::setCheckMixed(m_closedU, m_p.closedUMixed);
    NaNurbsDialogParts::setCheckMixed(m_closedV, m_p.closedVMixed);
    // A mixed number is shown as a blank field, while the stored number stays in m_p as the
    // starting point for a spin step.
    m_degreeU->setText(m_p.degreeUMixed ? QString() : QString::number(m_p.degreeU));
    m_degreeV->setText(m_p.degreeVMixed ? QString() : QString::number(m_p.degreeV));
    m_divisions->setText(m_p.divisionsMixed ? QString() : QString::number(m_p.divisions));
}

void NaNurbsSurfacePropertyDlg::onDisplayClicked(int which) {
    // One flag covers the three boxes, so a click on one settles them all: the two not clicked are
    // taken as they stand.
    m_p.displayMixed = false;
    for (QCheckBox* b : m_display) NaNurbsDialogParts::setCheckMixed(b, false);
    m_p.wireframe = m_display[0]->isChecked();
    m_p.surface = m_display[1]->isChecked();
    m_p.controlPolygon = m_display[2]->isChecked();
    // The rule works on the record and may change its flags, so the boxes are set from it again
    // below. setChecked sends no clicked signal, so this handler is not entered a second time.
    keepOneDisplay(m_p, which);
    m_display[0]->setChecked(m_p.wireframe);
    m_display[1]->setChecked(m_p.surface);
    m_display[2]->setChecked(m_p.controlPolygon);
}

void NaNurbsSurfacePropertyDlg::accept() {
    // Values are gathered in a copy so that a refusal leaves m_p as it was. With a degreeU of 3
    // stored and marked mixed, the blank field is skipped and both the 3 and the flag survive;
    // once 5 is typed, the flag is off and 5 is parsed.
    NaNurbsSurfaceProperties p = m_p;
    if (!p.displayMixed) {
        p.wireframe = m_display[0]->isChecked();
        p.surface = m_display[1]->isChecked();
        p.controlPolygon = m_display[2]->isChecked();
    }
    if (!p.closedUMixed) p.closedU = m_closedU->isChecked();
    if (!p.closedVMixed) p.closedV = m_closedV->isChecked();
    if (!p.degreeUMixed) p.degreeU = NaInputEditLogic::parseInt(m_degreeU->text());
    if (!p.degreeVMixed) p.degreeV = NaInputEditLogic::parseInt(m_degreeV->text());
    if (!p.divisionsMixed) p.divisions = NaInputEditLogic::parseInt(m_divisions->text());
    if (NaNurbsDialogParts::refused(this, validate(p))) return;
    // The record is stored before QDialog::accept, which closes the dialog and signals the result,
    // so whoever reacts to it already finds the new values().
    m_p = p;
    QDialog::accept();
}
