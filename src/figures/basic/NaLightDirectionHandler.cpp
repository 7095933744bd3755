/*
 * Turns a left drag in a view into the two angles of the editing light and hands them to the
 * tool's dialog, which holds the current direction. Press, move and release all go through the
 * same point-to-angle path, and moves count only between press and release. The destructor decides
 * the outcome, keeping the direction after OK and otherwise putting back the one found at the
 * start.
 */
#include "figures/basic/NaLightDirectionHandler.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/ui/NaLightDirectionDlg.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

// In a 200 x 100 view the point (150, 50) lies 50 right of the centre and level with it, so the
// angle about Z is 0; it is halfway to the rim, so the angle about Y is (1 - 0.5) * -90 = -45.
void naLightAnglesFromPoint(double& yAngle, double& zAngle, int x, int y, int width, int height) {
    const int hw = width / 2, hh = height / 2;
    const double dx = x - hw;
    const double dy = (height - hh) - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // At the centre there is no direction to follow, and dx / d would divide by zero.
    if (d < NaEpsilon) {
        zAngle = 0;
        yAngle = -90;
        return;
    }
    zAngle = std::acos(std::clamp(dx / d, -1.0, 1.0)) * 180.0 / NaPi;
    // acos covers only 0 to 180 degrees, so the lower half of the view takes its sign from dy.
    if (dy < 0) zAngle = -zAngle;
    // Each axis is divided by its own half size, which makes 1 the rim of the ellipse; the lower
    // limit of 1 avoids dividing by zero in a tiny view.
    const double t = std::min(1.0, std::sqrt((dy / std::max(hh, 1)) * (dy / std::max(hh, 1)) +
                                             (dx / std::max(hw, 1)) * (dx / std::max(hw, 1))));
    yAngle = (1 - t) * -90;
}

NaLightDirectionHandler::NaLightDirectionHandler(Na3DViewManager& manager)
    : m_dialog(new NaLightDirectionDlg(manager)), m_manager(manager) {
    double y = -45, z = 0;
    if (Na3DView* v = manager.getMainView()) v->getEditLightDirection(y, z);
    m_dialog->init(y, z);
    m_dialog->onEnd = [this] { m_manager.endTool(); };
}

NaLightDirectionHandler::~NaLightDirectionHandler() {
    if (!m_dialog) return;
    // The callback captures this handler, so it is cleared before the dialog is used any further.
    m_dialog->onEnd = nullptr;
    if (m_dialog->accepted) {
        if (CTalvixDoc* doc = m_manager.document()) doc->m_modified = true;
    } else {
        m_dialog->setDirection(m_dialog->startY, m_dialog->startZ, true);
    }
    if (m_manager.captureView()) m_manager.releaseMouseCapture();
    // The dialog may be ending the tool from one of its own buttons: it goes once that returns.
    m_dialog->hide();
    m_dialog->deleteLater();
}

void NaLightDirectionHandler::directionFromPoint(const QPoint& point, Na3DView* view) {
    if (!view) return;
    double y = 0, z = 0;
    naLightAnglesFromPoint(y, z, point.x(), point.y(), view->clientWidth(), view->clientHeight());
    if (!m_dialog->rotatesWithView()) {
        // Angles in view space become world angles.
        Na3DTMatrix r, toWorld;
        setRotateXYZMatrix(r, 0, y * NaPi / 180, z * NaPi / 180);
        Na3DHVector axis;
        r.getXAxis(axis, 1.0);
        view->frame->getViewToWorldMatrix(toWorld);
        // Transforming the origin as well and subtracting it cancels the matrix's translation and
        // leaves a pure direction.
        Na3DPoint a(axis.x, axis.y, axis.z), o(0, 0, 0);
        toWorld.transformPoint(a, a);
        toWorld.transformPoint(o, o);
        double ay = 0, az = 0;
        // If no angles can be found, the view-space angles stay in use.
        if (getRotateAnglesXToDirection(ay, az, naDirection(a - o, 0.0))) {
            y = ay * 180 / NaPi;
            z = az * 180 / NaPi;
        }
    }
    m_dialog->setDirection(y, z, true);
}

void NaLightDirectionHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    m_dragging = true;
    directionFromPoint(point, view);
    m_manager.captureMouse(view);
}

void NaLightDirectionHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    m_dragging = false;
    directionFromPoint(point, view);
    m_manager.releaseMouseCapture();
}

void NaLightDirectionHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_dragging) directionFromPoint(point, view);
}

// Capture can be lost without a button release; clearing the flag stops later moves from still
// steering the light.
void NaLightDirectionHandler::onCaptureChanged(Na3DView*) {
    m_dragging = false;
}
