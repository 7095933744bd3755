/*
 * Asks for one number and writes it back into the caller's query only when OK accepts it; Cancel
 * leaves the query untouched. The dialog keeps a reference, so the query must outlive it.
 */
#include "viewmanager/NaNumberDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/NaConstants.h"
#include "foundation/NaReadableNumber.h"

NaNumberDlg::NaNumberDlg(NaNumberQuery& query, QWidget* parent) : QDialog(parent), m_query(query) {
    setWindowTitle(QString::fromStdWString(query.title));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdWString(query.label), this));
    edit = new QLineEdit(this);
    edit->setText(query.integer ? QString::number(static_cast<long long>(query.value))
                                : QString::fromStdString(naReadableReal(query.value)));
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &NaNumberDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NaNumberDlg::reject);
    layout->addWidget(buttons);
}

void NaNumberDlg::accept() {
    bool ok = false;
    double v = edit->text().toDouble(&ok);
    // Unreadable text becomes 0 and still goes through the check: distanceStep accepts it,
    // elementsPerPass refuses it.
    if (!ok) v = 0;
    // A real shown rounded and left as shown keeps all its digits.
    if (!m_query.integer && edit->text() == QString::fromStdString(naReadableReal(m_query.value)))
        v = m_query.value;
    // Truncation comes before the check, so that the check sees the value to be stored: for an
    // integer query 0.7 becomes 0, which elementsPerPass refuses.
    if (m_query.integer) v = std::trunc(v);
    const std::wstring message = m_query.validate ? m_query.validate(v) : std::wstring();
    if (!message.empty()) {
        QMessageBox::warning(this, QString(), QString::fromStdWString(message));
        return;
    }
    m_query.value = v;
    QDialog::accept();
}

namespace NaNumberChecks {

std::wstring elementsPerPass(double v) {
    return v > 0 ? std::wstring() : L"１以上の値を指定して下さい。";
}

std::wstring distanceStep(double v) {
    return v >= 0 ? std::wstring() : L"移動距離は、０以上の値を指定して下さい。";
}

// The limit is NaEpsilon rather than 0, so a positive angle smaller than that is refused too.
std::wstring angleStep(double v) {
    return v >= NaEpsilon ? std::wstring() : L"角度には、０より大きな値を指定して下さい。";
}

}  // namespace NaNumberChecks
