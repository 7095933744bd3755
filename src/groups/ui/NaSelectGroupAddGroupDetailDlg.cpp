/*
 * Builds and runs the settings dialog of one joint kind. The constructor copies the caller's
 * settings, lays out just the widgets that kind needs and fills them, turning radians into degrees
 * for the two angle kinds. From then on the check boxes drive updateEnabling, which greys the
 * limit and weight fields. OK reads each field into local variables, converts them back and stores
 * them in the copy, which the caller then fetches. A value that cannot be read keeps the dialog
 * open with the stored settings untouched.
 */
#include "groups/ui/NaSelectGroupAddGroupDetailDlg.h"

#include <QDialogButtonBox>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cfloat>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "commands/ui/NaDialogExchange.h"

namespace {

// Angles are stored in radians and edited in degrees: a stored pi/2 is shown as 90, and a typed 90
// is stored as about 1.5708.
constexpr double kRadToDeg = 57.2957795130823;
constexpr double kDegToRad = 0.0174532925199433;

// Indexed by the kind index, 0 to 4, so the order must match the kinds listed in the header.
const char* const kCaptions[] = {"移動関節の詳細", "回転関節の詳細", "拡大関節の詳細",
                                 "自由回転関節の詳細", "移動経路関節の詳細"};
// There is no fifth entry because a path joint returns from the constructor before it needs a
// range label. Entry 3 names the first of the two rows of a free rotation.
const char* const kRangeLabels[] = {"移動範囲：", "回転範囲：", "拡大範囲：", "傾きの範囲："};

// The field is made without a parent; the layouts hand it to the dialog when they are joined to
// the dialog's own layout. The object name is what control() searches for, so the id has to be
// unique within the dialog.
Na3DViewInputEdit* realEdit(int id, int kind) {
    auto* e = new Na3DViewInputEdit();
    e->setObjectName(QString::number(id));
    e->setValueKind(kind);
    return e;
}

// The ranges are single-precision values: shown to the precision they carry, so that the default
// [-pi, pi] reads as -180 to 180 and passes the dialog's own range check.
void writeRange(Na3DViewInputEdit* e, double v) {
    NaDialogExchange::writeFloat(e, static_cast<float>(v));
}

}  // namespace

// The widgets made here depend on the kind, and the pointers of those left out stay null. A path
// joint gets one check box, a free rotation gets two ranges, and the remaining kinds get one
// range; all but the path joint also get the bone part.
NaSelectGroupAddGroupDetailDlg::NaSelectGroupAddGroupDetailDlg(int kindIndex,
                                                               const NaJointSettings& settings,
                                                               bool boneMayChange,
                                                               const std::wstring& boneMessage,
                                                               QWidget* parent)
    : QDialog(parent),
      m_kind(kindIndex),
      m_settings(settings),
      m_boneMayChange(boneMayChange),
      m_boneMessage(boneMessage) {
    setWindowTitle(QString::fromUtf8(kCaptions[kindIndex < 0 || kindIndex > 4 ? 0 : kindIndex]));
    auto* layout = new QVBoxLayout(this);
    // The early return leaves the limit, bone and weight pointers null, so accept() must handle
    // kind 4 before it touches them.
    if (m_kind == 4) {
        m_follow = new QCheckBox(QStringLiteral("経路に沿って向きを変える"));
        m_follow->setObjectName(QStringLiteral("1844"));
        m_follow->setChecked(settings.followPath);
        layout->addWidget(m_follow);
        layout->addWidget(NaDialogExchange::okCancel(this));
        return;
    }
    const bool angles = m_kind == 1 || m_kind == 3;
    // Translation and scale use a factor of 1, so their limits are shown as stored; for the angle
    // kinds a stored -1.5708 shows as -90.
    const double f = angles ? kRadToDeg : 1.0;
    auto* grid = new QGridLayout();
    m_limits = new QCheckBox(QStringLiteral("可動範囲を指定"));
    m_limits->setObjectName(QStringLiteral("1792"));
    m_limits->setChecked(settings.useLimits);
    grid->addWidget(m_limits, 0, 0, 1, 4);
    const int kind = m_kind == 3 ? 1 : m_kind;  // the tilt row of a free rotation
    // In a free rotation min1 and max1 hold the tilt and use the ids 1797 and 1798, while the
    // direction below it takes 1795 and 1796. The ids therefore do not run in the order of the
    // rows.
    m_min1 = realEdit(m_kind == 3 ? 1797 : 1793, m_kind == 3 ? 4 : 3);
    m_max1 = realEdit(m_kind == 3 ? 1798 : 1794, m_kind == 3 ? 4 : 3);
    grid->addWidget(new QLabel(QString::fromUtf8(kRangeLabels[m_kind == 3 ? 3 : kind])), 1, 0);
    grid->addWidget(m_min1, 1, 1);
    grid->addWidget(m_max1, 1, 2);
    if (angles) grid->addWidget(new QLabel(QStringLiteral("度")), 1, 3);
    writeRange(m_min1, settings.min1 * f);
    writeRange(m_max1, settings.max1 * f);
    if (m_kind == 3) {
        m_min2 = realEdit(1795, 3);
        m_max2 = realEdit(1796, 3);
        grid->addWidget(new QLabel(QStringLiteral("方向の範囲：")), 2, 0);
        grid->addWidget(m_min2, 2, 1);
        grid->addWidget(m_max2, 2, 2);
        grid->addWidget(new QLabel(QStringLiteral("度")), 2, 3);
        writeRange(m_min2, settings.min2 * f);
        writeRange(m_max2, settings.max2 * f);
    }
    layout->addLayout(grid);
    auto* bones = new QGridLayout();
    m_bone = new QCheckBox(QStringLiteral("ボーン"));
    m_bone->setObjectName(QStringLiteral("1799"));
    m_bone->setChecked(settings.bone);
    bones->addWidget(m_bone, 0, 0, 1, 3);
    m_weightLabels[0] = new QLabel(QStringLiteral("重み"));
    m_weightLabels[1] = new QLabel(QStringLiteral("原点側："));
    m_weightLabels[2] = new QLabel(QStringLiteral("先端側："));
    m_origin = realEdit(1800, 4);
    m_tip = realEdit(1801, 4);
    // The weights clamp what is typed into 0..1.
    m_origin->setRealRange(0, true, 1, true);
    m_tip->setRealRange(0, true, 1, true);
    NaDialogExchange::writeFloat(m_origin, settings.originWeight);
    NaDialogExchange::writeFloat(m_tip, settings.tipWeight);
    bones->addWidget(m_weightLabels[0], 1, 0);
    bones->addWidget(m_weightLabels[1], 1, 1);
    bones->addWidget(m_origin, 1, 2);
    bones->addWidget(m_weightLabels[2], 2, 1);
    bones->addWidget(m_tip, 2, 2);
    layout->addLayout(bones);
    layout->addWidget(NaDialogExchange::okCancel(this));
    connect(m_limits, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    // This listens to clicked, not toggled, because setChecked emits only toggled. Putting the
    // check back after a refused change therefore does not run this handler a second time. The
    // refusal works both ways: a box that was checked returns to checked, and an unchecked one to
    // unchecked.
    connect(m_bone, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_boneMayChange) {
            naMessage(QString::fromStdWString(m_boneMessage), QMessageBox::Warning, this);
            m_bone->setChecked(!checked);
        }
        updateEnabling();
    });
    // The boxes were set before their signals were connected, so the first state of the fields has
    // to be worked out here.
    updateEnabling();
}

QWidget* NaSelectGroupAddGroupDetailDlg::control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

// Both check boxes and the constructor come through here, so the enabled state depends on the
// present checks alone and not on the order of the clicks.
void NaSelectGroupAddGroupDetailDlg::updateEnabling() {
    if (!m_limits) return;
    const bool limits = m_limits->isChecked();
    // The second pair exists just for a free rotation, hence the null test on each field.
    for (Na3DViewInputEdit* e : {m_min1, m_max1, m_min2, m_max2})
        if (e) e->setEnabled(limits);
    // When the bone state is fixed, the weights stay grey even if the bone box is checked.
    const bool weights = m_bone->isChecked() && m_boneMayChange;
    m_origin->setEnabled(weights);
    m_tip->setEnabled(weights);
    for (QLabel* l : m_weightLabels) l->setEnabled(weights);
}

// All fields are read before the first one is stored, so a failed read on the last field cannot
// leave half of the new values in m_settings. The limit fields are read even while the limits box
// is unchecked.
void NaSelectGroupAddGroupDetailDlg::accept() {
    using NaDialogExchange::readReal;
    if (m_kind == 4) {
        m_settings.followPath = m_follow->isChecked();
        // A path joint has no range fields, so it gets the fixed range 0 to 1 and an empty second
        // range, whatever the caller passed in.
        m_settings.min1 = 0, m_settings.max1 = 1, m_settings.min2 = 0, m_settings.max2 = 0;
        QDialog::accept();
        return;
    }
    const bool angles = m_kind == 1 || m_kind == 3;
    double min1 = 0, max1 = 0, min2 = 0, max2 = 0, origin = 0, tip = 0;
    // The ranges of the angle kinds are checked in degrees; weights are 0 to 1.
    auto range = [&](Na3DViewInputEdit* e, double& v, double lo, double hi) {
        // Translation and scale limits are not angles, so any real number that can be read is
        // accepted.
        return m_kind == 0 || m_kind == 2 ? readReal(e, v) : readReal(e, v, lo, hi);
    };
    // The tilt runs from 0 to 180 and the direction from -180 to 180, so -90 is accepted in the
    // second row and refused in the first.
    if (m_kind == 3) {
        if (!readReal(m_min1, min1, 0, 180) || !readReal(m_max1, max1, 0, 180) ||
            !readReal(m_min2, min2, -180, 180) || !readReal(m_max2, max2, -180, 180))
            return;
    } else if (!range(m_min1, min1, -180, 180) || !range(m_max1, max1, -180, 180)) {
        return;
    }
    if (m_kind != 1 && (!readReal(m_origin, origin, 0, 1) || !readReal(m_tip, tip, 0, 1))) return;
    if (m_kind == 1 && (!readReal(m_origin, origin) || !readReal(m_tip, tip))) return;
    const double f = angles ? kDegToRad : 1.0;
    m_settings.useLimits = m_limits->isChecked();
    m_settings.min1 = static_cast<float>(min1 * f);
    m_settings.max1 = static_cast<float>(max1 * f);
    // For the other kinds the second range keeps the values the caller handed in.
    if (m_kind == 3) {
        m_settings.min2 = static_cast<float>(min2 * f);
        m_settings.max2 = static_cast<float>(max2 * f);
    }
    m_settings.bone = m_bone->isChecked();
    m_settings.originWeight = static_cast<float>(origin);
    m_settings.tipWeight = static_cast<float>(tip);
    // The ordering comes last because it needs both ends of the ranges already stored.
    naOrderRanges(m_settings);
    QDialog::accept();
}
