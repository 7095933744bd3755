#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Keeps every window of the program inside the available area of its screen when it is shown
// and whenever it grows while shown: a pane or dialog placed from a remembered position, a
// corner of the frame or a default offset may otherwise open partly or wholly off the screen
// (below a task bar, beyond a smaller monitor), and a pane takes the size of its contents only
// after it is shown. Installed once on the application; menus, tool tips and pop-ups place
// themselves.
class NaKeepOnScreen : public QObject {
    Q_OBJECT

public:
    explicit NaKeepOnScreen(QObject* parent = nullptr) : QObject(parent) {}
    // The top-left corner that brings `frame` (a window's frame rectangle) inside `area`; a
    // window larger than the area keeps its top-left corner in it.
    static QPoint placedInside(const QRect& frame, const QRect& area);
    // Moves the window inside the available area of the screen it is on (or the primary one),
    // first shrinking one larger than the area to fit where its minimum size lets it.
    static void keep(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
