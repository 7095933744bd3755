#include "app/NaKeepOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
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

void NaKeepOnScreen::keep(QWidget* window) {
    if (!window || !window->isWindow()) return;
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (area.contains(frame)) return;
    const QPoint corner = placedInside(frame, area);
    // move() places the frame's corner for a top-level window.
    window->move(corner);
}

bool NaKeepOnScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
            type != Qt::Desktop && !w->testAttribute(Qt::WA_DontShowOnScreen))
            keep(w);
    }
    return QObject::eventFilter(watched, event);
}
