/*
 * Asks for the greatest distance over which vertices are brought together, starting from the value
 * last confirmed in this run and storing a new one only on OK.
 */
#include "commands/ui/NaHarmonizeVPositionsDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "commands/ui/NaDialogExchange.h"

using namespace NaDialogExchange;

NaHarmonizeOptions& NaHarmonizeVPositionsDlg::remembered() {
    static NaHarmonizeOptions values;
    return values;
}

NaHarmonizeVPositionsDlg::NaHarmonizeVPositionsDlg(QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    setWindowTitle(QStringLiteral("頂点の位置を合わせる"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_distance = new QLineEdit(this);
    // Written with writeFloat() so that readFloat() returns the same float when the user leaves
    // the text alone.
    writeFloat(m_distance, m_options.distance);
    form->addRow(QStringLiteral("頂点を合わせる最大距離："), m_distance);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void NaHarmonizeVPositionsDlg::accept() {
    NaHarmonizeOptions o;
    // Unreadable text ends here with the dialog open and both stored copies unchanged.
    if (!readFloat(m_distance, o.distance)) return;
    m_options = o;
    remembered() = o;
    QDialog::accept();
}
