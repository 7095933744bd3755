#include "app/NaFramePane.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

NaFramePane::NaFramePane(const QString& title, QWidget* parent) : QDockWidget(title, parent) {
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
}

void NaFramePane::setHostedDialog(QWidget* window, bool fit) {
    if (hosted_ && hosted_ != window) hosted_->removeEventFilter(this);
    hosted_ = window;
    if (window) window->installEventFilter(this);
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
    // The pane stays where it is and adds its own frame around the content. The layouts take
    // the content's new form first, so that the pane's smallest size is that form's.
    QWidget* content = widget();
    if (content && content->layout()) content->layout()->activate();
    if (layout()) layout()->activate();
    const QSize around = content ? sizeHint() - content->sizeHint() : QSize(0, 0);
    resize(size + around.expandedTo(QSize(0, 0)));
}

bool NaFramePane::eventFilter(QObject* watched, QEvent* event) {
    // A dialog ends by hiding itself: in a pane that would leave the frame empty, and the menu
    // would show only that frame again. The pane closes instead, at once (before it shrinks
    // around the empty frame), and shows its content again once the dialog has finished ending,
    // so that it comes back whole. Only a hide of the dialog itself tells its parent, not the
    // one that comes with the pane's.
    if (watched == hosted_ && event->type() == QEvent::HideToParent && !isHidden()) {
        hide();
        QPointer<QWidget> dialog = hosted_;
        QMetaObject::invokeMethod(
            this,
            [this, dialog] {
                if (dialog && dialog == hosted_ && dialog->isHidden()) dialog->setVisible(true);
            },
            Qt::QueuedConnection);
    }
    return QDockWidget::eventFilter(watched, event);
}

void NaFramePane::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    if (!isFloating() || !hosted_) return;
    const QSize need = minimumSizeHint();
    if (width() < need.width() || height() < need.height()) resize(size().expandedTo(need));
}
