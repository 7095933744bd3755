/*
 * Asks for the name and type of a new group or joint and gathers the joint's settings. The
 * constructor starts from the choice remembered at the last OK, and m_settings is the working copy
 * that the kind box, the detail dialog and the caller share. Changing the kind replaces the ranges
 * in it, and the detail dialog replaces it as a whole when confirmed. OK writes the choice back
 * for the next dialog, while Cancel leaves the remembered one as it was.
 */
#include "groups/ui/NaSelectGroupAddGroupDlg.h"

#include <QDialogButtonBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "commands/ui/NaDialogExchange.h"
#include "groups/ui/NaSelectGroupAddGroupDetailDlg.h"

NaSelectGroupAddGroupDlg::NaSelectGroupAddGroupDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("グループ/関節の追加"));
    setObjectName(QStringLiteral("NaSelectGroupAddGroupDlg"));
    // This is a reference to the shared record that accept() later writes to; here it is only
    // read.
    const NaRememberedGroupChoice& r = naRememberedGroupChoice();
    m_settings.bone = r.bone;
    m_settings.followPath = r.followPath;
    m_settings.originWeight = r.originWeight;
    m_settings.tipWeight = r.tipWeight;
    m_settings.useLimits = false;
    naApplyDefaultRanges(m_settings, r.kindIndex, NaRangeOccasion::Construction);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    m_name = new QLineEdit();
    m_name->setObjectName(QStringLiteral("1098"));
    grid->addWidget(new QLabel(QStringLiteral("名前：")), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    m_group = new QRadioButton(QStringLiteral("グループ"));
    m_group->setObjectName(QStringLiteral("1747"));
    m_joint = new QRadioButton(QStringLiteral("関節"));
    m_joint->setObjectName(QStringLiteral("1777"));
    (r.choice == 1 ? m_joint : m_group)->setChecked(true);
    m_kind = new QComboBox();
    m_kind->setObjectName(QStringLiteral("1778"));
    m_kind->addItems({QStringLiteral("移動"), QStringLiteral("回転"), QStringLiteral("拡大"),
                      QStringLiteral("自由回転"), QStringLiteral("移動経路")});
    // The index is set before the signal is connected, so filling the box does not count as a
    // change of kind by the user.
    m_kind->setCurrentIndex(r.kindIndex);
    m_details = new QPushButton(QStringLiteral("詳細..."));
    m_details->setObjectName(QStringLiteral("1791"));
    grid->addWidget(m_group, 1, 0);
    grid->addWidget(m_joint, 2, 0);
    grid->addWidget(m_kind, 2, 1);
    grid->addWidget(m_details, 2, 2);
    layout->addLayout(grid);
    layout->addWidget(NaDialogExchange::okCancel(this));
    // One connection covers both radio buttons: they share a parent and exclude each other, so
    // checking either one toggles this one.
    connect(m_group, &QRadioButton::toggled, this, [this] { updateEnabling(); });
    // The old limits cannot be carried over, since a range in radians for a rotation would be
    // meaningless as a scale.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int index) {
        naApplyDefaultRanges(m_settings, index, NaRangeOccasion::KindChanged);
        updateEnabling();
    });
    connect(m_details, &QPushButton::clicked, this, &NaSelectGroupAddGroupDlg::openDetails);
    updateEnabling();
}

// Finds a widget by the number used as its object name and gives null when there is none.
QWidget* NaSelectGroupAddGroupDlg::control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

void NaSelectGroupAddGroupDlg::setName(const std::wstring& name) {
    m_name->setText(QString::fromStdWString(name));
}

std::wstring NaSelectGroupAddGroupDlg::name() const {
    return m_name->text().toStdWString();
}

bool NaSelectGroupAddGroupDlg::isJoint() const {
    return m_joint->isChecked();
}

int NaSelectGroupAddGroupDlg::kindIndex() const {
    return m_kind->currentIndex();
}

// A plain group has neither kind nor details. Greying them leaves m_settings alone, so switching
// back to a joint finds the earlier settings again.
void NaSelectGroupAddGroupDlg::updateEnabling() {
    const bool joint = m_joint->isChecked();
    m_kind->setEnabled(joint);
    m_details->setEnabled(joint);
}

// While the limits are off, the ranges are reset to the defaults of the present kind before the
// dialog shows them. Once they are on, the user's own ranges are kept from one opening to the
// next.
void NaSelectGroupAddGroupDlg::openDetails() {
    if (!m_settings.useLimits)
        naApplyDefaultRanges(m_settings, kindIndex(), NaRangeOccasion::DetailsWithoutLimits);
    // A new joint has no members and no ancestors: its bone state may always change.
    NaSelectGroupAddGroupDetailDlg details(kindIndex(), m_settings, true, std::wstring(), this);
    // The detail dialog edits its own copy, so after Cancel the settings here are unchanged.
    if (details.exec() == QDialog::Accepted) m_settings = details.settings();
}

// The joint values are remembered for a plain group too, so the last kind is already in place when
// a later dialog switches to a joint.
void NaSelectGroupAddGroupDlg::accept() {
    NaRememberedGroupChoice& r = naRememberedGroupChoice();
    r.kindIndex = kindIndex();
    r.choice = isJoint() ? 1 : 0;
    r.originWeight = m_settings.originWeight;
    r.tipWeight = m_settings.tipWeight;
    r.bone = m_settings.bone;
    r.followPath = m_settings.followPath;
    QDialog::accept();
}
