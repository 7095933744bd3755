/*
 * Asks for the signed offset distance used by the 2D offset commands, under a title the caller
 * supplies. The constructor shows the last confirmed distance, and accept() stores a newly read
 * one both in m_options and in the static behind remembered(), which all titles share.
 */
#include "commands/ui/NaPolyLine2DOffsetDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "commands/ui/NaDialogExchange.h"

using namespace NaDialogExchange;

NaOffsetOptions& NaPolyLine2DOffsetDlg::remembered() {
    static NaOffsetOptions values;
    return values;
}

NaPolyLine2DOffsetDlg::NaPolyLine2DOffsetDlg(const QString& title, QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_distance = new Na3DViewInputEdit(this);
    m_distance->setValueKind(NaInputEditLogic::SignedReal);
    m_distance->setRealRange(-1e8, true, 1e8, true);
    writeFloat(m_distance, m_options.distance);
    form->addRow(QStringLiteral("オフセット量："), m_distance);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void NaPolyLine2DOffsetDlg::accept() {
    NaOffsetOptions o;
    // Text that does not parse leaves the dialog open and both stored distances unchanged.
    if (!readFloat(m_distance, o.distance)) return;
    m_options = o;
    remembered() = o;
    QDialog::accept();
}
