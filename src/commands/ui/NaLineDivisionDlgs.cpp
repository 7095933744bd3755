/*
 * Builds and reads two option dialogs, one for the number of pieces each segment is divided into
 * and one for the way text is broken up. Each constructor shows the values in m_options, and
 * accept() stores the confirmed ones there for options() to return. The text dialog also carries
 * its choice over to the next opening through remembered().
 */
#include "commands/ui/NaLineDivisionDlgs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "commands/ui/NaDialogExchange.h"

using namespace NaDialogExchange;

NaDivideSegmentsDlg::NaDivideSegmentsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("選択された線分の分割"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_count = new Na3DViewInputEdit(this);
    m_count->setValueKind(NaInputEditLogic::UnsignedInt);
    m_count->setIntRange(2, true, 0, false);
    writeInt(m_count, m_options.count);
    form->addRow(QStringLiteral("線分の分割数："), m_count);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void NaDivideSegmentsDlg::accept() {
    // A failed read returns before QDialog::accept(), so the dialog stays open for correction.
    if (!readInt(m_count, m_options.count, 2, 100000000)) return;
    QDialog::accept();
}

NaDecomposeTextOptions& NaDecomposeTextFigureDlg::remembered() {
    static NaDecomposeTextOptions values;
    return values;
}

NaDecomposeTextFigureDlg::NaDecomposeTextFigureDlg(QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    setWindowTitle(QStringLiteral("文字列の分解"));
    auto* layout = new QVBoxLayout(this);
    m_kinds[0] = new QRadioButton(QStringLiteral("曲線に分解"), this);
    m_kinds[1] = new QRadioButton(QStringLiteral("ポリラインに分解"), this);
    // A remembered kind other than 1 selects the curve button, so one of the two is checked from
    // the start.
    m_kinds[m_options.kind == 1 ? 1 : 0]->setChecked(true);
    layout->addWidget(m_kinds[0]);
    layout->addWidget(m_kinds[1]);
    layout->addWidget(okCancel(this, QStringLiteral("キャンセル")));
}

void NaDecomposeTextFigureDlg::accept() {
    m_options.kind = m_kinds[1]->isChecked() ? 1 : 0;
    remembered() = m_options;
    QDialog::accept();
}
