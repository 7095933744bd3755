#include "app/NaKeepOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint NaKeepOnScreen::placedInside(const QRect& frame, const QRect& area) {
    int x = frame.left(), y = frame.top();
    x = std::min(x, area.right() + 1 - frame.width());
    y = std::min(y, area.bottom() + 1 - frame.height());
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    return QPoint(x, y);
}

namespace {
// The available area of the screen a window is on (or the primary one); null without a screen.
QRect naAvailableAreaOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
}  // namespace

void NaKeepOnScreen::keep(QWidget* window) {
    if (!window || !window->isWindow()) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    QRect frame = window->frameGeometry();
    const QRect area = naAvailableAreaOf(window);
    if (area.isNull() || area.contains(frame)) return;
    // A window taller or wider than the area gives up the excess (down to its minimum size).
    const int extraW = frame.width() - window->width(), extraH = frame.height() - window->height();
    const int w = std::min(window->width(), area.width() - extraW);
    const int h = std::min(window->height(), area.height() - extraH);
    if (w != window->width() || h != window->height()) {
        window->resize(w, h);
        frame = window->frameGeometry();
    }
    const QPoint corner = placedInside(frame, area);
    // move() places the frame's corner for a top-level window.
    if (corner != frame.topLeft()) window->move(corner);
}

bool NaKeepOnScreen::eventFilter(QObject* watched, QEvent* event) {
    // At its first showing and whenever it grows afterwards (a pane takes the size of what it
    // holds only once that is laid out, after it is shown). A window that grows is brought back only when it lay inside at its old size where it
    // now is: one placed partly off the screen on purpose (a remembered place pulled back only
    // part of the way) stays where it was put.
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Resize) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType kind = w->windowType();
    if (!w->isWindow() || kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::SplashScreen ||
        kind == Qt::Desktop || w->testAttribute(Qt::WA_DontShowOnScreen))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Show) {
        keep(w);
    } else if (w->isVisible()) {
        const auto* r = static_cast<QResizeEvent*>(event);
        const QSize now = r->size(), old = r->oldSize();
        if (old.isValid() && (now.width() > old.width() || now.height() > old.height())) {
            const QRect frame = w->frameGeometry();
            const QRect before(frame.topLeft(), old + (frame.size() - w->size()));
            if (naAvailableAreaOf(w).contains(before)) keep(w);
        }
    }
    return QObject::eventFilter(watched, event);
}
