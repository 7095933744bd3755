#pragma once

#include <QPoint>
#include <QWidget>
#include <vector>

#include "animation/NaAnimationGraphMath.h"

class Na2DNurbsCurve;
class NaCommandComposite;
class NaFullAnimationDlg;
class Na3DViewFigureGroup;

// The curve graph of the key-frame window: the animation curves of the selected joints over the
// time 0..1 (free rotations two, the other joints one, plain groups none), their breaks (selected
// ones in the part-selection colour, creases green), the control polygons in the control-point
// mode, and the document's time as a vertical line. The window's edit mode decides what the mouse
// does: 0 a rectangle selects breaks (left) or deselects them (right), 1 control points are
// dragged with their handles, 2 a line inserts breaks where it crosses curves. Every edit is one
// undo step; joints without curves show (and are edited from) flat curves at their values.
class NaFullAnimationDlg_DrawFrame : public QWidget {
    Q_OBJECT
public:
    explicit NaFullAnimationDlg_DrawFrame(NaFullAnimationDlg* host, QWidget* parent = nullptr);
    ~NaFullAnimationDlg_DrawFrame() override;

    // The mapping of a curve with display range U..L in this widget.
    NaGraphMapping mapping(float upper, float lower) const;
    // The curves a joint shows: its own, or flat ones at its values where it has none.
    static void shownCurves(Na3DViewFigureGroup* joint, Na2DNurbsCurve& first,
                            Na2DNurbsCurve& second, float range[4]);

    bool dragging() const { return m_leftDrag || m_rightDrag; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawCurve(class QPainter& p, const Na2DNurbsCurve& curve, int samples, QColor pen,
                   QColor breakColour, QColor creaseColour, QColor selectedColour,
                   const std::vector<bool>& flags, const NaGraphMapping& m);
    void drawControlPolygon(class QPainter& p, const Na2DNurbsCurve& curve, QColor colour,
                            const NaGraphMapping& m);
    void pressControlPoint(const QPoint& at);
    void dragControlPoint(const QPoint& at, bool ctrl);
    void releaseControlPoint();
    void selectInRect(const QPoint& a, const QPoint& b, bool select);
    void cutWithLine(const QPoint& a, const QPoint& b);

    NaFullAnimationDlg* m_host;
    bool m_leftDrag = false, m_rightDrag = false;
    NaCommandComposite* m_edit = nullptr;
    NaCommandComposite* m_pose = nullptr;
    int m_grabbedJoint = -1;
    bool m_grabbedSecond = false;
    NaGraphGrab m_grab;
    QPoint m_start;
    QPoint m_drawnEnd{-100000, 0};
};
