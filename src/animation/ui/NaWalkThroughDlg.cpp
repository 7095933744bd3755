/*
 * Holds the controls of the walk-through tool and collects the cameras the user records on the
 * way. Values pass from the controls to the public fields through readControls() and back through
 * showFields(). The speed has two controls, an edit and a scroll bar, and each handler updates the
 * other. The settings start from values shared between dialogs, and finish() stores them there
 * again and hands the recorded cameras to the document.
 */
#include "animation/ui/NaWalkThroughDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "animation/NaWalkThroughMove.h"
#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "figures/NaModelTolerance.h"
#include "foundation/NaDirection.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

// One bar step is 0.1 of speed, with the rest cut off: 2.57 gives 25. Speeds of 10 and above all
// give 100.
int naWalkSpeedToPosition(double speed) {
    return std::min(static_cast<int>(speed * 10), 100);
}

// The reverse mapping: 25 gives 2.5 and 100 gives 10. Position 0 gives 0.01, so the bar cannot set
// the speed to zero.
double naWalkPositionToSpeed(int position) {
    return std::max(std::clamp(position, 0, 100) * 0.1, 0.01);
}

// Lives until the program ends: the constructor reads it and finish() writes it, which carries the
// settings from one dialog to the next.
NaWalkThroughDlg::Remembered& NaWalkThroughDlg::remembered() {
    static Remembered r;
    return r;
}

NaWalkThroughDlg::NaWalkThroughDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("ウォークスルー")),
      speed(remembered().speed),
      moveOnXYPlane(remembered().moveOnXYPlane),
      tiltViewpoint(remembered().tiltViewpoint) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    const int ids[4] = {1321, 1322, 1323, 1325};
    const QString texts[4] = {QStringLiteral("前後"), QStringLiteral("上下左右移動"),
                              QStringLiteral("回転"), QStringLiteral("傾き")};
    auto* modes = new QHBoxLayout;
    for (int k = 0; k < 4; ++k) {
        m_modes[k] = new QRadioButton(texts[k], this);
        m_modes[k]->setObjectName(QString::number(ids[k]));
        // The button's index k is also the value of mode, so the order of ids and texts fixes what
        // each mode number means.
        group->addButton(m_modes[k], k);
        modes->addWidget(m_modes[k]);
        connect(m_modes[k], &QRadioButton::clicked, this, [this] {
            // Has to precede updatePrompt(), so that mode already holds the new choice when the
            // prompt is renewed.
            readControls();
            if (m_manager) m_manager->updatePrompt();
        });
    }
    layout->addLayout(modes);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(QStringLiteral("速度："), this));
    m_speed = makeEdit(this, 1587, 4);
    speedRow->addWidget(m_speed);
    m_speedBar = new QScrollBar(Qt::Horizontal, this);
    m_speedBar->setObjectName(QStringLiteral("1709"));
    m_speedBar->setRange(0, 100);
    m_speedBar->setSingleStep(1);
    m_speedBar->setPageStep(10);
    m_speedBar->setMinimumWidth(120);
    speedRow->addWidget(m_speedBar, 1);
    layout->addLayout(speedRow);
    m_xyPlane = new QCheckBox(QStringLiteral("XY平面上を移動"), this);
    m_xyPlane->setObjectName(QStringLiteral("1822"));
    m_tilt = new QCheckBox(QStringLiteral("視点を傾ける"), this);
    m_tilt->setObjectName(QStringLiteral("1711"));
    layout->addWidget(m_xyPlane);
    layout->addWidget(m_tilt);
    auto* buttons = new QHBoxLayout;
    auto* record = new QPushButton(QStringLiteral("カメラ経路に\n追加"), this);
    record->setObjectName(QStringLiteral("1482"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("1320"));
    buttons->addWidget(record);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_xyPlane, &QCheckBox::clicked, this, [this] { readControls(); });
    connect(m_tilt, &QCheckBox::clicked, this, &NaWalkThroughDlg::onTiltClicked);
    connect(m_speed, &QLineEdit::editingFinished, this, &NaWalkThroughDlg::onSpeedEdited);
    connect(m_speedBar, &QScrollBar::actionTriggered, this, &NaWalkThroughDlg::onScroll);
    connect(record, &QPushButton::clicked, this, &NaWalkThroughDlg::recordCamera);
    // Close, Enter and Escape end the tool (NaToolDialog sends them to onOk and onCancel).
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    showFields();
}

// Returns false only when the speed text is not a number. The mode and both check boxes have been
// taken over by then, and speed keeps its last value.
bool NaWalkThroughDlg::readControls() {
    for (int k = 0; k < 4; ++k)
        if (m_modes[k]->isChecked()) mode = k;
    moveOnXYPlane = m_xyPlane->isChecked();
    tiltViewpoint = m_tilt->isChecked();
    m_speed->normalizeText();
    bool ok = false;
    const double typed = m_speed->text().toDouble(&ok);
    if (!ok) return false;
    speed = typed;
    return true;
}

void NaWalkThroughDlg::showFields() {
    m_modes[mode]->setChecked(true);
    m_modes[3]->setEnabled(tiltViewpoint);
    m_xyPlane->setChecked(moveOnXYPlane);
    m_tilt->setChecked(tiltViewpoint);
    setValue(m_speed, speed);
    const QSignalBlocker block(m_speedBar);
    // The bar tops out at 100, so a typed speed of 25 stays in the edit while the bar rests at its
    // end.
    m_speedBar->setValue(naWalkSpeedToPosition(speed));
}

void NaWalkThroughDlg::onTiltClicked() {
    readControls();
    // Mode 3 is selectable only while tilting is on, so switching that off falls back to mode 0
    // before showFields() disables the button.
    if (!tiltViewpoint && mode == 3) mode = 0;
    showFields();
    if (m_manager) m_manager->updatePrompt();
}

void NaWalkThroughDlg::onSpeedEdited() {
    if (!readControls()) return;
    // Applies the same lower limit as the bar, so a typed 0 or negative number becomes 0.01.
    speed = std::max(speed, 0.01);
    showFields();
}

// actionTriggered arrives before the bar's value() is updated, which is why the position is read
// instead.
void NaWalkThroughDlg::onScroll(int) {
    // The bar has applied the step, page or drag to its position (clamped to 0..100) already.
    speed = naWalkPositionToSpeed(m_speedBar->sliderPosition());
    setValue(m_speed, speed);
}

void NaWalkThroughDlg::recordCamera() {
    Na3DView* view = m_manager ? m_manager->getMainView() : nullptr;
    if (!view) return;
    // A view without perspective is switched first, keeping its stored angle, so the eye is read
    // from a perspective camera.
    if (!view->frame->isPerspective())
        view->setPerspective(true, view->frame->getPerspectiveAngle());
    Na3DPoint e, d, u;
    if (!view->frame->getEye(e, d, u)) return;
    // The three lists grow together, after the last early return, so equal indices belong to the
    // same camera.
    eyePoints.push_back(e);
    targetPoints.push_back(e + d);
    // The up direction is stored as a point, set off from the eye by half the viewing distance:
    // with d of length 10 the factor is 5.
    upPoints.push_back(e + naDirection(u, 0.0) * (d.length() * 0.5));
}

void NaWalkThroughDlg::finish() {
    // A second call does nothing, so the recorded cameras are handed over at most once.
    if (m_finished) return;
    m_finished = true;
    Remembered& r = remembered();
    r.speed = speed;
    r.tiltViewpoint = tiltViewpoint;
    r.moveOnXYPlane = moveOnXYPlane;
    if (m_manager && m_manager->document())
        naAddRecordedCameraPath(*m_manager->document(), eyePoints, targetPoints, upPoints);
}
