/*
 * Shows the grid's spacing and cell count in two edit fields and reads them back as a NaGridSetup.
 * The constructor fills the fields from the given values, and values() parses their current text,
 * so it needs the dialog to be still alive after it closes.
 */
#include "navigation/ui/NaDrawingPlaneGridSetupDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "navigation/ui/NaToolDialog.h"

void NaGridSetup::limit() {
    const float smallest = 1e-5f;
    // Written as a negated comparison so that NaN also becomes the smallest spacing; a plain
    // less-than would let it through.
    if (!(spacing >= smallest)) spacing = smallest;
    if (count < 1) count = 1;
}

NaDrawingPlaneGridSetupDlg::NaDrawingPlaneGridSetupDlg(const NaGridSetup& v, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("描画平面のグリッドの設定"));
    setObjectName(QStringLiteral("649"));
    auto* grid = new QGridLayout(this);
    m_spacing = NaToolDialog::makeEdit(this, 1244, 4);
    // The same single-precision bound as in limit(), widened to double, so field and limit agree
    // exactly.
    m_spacing->setRealRange(static_cast<double>(1e-5f), true, 0, false);
    m_count = NaToolDialog::makeEdit(this, 1195, 2);
    m_count->setIntRange(1, true, 0, false);
    grid->addWidget(new QLabel(QStringLiteral("グリッドの間隔："), this), 0, 0);
    grid->addWidget(m_spacing, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("表示する一辺のグリッド数："), this), 1, 0);
    grid->addWidget(m_count, 1, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    grid->addWidget(ok, 2, 0);
    grid->addWidget(cancel, 2, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    NaToolDialog::setValue(m_spacing, v.spacing);
    m_count->setText(QString::number(v.count));
}

NaGridSetup NaDrawingPlaneGridSetupDlg::values() const {
    NaGridSetup v;
    v.spacing = static_cast<float>(NaInputEditLogic::parseReal(m_spacing->text()));
    v.count = NaInputEditLogic::parseInt(m_count->text());
    // Zero or negative numbers come out as the smallest values.
    v.limit();
    return v;
}
