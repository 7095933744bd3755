/*
 * Turns mouse input into calls on the move/rotate panel. A press either picks a rotation centre or
 * opens a drag; mouse moves then pass the total displacement since the press to the panel, and the
 * release ends the drag. The two drag flags, at most one of them set, steer the moves as well as
 * the cursor.
 */
#include "tools/transform/NaObjectMoveHandler.h"

#include "document/CTalvixDoc.h"
#include "navigation/NaNavCursors.h"
#include "tools/transform/NaObjectMoveDlg.h"
#include "tools/transform/NaTransformMath.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaObjectMoveHandler::NaObjectMoveHandler(Na3DViewManager* manager) : NaPanelDragHandler(manager) {}

NaObjectMoveHandler::~NaObjectMoveHandler() {
    // Ending in mid-drag gives the mouse back but does not close the figures' change bracket here;
    // the state's commit or destructor does that.
    if (dragging()) {
        m_leftDrag = m_rightDrag = false;
        m_manager->releaseMouseCapture();
    }
}

void NaObjectMoveHandler::press(const QPoint& point, Na3DView* view, bool left) {
    // A press of the other button mid-drag is ignored: the figures' change bracket is open once.
    if (!m_panel || dragging()) return;
    // Text typed before the press is taken over first, as the drag rewrites the fields.
    m_panel->readFields();
    m_press = point;
    CTalvixDoc* doc = m_manager->document();
    if (m_panel->picking()) {
        Na3DPoint p, normal;
        int figure = -1, element = -1;
        // A click that hits no point leaves the centre as it was.
        if (!view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y())) return;
        m_manager->clearMarkers();
        // The marker takes the point in world coordinates, so it is added before p is converted
        // for the panel.
        m_manager->addMarkerPoint(p, 255);
        if (doc) doc->PointWorldToUCS(p);
        m_panel->setPickedCentre(p);
        m_manager->redrawMarkers();
        return;
    }
    m_manager->beginUpdate();
    m_panel->state().beginFiguresChange();
    (left ? m_leftDrag : m_rightDrag) = true;
    view->updateCursor();
    m_manager->captureMouse(view);
    if (left) {
        m_panel->state().beginDragMove();
    } else {
        // The angles at the press are kept because each mouse move composes the whole drag with
        // them.
        const Na3DPoint& a = m_panel->state().appliedRotation();
        m_startAngles[0] = a.x;
        m_startAngles[1] = a.y;
        m_startAngles[2] = a.z;
    }
    m_manager->endUpdate();
}

void NaObjectMoveHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_panel || !dragging()) return;
    const int dx = point.x() - m_press.x(), dy = point.y() - m_press.y();
    m_manager->beginUpdate();
    if (m_leftDrag) {
        m_panel->dragMove(dx, dy, view);
    } else {
        double drag[3] = {0, 0, 0};
        view->getRotationByMouse(drag[0], drag[1], drag[2], dx, dy, 0, 0, 0);
        double a[3];
        // Angles about three axes cannot simply be added, so the drag's rotation is composed with
        // the starting one into a new total.
        NaTransformMath::composeDragRotation(a, drag, m_startAngles);
        m_panel->dragRotation(Na3DPoint(a[0], a[1], a[2]));
    }
    m_manager->endUpdate();
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

void NaObjectMoveHandler::release(Na3DView* view) {
    if (!dragging()) return;
    // Cleared before the cursor update, so getCursor() no longer reports a drag.
    m_leftDrag = m_rightDrag = false;
    endFiguresDrag();
    if (view) view->updateCursor();
}

void NaObjectMoveHandler::getPrompt(std::wstring& text) {
    if (m_panel && m_panel->picking())
        text = L"左クリック：図形の回転中心を指定します。";
    else
        text =
            L"左ドラッグ：図形を移動させます。回転中心も移動します。 "
            L"右ドラッグ：図形を回転させます。";
}

QCursor NaObjectMoveHandler::getCursor() {
    if (m_panel && m_panel->picking()) return naNavigationCursor(461);
    return naNavigationCursor(dragging() ? 155 : 154);
}
