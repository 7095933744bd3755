#include "app/NaFramePane.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/NaKeepOnScreen.h"
#include "viewmanager/NaToolWindow.h"

NaFramePane::NaFramePane(const QString& title, QWidget* parent) : QDockWidget(title, parent) {
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    // Floating, the pane is a tool window of the window it docks in, and stays above it.
    NaToolWindow::follow(this);
}

void NaFramePane::setHostedDialog(QWidget* window, bool fit) {
    if (hosted_ && hosted_ != window) hosted_->removeEventFilter(this);
    hosted_ = window;
    if (window) window->installEventFilter(this);
    if (fit && isFloating() && window) {
        // Where the dialog was and at its size, inside the available area with the pane's frame.
        QRect place(window->mapToGlobal(QPoint(0, 0)), window->size());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            place = NaKeepOnScreen::fittedInside(place, NaKeepOnScreen::frameMarginsOf(this),
                                                 screen->availableGeometry());
        setGeometry(place);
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
