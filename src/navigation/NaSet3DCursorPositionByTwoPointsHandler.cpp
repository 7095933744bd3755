/*
 * Turns two picked points into a 3D cursor, with the dialog holding both points in the user
 * system. A left click writes the picked point into the slot that awaitingFirst selects, and
 * togglePoint then passes the turn to the other slot. Between the two clicks, mouse moves keep
 * replacing a single XOR rubber line. The second click applies the pair at once, and the
 * destructor applies or restores once more according to how the dialog ended.
 */
#include "navigation/NaSet3DCursorPositionByTwoPointsHandler.h"

#include "document/CTalvixDoc.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaViewSteps.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaSet3DCursorPositionByTwoPointsHandler::NaSet3DCursorPositionByTwoPointsHandler(
    Na3DViewManager* manager)
    : NaDialogToolHandler(manager) {
    NaViewSteps::show3DCursor(*m_manager);
    NaViewSteps::setCommandDisabled(*m_manager, 32905, true);
    showDialog(new NaSet3DCursorPositionByTwoPointsDlg(manager));
}

// The dialog supplies both the final points and the saved state, so it is closed only after one of
// them has been used.
NaSet3DCursorPositionByTwoPointsHandler::~NaSet3DCursorPositionByTwoPointsHandler() {
    NaViewSteps::setCommandDisabled(*m_manager, 32905, false);
    removeLine();
    if (m_dialog) {
        if (m_dialog->notCancelled) {
            // Two equal points make no cursor: the cursor keeps what the last clicks gave it.
            m_dialog->readFields();
            m_dialog->applyPoints();
        } else {
            m_dialog->restoreInitialState();
        }
    }
    closeDialog();
    m_manager->redrawViews(0);
}

void NaSet3DCursorPositionByTwoPointsHandler::removeLine() {
    // The handle belongs to the frame that drew the line, so the view is remembered with it.
    // Without a line this does nothing, and callers need not check.
    if (m_line && m_lineView) m_lineView->frame->removeXorPolyline(m_line);
    m_line = 0;
    m_lineView = nullptr;
}

void NaSet3DCursorPositionByTwoPointsHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    if (!pickPoint(point, view, p, normal)) return;
    if (const CTalvixDoc* doc = m_manager->document()) doc->PointWorldToUCS(p);
    float* target = m_dialog->awaitingFirst ? m_dialog->first : m_dialog->second;
    if (!m_dialog->awaitingFirst) removeLine();
    target[0] = static_cast<float>(p.x);
    target[1] = static_cast<float>(p.y);
    target[2] = static_cast<float>(p.z);
    m_dialog->writeFields();
    // Only the second click completes a pair. The toggle comes last because the tests above it
    // still need the old awaitingFirst.
    if (!m_dialog->awaitingFirst) m_dialog->applyPoints();
    m_dialog->togglePoint();
}

void NaSet3DCursorPositionByTwoPointsHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (!m_dialog || m_dialog->awaitingFirst) return;
    removeLine();
    m_dialog->togglePoint();
}

void NaSet3DCursorPositionByTwoPointsHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dialog || m_dialog->awaitingFirst) return;
    Na3DPoint first(m_dialog->first[0], m_dialog->first[1], m_dialog->first[2]);
    // The slot holds user coordinates, while worldToScreen takes world ones. Projecting again on
    // each move also gives the right start in whichever view the mouse is now.
    if (const CTalvixDoc* doc = m_manager->document()) doc->PointUCSToWorld(first);
    double x = 0, y = 0;
    view->frame->worldToScreen(x, y, first);
    // Must precede the new line, whose handle would otherwise overwrite the old one and leave that
    // line on screen.
    removeLine();
    m_line = view->addXorLine(QPoint(static_cast<int>(x), static_cast<int>(y)), point);
    m_lineView = view;
}

void NaSet3DCursorPositionByTwoPointsHandler::getPrompt(std::wstring& text) {
    text =
        L"左クリック：三次元カーソルのＺ軸の位置を二点で指定します。右クリック：始点を解除しま"
        L"す。";
}
