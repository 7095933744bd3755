/*
 * Places the 3D cursor from a click or from a typed centre. Both mouse buttons go through pick,
 * which passes the world point and its normal to the dialog to act on. Typed fields reach the
 * cursor only in the destructor, and a cancelled dialog restores the earlier state instead.
 */
#include "navigation/NaSet3DCursorPositionHandler.h"

#include "document/CTalvixDoc.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaViewSteps.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaSet3DCursorPositionHandler::NaSet3DCursorPositionHandler(Na3DViewManager* manager)
    : NaDialogToolHandler(manager) {
    NaViewSteps::show3DCursor(*m_manager);
    NaViewSteps::setCommandDisabled(*m_manager, 32905, true);
    showDialog(new NaSet3DCursorPositionDlg(manager));
}

NaSet3DCursorPositionHandler::~NaSet3DCursorPositionHandler() {
    NaViewSteps::setCommandDisabled(*m_manager, 32905, false);
    if (m_dialog) {
        if (m_dialog->notCancelled) {
            m_dialog->readFields();
            // The fields are in the user system and m_center is in world coordinates, hence the
            // conversion on a local copy. Without a cursor the typed centre is dropped.
            if (Na3DCursorDObject* cursor = m_manager->get3DCursor()) {
                Na3DPoint c(m_dialog->center[0], m_dialog->center[1], m_dialog->center[2]);
                if (const CTalvixDoc* doc = m_manager->document()) doc->PointUCSToWorld(c);
                cursor->m_center = c;
            }
        } else {
            m_dialog->restoreInitialState();
        }
    }
    // Closed only now because both branches above read the dialog; the redraw then shows the final
    // centre.
    closeDialog();
    m_manager->redrawViews(0);
}

void NaSet3DCursorPositionHandler::pick(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    // A failed pick leaves the dialog's reference point as it was.
    if (!pickPoint(point, view, p, normal)) return;
    m_dialog->setReferencePoint(p, normal);
}

void NaSet3DCursorPositionHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    pick(point, view);
}
void NaSet3DCursorPositionHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    pick(point, view);
}
void NaSet3DCursorPositionHandler::getPrompt(std::wstring& text) {
    text = L"クリック：三次元カーソルの位置を指定します。";
}
