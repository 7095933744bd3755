#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QPointer>
#include <memory>

#include "viewmanager/Na3DViewManager.h"
class NaCameraFrame;
class NaCameraViewHandler;
class NaOpenGLFrame;

// The view window of a mini 3D view: an OpenGL frame with a camera of its own that shows the
// document's figures. The left and right buttons go to the current mouse tool (turn, zoom, zoom
// and move, move and turn); the middle button turns or pans and the wheel zooms or pans in the
// view itself. A pending document change shows as the background colour until the editing views
// have taken it. It never edits the document.
class NaCameraView : public QOpenGLWidget {
    Q_OBJECT
public:
    NaCameraView(Na3DViewManager* manager, NaCameraFrame* owner, QWidget* parent = nullptr);
    ~NaCameraView() override;

    NaOpenGLFrame* frame() const { return m_frame; }
    Na3DViewManager* manager() const { return m_manager; }
    bool isCreated() const { return m_created; }

    // Angles in degrees; each beyond -180..180 is brought into range. setAngles is the same.
    void setViewAngles(double a1, double a2, double a3);
    void setAngles(double a1, double a2, double a3) { setViewAngles(a1, a2, a3); }
    void getAngles(double& a1, double& a2, double& a3) const;
    double perspectiveAngle() const { return m_perspectiveAngle; }
    void setPerspectiveAngle(double degrees) { m_perspectiveAngle = degrees; }

    // The mouse tool: 0 turn, 1 zoom, 2 zoom and move, 3 move and turn.
    int currentTool() const { return m_tool; }
    NaCameraViewHandler* listener() const { return m_listener.get(); }
    void setCursorFromListener();

    // Runs one of the view's commands (33188 to 33201); false for any other id.
    bool onCommand(unsigned id);
    // Whether a command's button shows checked.
    bool isCommandChecked(unsigned id) const;

    // Keeps the current picture until unfrozen.
    void freeze();
    void unfreeze();
    bool isFrozen() const { return m_frozen; }

    // Paints at once (the tools' repaint).
    void repaintNow();
    // Mouse capture for the tools.
    void capture();
    void releaseCapture();

    int clientWidth() const;
    int clientHeight() const;

    // The boxes of the fit commands (world, the frame's order), false when there is nothing to
    // fit: every figure of the document, or the selection.
    bool allFiguresBox(double box[6]) const;
    bool selectionBox(double box[6]) const;
    // Scale 1 without shift and the camera aimed at the box, then a repaint.
    void fitTo(const double box[6]);

    // The context menu of the turn tool at a window point.
    void showContextMenu(const QPoint& at);
    // What the status bar says while the mouse rests on command `id` of the view (its toolbar
    // button or menu item); empty for a command without one.
    static QString commandPrompt(unsigned id);
    // The eye-position list of command 33201 (tests replace it).
    std::function<void()> eyePositionHook;

public slots:
    void presentedImageChanged();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void selectTool(int tool);
    void showPresentedImage();
    void releaseFrame();
    void middlePress(const QPoint& p);
    void middleMove(const QPoint& p, Qt::KeyboardModifiers mods);

    QPointer<Na3DViewManager> m_manager;
    NaCameraFrame* m_owner;
    NaOpenGLFrame* m_frame;
    std::unique_ptr<NaCameraViewHandler> m_listener;
    bool m_created = false;
    bool m_frozen = false;
    QImage m_frozenImage;
    int m_tool = 0, m_previousTool = 0;
    double m_angles[3] = {0, -45, -45};
    double m_perspectiveAngle = 20.0;
    bool m_middleDrag = false;
    QPoint m_middlePress;
    double m_middleAngles[2] = {0, 0};
    double m_middleShift[2] = {0, 0};
    double m_middleBox[6] = {0, 0, 0, 0, 0, 0};
    int m_pendingShows = 0;
};
