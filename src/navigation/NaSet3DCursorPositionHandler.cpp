#include "navigation/NaSet3DCursorPositionHandler.h"

#include "document/CTalvixDoc.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaViewSteps.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaSet3DCursorPositionHandler::NaSet3DCursorPositionHandler(Na3DViewManager* manager)
    : m_manager(manager) {
    NaViewSteps::show3DCursor(*m_manager);
    NaViewSteps::setCommandDisabled(*m_manager, 32905, true);
    m_dialog = new NaSet3DCursorPositionDlg(manager);
    m_dialog->placeAndShow();
}

NaSet3DCursorPositionHandler::~NaSet3DCursorPositionHandler() {
    NaViewSteps::setCommandDisabled(*m_manager, 32905, false);
    if (m_dialog) {
        if (m_dialog->notCancelled) {
            m_dialog->readFields();
            if (Na3DCursorDObject* cursor = m_manager->get3DCursor()) {
                Na3DPoint c(m_dialog->center[0], m_dialog->center[1], m_dialog->center[2]);
                if (const CTalvixDoc* doc = m_manager->document()) doc->PointUCSToWorld(c);
                cursor->m_center = c;
            }
        } else {
            m_dialog->restoreInitialState();
        }
        m_dialog->onOk = nullptr;
        m_dialog->onCancel = nullptr;
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_manager->redrawViews(0);
}

void NaSet3DCursorPositionHandler::pick(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    int figure = -1, element = -1;
    if (!m_dialog ||
        !view->Get3DPointByMouse(p, normal, figure, element, static_cast<unsigned>(point.x()),
                                 static_cast<unsigned>(point.y())))
        return;
    m_dialog->setReferencePoint(p, normal);
}

void NaSet3DCursorPositionHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    pick(point, view);
}
void NaSet3DCursorPositionHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    pick(point, view);
}
void NaSet3DCursorPositionHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    if (m_dialog) m_dialog->accept();
}
void NaSet3DCursorPositionHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    if (m_dialog) m_dialog->accept();
}

void NaSet3DCursorPositionHandler::getPrompt(std::wstring& text) {
    text = L"クリック：三次元カーソルの位置を指定します。";
}

QCursor NaSet3DCursorPositionHandler::getCursor() {
    return naNavigationCursor(461);
}
