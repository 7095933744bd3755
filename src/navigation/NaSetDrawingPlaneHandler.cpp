/*
 * Moves the drawing planes of all views together and shows the shift as an arrow. Picks, drags and
 * the dialog's callbacks all end in setOrigin, which updates the planes and the arrow and redraws;
 * picks and drags then copy the point back to the dialog. The dialog's mode decides whether a
 * press picks a point or starts a drag. The destructor either records the start plane for undo and
 * applies the dialog's point, or returns to the start origin.
 */
#include "navigation/NaSetDrawingPlaneHandler.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "navigation/NaCursorMath.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaSetDPCommand.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "viewmanager/Na3DViewManager.h"

NaSetDrawingPlaneHandler::NaSetDrawingPlaneHandler(Na3DViewManager* manager) : m_manager(manager) {
    if (Na3DView* main = m_manager->getMainView()) m_startPlane = main->getActiveDrawingPlane();
    m_dialog = new NaSetDrawingPlaneDlg(manager);
    m_dialog->setPoint(m_startPlane.getPoint0());
    // The prompt depends on the dialog's mode, so it has to be refreshed when the mode changes.
    // This callback and the next two capture this, so the destructor must clear them.
    m_dialog->onModeChanged = [this] { m_manager->updatePrompt(); };
    m_dialog->onApply = [this] { setOrigin(m_dialog->getPoint()); };
    m_dialog->onInitialPosition = [this] {
        setOrigin(m_startPlane.getPoint0());
        m_dialog->setPoint(m_startPlane.getPoint0());
    };
    m_dialog->placeAndShow();
    if (CTalvixDoc* doc = m_manager->document())
        m_material.reset(doc->GetMaterialByColor(0xFFFFFF, false, false));
    // The arrow starts with no length, and setOrigin later moves its head while the tail stays at
    // the start origin.
    const Na3DPoint o = m_startPlane.getPoint0();
    m_arrow = std::make_unique<NaArrowDrawObject>(Na3DSegment(o, o), 0, m_material.get());
    m_manager->addToolDrawObject(m_arrow.get());
}

NaSetDrawingPlaneHandler::~NaSetDrawingPlaneHandler() {
    endDrag();
    // The manager was given a raw pointer to the arrow, so its list is emptied before m_arrow is
    // destroyed.
    m_manager->clearToolDrawObjects();
    // A dialog that is already gone counts as not cancelled: the step is recorded and the planes
    // stay where they are.
    const bool cancelled = m_dialog && !m_dialog->notCancelled;
    if (!cancelled) {
        if (CTalvixDoc* doc = m_manager->document()) {
            auto* command = new NaSetDPCommand(doc);
            // The command receives the start plane, so its first undo returns to that origin and
            // picks up the final one from the main view for redo.
            command->setPlane(m_startPlane);
            doc->AddCommand(command);
        }
        if (m_dialog) setOrigin(m_dialog->getPoint());
    } else {
        setOrigin(m_startPlane.getPoint0());
    }
    // The arrow was built with the material's raw pointer, so it goes first.
    m_arrow.reset();
    m_material.reset();
    if (m_dialog) {
        // deleteLater keeps the dialog alive until the event loop runs, and a callback left in
        // place could then reach a destroyed handler.
        m_dialog->onOk = nullptr;
        m_dialog->onCancel = nullptr;
        m_dialog->onModeChanged = nullptr;
        m_dialog->onApply = nullptr;
        m_dialog->onInitialPosition = nullptr;
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_manager->redrawViews(0);
}

void NaSetDrawingPlaneHandler::setOrigin(const Na3DPoint& p) {
    for (int i = 0; i < m_manager->viewCount(); ++i) {
        Na3DView* v = m_manager->getView(i);
        v->drawingPlane = NaCursorMath::planeAt(v->getActiveDrawingPlane(), p);
    }
    if (m_arrow) m_arrow->m_segment = Na3DSegment(m_startPlane.getPoint0(), p);
    m_manager->redrawViews(0);
}

void NaSetDrawingPlaneHandler::press(const QPoint& point, Na3DView* view) {
    // A second button pressed during a drag is ignored, so the press point and start origin stay
    // those of the first.
    if (!m_dialog || m_dragging) return;
    if (m_dialog->mode() == 1) {
        Na3DPoint p, normal;
        int figure = -1, element = -1;
        if (!view->Get3DPointByMouse(p, normal, figure, element, static_cast<unsigned>(point.x()),
                                     static_cast<unsigned>(point.y())))
            return;
        setOrigin(p);
        m_dialog->setPoint(p);
        return;
    }
    m_pressOrigin = m_dialog->getPoint();
    m_dragging = true;
    m_press = point;
    // getCursor reads m_dragging, so the flag is set before this call.
    view->updateCursor();
    m_manager->captureMouse(view);
}

void NaSetDrawingPlaneHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    press(point, view);
}
void NaSetDrawingPlaneHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    press(point, view);
}

void NaSetDrawingPlaneHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging || !m_dialog) return;
    Na3DPoint d(0, 0, 0);
    // The offset is measured from the press, not from the last move. With a press at x=100, moves
    // to 110 and 130 pass 10 and then 30, and each result is added to the unchanged m_pressOrigin,
    // so nothing accumulates.
    view->getMoveByMouse(d, point.x() - m_press.x(), point.y() - m_press.y(),
                         m_startPlane.getPoint0());
    setOrigin(m_pressOrigin + d);
    m_dialog->setPoint(m_pressOrigin + d);
}

// Shared by button release, lost capture and the destructor; without a drag, no capture is
// released.
void NaSetDrawingPlaneHandler::endDrag() {
    if (m_dragging) m_manager->releaseMouseCapture();
    m_dragging = false;
}

void NaSetDrawingPlaneHandler::onLButtonUp(const QPoint&, Na3DView* view) {
    endDrag();
    view->updateCursor();
}
void NaSetDrawingPlaneHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    onLButtonUp(point, view);
}
void NaSetDrawingPlaneHandler::onCaptureChanged(Na3DView*) {
    endDrag();
}

void NaSetDrawingPlaneHandler::getPrompt(std::wstring& text) {
    if (m_dialog && m_dialog->mode() == 1)
        text = L"左クリック：描画平面の位置を三点で指定します。右クリック：直前の点を解除します。";
    else
        text = L"ドラッグ：描画平面を垂直方向に移動します。";
}

QCursor NaSetDrawingPlaneHandler::getCursor() {
    if (m_dialog && m_dialog->mode() == 1) return naNavigationCursor(461);
    return naNavigationCursor(m_dragging ? 155 : 154);
}
