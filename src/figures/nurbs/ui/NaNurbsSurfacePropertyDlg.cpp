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

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/nurbs/ui/NaNurbsDialogParts.h"

using namespace NaNurbsSurfacePropertyRules;

using NaNurbsDialogParts::countEdit;

NaNurbsSurfacePropertyDlg::NaNurbsSurfacePropertyDlg(const NaNurbsSurfaceProperties& initial,
                                                     CTalvixDoc* document, QWidget* parent)
    : QDialog(parent), m_p(initial), m_document(document) {
    setWindowTitle(QStringLiteral("曲面の属性"));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("その他："), this));
    m_summary = new QPlainTextEdit(this);
    m_summary->setObjectName(QStringLiteral("1086"));
    m_summary->setReadOnly(true);
    layout->addWidget(m_summary);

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
    grid->addWidget(new QLabel(QStringLiteral("横方向："), this), 1, 0);
    m_degreeU = countEdit(this, "1459");
    grid->addWidget(m_degreeU, 1, 1);
    m_spinU = new NaSpinButtons(this);
    m_spinU->setObjectName(QStringLiteral("1462"));
    grid->addWidget(m_spinU, 1, 2);
    m_closedU = new QCheckBox(QStringLiteral("閉じる"), this);
    m_closedU->setObjectName(QStringLiteral("1457"));
    grid->addWidget(m_closedU, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("縦方向："), this), 2, 0);
    m_degreeV = countEdit(this, "1460");
    grid->addWidget(m_degreeV, 2, 1);
    m_spinV = new NaSpinButtons(this);
    m_spinV->setObjectName(QStringLiteral("1463"));
    grid->addWidget(m_spinV, 2, 2);
    m_closedV = new QCheckBox(QStringLiteral("閉じる"), this);
    m_closedV->setObjectName(QStringLiteral("1458"));
    grid->addWidget(m_closedV, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("描画の細かさ："), this), 3, 0);
    m_divisions = countEdit(this, "1464");
    grid->addWidget(m_divisions, 3, 1);
    m_spinDivisions = new NaSpinButtons(this);
    m_spinDivisions->setObjectName(QStringLiteral("1461"));
    grid->addWidget(m_spinDivisions, 3, 2);
    layout->addLayout(grid);

    NaNurbsDialogParts::addOkCancel(this, layout);

    connect(m_closedU, &QCheckBox::clicked, this, [this] {
        m_p.closedUMixed = false;
        NaNurbsDialogParts::setCheckMixed(m_closedU, false);
        m_p.closedU = m_closedU->isChecked();
    });
    connect(m_closedV, &QCheckBox::clicked, this, [this] {
        m_p.closedVMixed = false;
        NaNurbsDialogParts::setCheckMixed(m_closedV, false);
        m_p.closedV = m_closedV->isChecked();
    });
    connect(m_degreeU, &QLineEdit::textEdited, this, [this] { m_p.degreeUMixed = false; });
    connect(m_degreeV, &QLineEdit::textEdited, this, [this] { m_p.degreeVMixed = false; });
    connect(m_divisions, &QLineEdit::textEdited, this, [this] { m_p.divisionsMixed = false; });
    using NaNurbsDialogParts::stepCount;
    connect(m_spinU, &NaSpinButtons::stepped, this, [this](int step) {
        stepCount(m_degreeU, m_p.degreeU, m_p.degreeUMixed, step, stepDegree);
    });
    connect(m_spinV, &NaSpinButtons::stepped, this, [this](int step) {
        stepCount(m_degreeV, m_p.degreeV, m_p.degreeVMixed, step, stepDegree);
    });
    connect(m_spinDivisions, &NaSpinButtons::stepped, this, [this](int step) {
        stepCount(m_divisions, m_p.divisions, m_p.divisionsMixed, step, stepDivisions);
    });

    const bool structure = m_p.structureEditable;
    for (QWidget* w : std::initializer_list<QWidget*>{m_degreeU, m_degreeV, m_spinU, m_spinV,
                                                      m_closedU, m_closedV})
        w->setEnabled(structure);
    m_summary->setPlainText(QString::fromStdWString(m_p.summary));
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
    m_degreeU->setText(m_p.degreeUMixed ? QString() : QString::number(m_p.degreeU));
    m_degreeV->setText(m_p.degreeVMixed ? QString() : QString::number(m_p.degreeV));
    m_divisions->setText(m_p.divisionsMixed ? QString() : QString::number(m_p.divisions));
}

void NaNurbsSurfacePropertyDlg::onDisplayClicked(int which) {
    m_p.displayMixed = false;
    for (QCheckBox* b : m_display) NaNurbsDialogParts::setCheckMixed(b, false);
    m_p.wireframe = m_display[0]->isChecked();
    m_p.surface = m_display[1]->isChecked();
    m_p.controlPolygon = m_display[2]->isChecked();
    keepOneDisplay(m_p, which);
    m_display[0]->setChecked(m_p.wireframe);
    m_display[1]->setChecked(m_p.surface);
    m_display[2]->setChecked(m_p.controlPolygon);
}

void NaNurbsSurfacePropertyDlg::accept() {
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
    const std::wstring message = validate(p);
    if (!message.empty()) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    m_p = p;
    QDialog::accept();
}
