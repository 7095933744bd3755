#include "figures/nurbs/ui/NaNurbsCurvePropertyDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/nurbs/ui/NaNurbsDialogParts.h"

using namespace NaNurbsCurvePropertyRules;

namespace {

Na3DViewInputEdit* intEdit(QWidget* parent, const char* id, int max) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setObjectName(QString::fromLatin1(id));
    e->setValueKind(NaInputEditLogic::UnsignedInt);
    e->setIntRange(0, true, max, true);
    return e;
}

}  // namespace

NaNurbsCurvePropertyDlg::NaNurbsCurvePropertyDlg(const NaNurbsCurveProperties& initial,
                                                 CTalvixDoc* document, QWidget* parent)
    : QDialog(parent), m_p(initial), m_document(document) {
    setWindowTitle(QStringLiteral("曲線の属性"));
    auto* layout = new QVBoxLayout(this);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(QStringLiteral("色："), this));
    m_swatch = new NaColorSwatch(this);
    m_swatch->setObjectName(QStringLiteral("1034"));
    colorRow->addWidget(m_swatch);
    auto* colorButton = new QPushButton(QStringLiteral("変更..."), this);
    colorButton->setObjectName(QStringLiteral("1031"));
    auto* materialButton = new QPushButton(QStringLiteral("材質..."), this);
    materialButton->setObjectName(QStringLiteral("1036"));
    colorRow->addWidget(colorButton);
    colorRow->addWidget(materialButton);
    layout->addLayout(colorRow);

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
    grid->addWidget(new QLabel(QStringLiteral("描画の細かさ："), this), 0, 0);
    m_divisions = intEdit(this, "1464", 100000000);
    grid->addWidget(m_divisions, 0, 1);
    m_divisionsSpin = new NaSpinButtons(this);
    m_divisionsSpin->setObjectName(QStringLiteral("1461"));
    grid->addWidget(m_divisionsSpin, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("次数："), this), 1, 0);
    m_degree = intEdit(this, "1429", 100000000);
    grid->addWidget(m_degree, 1, 1);
    m_degreeSpin = new NaSpinButtons(this);
    m_degreeSpin->setObjectName(QStringLiteral("1466"));
    grid->addWidget(m_degreeSpin, 1, 2);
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

    layout->addWidget(new QLabel(QStringLiteral("その他："), this));
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QStringLiteral("1086"));
    m_info->setReadOnly(true);
    m_info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_info);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &NaNurbsCurvePropertyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NaNurbsCurvePropertyDlg::reject);

    connect(colorButton, &QPushButton::clicked, this, &NaNurbsCurvePropertyDlg::onColor);
    connect(materialButton, &QPushButton::clicked, this, &NaNurbsCurvePropertyDlg::onMaterial);
    connect(m_curve, &QCheckBox::clicked, this, [this] { onDrawClicked(m_curve); });
    connect(m_polygon, &QCheckBox::clicked, this, [this] { onDrawClicked(m_polygon); });
    connect(m_closed, &QCheckBox::clicked, this, [this] {
        m_p.closedMixed = false;
        NaNurbsDialogParts::setCheckMixed(m_closed, false);
    });
    connect(m_divisions, &QLineEdit::textEdited, this, [this] { m_p.divisionsMixed = false; });
    connect(m_degree, &QLineEdit::textEdited, this, [this] { m_p.degreeMixed = false; });
    connect(m_radius, &QLineEdit::textEdited, this, [this] { m_p.radiusMixed = false; });
    connect(m_divisionsSpin, &NaSpinButtons::stepped, this,
            &NaNurbsCurvePropertyDlg::onDivisionsSpin);
    connect(m_degreeSpin, &NaSpinButtons::stepped, this, &NaNurbsCurvePropertyDlg::onDegreeSpin);

    const bool degreeOn = m_p.degreeEditable;
    m_degree->setEnabled(degreeOn);
    m_degreeSpin->setEnabled(degreeOn);
    m_info->setPlainText(QString::fromStdWString(m_p.info));
    showValues();
}

void NaNurbsCurvePropertyDlg::showValues() {
    m_swatch->setColor(m_p.color);
    m_swatch->setMixed(m_p.materialMixed);
    m_curve->setChecked(m_p.drawCurve);
    m_polygon->setChecked(m_p.drawControlPolygon);
    NaNurbsDialogParts::setCheckMixed(m_curve, m_p.drawMixed);
    NaNurbsDialogParts::setCheckMixed(m_polygon, m_p.drawMixed);
    m_closed->setChecked(m_p.closed);
    NaNurbsDialogParts::setCheckMixed(m_closed, m_p.closedMixed);
    m_divisions->setText(m_p.divisionsMixed ? QString() : QString::number(m_p.divisions));
    m_degree->setText(m_p.degreeMixed ? QString() : QString::number(m_p.degree));
    m_radius->setText(m_p.radiusMixed ? QString() : QString::number(m_p.radius, 'g', 7));
}

void NaNurbsCurvePropertyDlg::onColor() {
    uint32_t c = m_p.color;
    if (!NaNurbsDialogParts::pickColor(c, this)) return;
    m_p.color = c;
    m_p.materialMixed = false;
    m_p.materialFromColor = true;
    m_p.material = nullptr;
    m_swatch->setMixed(false);
    m_swatch->setColor(c);
}

void NaNurbsCurvePropertyDlg::onMaterial() {
    NaDocumentViewHooks* hooks = m_document ? m_document->getViewHooks() : nullptr;
    if (!hooks) return;
    int index = -1;
    if (!m_p.materialMixed && m_p.material) {
        const auto& list = m_document->m_materials;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == m_p.material) index = static_cast<int>(i);
    }
    if (!hooks->selectMaterial(index)) return;
    if (index < 0 || index >= static_cast<int>(m_document->m_materials.size())) return;
    m_p.material = m_document->m_materials[index];
    m_p.materialFromColor = false;
    m_p.color = m_p.material->m_diffuseColor;
    m_p.materialMixed = false;
    m_swatch->setMixed(false);
    m_swatch->setColor(m_p.color);
}

void NaNurbsCurvePropertyDlg::onDrawClicked(QCheckBox* clicked) {
    m_p.drawMixed = false;
    NaNurbsDialogParts::setCheckMixed(m_curve, false);
    NaNurbsDialogParts::setCheckMixed(m_polygon, false);
    // At least one of curve and polygon stays drawn.
    if (!m_curve->isChecked() && !m_polygon->isChecked())
        (clicked == m_curve ? m_polygon : m_curve)->setChecked(true);
}

void NaNurbsCurvePropertyDlg::onDegreeSpin(int step) {
    if (m_p.degreeMixed)
        m_p.degreeMixed = false;
    else
        m_p.degree = NaInputEditLogic::parseInt(m_degree->text());
    m_p.degree = stepDegree(m_p.degree, step);
    m_degree->setText(QString::number(m_p.degree));
}

void NaNurbsCurvePropertyDlg::onDivisionsSpin(int step) {
    if (m_p.divisionsMixed)
        m_p.divisionsMixed = false;
    else
        m_p.divisions = NaInputEditLogic::parseInt(m_divisions->text());
    m_p.divisions = stepDivisions(m_p.divisions, step);
    m_divisions->setText(QString::number(m_p.divisions));
}

void NaNurbsCurvePropertyDlg::accept() {
    NaNurbsCurveProperties p = m_p;
    if (!p.drawMixed) {
        p.drawCurve = m_curve->isChecked();
        p.drawControlPolygon = m_polygon->isChecked();
    }
    if (!p.closedMixed) p.closed = m_closed->isChecked();
    if (!p.divisionsMixed) p.divisions = NaInputEditLogic::parseInt(m_divisions->text());
    if (!p.degreeMixed) p.degree = NaInputEditLogic::parseInt(m_degree->text());
    if (!p.radiusMixed)
        p.radius = static_cast<float>(NaInputEditLogic::parseReal(m_radius->text()));
    const std::wstring message = validate(p);
    if (!message.empty()) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    m_p = p;
    QDialog::accept();
}
