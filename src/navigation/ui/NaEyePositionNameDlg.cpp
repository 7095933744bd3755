/*
 * Builds the form for a name and a flag and carries both between the widgets and the caller. The
 * expected order is setValues, exec, then the two getters; nothing is written to a document here,
 * so a cancelled dialog needs no undoing.
 */
#include "navigation/ui/NaEyePositionNameDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

NaEyePositionNameDlg::NaEyePositionNameDlg(const QString& title, const QString& resource,
                                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setObjectName(resource);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("名前："), this), 0, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("1098"));
    grid->addWidget(m_name, 0, 1, 1, 2);
    m_check = new QCheckBox(QStringLiteral("ファイルを開いた時の視点位置"), this);
    m_check->setObjectName(QStringLiteral("1805"));
    grid->addWidget(m_check, 1, 0, 1, 3);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    grid->addWidget(ok, 2, 1);
    grid->addWidget(cancel, 2, 2);
    // OK goes straight to accept without looking at the name, so an empty one gets through as
    // well.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void NaEyePositionNameDlg::setValues(const std::wstring& name, bool applyOnOpen) {
    m_name->setText(QString::fromStdWString(name));
    m_check->setChecked(applyOnOpen);
}

// Returns the text as typed, with surrounding blanks kept.
std::wstring NaEyePositionNameDlg::name() const {
    return m_name->text().toStdWString();
}

bool NaEyePositionNameDlg::applyOnOpen() const {
    return m_check->isChecked();
}
