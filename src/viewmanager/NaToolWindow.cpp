/*
 * Ties secondary windows to a main window and keeps a record of which came to the top last. A
 * followed window gets one NaToolWindow, which is both its child object and its event filter. Each
 * show renews the transient parent, and a show, activation or restacking takes the next number
 * from a shared counter. inFront compares these numbers for windows that overlap.
 */
#include "viewmanager/NaToolWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {
// Counts the times one of the tool windows came to the top.
quint64 naToolWindowRaises = 0;
}  // namespace

NaToolWindow::NaToolWindow(QWidget* window, const QWidget* owner)
    : QObject(window), m_owner(owner), m_raised(++naToolWindowRaises) {
    // As a child object of the window, the filter is deleted with it and needs no other owner.
    window->installEventFilter(this);
}

const NaToolWindow* NaToolWindow::of(const QWidget* window) {
    return window ? window->findChild<NaToolWindow*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void NaToolWindow::adopt(QWidget* window, const QWidget* owner, Focus focus) {
    if (!window) return;
    QWidget* main = owner ? owner->window() : nullptr;
    // When the owner's window is the window itself, it stays without a parent, as a widget cannot
    // be its own.
    if (main == window) main = nullptr;
    // The window's own hints (title bar buttons and the like) stay; its kind becomes a tool
    // window.
    const Qt::WindowFlags hints = window->windowFlags() & ~Qt::WindowType_Mask;
    // setParent hides a widget, so a window that already fits is left alone.
    if (window->parentWidget() != main || window->windowType() != Qt::Tool)
        window->setParent(main, hints | Qt::Tool);
    window->setAttribute(Qt::WA_ShowWithoutActivating, focus == Focus::StaysInView);
    follow(window);
}

void NaToolWindow::showAtCorner(QWidget* window, QWidget* views, Focus focus) {
    if (!window) return;
    adopt(window, views, focus);
    if (views) window->move(views->mapToGlobal(QPoint(0, 0)));
    window->show();
}

void NaToolWindow::follow(QWidget* window) {
    follow(window, nullptr);
}

void NaToolWindow::follow(QWidget* window, const QWidget* owner) {
    // A window has one follower at most; a second call keeps the first owner.
    if (!window || of(window)) return;
    new NaToolWindow(window, owner);
}

bool NaToolWindow::inFront(const QWidget* window) {
    if (!window || !window->isVisible() || window->isMinimized()) return false;
    const NaToolWindow* self = of(window);
    // A docked or unfollowed window has no place in the count, so being visible is enough.
    if (!self || !window->isWindow()) return true;
    const QRect place = window->frameGeometry();
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->isMinimized()) continue;
        const NaToolWindow* t = of(other);
        // With counts 5 here and 7 there, the other window covers this one only if their frames
        // overlap.
        if (t && t->m_raised > self->m_raised && other->frameGeometry().intersects(place))
            return false;
    }
    return true;
}

bool NaToolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return QObject::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Show: {
            // The show event comes before the window is mapped, when the window system is told
            // whose window it is.
            const QWidget* owner = m_owner         ? m_owner.data()
                                   : w->isWindow() ? w->parentWidget()
                                                   : nullptr;
            QWindow* handle = w->isWindow() ? w->windowHandle() : nullptr;
            QWindow* main = owner ? owner->window()->windowHandle() : nullptr;
            if (handle && main && handle != main && handle->transientParent() != main)
                handle->setTransientParent(main);
            m_raised = ++naToolWindowRaises;
            break;
        }
        case QEvent::WindowActivate:
        case QEvent::ZOrderChange:
            m_raised = ++naToolWindowRaises;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
