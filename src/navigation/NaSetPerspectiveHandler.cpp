/*
 * Adjusts the main view's perspective angle and screen distance by dragging or from the dialog. A
 * press stores the current value, and each move computes a new one from it, sends it to the view
 * and writes it to the dialog. The destructor takes its final values from the dialog, so the
 * dialog must follow every drag step. Drags act on the main view even when the mouse is in another
 * one.
 */
#include "navigation/NaSetPerspectiveHandler.h"

#include "navigation/NaNavCursors.h"
#include "navigation/NaNavigationMath.h"
#include "navigation/ui/NaSetPerspectiveDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaSetPerspectiveHandler::NaSetPerspectiveHandler(Na3DViewManager* manager) : m_manager(manager) {
    Na3DView* main = m_manager->getMainView();
    // Perspective is switched on before the start values are read, so Cancel returns to the values
    // found here but not to a parallel view. Without a main view the member defaults, 20 and 1, go
    // to the dialog.
    if (main && !main->frame->isPerspective()) {
        main->setPerspective(true, main->frame->getPerspectiveAngle());
        main->redraw();
    }
    if (main) {
        m_startAngle = main->frame->getPerspectiveAngle();
        m_startDistance = main->frame->getScreenDistance();
    }
    m_dialog = new NaSetPerspectiveDlg(manager, m_startAngle, m_startDistance);
    m_dialog->onApply = [this] { apply(); };
    m_dialog->placeAndShow();
}

NaSetPerspectiveHandler::~NaSetPerspectiveHandler() {
    // A tool that ends in the middle of a drag still holds the mouse.
    if (m_distanceDrag || m_angleDrag) m_manager->releaseMouseCapture();
    // If the dialog is already gone, accepted is true but there is nothing to read, so the start
    // values are used just as after Cancel.
    const bool accepted = !m_dialog || m_dialog->accepted;
    double angle = m_startAngle, distance = m_startDistance;
    if (accepted && m_dialog) {
        angle = m_dialog->angle;
        distance = m_dialog->distance;
    }
    if (Na3DView* main = m_manager->getMainView()) {
        main->setPerspectiveAngle(angle);
        main->setPerspective(true, angle);
        main->frame->setScreenDistance(distance);
        main->redraw();
    }
    if (m_dialog) {
        // The dialog outlives this handler until the event loop deletes it, and onApply captures
        // this.
        m_dialog->onOk = nullptr;
        m_dialog->onCancel = nullptr;
        m_dialog->onApply = nullptr;
        m_dialog->hide();
        // The dialog may be the sender of the call that ends the tool.
        m_dialog->deleteLater();
    }
}

void NaSetPerspectiveHandler::apply() {
    Na3DView* main = m_manager->getMainView();
    if (!main || !m_dialog) return;
    m_dialog->readFields();
    double angle = m_dialog->angle, distance = m_dialog->distance;
    // The limits act on local copies: the view gets the clamped values while the dialog's members
    // keep what was read.
    NaNavMath::clampPerspectiveInput(angle, distance);
    main->setPerspectiveAngle(angle);
    main->frame->setScreenDistance(distance);
    main->redraw();
}

void NaSetPerspectiveHandler::press(const QPoint& point, Na3DView* view, bool distance) {
    Na3DView* main = m_manager->getMainView();
    if (!main) return;
    m_press = point;
    // The value at the press is the base for the whole drag. The left button passes true for the
    // distance, the right one false for the angle.
    if (distance) {
        m_pressDistance = main->frame->getScreenDistance();
        m_distanceDrag = true;
    } else {
        m_pressAngle = main->frame->getPerspectiveAngle();
        m_angleDrag = true;
    }
    m_manager->captureMouse(view);
}

void NaSetPerspectiveHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    press(point, view, true);
}

void NaSetPerspectiveHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    press(point, view, false);
}

void NaSetPerspectiveHandler::onLButtonUp(const QPoint&, Na3DView*) {
    if (!m_distanceDrag && !m_angleDrag) return;
    // Releasing either button ends both drags. The flags are cleared before the capture is
    // released, so a capture change that follows finds no drag running.
    m_distanceDrag = m_angleDrag = false;
    m_manager->releaseMouseCapture();
}

void NaSetPerspectiveHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    onLButtonUp(point, view);
}

void NaSetPerspectiveHandler::onCaptureChanged(Na3DView*) {
    // The capture has already moved elsewhere, so only the flags are reset and nothing is
    // released.
    m_distanceDrag = m_angleDrag = false;
}

void NaSetPerspectiveHandler::onMouseMove(const QPoint& point, Na3DView*) {
    if (!m_distanceDrag && !m_angleDrag) return;
    Na3DView* main = m_manager->getMainView();
    if (!main || !m_dialog) return;
    // The factor comes from the whole path since the press, set against the window size. Applying
    // it to the stored press value keeps successive moves from compounding.
    const double f = NaNavMath::perspectiveDragFactor(
        point.x() - m_press.x(), point.y() - m_press.y(), m_manager->width(), m_manager->height());
    // With both buttons down the distance takes precedence and the angle stays unchanged.
    if (m_distanceDrag) {
        const double d = NaNavMath::dragScreenDistance(m_pressDistance, f);
        main->frame->setScreenDistance(d);
        // The dialog keeps a float while the view receives the full double. Without this copy,
        // ending the tool with OK would bring back the value from before the drag.
        m_dialog->distance = static_cast<float>(d);
    } else {
        const double a = NaNavMath::dragPerspectiveAngle(m_pressAngle, f);
        main->setPerspectiveAngle(a);
        m_dialog->angle = static_cast<float>(a);
    }
    m_dialog->writeFields();
    main->redraw();
}

void NaSetPerspectiveHandler::getPrompt(std::wstring& text) {
    text =
        L"左ドラッグ：視点から注視点までの距離を設定します。　右ドラッグ：パース角度を設定します。";
}

QCursor NaSetPerspectiveHandler::getCursor() {
    return naNavigationCursor(460);
}
