/*
 * Lets the user choose the point the views look at, starting from the centre of the main view's
 * box. Picks go to the dialog as world points, while the dialog's opening value is in the user
 * system. The destructor only has to undo: unless the dialog was accepted, it centres the view box
 * on the start target again.
 */
#include "navigation/NaSetViewpointPosHandler.h"

#include "document/CTalvixDoc.h"
#include "navigation/NaNavCursors.h"
#include "navigation/ui/NaSetViewpointPosDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaSetViewpointPosHandler::NaSetViewpointPosHandler(Na3DViewManager* manager)
    : NaDialogToolHandler(manager) {
    if (Na3DView* main = m_manager->getMainView()) {
        double box[6];
        main->frame->getViewBox(box);
        // The box lists two bounds per axis, so each pair is averaged: x bounds of 2 and 10 give
        // 6.
        m_startTarget =
            Na3DPoint((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
    }
    // The conversion works in place, so it runs on a copy; m_startTarget stays in world
    // coordinates for the marker and for Cancel.
    Na3DPoint shown = m_startTarget;
    if (CTalvixDoc* doc = m_manager->document()) doc->PointWorldToUCS(shown);
    showDialog(new NaSetViewpointPosDlg(manager, shown));
    m_manager->addMarkerPoint(m_startTarget, 255);
    m_manager->redrawMarkers();
}

NaSetViewpointPosHandler::~NaSetViewpointPosHandler() {
    // Has to run before closeDialog, because it reads the dialog's accepted flag.
    if (m_dialog && !m_dialog->accepted)
        m_manager->setViewBoxAroundPoint(m_startTarget.x, m_startTarget.y, m_startTarget.z);
    closeDialog();
    m_manager->clearMarkers();
    m_manager->redrawViews(0);
}

void NaSetViewpointPosHandler::pick(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    if (!pickPoint(point, view, p, normal)) return;
    m_dialog->pickPoint(p);
}

void NaSetViewpointPosHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    pick(point, view);
}
void NaSetViewpointPosHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    pick(point, view);
}
void NaSetViewpointPosHandler::getPrompt(std::wstring& text) {
    text = L"クリック：注視点を指定します。";
}
