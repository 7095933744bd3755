/*
 * Edits one set of curve properties through widgets and gives it back when OK succeeds. The
 * constructor builds the rows, connects them and then fills them through showValues. From there a
 * value on which the figures differ stays marked as mixed until its control is touched. On OK,
 * accept reads only the values not marked so, has them validated and stores them for the caller.
 */
#include "figures/nurbs/ui/NaNurbsCurvePropertyDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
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

using namespace NaNurbsCurvePropertyRules;

using NaNurbsDialogParts::addCountRow;

NaNurbsCurvePropertyDlg::NaNurbsCurvePropertyDlg(const NaNurbsCurveProperties& initial,
                                                 CTalvixDoc* document, QWidget* parent)
    : NaNurbsPropertyDlg(initial, document, parent) {
    setWindowTitle(QStringLiteral("曲線の属性"));
    auto* layout = new QVBoxLayout(this);

    m_swatch = NaNurbsDialogParts::addColourRow(
        this, layout, m_document,
        {m_p.color, m_p.material, m_p.materialFromColor, m_p.materialMixed});

    auto* drawRow = new QHBoxLayout;
    drawRow->addWidget(new QLabel(QStringLiteral("描画："), this));
    m_curve = new QCheckBox(QStringLiteral("曲線"), this);
    m_curve->setObjectName(QStringLiteral("1465"));
    m_polygon = new QCheckBox(QStringLiteral("制御多角形"), this);
    m_polygon->setObjectName(QStringLiteral("1456"));
    drawRow->addWidget(m_curve);
    drawRow->addWidget(m_polygon);
    layout->addLayout(drawRow);

    auto* grid = new QGridLayout;
    // The helper returns the text field and its spin control together; both are kept because the
    // degree's pair is enabled or disabled further down.
    std::tie(m_divisions, m_divisionsSpin) =
        addCountRow(this, grid, 0, QStringLiteral("描画の細かさ："), "1464", "1461", m_p.divisions,
                    m_p.divisionsMixed, NaNurbsCurvePropertyRules::stepDivisions);
    std::tie(m_degree, m_degreeSpin) =
        addCountRow(this, grid, 1, QStringLiteral("次数："), "1429", "1466", m_p.degree,
                    m_p.degreeMixed, NaNurbsCurvePropertyRules::stepDegree);
    m_closed = new QCheckBox(QStringLiteral("閉じた曲線"), this);
    m_closed->setObjectName(QStringLiteral("1422"));
    grid->addWidget(m_closed, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("レンダリング時の半径："), this), 3, 0);
    m_radius = new Na3DViewInputEdit(this);
    m_radius->setObjectName(QStringLiteral("1669"));
    m_radius->setValueKind(NaInputEditLogic::UnsignedReal);
    m_radius->setRealRange(0.0, true, 0.0, false);
    grid->addWidget(m_radius, 3, 1);
    layout->addLayout(grid);

    m_info = NaNurbsDialogParts::addInfoText(this, layout, m_p.info);
    m_info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    NaNurbsDialogParts::addOkCancel(this, layout);

    // The clicked signal comes from the user's action and not from setChecked, so filling in the
    // boxes does not clear the mixed state and onDrawClicked does not call itself.
    connect(m_curve, &QCheckBox::clicked, this, [this] { onDrawClicked(m_curve); });
    connect(m_polygon, &QCheckBox::clicked, this, [this] { onDrawClicked(m_polygon); });
    NaNurbsDialogParts::tieMixedCheck(m_closed, m_p.closedMixed);
    // For the same reason this uses textEdited: setText does not emit it, so showing the values
    // leaves the radius mixed until the user types.
    connect(m_radius, &QLineEdit::textEdited, this, [this] { m_p.radiusMixed = false; });

    // A locked degree is still read back on OK, but the disabled field holds the number it was
    // given, so the value stays the same.
    const bool degreeOn = m_p.degreeEditable;
    m_degree->setEnabled(degreeOn);
    m_degreeSpin->setEnabled(degreeOn);
    // Needs all the widgets in place, so it closes the constructor.
    showValues();
}

void NaNurbsCurvePropertyDlg::showValues() {
    m_swatch->setColor(m_p.color);
    m_swatch->setMixed(m_p.materialMixed);
    m_curve->setChecked(m_p.drawCurve);
    m_polygon->setChecked(m_p.drawControlPolygon);
    // The mixed look is set after setChecked, which puts a box into a definite state.
    NaNurbsDialogParts::setCheckMixed(m_curve, m_p.drawMixed);
    NaNurbsDialogParts::setCheckMixed(m_polygon, m_p.drawMixed);
    m_closed->setChecked(m_p.closed);
    NaNurbsDialogParts::setCheckMixed(m_closed, m_p.closedMixed);
    m_divisions->setText(m_p.divisionsMixed ? QString() : QString::number(m_p.divisions));
    m_degree->setText(m_p.degreeMixed ? QString() : QString::number(m_p.degree));
    // Seven significant digits hide the noise of widening a float: a radius of 0.1 shows as 0.1
    // and not as 0.1000000015.
    m_radius->setText(m_p.radiusMixed ? QString() : QString::number(m_p.radius, 'g', 7));
}

// Curve and polygon share one mixed flag, so a click on either settles both, and OK then takes the
// state of both boxes. If the click cleared the last one, the other box is switched on rather than
// the clicked one restored.
void NaNurbsCurvePropertyDlg::onDrawClicked(QCheckBox* clicked) {
    m_p.drawMixed = false;
    NaNurbsDialogParts::setCheckMixed(m_curve, false);
    NaNurbsDialogParts::setCheckMixed(m_polygon, false);
    // At least one of curve and polygon stays drawn.
    if (!m_curve->isChecked() && !m_polygon->isChecked())
        (clicked == m_curve ? m_polygon : m_curve)->setChecked(true);
}

void NaNurbsCurvePropertyDlg::accept() {
    // Works on a copy, so a refused entry leaves the stored values and mixed flags as they were.
    NaNurbsCurveProperties p = m_p;
    if (!p.drawMixed) {
        p.drawCurve = m_curve->isChecked();
        p.drawControlPolygon = m_polygon->isChecked();
    }
    if (!p.closedMixed) p.closed = m_closed->isChecked();
    // A field still mixed is empty and is not parsed; its number remains the first figure's and
    // the flag tells that it does not count.
    if (!p.divisionsMixed) p.divisions = NaInputEditLogic::parseInt(m_divisions->text());
    if (!p.degreeMixed) p.degree = NaInputEditLogic::parseInt(m_degree->text());
    if (!p.radiusMixed)
        p.radius = static_cast<float>(NaInputEditLogic::parseReal(m_radius->text()));
    // Validation may also correct the copy, for example a degree of 0 to 1, so the copy is stored
    // only afterwards. A degree of 26 gives a message instead, and the dialog stays open.
    if (NaNurbsDialogParts::refused(this, validate(p))) return;
    m_p = p;
    // Ends the modal loop with the accepted result, after which the caller reads the values, so
    // they must be stored by now.
    QDialog::accept();
}
