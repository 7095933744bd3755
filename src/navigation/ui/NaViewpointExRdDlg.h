#pragma once

#include <QDialog>
#include <QPointer>

#include "foundation/Na3DTriangle.h"
#include "navigation/ui/NaEndlessDrag.h"

class Na3DViewManager;
class QButtonGroup;
class QFrame;

// The control panel of tool pane 1: its picture stands for the main view. Dragging in it turns
// the main view (mode 0), zooms by click or rectangle (1), zooms by a vertical left drag and
// pans by a right drag (2), or pushes the drawing planes of every view along the main view's
// plane normal (3); a button fits every view to the scene. The picture shows the proportions of
// the views' area and an axis tripod in the main view's orientation. Nothing is recorded for
// undo.
class NaViewpointExRdDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaViewpointExRdDlg(QWidget* parent = nullptr);
    ~NaViewpointExRdDlg() override;

    void attach(Na3DViewManager* manager);
    // 0 rotate, 1 zoom, 2 zoom and move, 3 drawing-plane move.
    int mode() const { return m_mode; }
    void setMode(int mode);
    // Draws the picture again at once (after the main view's angles changed).
    void updatePicture();
    QFrame* picture() const { return m_picture; }
    // The mode a new panel starts in: the one the last panel had when it went (2 at first).
    static int defaultMode();

    void accept() override {}
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void release(bool left, const QPoint& point);
    void zoomMainView(bool in, const QPoint& press, const QPoint& release);
    void movePlanes(const QPoint& p);
    double managerWidth() const;
    double managerHeight() const;

    QPointer<Na3DViewManager> m_manager;
    QButtonGroup* m_modes = nullptr;
    QFrame* m_picture = nullptr;
    int m_mode = 2;
    bool m_pressed = false, m_left = false, m_zoom = false;
    QPoint m_press, m_previous;
    double m_startA2 = 0, m_startA3 = 0;
    double m_startScale = 1;
    double m_startBox[6] = {0, 0, 0, 0, 0, 0};
    Na3DTriangle m_startPlane;
    NaEndlessDrag m_endless{2, 3};
};
