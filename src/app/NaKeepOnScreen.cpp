#include "app/NaKeepOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

QPoint NaKeepOnScreen::placedInside(const QRect& frame, const QRect& area) {
    int x = frame.left(), y = frame.top();
    x = std::min(x, area.right() + 1 - frame.width());
    y = std::min(y, area.bottom() + 1 - frame.height());
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    return QPoint(x, y);
}

QRect NaKeepOnScreen::fittedInside(const QRect& client, const QMargins& frame, const QRect& area,
                                   const QSize& minimum) {
    const int extraW = frame.left() + frame.right(), extraH = frame.top() + frame.bottom();
    // A window wider or taller than the area gives up the excess, down to its minimum size.
    const int w = std::max({std::min(client.width(), area.width() - extraW), minimum.width(), 1});
    const int h =
        std::max({std::min(client.height(), area.height() - extraH), minimum.height(), 1});
    QRect outer(client.left() - frame.left(), client.top() - frame.top(), w + extraW, h + extraH);
    outer.moveTopLeft(placedInside(outer, area));
    return QRect(outer.left() + frame.left(), outer.top() + frame.top(), w, h);
}

QMargins NaKeepOnScreen::frameMarginsOf(const QWidget* window) {
    // The platform window asks the window manager; the widget's own copy of the frame is only
    // brought up to date when the window moves or changes size.
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

namespace {
// The available area of the screen a window's frame is on (or the primary one); null without a
// screen.
QRect naAvailableAreaAround(const QRect& frame, const QWidget* window) {
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool naListed(const std::vector<QPointer<QWidget>>& list, const QWidget* w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

void naForget(std::vector<QPointer<QWidget>>& list, const QWidget* w) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [w](const QPointer<QWidget>& p) { return !p || p == w; }),
               list.end());
}

void naRemember(std::vector<QPointer<QWidget>>& list, QWidget* w) {
    naForget(list, w);
    list.emplace_back(w);
}

// The windows kept on the screen: every top-level window shown on the screen, but for those that
// place themselves (menus, tool tips, pop-ups, the splash screen).
bool naKeptOnScreen(const QWidget* w) {
    const Qt::WindowType kind = w->windowType();
    return w->isWindow() && kind != Qt::Popup && kind != Qt::ToolTip &&
           kind != Qt::SplashScreen && kind != Qt::Desktop &&
           !w->testAttribute(Qt::WA_DontShowOnScreen);
}
}  // namespace

void NaKeepOnScreen::keep(QWidget* window) {
    if (!window || !window->isWindow()) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QMargins margins = frameMarginsOf(window);
    const QRect client = window->geometry();
    const QRect frame = client.marginsAdded(margins);
    const QRect area = naAvailableAreaAround(frame, window);
    if (area.isNull() || area.contains(frame)) return;
    // The client rectangle is placed, not the frame's corner: the widget's copy of the frame may
    // still be the empty one it had before the window manager framed the window.
    const QRect fitted = fittedInside(client, margins, area, window->minimumSize());
    if (fitted != client) window->setGeometry(fitted);
}

void NaKeepOnScreen::fitOnceFramed(QWidget* w) {
    if (!naListed(unframed_, w) || frameMarginsOf(w).isNull()) return;
    naForget(unframed_, w);
    keep(w);
}

void NaKeepOnScreen::timerEvent(QTimerEvent* event) {
    if (event->timerId() != settle_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The window manager has given the restored windows their places (and frames).
    settle_.stop();
    const std::vector<QPointer<QWidget>> restored = std::move(restoring_);
    restoring_.clear();
    for (const QPointer<QWidget>& w : restored)
        if (w && w->isVisible()) keep(w);
}

bool NaKeepOnScreen::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose && watched->isWindowType()) {
        // A window manager frames a window when it maps it, after the window was shown: the
        // first exposure is when the frame is known.
        const auto* handle = static_cast<QWindow*>(watched);
        QWidget* exposed = nullptr;
        for (const QPointer<QWidget>& w : unframed_)
            if (w && w->windowHandle() == handle) exposed = w;
        if (exposed && handle->isExposed()) fitOnceFramed(exposed);
        return QObject::eventFilter(watched, event);
    }
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::Resize &&
         type != QEvent::Move && type != QEvent::WindowStateChange) ||
        !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    if (!naKeptOnScreen(w)) return QObject::eventFilter(watched, event);
    switch (type) {
        case QEvent::Show:
            keep(w);
            // Fitted once more when the frame comes, and only once, so that a window the user
            // moves later stays where they put it.
            if (frameMarginsOf(w).isNull()) naRemember(unframed_, w);
            break;
        case QEvent::Hide:
            naForget(unframed_, w);
            naForget(restoring_, w);
            break;
        case QEvent::Move:
            // Framing may move the window rather than expose it anew.
            if (!w->isVisible()) break;
            fitOnceFramed(w);
            if (naListed(restoring_, w)) settle_.start(kSettleMs, this);
            break;
        case QEvent::WindowStateChange: {
            // Back from maximised or full screen, the window takes the place it had before, which
            // may have been chosen before its frame was known, or on a larger screen. The window
            // manager tells the new state, the new place and the new frame in steps, in an order
            // of its own (and a state the program sets itself is told before any of them): the
            // window is fitted once they have stopped coming.
            const auto* e = static_cast<QWindowStateChangeEvent*>(event);
            const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
            if (!w->isVisible() || !(e->oldState() & large) ||
                (w->windowState() & (large | Qt::WindowMinimized)))
                break;
            naRemember(restoring_, w);
            settle_.start(kSettleMs, this);
            break;
        }
        case QEvent::Resize: {
            // Whenever a shown window grows (a pane takes the size of what it holds only once
            // that is laid out, after it is shown). A window that grows is brought back only when
            // it lay inside at its old size where it now is: one placed partly off the screen on
            // purpose (a remembered place pulled back only part of the way) stays where it was
            // put.
            if (!w->isVisible()) break;
            fitOnceFramed(w);
            if (naListed(restoring_, w)) settle_.start(kSettleMs, this);
            const auto* r = static_cast<QResizeEvent*>(event);
            const QSize now = r->size(), old = r->oldSize();
            if (old.isValid() && (now.width() > old.width() || now.height() > old.height())) {
                const QMargins margins = frameMarginsOf(w);
                const QRect before = QRect(w->geometry().topLeft(), old).marginsAdded(margins);
                if (naAvailableAreaAround(before, w).contains(before)) keep(w);
            }
            break;
        }
        default:
            break;  // not one of the events let through above
    }
    return QObject::eventFilter(watched, event);
}
