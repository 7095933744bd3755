/*
 * Edits the walk-through settings by moving them between options, the float and int members and
 * the controls. start() copies options into the members and shows them; accept() reads them back,
 * checks them and closes only if the check has no message. Frames are set either by divisions and
 * interval or by speed and frame rate, and only the controls of the chosen way are enabled. The
 * output settings bypass options: the details dialog edits this dialog's public fields directly.
 */
#include "animation/ui/NaWAnimationOptionDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "animation/ui/NaWAnimationOptionDetailDlg.h"
#include "animation/ui/NaOkCancelRow.h"
#include "app/NaInputEdit.h"

namespace {
// The unit list is sorted, as the list box shows it.
const wchar_t* const kUnits[3] = {L"/h", L"/min", L"/s"};
// Turns a unit text into its index in kUnits, which is also its index in the unit list: "/s" gives
// 2. An unknown text falls back to 0, "/h".
int unitIndex(const std::wstring& unit) {
    for (int k = 0; k < 3; ++k)
        if (unit == kUnits[k]) return k;
    return 0;
}
}  // namespace

NaWAnimationOptionDlg::NaWAnimationOptionDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                             int viewWidth, int viewHeight, QWidget* parent)
    : NaMovieSetupDlg(document, manager, QStringLiteral("ウォークスルーアニメーションの設定"),
                      ColourRow::None, parent),
      m_viewWidth(viewWidth),
      m_viewHeight(viewHeight) {
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("注視点までの距離："), realEdit(1420, m_screenDistance, 3));
    addRow(grid, 1, QStringLiteral("一つの区間内の分割数："), intEdit(1111, m_divisions, 0));
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(realEdit(1421, m_interval, 3));
    intervalRow->addWidget(new QLabel(QStringLiteral("秒"), this));
    grid->addWidget(new QLabel(QStringLiteral("実行時の時間間隔："), this), 2, 0);
    grid->addLayout(intervalRow, 2, 1);
    Na3DViewInputEdit* length = realEdit(1589, m_pathLength, 4);
    // The length is for display only; fromControls() does not copy it back into options.
    length->setReadOnly(true);
    addRow(grid, 3, QStringLiteral("経路の長さ："), length);
    grid->addWidget(checkBox(1585, QStringLiteral("速度で指定"), m_bySpeed), 4, 0, 1, 2);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(realEdit(1587, m_speed, 3));
    m_units = comboBox(1586, {QStringLiteral("/h"), QStringLiteral("/min"), QStringLiteral("/s")},
                       m_unit);
    speedRow->addWidget(m_units);
    grid->addWidget(new QLabel(QStringLiteral("速度："), this), 5, 0);
    grid->addLayout(speedRow, 5, 1);
    addRow(grid, 6, QStringLiteral("一秒間のフレーム数："), intEdit(1588, m_fps, 0));
    body()->addLayout(grid);
    addMovieRows(m_repeat, m_saveMovie);
    for (int id : {1423, 1585})
        if (auto* box = qobject_cast<QCheckBox*>(control(id)))
            connect(box, &QCheckBox::clicked, this, [this] {
                readFields(true);
                applyEnabling();
            });
    // Unlike clicked, currentIndexChanged also fires when code sets the index, so the places that
    // show a unit block the list's signals first.
    connect(m_units, &QComboBox::currentIndexChanged, this,
            &NaWAnimationOptionDlg::onSpeedUnitChanged);
}

void NaWAnimationOptionDlg::toControls() {
    m_screenDistance = float(options.screenDistance);
    m_divisions = options.divisions;
    m_interval = float(options.interval);
    m_pathLength = float(options.pathLength);
    m_bySpeed = options.bySpeed;
    m_speed = float(options.shownSpeed);
    // Both indices start equal, so the first change by the user converts from the unit the speed
    // was shown in.
    m_unit = m_shownUnit = unitIndex(options.speedUnit);
    m_fps = options.framesPerSecond;
    m_repeat = options.repeat;
    m_saveMovie = options.saveMovie;
    const QSignalBlocker block(m_units);
    showFields();
}

void NaWAnimationOptionDlg::fromControls() {
    options.screenDistance = m_screenDistance;
    options.divisions = m_divisions;
    options.interval = m_interval;
    options.bySpeed = m_bySpeed != 0;
    options.shownSpeed = m_speed;
    // The clamp keeps the table access in range even for a list with no selection, whose index is
    // -1.
    options.speedUnit = kUnits[std::clamp(m_unit, 0, 2)];
    options.framesPerSecond = m_fps;
    options.repeat = m_repeat != 0;
    options.saveMovie = m_saveMovie != 0;
}

void NaWAnimationOptionDlg::start() {
    toControls();
    applyEnabling();
}

void NaWAnimationOptionDlg::applyEnabling() {
    m_details->setEnabled(m_saveMovie != 0);
    control(1422)->setEnabled(m_saveMovie == 0);
    for (int id : {1111, 1421}) control(id)->setEnabled(m_bySpeed == 0);
    for (int id : {1587, 1588, 1586}) control(id)->setEnabled(m_bySpeed != 0);
}

// Keeps the speed itself the same when its unit changes. Going from "/h" to "/s", previous is 0
// and readFields() makes m_unit 2, so the number is converted from kUnits[0] to kUnits[2].
// m_shownUnit must be saved before it is overwritten, or the old unit would be lost.
void NaWAnimationOptionDlg::onSpeedUnitChanged() {
    const int previous = m_shownUnit;
    readFields(true);
    m_shownUnit = m_unit;
    if (previous == m_unit) return;
    m_speed = float(naConvertSpeed(m_speed, kUnits[previous], kUnits[m_unit]));
    const QSignalBlocker block(m_units);
    showFields();
}

void NaWAnimationOptionDlg::onDetails() {
    readFields(true);
    NaWAnimationOptionDetailDlg dlg(document(), manager(), m_viewWidth, m_viewHeight, this);
    const double ratio = m_viewHeight > 0 ? double(m_viewWidth) / m_viewHeight : 0;
    // The ratio box starts ticked when the image already has the view's ratio to within 5e-05. For
    // a 1920 x 1080 view, 1280 x 720 ticks it, while 854 x 480 (1.77917 against 1.77778) does not.
    // The result can be ignored because edit() changes its arguments only on OK.
    dlg.edit(outputKind, imageWidth, imageHeight, outputPath,
             imageHeight > 0 && std::fabs(double(imageWidth) / imageHeight - ratio) < 5e-05);
}

void NaWAnimationOptionDlg::accept() {
    if (!readFields()) return;
    // Must come before the check, which works on options. After a refused OK, options therefore
    // already holds the refused values.
    fromControls();
    const std::wstring message = naCheckWalkAnimationOptions(options);
    if (!message.empty()) {
        showMessage(message);
        return;
    }
    QDialog::accept();
}
