/*
 * Two dialogs that each ask for one distance and share the code that builds, reads and refuses it.
 * They differ in when the value is remembered: the rounding dialog stores it in accept() after the
 * check, while the chamfer dialog stores it in done(), which both OK and Cancel pass through.
 */
#include "commands/ui/NaCurveCornerDlgs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "app/NaMessageBox.h"
#include "commands/ui/NaDialogExchange.h"

using namespace NaDialogExchange;
using NaCurveCommands::NaCornerOptions;

namespace {

// Builds the whole content of either dialog. The returned edit is a child of the dialog, which
// deletes it, so callers keep only a plain pointer.
Na3DViewInputEdit* distanceField(QDialog* dialog, const QString& title, float value) {
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    auto* edit = new Na3DViewInputEdit(dialog);
    edit->setValueKind(NaInputEditLogic::UnsignedReal);
    edit->setRealRange(0, true, 1e8, true);
    writeFloat(edit, value);
    form->addRow(QStringLiteral("距離："), edit);
    layout->addLayout(form);
    layout->addWidget(okCancel(dialog));
    return edit;
}

// The field's value as the edit settles it (clamped into its range); false after the framework's
// message when it does not parse.
bool readDistance(Na3DViewInputEdit* edit, NaCornerOptions& o) {
    edit->normalizeText();
    return readFloat(edit, o.distance);
}

// True means refused, the opposite sense of acceptable(), so accept() can chain it with ||. A
// field that does not parse then ends the chain before the options are checked, and only one
// message appears.
bool refused(QDialog* dialog, const std::wstring& message) {
    if (message.empty()) return false;
    naMessage(QString::fromStdWString(message), QMessageBox::Warning, dialog);
    return true;
}

}  // namespace

NaCornerOptions& NaRoundCurveAndSurfaceDlg::remembered() {
    static NaCornerOptions values;
    return values;
}

NaRoundCurveAndSurfaceDlg::NaRoundCurveAndSurfaceDlg(QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    m_distance = distanceField(this, QStringLiteral("曲線/曲面の丸み付け"), m_options.distance);
}

void NaRoundCurveAndSurfaceDlg::accept() {
    NaCornerOptions o;
    if (!readDistance(m_distance, o) || refused(this, NaCurveCommands::checkRoundOptions(o)))
        return;
    m_options = o;
    remembered() = o;
    QDialog::accept();
}

NaCornerOptions& NaCutCornerOfCurveAndSurfaceDlg::remembered() {
    // A separate static from the rounding dialog's, so the two distances are remembered
    // independently.
    static NaCornerOptions values;
    return values;
}

NaCutCornerOfCurveAndSurfaceDlg::NaCutCornerOfCurveAndSurfaceDlg(QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    m_distance = distanceField(this, QStringLiteral("曲線/曲面の面取り"), m_options.distance);
}

void NaCutCornerOfCurveAndSurfaceDlg::accept() {
    NaCornerOptions o;
    if (!readDistance(m_distance, o) || refused(this, NaCurveCommands::checkChamferOptions(o)))
        return;
    m_options = o;
    // QDialog::accept() calls done(), which reads the field again and remembers it, so the shared
    // value is not set here.
    QDialog::accept();
}

void NaCutCornerOfCurveAndSurfaceDlg::done(int result) {
    // The field is remembered however the dialog closes, a cancelled value too.
    NaCornerOptions o = remembered();
    // The option check does not run here, so a distance that OK refuses is still remembered on
    // Cancel.
    if (readDistance(m_distance, o)) remembered() = o;
    QDialog::done(result);
}
