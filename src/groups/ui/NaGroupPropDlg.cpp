/*
 * Edits a copy of a group's properties. setGroup fills m_values and the controls from the group,
 * openDetails replaces the joint part of the copy, and accept puts the name, lock and fusion into
 * it. No field of the group is assigned here: values() hands out the result, so setGroup has to
 * come first and the values are complete only after an accepted OK.
 */
#include "groups/ui/NaGroupPropDlg.h"

#include <QDialogButtonBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaMessageBox.h"
#include "commands/ui/NaDialogExchange.h"
#include "document/Na3DViewFigureGroup.h"
#include "groups/ui/NaSelectGroupAddGroupDetailDlg.h"

NaGroupPropDlg::NaGroupPropDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("グループ/関節の属性"));
    setObjectName(QStringLiteral("NaGroupPropDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    m_name = new QLineEdit();
    m_name->setObjectName(QStringLiteral("1098"));
    m_kind = new QLineEdit();
    m_kind->setObjectName(QStringLiteral("1919"));
    m_kind->setReadOnly(true);
    m_lock = new QCheckBox(QStringLiteral("選択ロック"));
    m_lock->setObjectName(QStringLiteral("1696"));
    m_fusion = new QComboBox();
    m_fusion->setObjectName(QStringLiteral("1890"));
    m_fusion->addItems(
        {QStringLiteral("制限なし"), QStringLiteral("子孫と融合"), QStringLiteral("先祖/子孫と融合")});
    m_counts = new QPlainTextEdit();
    m_counts->setObjectName(QStringLiteral("1086"));
    m_counts->setReadOnly(true);
    m_details = new QPushButton(QStringLiteral("詳細..."));
    m_details->setObjectName(QStringLiteral("1791"));
    grid->addWidget(new QLabel(QStringLiteral("名前：")), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("種類：")), 1, 0);
    grid->addWidget(m_kind, 1, 1);
    grid->addWidget(m_details, 1, 2);
    grid->addWidget(m_lock, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("メタボールの融合：")), 3, 0);
    grid->addWidget(m_fusion, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("その他：")), 4, 0);
    grid->addWidget(m_counts, 4, 1, 1, 2);
    layout->addLayout(grid);
    layout->addWidget(NaDialogExchange::okCancel(this));
    connect(m_details, &QPushButton::clicked, this, &NaGroupPropDlg::openDetails);
}

// Finds a control by the number used as its object name, so control(1098) gives the name edit. A
// number that no child carries gives null.
QWidget* NaGroupPropDlg::control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

void NaGroupPropDlg::setGroup(Na3DViewFigureGroup* group) {
    m_group = group;
    m_values = naGroupPropValues(*group);
    m_name->setText(QString::fromStdWString(m_values.name));
    m_kind->setText(QString::fromStdWString(naGroupKindText(*group)));
    m_lock->setChecked(m_values.selectionLock);
    // The list has entries 0 to 2. A stored fusion outside them, such as 3, is shown as entry 0,
    // and accept then stores that 0.
    m_fusion->setCurrentIndex(m_values.fusion >= 0 && m_values.fusion <= 2 ? m_values.fusion : 0);
    m_counts->setPlainText(QString::fromStdWString(naGroupCountsText(*group)));
    m_details->setEnabled(group->getKind() != 0);
}

void NaGroupPropDlg::openDetails() {
    // Repeats the condition that enables the button, because this public slot can also be called
    // directly or before setGroup.
    if (!m_group || m_group->getKind() == 0) return;
    std::wstring message;
    const bool mayChange = naBoneStateMayChange(*m_group, message);
    // Kind 0 is a plain group, so joint kinds start at 1 while the detail dialog counts from 0:
    // kind 1 is passed as 0. The settings come from m_values, not the group, so opening the
    // details again shows what was accepted the time before.
    NaSelectGroupAddGroupDetailDlg details(m_group->getKind() - 1, m_values.joint, mayChange,
                                           message, this);
    if (details.exec() == QDialog::Accepted) m_values.joint = details.settings();
}

void NaGroupPropDlg::accept() {
    const QString name = m_name->text();
    // Returning before anything is stored leaves m_values as it was and the dialog open for
    // another try.
    if (name.isEmpty()) {
        naMessage(QStringLiteral("グループ/関節の名前を入力して下さい。"), QMessageBox::Warning, this);
        return;
    }
    m_values.name = name.toStdWString();
    m_values.selectionLock = m_lock->isChecked();
    m_values.fusion = m_fusion->currentIndex();
    QDialog::accept();
}
