#pragma once

#include <QDialog>
#include <QPointer>

#include "navigation/ui/NaEndlessDrag.h"

class Na3DViewInputEdit;
class Na3DViewManager;
class QFrame;
class QScrollBar;

// The rotate-view panel of tool pane 0: the main view's three angles as numbers, three scroll
// bars, fourteen presets and a picture of the axes in which a left drag turns (one degree a
// pixel) and a right drag rolls like a trackball. Every change goes at once to the main view
// through the view manager; changes made elsewhere show here while the panel is visible.
// Nothing is recorded for undo.
class NaRotateViewDynamicDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaRotateViewDynamicDlg(QWidget* parent = nullptr);

    // The view manager attaches itself once its views exist; the panel loads the main view's
    // angles and follows them from then on.
    void attach(Na3DViewManager* manager);
    // Refused (false, nothing changes) when an angle lies outside -180..180.
    bool setAngles(double a1, double a2, double a3);
    void getAngles(double& a1, double& a2, double& a3) const;
    // The angles to the main view, which is repainted.
    void applyAngles();
    // Scroll bars and edits from the angles, and the picture.
    void redrawPanel();

    // The three controls of an axis (0 X, 1 Y, 2 Z).
    Na3DViewInputEdit* edit(int axis) const { return m_edits[axis]; }
    QScrollBar* scrollBar(int axis) const { return m_bars[axis]; }
    QFrame* picture() const { return m_picture; }

    void accept() override {}
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void scrolled(int axis, int action);
    void editCommitted(int axis);
    void preset(double y, double z);
    void loadFromMainView();

    QPointer<Na3DViewManager> m_manager;
    float m_angles[3] = {0, 0, 0};
    Na3DViewInputEdit* m_edits[3] = {};
    QScrollBar* m_bars[3] = {};
    QFrame* m_picture = nullptr;
    bool m_leftDrag = false, m_rightDrag = false;
    QPoint m_press, m_last;
    double m_startZ = 0, m_startY = 0;
    NaEndlessDrag m_endless{1, 2};
};
