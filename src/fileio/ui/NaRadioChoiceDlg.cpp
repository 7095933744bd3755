/*
 * Builds one radio button for each text and reports which one is checked. A button's position in
 * the vector is also its index in the caller's list, so the number returned can be used directly
 * as the caller's choice.
 */
#include "fileio/ui/NaRadioChoiceDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

NaRadioChoiceDlg::NaRadioChoiceDlg(const QString& title, const QStringList& choices, int initial,
                                   QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < choices.size(); ++i) {
        auto* b = new QRadioButton(choices[i], this);
        group->addButton(b, i);
        column->addWidget(b);
        m_buttons.push_back(b);
    }
    // With two choices, both -1 and 2 become 0. An empty list also gives 0, so the next line tests
    // for buttons before indexing.
    if (initial < 0 || initial >= static_cast<int>(m_buttons.size())) initial = 0;
    if (!m_buttons.empty()) m_buttons[initial]->setChecked(true);
    layout->addLayout(column);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0, Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int NaRadioChoiceDlg::checkedIndex() const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked()) return static_cast<int>(i);
    // Reached when the list was empty, so callers get 0 rather than an invalid index.
    return 0;
}
