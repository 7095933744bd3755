#include "viewmanager/NaFigurePartSelHandler.h"

#include <QGuiApplication>

#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaPartSelDlg.h"
#include "viewmanager/NaPartSelectRelease.h"

NaFigurePartSelHandler::NaFigurePartSelHandler(Na3DViewManager* manager)
    : m_manager(manager), m_dialog(new NaPartSelDlg) {
    m_dialog->move(m_manager->mapToGlobal(QPoint(0, 0)));
    m_dialog->show();
}

NaFigurePartSelHandler::~NaFigurePartSelHandler() {
    removeRubberBand();
    if (m_leftDrag || m_rightDrag) m_manager->releaseMouseCapture();
    m_dialog->hide();
    // Deleting the dialog stores its options for the next use of the tool.
    delete m_dialog;
}

void NaFigurePartSelHandler::removeRubberBand() {
    if (m_rubberBand && m_rubberView) m_rubberView->frame->removeXorPolyline(m_rubberBand);
    m_rubberBand = 0;
    m_rubberView = nullptr;
}

void NaFigurePartSelHandler::press(const QPoint& point, Na3DView* view, bool left) {
    if (m_leftDrag || m_rightDrag) return;
    (left ? m_leftDrag : m_rightDrag) = true;
    m_press = point;
    m_manager->captureMouse(view);
}

void NaFigurePartSelHandler::onLButtonDown(const QPoint& p, Na3DView* v) {
    press(p, v, true);
}
void NaFigurePartSelHandler::onRButtonDown(const QPoint& p, Na3DView* v) {
    press(p, v, false);
}
void NaFigurePartSelHandler::onLButtonUp(const QPoint& p, Na3DView* v) {
    release(p, v, true);
}
void NaFigurePartSelHandler::onRButtonUp(const QPoint& p, Na3DView* v) {
    release(p, v, false);
}

void NaFigurePartSelHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_leftDrag && !m_rightDrag) return;
    removeRubberBand();
    m_rubberBand = view->addXorRectangle(m_press, point);
    m_rubberView = view;
}

void NaFigurePartSelHandler::onCaptureChanged(Na3DView*) {
    if (!m_leftDrag && !m_rightDrag) return;
    removeRubberBand();
    m_leftDrag = m_rightDrag = false;
}

void NaFigurePartSelHandler::release(const QPoint& point, Na3DView* view, bool left) {
    if (!(left ? m_leftDrag : m_rightDrag)) return;
    m_leftDrag = m_rightDrag = false;
    m_manager->releaseMouseCapture();
    NaPartSelectRelease r;
    r.left = left;
    r.shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    r.press = m_press;
    r.release = point;
    r.onlySelectedFigures = m_dialog->onlySelectedFigures();
    r.frontSideOnly = m_dialog->frontSideOnly();
    removeRubberBand();
    r.run(*m_manager, view);
}

void NaFigurePartSelHandler::getPrompt(std::wstring& text) {
    text =
        L"左：図形の部分を選択します。＋Shift：以前の選択が解除されません。 "
        L"右：部分選択を解除します。";
}

QCursor NaFigurePartSelHandler::getCursor() {
    return QCursor(Qt::PointingHandCursor);
}
