#include "viewmanager/NaToolWindow.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

NaToolWindow::NaToolWindow(QWidget* window) : QObject(window) {
    window->installEventFilter(this);
}

void NaToolWindow::adopt(QWidget* window, const QWidget* owner, Focus focus) {
    if (!window) return;
    QWidget* main = owner ? owner->window() : nullptr;
    if (main == window) main = nullptr;
    // The window's own hints (title bar buttons and the like) stay; its kind becomes a tool
    // window.
    const Qt::WindowFlags hints = window->windowFlags() & ~Qt::WindowType_Mask;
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
    if (!window || window->findChild<NaToolWindow*>(QString(), Qt::FindDirectChildrenOnly)) return;
    new NaToolWindow(window);
}

bool NaToolWindow::eventFilter(QObject* watched, QEvent* event) {
    // The show event comes before the window is mapped, when the window system is told whose
    // window it is.
    if (event->type() == QEvent::Show && watched == parent()) {
        auto* w = static_cast<QWidget*>(watched);
        QWidget* owner = w->isWindow() ? w->parentWidget() : nullptr;
        QWindow* handle = w->windowHandle();
        QWindow* main = owner ? owner->window()->windowHandle() : nullptr;
        if (handle && main && handle->transientParent() != main) handle->setTransientParent(main);
    }
    return QObject::eventFilter(watched, event);
}
