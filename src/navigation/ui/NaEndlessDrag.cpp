/*
 * Lets a drag run past the screen edge by moving the pointer to the opposite side and counting the
 * jumps. On a screen 1920 wide, a pointer at 1919 goes to 3, and corrected() then adds 1920.
 */
#include "navigation/ui/NaEndlessDrag.h"

#include <QCursor>
#include <QScreen>
#include <QWidget>

QPoint NaEndlessDrag::corrected(const QWidget* widget, const QPoint& raw) const {
    if (!m_on || !widget) return raw;
    const QScreen* s = widget->screen();
    if (!s) return raw;
    return QPoint(raw.x() + m_wrapX * s->size().width(), raw.y() + m_wrapY * s->size().height());
}

// Correct a point before passing it here, since a jump changes the counts for later points.
void NaEndlessDrag::wrap(const QWidget* widget, const QPoint& raw) {
    if (!m_on || !widget) return;
    QScreen* s = widget->screen();
    if (!s) return;
    const QPoint g = widget->mapToGlobal(raw) - s->geometry().topLeft();
    const int sw = s->size().width(), sh = s->size().height();
    int x = g.x(), y = g.y(), stepX = 0, stepY = 0;
    if (x < m_low) {
        stepX = -1;
        x = sw - m_far;
    } else if (x > sw - 2) {
        stepX = 1;
        x = 3;
    }
    if (y < m_low) {
        stepY = -1;
        y = sh - m_far;
    } else if (y > sh - 2) {
        stepY = 1;
        y = 3;
    }
    if (stepX == 0 && stepY == 0) return;
    const QPoint target = s->geometry().topLeft() + QPoint(x, y);
    QCursor::setPos(s, target);
    // A jump counts only if the pointer really arrived.
    if (QCursor::pos(s) != target) return;
    m_wrapX += stepX;
    m_wrapY += stepY;
}
