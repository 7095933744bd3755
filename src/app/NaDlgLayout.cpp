/*
 * Records each control's edge distances at registration and applies them again whenever an event
 * filter on the dialog sees a resize. Anchored edges are computed from those stored offsets, so
 * repeated resizes do not add up errors, while a control free on an axis is shifted from its
 * current place by the dialog's movement. Controls therefore have to be registered while they and
 * the dialog have the geometry to be preserved.
 */
#include "app/NaDlgLayout.h"

#include <QEvent>
#include <QWidget>

NaDlgLayout::NaDlgLayout(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
    if (dialog_) {
        lastDialogPos_ = dialog_->mapToGlobal(QPoint(0, 0));
        dialog_->installEventFilter(this);
    }
}

void NaDlgLayout::addControl(int id, bool left, bool top, bool right, bool bottom) {
    if (!dialog_) return;
    for (QWidget* w : dialog_->findChildren<QWidget*>()) {
        const QVariant prop = w->property("controlId");
        if ((prop.isValid() && prop.toInt() == id) || w->objectName() == QString::number(id)) {
            addControl(w, left, top, right, bottom);
            return;
        }
    }
}

// The right and bottom offsets are normally negative: in a dialog 300 wide, a control at 200 with
// width 80 gets 280 - 300 = -20. Anchored right only, it spans 300 to 380 once the dialog is 400
// wide.
void NaDlgLayout::addControl(QWidget* control, bool left, bool top, bool right, bool bottom) {
    if (!dialog_ || !control) return;
    const QRect c = control->geometry();
    Entry e{control,
            {left, top, right, bottom},
            {c.left(), c.top(), c.left() + c.width() - dialog_->width(),
             c.top() + c.height() - dialog_->height()}};
    entries_.push_back(e);
    lastDialogPos_ = dialog_->mapToGlobal(QPoint(0, 0));
    lastSize_ = dialog_->size();
}

void NaDlgLayout::setMinWidth(int w) {
    hasMinWidth_ = true;
    minWidth_ = w;
}

void NaDlgLayout::setMinHeight(int h) {
    hasMinHeight_ = true;
    minHeight_ = h;
}

void NaDlgLayout::relayout() {
    if (!dialog_) return;
    int w = dialog_->width(), h = dialog_->height();
    if (hasMinWidth_ && w < minWidth_) w = minWidth_;
    if (hasMinHeight_ && h < minHeight_) h = minHeight_;
    const QPoint dialogPos = dialog_->mapToGlobal(QPoint(0, 0));
    // A control anchored on neither side keeps its screen position while the dialog moves.
    const QPoint moved = dialogPos - lastDialogPos_;
    // Taking the new position as the reference lets the next call measure only later movement;
    // otherwise free controls would be shifted twice.
    lastDialogPos_ = dialogPos;
    lastSize_ = dialog_->size();
    for (const Entry& e : entries_) {
        const QRect old = e.control->geometry();
        int left = old.left(), top = old.top();
        int right = old.left() + old.width(), bottom = old.top() + old.height();
        const int cw = old.width(), ch = old.height();
        auto axis = [](bool a0, bool a1, int off0, int off1, int size, int extent, int shift,
                       int& lo, int& hi, int len) {
            if (a0 && a1) {
                lo = off0;
                hi = size + off1;
            } else if (a0) {
                lo = off0;
                hi = lo + len;
            } else if (a1) {
                hi = size + off1;
                lo = hi - len;
            } else {
                // Control geometry is relative to its parent, so the movement is subtracted: a
                // dialog whose left edge goes 10 pixels left gives shift -10, and the control
                // moves 10 right.
                lo -= shift;
                hi -= shift;
            }
            (void)extent;
        };
        axis(e.anchor[0], e.anchor[2], e.offset[0], e.offset[2], w, 0, moved.x(), left, right, cw);
        axis(e.anchor[1], e.anchor[3], e.offset[1], e.offset[3], h, 0, moved.y(), top, bottom, ch);
        const QRect next(left, top, right - left, bottom - top);
        if (next != old) e.control->setGeometry(next);
    }
}

bool NaDlgLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_) {
        // A move that arrives with a changed size leaves lastDialogPos_ alone, so relayout can
        // still see the shift.
        if (event->type() == QEvent::Resize) {
            relayout();
        } else if (event->type() == QEvent::Move && dialog_->size() == lastSize_) {
            // A move without a size change carries every control along.
            lastDialogPos_ = dialog_->mapToGlobal(QPoint(0, 0));
        }
    }
    return QObject::eventFilter(watched, event);
}
