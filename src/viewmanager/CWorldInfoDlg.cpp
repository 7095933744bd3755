/*
 * Builds the dialog's widgets once and lets setText refill the field. The widgets belong to Qt's
 * parent tree, so the class deletes none of them.
 */
#include "viewmanager/CWorldInfoDlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CWorldInfoDlg::CWorldInfoDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("各種情報"));
    auto* layout = new QVBoxLayout(this);
    m_field = new QPlainTextEdit(this);
    m_field->setReadOnly(true);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(m_close);
    layout->addLayout(row);
    // 176 by 306 dialog units: a quarter of the average character width across, an eighth of
    // the line height down.
    const QFontMetrics metrics(font());
    // Multiplying before dividing keeps the integer result close: a character width of 7 gives
    // 308, where 7 / 4 first would give 176. Width 8 and height 16 give 352 by 612.
    resize(176 * metrics.averageCharWidth() / 4, 306 * metrics.height() / 8);
}

void CWorldInfoDlg::setText(const std::wstring& text) {
    // text() returns the string as it was given, with its CR LF pairs; just the displayed copy has
    // them reduced to single newlines.
    m_text = text;
    QString shown = QString::fromStdWString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_field->setPlainText(shown);
}
