/*
 * Offers three mesh operations as radio buttons whose index is the choice value. The choice
 * travels from a file-wide variable into the options and the checked button, and accept() carries
 * it back. allowIntersectionOnly() only records the restriction and moves the check mark;
 * showEvent() applies it to the widgets, which is why it must be called before the dialog is
 * shown.
 */
#include "commands/ui/NaBooleanOpDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "commands/ui/NaDialogExchange.h"

namespace {
int g_choice = 0;
}

int NaBooleanOpDlg::rememberedChoice() {
    return g_choice;
}

void NaBooleanOpDlg::setRememberedChoice(int choice) {
    // The constructor indexes the button array with the stored value, so it must stay within 0 to
    // 2; -1 or 3 becomes 0.
    g_choice = choice < 0 || choice > 2 ? 0 : choice;
}

NaBooleanOpDlg::NaBooleanOpDlg(QWidget* parent) : QDialog(parent) {
    m_options.choice = g_choice;
    setWindowTitle(QStringLiteral("三角形メッシュのブーリアン演算"));
    auto* grid = new QGridLayout(this);
    auto* group = new QButtonGroup(this);
    const QString texts[3] = {QStringLiteral("交差計算"), QStringLiteral("和演算"),
                              QStringLiteral("積演算")};
    auto* choices = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QRadioButton(texts[i], this);
        group->addButton(m_buttons[i], i);
        choices->addWidget(m_buttons[i]);
    }
    m_buttons[m_options.choice]->setChecked(true);
    grid->addLayout(choices, 0, 0);
    QDialogButtonBox* buttons = NaDialogExchange::okCancel(this);
    buttons->setOrientation(Qt::Vertical);
    grid->addWidget(buttons, 0, 1, Qt::AlignTop);
    m_noteEdit = new QPlainTextEdit(this);
    m_noteEdit->setReadOnly(true);
    m_noteEdit->setFixedHeight(m_noteEdit->fontMetrics().lineSpacing() * 4);
    m_noteEdit->hide();
    grid->addWidget(m_noteEdit, 1, 0, 1, 2);
    // Ties the dialog to its layout's size hint, so it follows the note being shown or hidden and
    // the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void NaBooleanOpDlg::allowIntersectionOnly() {
    m_options.choice = 0;
    m_restricted = true;
    m_note = L"閉じていない三角形メッシュが選択されたため、交差計算のみが実行できます。";
    // The button group is exclusive, so this also clears the button of a remembered choice, which
    // would otherwise stay checked while disabled and be read by accept().
    m_buttons[0]->setChecked(true);
}

void NaBooleanOpDlg::showEvent(QShowEvent* event) {
    // Restricted, the two other choices are disabled and the note shows; otherwise the note is
    // hidden and the dialog shrinks to what stays visible.
    m_buttons[1]->setEnabled(!m_restricted);
    m_buttons[2]->setEnabled(!m_restricted);
    m_noteEdit->setPlainText(QString::fromStdWString(m_note));
    m_noteEdit->setVisible(m_restricted);
    adjustSize();
    QDialog::showEvent(event);
}

void NaBooleanOpDlg::accept() {
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i]->isChecked()) m_options.choice = i;
    // OK in a restricted dialog stores 0 as well, so the next unrestricted opening starts from the
    // first choice.
    g_choice = m_options.choice;
    QDialog::accept();
}
