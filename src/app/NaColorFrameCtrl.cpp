/*
 * Fills a widget with one packed colour and lets a left click replace it through a picker shared
 * by all swatches.
 */
#include "app/NaColorFrameCtrl.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include "app/NaColorButton.h"

namespace {
NaColorFrameCtrl::Picker& picker() {
    static NaColorFrameCtrl::Picker p;
    return p;
}
}  // namespace

NaColorFrameCtrl::NaColorFrameCtrl(QWidget* parent) : QWidget(parent) {
    setMinimumSize(40, 18);
    setCursor(Qt::PointingHandCursor);
}

// Emits no colorChanged(), so an owner can load a value without being notified of it.
void NaColorFrameCtrl::setColor(std::uint32_t c) {
    color_ = c;
    update();
}

void NaColorFrameCtrl::setPicker(Picker p) {
    picker() = std::move(p);
}

QColor NaColorFrameCtrl::pickColor(const QColor& initial) {
    // An empty picker means the standard dialog.
    return picker() ? picker()(initial) : QColorDialog::getColor(initial, nullptr);
}

void NaColorFrameCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), naColorFromRef(color_));
}

void NaColorFrameCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QColor initial = naColorFromRef(color_);
    const QColor chosen = pickColor(initial);
    if (!chosen.isValid()) return;
    setColor(naColorToRef(chosen));
    // Sent after the colour is stored, even when the same one was picked again.
    emit colorChanged();
}
