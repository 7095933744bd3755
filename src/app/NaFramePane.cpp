#include "app/NaFramePane.h"

#include <QGuiApplication>
#include <QScreen>

NaFramePane::NaFramePane(const QString& title, QWidget* parent) : QDockWidget(title, parent) {
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
}

void NaFramePane::setHostedDialog(QWidget* window, bool fit) {
    hosted_ = window;
    if (fit && isFloating() && window) {
        const QSize want = window->size();
        QRect frame = geometry();
        frame.moveTopLeft(window->mapToGlobal(QPoint(0, 0)));
        if (frame.left() < 0) frame.moveLeft(0);
        if (frame.top() < 0) frame.moveTop(0);
        frame.setSize(want);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->geometry();
            if (frame.right() > avail.right()) frame.moveRight(avail.right());
            if (frame.bottom() > avail.bottom()) frame.moveBottom(avail.bottom());
        }
        setGeometry(frame);
    }
    setWidget(window);
    if (window) window->show();
}

void NaFramePane::fitFloatingFrame(const QSize& size) {
    if (!isFloating()) return;
    resize(size);
    move(0, 0);
}

void NaFramePane::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    if (!isFloating() || !hosted_) return;
    const QSize need = minimumSizeHint();
    if (width() < need.width() || height() < need.height()) resize(size().expandedTo(need));
}
