#pragma once

#include <QDockWidget>

// A docking pane hosting exactly one window (a modeless dialog of another subsystem or a mini 3D
// view). The pane does not own the hosted window's object lifetime beyond Qt's parent rules: the
// hosted widget becomes the pane's content and is deleted with it.
class NaFramePane : public QDockWidget {
    Q_OBJECT
public:
    explicit NaFramePane(const QString& title, QWidget* parent = nullptr);

    // Makes `window` the hosted window. With `fit` and a pane that floats on its own, the floating
    // frame is sized so that its client area equals the window's size, kept on the screen.
    void setHostedDialog(QWidget* window, bool fit);
    QWidget* hostedWindow() const { return hosted_; }

    // For a pane floating on its own: resizes the frame so that the client area becomes `size`,
    // keeping its place.
    void fitFloatingFrame(const QSize& size);

    // The control identifier the pane was created with (kept across runs for camera panes).
    int controlId() const { return controlId_; }
    void setControlId(int id) { controlId_ = id; }

protected:
    // A floating pane opens at least as large as its hosted window needs: the frame creates its
    // floating panes small, and without a window manager nothing enforces the minimum.
    void showEvent(QShowEvent* event) override;
    // A hosted dialog that hides itself (Escape, or a button that ends it) closes the whole pane.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* hosted_ = nullptr;
    int controlId_ = 0;
};

// The tool panes and camera panes of the main frame.
class Na3DViewFramePane : public NaFramePane {
    Q_OBJECT
public:
    using NaFramePane::NaFramePane;
};
