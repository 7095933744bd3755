/*
 * Runs a mouse drag as a walk through the scene. A press saves the view box and view angles; every
 * mouse move puts that camera back, asks naWalkThroughMove for the box and angles that belong to
 * the whole offset since the press, and applies them. Because nothing adds up from move to move,
 * rounding errors do not build up. The dialog supplies mode, speed and options, and its buttons
 * end the tool.
 */
#include "animation/NaWalkThroughHandler.h"

#include "animation/NaWalkThroughMove.h"
#include "animation/ui/NaWalkThroughDlg.h"
#include "figures/NaModelTolerance.h"
#include "foundation/NaDirection.h"
#include "navigation/NaNavCursors.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaWalkThroughHandler::NaWalkThroughHandler(Na3DViewManager* manager) : m_manager(manager) {
    // The moves need an eye point, which a view has only in perspective, so the main view is
    // switched over at the start.
    if (Na3DView* main = manager->getMainView(); main && !main->frame->isPerspective()) {
        main->setPerspective(true, main->frame->getPerspectiveAngle());
        main->redraw();
    }
    m_dialog = new NaWalkThroughDlg(manager);
    m_dialog->onOk = m_dialog->onCancel = [manager] { manager->endTool(); };
    m_dialog->placeAndShow();
}

NaWalkThroughHandler::~NaWalkThroughHandler() {
    if (m_dragging) m_manager->releaseMouseCapture();
    if (!m_dialog) return;
    m_dialog->finish();
    m_dialog->onOk = m_dialog->onCancel = nullptr;
    // The dialog may be inside its own button's handler when the tool ends.
    m_dialog->hide();
    m_dialog->deleteLater();
}

void NaWalkThroughHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    // The right button runs the same code, so a second button pressed during a drag must not
    // replace the saved start.
    if (m_dragging) return;
    m_dragging = true;
    m_start = point;
    m_manager->captureMouse(view);
    view->frame->getViewBox(m_box);
    view->getViewAngles(m_angles[0], m_angles[1], m_angles[2]);
    // Takes over what stands in the dialog's controls before the first move uses mode and speed.
    if (m_dialog) m_dialog->readControls();
}

void NaWalkThroughHandler::onLButtonUp(const QPoint&, Na3DView*) {
    if (!m_dragging) return;
    m_dragging = false;
    m_manager->releaseMouseCapture();
}

void NaWalkThroughHandler::onCaptureChanged(Na3DView*) {
    // The capture is already gone here, so only the flag is cleared and no release is asked for.
    m_dragging = false;
}

void NaWalkThroughHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging || !m_dialog) return;
    const int w = view->clientWidth(), h = view->clientHeight();
    if (w <= 0 || h <= 0) return;
    NaWalkDrag drag;
    drag.mode = m_dialog->mode;
    drag.speed = m_dialog->speed;
    drag.moveOnXYPlane = m_dialog->moveOnXYPlane;
    drag.fx = double(point.x() - m_start.x()) / w;
    // Widget y grows downwards; the reversed difference makes an upward drag positive.
    drag.fy = double(m_start.y() - point.y()) / h;
    for (int k = 0; k < 6; ++k) drag.box[k] = m_box[k];
    for (int k = 0; k < 3; ++k) drag.angles[k] = m_angles[k];

    m_manager->abortDrawing();
    // Every move starts from the camera of the press; its turns go about the target.
    const bool fixed = view->fixViewpoint;
    view->fixViewpoint = false;
    // The box and angles of the press go back in first, since the eye and directions read below
    // must belong to that camera.
    view->frame->fitToBox(m_box);
    view->setViewAnglesNow(m_angles[0], m_angles[1], m_angles[2]);
    view->fixViewpoint = fixed;
    Na3DPoint eye, d, u;
    // Without perspective the view gives no eye: such a view cannot be walked through.
    if (!view->frame->getEye(eye, d, u)) return;
    // The eye's directions, whatever the size of the scene it looks at.
    drag.direction = naDirection(d, 0.0);
    drag.up = naDirection(u, 0.0);
    Na3DPoint nearDirection, nearUp;
    view->frame->getEyeAtNearPlane(drag.nearEye, nearDirection, nearUp);

    double box[6], angles[3] = {0, 0, 0};
    bool setsAngles = false;
    naWalkThroughMove(*m_manager->document(), drag, box, setsAngles, angles);
    if (setsAngles) m_manager->setViewAngles(angles[0], angles[1], angles[2]);
    view->frame->fitToBox(box);

    double a[3];
    view->getViewAngles(a[0], a[1], a[2]);
    for (double& v : a) v = naWalkThroughWrapAngle(v);
    // The first angle is the one mode 3 changes; without tiltViewpoint it is held at zero in every
    // mode.
    if (!m_dialog->tiltViewpoint) a[0] = 0;
    Na3DView* main = m_manager->getMainView();
    const bool mainFixed = main ? main->fixViewpoint : false;
    // The fixed viewpoint is switched off in both views while the final angles are set, and each
    // view then gets its own setting back.
    if (main) main->fixViewpoint = false;
    view->fixViewpoint = false;
    m_manager->setViewAngles(a[0], a[1], a[2]);
    view->fixViewpoint = fixed;
    if (main) main->fixViewpoint = mainFixed;
    view->redraw();
}

void NaWalkThroughHandler::getPrompt(std::wstring& text) {
    switch (m_dialog ? m_dialog->mode : 0) {
        case 1:
            text = L"ドラッグ：カメラを上下、左右に移動させます。";
            break;
        case 2:
            text = L"ドラッグ：カメラを左右に回転させます。";
            break;
        case 3:
            text = L"ドラッグ：カメラの傾きを設定します。";
            break;
        default:
            text = L"ドラッグ：カメラを前後に移動させます。";
            break;
    }
}

QCursor NaWalkThroughHandler::getCursor() {
    return naNavigationCursor(460);
}
