#pragma once

#include <QBasicTimer>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QWidget;

// Keeps every window of the program inside the available area of its screen, frame and all: when
// it is shown, once a window manager has put its frame around it (the frame is not known when
// the window is shown: the manager adds it after mapping), when it leaves the maximised or
// full-screen state, and whenever it grows while shown. A pane or dialog placed from a
// remembered position, a corner of the frame or a default offset may otherwise open partly or
// wholly off the screen (below a task bar, beyond a smaller monitor, its title bar above the
// screen where it cannot be grabbed), and a pane takes the size of its contents only after it is
// shown. Installed once on the application; menus, tool tips and pop-ups place themselves.
class NaKeepOnScreen : public QObject {
    Q_OBJECT

public:
    explicit NaKeepOnScreen(QObject* parent = nullptr) : QObject(parent) {}
    // The top-left corner that brings `frame` (a window's frame rectangle) inside `area`; a
    // window larger than the area keeps its top-left corner in it.
    static QPoint placedInside(const QRect& frame, const QRect& area);
    // The client rectangle of a window whose client rectangle is `client` and whose frame adds
    // `frame` around it, brought with its frame inside `area`: first shrunk to fit (not below
    // `minimum`), then moved in.
    static QRect fittedInside(const QRect& client, const QMargins& frame, const QRect& area,
                              const QSize& minimum = QSize());
    // The margins the window manager's frame adds around the window; none while it has none.
    static QMargins frameMarginsOf(const QWidget* window);
    // Moves the window inside the available area of the screen it is on (or the primary one),
    // first shrinking one larger than the area to fit where its minimum size lets it.
    static void keep(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void timerEvent(QTimerEvent* event) override;

private:
    // How long a window back from maximised must have kept its place before it is fitted.
    static constexpr int kSettleMs = 300;

    void fitOnceFramed(QWidget* w);

    // Shown windows whose frame was not known yet: fitted again once it is.
    std::vector<QPointer<QWidget>> unframed_;
    // Windows back from maximised whose window manager is still giving them their place.
    std::vector<QPointer<QWidget>> restoring_;
    QBasicTimer settle_;
};
