#pragma once

#include <QObject>
#include <QPointer>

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

    // The same for a window of its own that is nobody's child (the render window, which stays
    // usable while the main window is disabled): each time it is shown, it is made transient
    // for the window `owner` lies in. The window system is told whose a window is only for the
    // kinds it keeps above their owner (dialogs and tool windows): the caller chooses the kind.
    static void follow(QWidget* window, const QWidget* owner);

    // Whether the user sees `window` in front: shown, not minimised, and not covered by another
    // of these windows raised, shown or activated after it. Under a window manager they all lie
    // above the main window, so they cover only one another. A window's menu item hides it only
    // when it is in front, and brings it forward otherwise.
    static bool inFront(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NaToolWindow(QWidget* window, const QWidget* owner);
    static const NaToolWindow* of(const QWidget* window);

    // The window this one is transient for lies in `m_owner`; without one, in its parent.
    QPointer<const QWidget> m_owner;
    // When the window last came to the top of these windows (a count, not a time).
    quint64 m_raised = 0;
};
