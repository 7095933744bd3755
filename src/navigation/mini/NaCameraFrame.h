#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>

#include "viewmanager/NaMiniView.h"

#include "viewmanager/Na3DViewManager.h"
class NaCameraView;
class QAction;
#include <QDockWidget>

// A mini 3D view ("ミニ3D") as the view manager keeps it: a small frame with a toolbar (turn,
// zoom, zoom and move, move and turn, perspective, fit, fit to the selection, match the editing
// view) over its view. It lives in a camera pane of the main frame, or stands alone where there
// is none. Closing it only hides it.
class NaCameraFrame : public QMainWindow, public NaMiniView {
    Q_OBJECT
public:
    // `pane` hosts the frame (null: the frame is a window of its own).
    NaCameraFrame(Na3DViewManager* manager, int paneNumber, QDockWidget* pane);
    ~NaCameraFrame() override;

    NaCameraView* view() const { return m_view; }
    QDockWidget* pane() const { return m_pane; }
    QAction* action(unsigned id) const;
    // The toolbar's check marks from the view's state.
    void updateButtons();

    // ---- NaMiniView ----
    NaOpenGLFrame* frame() override;
    int paneNumber() const override { return m_paneNumber; }
    bool isPaneVisible() const override;
    void setPaneVisible(bool visible) override;
    void beginUpdate() override;
    void endUpdate() override;
    void redraw() override;
    void freeze() override;
    void unfreeze() override;
    void matchEditingView() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<Na3DViewManager> m_manager;
    int m_paneNumber;
    QPointer<QDockWidget> m_pane;
    NaCameraView* m_view;
    std::map<unsigned, QAction*> m_actions;
};
