/*
 * Asks for the radius and divisions of rounded polyline corners, and for the length of chamfered
 * ones. Each dialog opens with a copy of its remembered values and replaces them in accept() after
 * its fields have been read. Rounding has a further check that takes the size of the polylines
 * into account.
 */
#include "commands/ui/NaPolyLineCornerDlgs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "app/NaMessageBox.h"
#include "commands/ui/NaDialogExchange.h"

using namespace NaDialogExchange;

NaRoundCornerOptions& NaRoundCornerOfPolyLineDlg::remembered() {
    static NaRoundCornerOptions values;
    return values;
}

NaRoundCornerOfPolyLineDlg::NaRoundCornerOfPolyLineDlg(QWidget* parent, double figureSize)
    : QDialog(parent), m_options(remembered()) {
    // Overwrites the size remembered from an earlier opening, since the radius must be judged
    // against the present polylines.
    m_options.figureSize = figureSize;
    setWindowTitle(QStringLiteral("丸み付け"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_radius = new Na3DViewInputEdit(this);
    m_radius->setValueKind(NaInputEditLogic::UnsignedReal);
    writeFloat(m_radius, m_options.radius);
    m_divisions = new Na3DViewInputEdit(this);
    m_divisions->setValueKind(NaInputEditLogic::UnsignedInt);
    writeInt(m_divisions, m_options.divisions);
    form->addRow(QStringLiteral("丸みの半径："), m_radius);
    form->addRow(QStringLiteral("分割数："), m_divisions);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void NaRoundCornerOfPolyLineDlg::accept() {
    NaRoundCornerOptions o;
    // Carried over by hand because o starts from defaults and no field shows the size.
    o.figureSize = m_options.figureSize;
    // Zero divisions gets through this read; rejecting it is left to checkRoundCornerOptions(), as
    // both values must be above zero.
    if (!readFloat(m_radius, o.radius) || !readInt(m_divisions, o.divisions, 0, 100000000)) return;
    if (!acceptable(this, checkRoundCornerOptions(o))) return;
    m_options = o;
    remembered() = o;
    QDialog::accept();
}

NaChamferOptions& NaCutCornerOfPolyLineDlg::remembered() {
    static NaChamferOptions values;
    return values;
}

NaCutCornerOfPolyLineDlg::NaCutCornerOfPolyLineDlg(QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    setWindowTitle(QStringLiteral("面取り"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_length = new Na3DViewInputEdit(this);
    m_length->setValueKind(NaInputEditLogic::UnsignedReal);
    writeFloat(m_length, m_options.length);
    form->addRow(QStringLiteral("面取りの長さ："), m_length);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void NaCutCornerOfPolyLineDlg::accept() {
    NaChamferOptions o;
    // Returning here keeps the dialog open and the remembered length as it was.
    if (!readFloat(m_length, o.length)) return;
    if (o.length < 0) o.length = 0;  // the edit admits no negative length
    m_options = o;
    remembered() = o;
    QDialog::accept();
}
