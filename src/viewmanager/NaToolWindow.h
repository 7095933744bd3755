#pragma once

#include <QObject>

class QEvent;
class QWidget;

// How a window that works beside the main window is made: the tools' dialogs, the selection
// dialogs, the progress windows of long work and the docking panes once they float. Each belongs
// to the main window: a child of it, transient for it under a window manager. The window manager
// then keeps it above the main window (a click in a view raises the main window, and these with
// it), minimises it with the main window and leaves it out of the task bar. A window that is not
// told whose it is would be transient only for the toolkit's hidden leader window and fall
// behind the main window at the first click in a view.
class NaToolWindow : public QObject {
    Q_OBJECT

public:
    // What showing the window does with the keyboard. A tool whose dialog opens while the user
    // goes on working in the views leaves the keyboard there; a dialog that is filled in at
    // once takes it.
    enum class Focus { StaysInView, MovesToWindow };

    // Makes `window` a tool window of the main window that holds `owner` (a widget in it such as
    // the view manager, or the main window itself; none leaves the window on its own). Call it
    // before the window is first shown: its parent and flags decide what the window system is
    // told when it is made.
    static void adopt(QWidget* window, const QWidget* owner, Focus focus = Focus::StaysInView);

    // Adopts `window` and shows it with its top-left corner at the top-left corner of `views`
    // (the place where the tools open their dialogs), keeping its size.
    static void showAtCorner(QWidget* window, QWidget* views, Focus focus = Focus::StaysInView);

    // For a window whose flags another part decides (a docking pane, which floats as a tool
    // window of its own main window): each time it is shown, it is made transient for the
    // window its parent lies in as that window is now. The main window's own window in the
    // window system can be made anew after a tool window was made (a main window takes its
    // final kind of surface only when it is first shown), and the tool window would otherwise
    // keep pointing at the old one.
    static void follow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NaToolWindow(QWidget* window);
};
