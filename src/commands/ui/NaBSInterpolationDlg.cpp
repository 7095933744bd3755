/*
 * Asks how interpolated chains are split, by a count or by a length, with two radio buttons
 * deciding which field is enabled. The constructor fills the widgets from options shared by the
 * whole process. accept() reads them into a fresh set, checks it, and only then stores it in both
 * the dialog and the shared set, so a refused or cancelled dialog leaves both as they were.
 */
#include "commands/ui/NaBSInterpolationDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "app/NaMessageBox.h"
#include "commands/ui/NaDialogExchange.h"

using namespace NaDialogExchange;

NaInterpolationOptions& NaBSInterpolationDlg::remembered() {
    static NaInterpolationOptions values;
    return values;
}

NaBSInterpolationDlg::NaBSInterpolationDlg(QWidget* parent, double figureSize)
    : QDialog(parent), m_options(remembered()) {
    // The remembered set still carries the figure size of the opening last accepted, so it is
    // replaced by this caller's size, which accept() hands on to the check.
    m_options.figureSize = figureSize;
    setWindowTitle(QStringLiteral("曲線で補間"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_modes[0] = new QRadioButton(QStringLiteral("分割数を指定"), this);
    m_modes[1] = new QRadioButton(QStringLiteral("パラメータで分割"), this);
    // A stored mode other than 1 falls back to the count button.
    m_modes[m_options.mode == 1 ? 1 : 0]->setChecked(true);
    m_count = new Na3DViewInputEdit(this);
    m_count->setValueKind(NaInputEditLogic::UnsignedInt);
    writeInt(m_count, m_options.count);
    m_length = new Na3DViewInputEdit(this);
    m_length->setValueKind(NaInputEditLogic::UnsignedReal);
    writeFloat(m_length, m_options.length);
    grid->addWidget(m_modes[0], 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("曲線の分割数："), this), 1, 0);
    grid->addWidget(m_count, 1, 1);
    grid->addWidget(m_modes[1], 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("分割パラメータ："), this), 3, 0);
    grid->addWidget(m_length, 3, 1);
    layout->addLayout(grid);
    layout->addWidget(okCancel(this));
    for (QRadioButton* b : m_modes)
        connect(b, &QRadioButton::clicked, this, [this] { enableByMode(); });
    // setChecked() does not emit clicked, so the first enabled state has to be set by hand.
    enableByMode();
}

void NaBSInterpolationDlg::enableByMode() {
    const bool byLength = m_modes[1]->isChecked();
    m_count->setEnabled(!byLength);
    m_length->setEnabled(byLength);
}

void NaBSInterpolationDlg::accept() {
    NaInterpolationOptions o;
    o.figureSize = m_options.figureSize;
    o.mode = m_modes[1]->isChecked() ? 1 : 0;
    // The count is checked in either mode.
    if (!readInt(m_count, o.count, 1, 10000) || !readFloat(m_length, o.length)) return;
    if (!acceptable(this, checkInterpolationOptions(o))) return;
    m_options = o;
    remembered() = o;
    QDialog::accept();
}
