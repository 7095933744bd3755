/*
 * Asks for the surface directions to space evenly with two check boxes, which options() reads
 * directly instead of keeping a result of its own.
 */
#include "commands/ui/NaCurveAndSurfaceUniformDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "commands/ui/NaDialogExchange.h"

NaCurveAndSurfaceUniformDlg::NaCurveAndSurfaceUniformDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("等間隔にする"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("曲面で等間隔にする方向を指定して下さい。"), this));
    auto* row = new QHBoxLayout;
    m_u = new QCheckBox(QStringLiteral("横方向"), this);
    m_v = new QCheckBox(QStringLiteral("縦方向"), this);
    m_u->setChecked(true);
    m_v->setChecked(true);
    row->addWidget(m_u);
    row->addWidget(m_v);
    layout->addLayout(row);
    layout->addWidget(NaDialogExchange::okCancel(this));
}

NaCurveCommands::NaUniformOptions NaCurveAndSurfaceUniformDlg::options() const {
    // The order is u, then v. The boxes outlive the closing of the dialog, so this can be called
    // after exec() for as long as the dialog object exists.
    return {m_u->isChecked(), m_v->isChecked()};
}
