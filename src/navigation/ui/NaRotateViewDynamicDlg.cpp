/*
 * Edits a view's three angles through scroll bars, typed numbers, preset buttons and mouse drags,
 * which all meet in m_angles. Each input handler stores its result there, then calls redrawPanel
 * to bring bars, edits and picture into step, and applyAngles to hand the angles to the view
 * manager. In the other direction, loadFromMainView runs on attach, on show and on
 * mainViewAnglesChanged; it goes through setAngles, which does not write back to the view. The
 * three mouse handlers share the button flags, the start values and m_endless, which live from
 * press to release.
 */
#include "navigation/ui/NaRotateViewDynamicDlg.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "navigation/NaNavigationMath.h"
#include "navigation/NaViewSteps.h"
#include "navigation/ui/NaToolDialog.h"
#include "navigation/ui/NaTripodPicture.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Draws the axes as they lie for the angles (0, y, z), so the icon previews what its button sets.
// An axis that tripodAxis reports as away is dotted.
QIcon presetIcon(double y, double z) {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const double angles[3] = {0, y, z};
    for (int k = 0; k < 3; ++k) {
        static const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)};
        const NaNavMath::NaTripodAxis a = NaNavMath::tripodAxis(angles, k, 9);
        painter.setPen(QPen(colours[k], 2, a.away ? Qt::DotLine : Qt::SolidLine));
        painter.drawLine(QPoint(11, 11), QPoint(11 + a.dx, 11 + a.dy));
    }
    // Painting has to be finished before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

// Translates Qt's slider actions into the codes that scrollPosition takes. The jumps to minimum
// and maximum have no case of their own and come out as Other.
NaNavMath::NaScrollCode scrollCode(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return NaNavMath::NaScrollCode::LineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return NaNavMath::NaScrollCode::LineDown;
        case QAbstractSlider::SliderPageStepSub:
            return NaNavMath::NaScrollCode::PageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return NaNavMath::NaScrollCode::PageDown;
        case QAbstractSlider::SliderMove:
            return NaNavMath::NaScrollCode::ThumbTrack;
        default:
            return NaNavMath::NaScrollCode::Other;
    }
}

}  // namespace

NaRotateViewDynamicDlg::NaRotateViewDynamicDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("視点の角度"));
    setObjectName(QStringLiteral("312"));
    auto* grid = new QGridLayout(this);
    const int barIds[3] = {1490, 1489, 1491};
    for (int k = 0; k < 3; ++k) {
        m_bars[k] = new QScrollBar(k == 2 ? Qt::Horizontal : Qt::Vertical, this);
        m_bars[k]->setObjectName(QString::number(barIds[k]));
        // A bar holds the negated angle in whole degrees, so the symmetric range covers -180..180
        // either way round.
        m_bars[k]->setRange(-180, 180);
        m_bars[k]->setSingleStep(1);
        m_bars[k]->setPageStep(10);
        // Qt emits actionTriggered when the slider position has already moved but the value has
        // not, which lets scrolled see both the old and the new position.
        connect(m_bars[k], &QAbstractSlider::actionTriggered, this,
                [this, k](int action) { scrolled(k, action); });
    }
    m_picture = new QFrame(this);
    m_picture->setObjectName(QStringLiteral("1000"));
    m_picture->setMinimumSize(120, 120);
    // The picture is painted by the panel; mouse presses on it reach the panel.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(m_bars[1], 0, 0);
    grid->addWidget(m_picture, 0, 1);
    grid->addWidget(m_bars[0], 0, 2);
    grid->addWidget(m_bars[2], 1, 1);

    auto* edits = new QHBoxLayout;
    const int editIds[3] = {1020, 1022, 1024};
    const int labelIds[3] = {1473, 1474, 1475};
    const char* labels[3] = {"Ｘ軸", "Ｙ軸", "Ｚ軸"};
    QLabel* labelWidgets[3];
    for (int k = 0; k < 3; ++k) {
        m_edits[k] = NaToolDialog::makeEdit(this, editIds[k], 3);
        labelWidgets[k] = NaToolDialog::makeLabel(this, labelIds[k], QString::fromUtf8(labels[k]));
        // The index k means the same axis in m_bars, m_edits and m_angles; only the placing in the
        // layouts departs from that order.
        NaToolDialog::colourAxis(labelWidgets[k], m_edits[k], k);
        connect(m_edits[k], &QLineEdit::editingFinished, this, [this, k] { editCommitted(k); });
    }
    // Z at the left, X at the right, as the bars lie.
    for (int k : {2, 1, 0}) {
        edits->addWidget(labelWidgets[k]);
        edits->addWidget(m_edits[k]);
    }
    grid->addLayout(edits, 2, 0, 1, 3);

    auto* presets = new QHBoxLayout;
    for (const NaNavMath::NaAnglePreset& p : NaNavMath::kAnglePresets) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::number(p.button));
        b->setIcon(presetIcon(p.y, p.z));
        b->setToolTip(QStringLiteral("X 0, Y %1, Z %2").arg(p.y).arg(p.z));
        b->setAutoRaise(true);
        const double y = p.y, z = p.z;
        connect(b, &QToolButton::clicked, this, [this, y, z] { preset(y, z); });
        presets->addWidget(b);
    }
    presets->addStretch(1);
    grid->addLayout(presets, 3, 0, 1, 3);
    // The picture's row and column take all the spare space, so enlarging the panel enlarges the
    // picture.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Comes last because it touches every bar and edit, which must exist by now.
    redrawPanel();
}

void NaRotateViewDynamicDlg::attach(Na3DViewManager* manager) {
    // Drops the connections to the previous manager, so that attaching again neither doubles the
    // updates nor leaves the panel following two managers.
    if (m_manager) disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (!manager) return;
    connect(manager, &Na3DViewManager::mainViewAnglesChanged, this, [this] {
        // A hidden panel skips the update; showEvent loads the angles when it appears again.
        if (isVisible()) loadFromMainView();
    });
    loadFromMainView();
}

// Without a manager or a main view the panel keeps the angles it has, as it does when setAngles
// refuses the view's values.
void NaRotateViewDynamicDlg::loadFromMainView() {
    const Na3DView* main = m_manager ? m_manager->getMainView() : nullptr;
    if (!main) return;
    double a[3];
    main->getViewAngles(a[0], a[1], a[2]);
    setAngles(a[0], a[1], a[2]);
}

void NaRotateViewDynamicDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    loadFromMainView();
}

bool NaRotateViewDynamicDlg::setAngles(double a1, double a2, double a3) {
    // All three angles are checked before the first is stored, so a refusal leaves no mixture of
    // old and new. The negated form of the test also refuses NaN, for which every comparison is
    // false.
    for (double a : {a1, a2, a3})
        if (!(a >= -180.0 && a <= 180.0)) return false;
    m_angles[0] = static_cast<float>(a1);
    m_angles[1] = static_cast<float>(a2);
    m_angles[2] = static_cast<float>(a3);
    redrawPanel();
    return true;
}

void NaRotateViewDynamicDlg::getAngles(double& a1, double& a2, double& a3) const {
    a1 = m_angles[0];
    a2 = m_angles[1];
    a3 = m_angles[2];
}

void NaRotateViewDynamicDlg::applyAngles() {
    if (!m_manager) return;
    NaViewSteps::setAnglesAndRedraw(*m_manager, m_manager->getMainView(), m_angles[0], m_angles[1],
                                    m_angles[2]);
}

void NaRotateViewDynamicDlg::redrawPanel() {
    for (int k = 0; k < 3; ++k) {
        // The bar is being set to match m_angles, so its change signals are held back.
        const QSignalBlocker block(m_bars[k]);
        // The bar drops the fraction while the edit below shows the angle itself: 45.7 puts the
        // bar at -45, and -30.9 puts it at 30.
        m_bars[k]->setValue(-static_cast<int>(std::trunc(m_angles[k])));
        NaToolDialog::setValue(m_edits[k], m_angles[k]);
    }
    // Schedules paintEvent, which draws the picture from m_angles.
    update();
}

void NaRotateViewDynamicDlg::scrolled(int axis, int action) {
    QScrollBar* bar = m_bars[axis];
    // Still the position before the action. scrollPosition replaces it with the new one, or
    // returns false when there is nothing to do.
    int p = bar->value();
    if (!NaNavMath::scrollPosition(p, scrollCode(action), bar->sliderPosition())) return;
    // Qt copies the slider position into the value after this handler returns, so the position
    // decided here has to be in place by then.
    bar->setSliderPosition(p);
    // A scroll always leaves a whole angle: with 45.7 degrees shown, a bar that ends at -44 gives
    // 44, and the fraction is gone.
    m_angles[axis] = static_cast<float>(-p);
    redrawPanel();
    applyAngles();
}

// Takes over all three fields, but reduces only the axis whose edit was finished. As
// editingFinished also comes when an edit loses the focus, this can run without Enter.
void NaRotateViewDynamicDlg::editCommitted(int axis) {
    for (int k = 0; k < 3; ++k) m_angles[k] = static_cast<float>(NaToolDialog::value(m_edits[k]));
    m_angles[axis] = static_cast<float>(NaNavMath::reduceTypedAngle(m_angles[axis]));
    redrawPanel();
    applyAngles();
}

// The presets differ only in Y and Z, so a turn about X left from earlier input is cleared.
void NaRotateViewDynamicDlg::preset(double y, double z) {
    m_angles[0] = 0;
    m_angles[1] = static_cast<float>(y);
    m_angles[2] = static_cast<float>(z);
    redrawPanel();
    applyAngles();
}

void NaRotateViewDynamicDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QRect r = m_picture->geometry();
    painter.fillRect(r, palette().color(QPalette::Button));
    const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    // The arms get 60 percent of half the shorter side: a picture of 120 by 120 gives 0.6 * 60 =
    // 36.
    const double length = 0.6 * std::min(r.width() / 2, r.height() / 2);
    const double angles[3] = {m_angles[0], m_angles[1], m_angles[2]};
    // Keeps the tripod and its lettering inside the picture, since the painter belongs to the
    // whole panel.
    painter.setClipRect(r);
    naDrawTripod(painter, centre, length, angles, font());
}

// Both kinds of drag record the press, but only the right one needs m_last, because it works in
// steps. A second button pressed during a drag sets the start values anew, and while both are down
// mouseMoveEvent treats the drag as a left one.
void NaRotateViewDynamicDlg::mousePressEvent(QMouseEvent* event) {
    const bool left = event->button() == Qt::LeftButton;
    if (!left && event->button() != Qt::RightButton) return;
    m_press = event->position().toPoint();
    m_startZ = m_angles[2];
    m_startY = m_angles[1];
    m_endless.begin();
    if (left) {
        m_leftDrag = true;
    } else {
        m_rightDrag = true;
        m_last = m_press;
    }
}

void NaRotateViewDynamicDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!m_leftDrag && !m_rightDrag) return;
    const QPoint raw = event->position().toPoint();
    const QPoint p = m_endless.corrected(this, raw);
    if (m_leftDrag) {
        // The angle comes from the whole distance since the press, so rounding does not add up
        // over the moves. From a start of 30 degrees, 50 pixels to the right give 30 - 50 = -20
        // before wrapping.
        m_angles[2] =
            static_cast<float>(NaNavMath::wrapDragAngle(m_startZ - (p.x() - m_press.x())));
        m_angles[1] =
            static_cast<float>(NaNavMath::wrapDragAngle(m_startY - (p.y() - m_press.y())));
        redrawPanel();
        applyAngles();
    } else if (m_manager) {
        // The trackball turns by the step since the last move, as each turn builds on the view's
        // current orientation.
        const int dx = p.x() - m_last.x(), dy = p.y() - m_last.y();
        // Moved on even if the step below yields nothing, so a refused step is dropped and not
        // added to the next.
        m_last = p;
        Na3DView* main = m_manager->getMainView();
        if (main) {
            Na3DTMatrix viewToWorld;
            main->frame->getViewToWorldMatrix(viewToWorld);
            double current[3], turned[3];
            // The step starts from the view's own angles, not from the panel's float copies.
            main->getViewAngles(current[0], current[1], current[2]);
            const CTalvixDoc* doc = m_manager->document();
            if (NaNavMath::trackballStep(viewToWorld,
                                         doc ? &doc->GetCurrentUCSInverseMatrix() : nullptr, dx, dy,
                                         NaViewSteps::shorterSide(*m_manager), current, turned)) {
                for (int k = 0; k < 3; ++k) m_angles[k] = static_cast<float>(turned[k]);
                redrawPanel();
                applyAngles();
            }
        }
    }
    // Takes the raw position and comes after the angles are computed, so this move is still
    // measured with the correction that was valid when it arrived.
    m_endless.wrap(this, raw);
}

void NaRotateViewDynamicDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_leftDrag = false;
    if (event->button() == Qt::RightButton) m_rightDrag = false;
    // With the other button still down the drag goes on, so m_endless ends only with the last one.
    if (!m_leftDrag && !m_rightDrag) m_endless.end();
}
