/*
 * Feeds the mouse events of both buttons into one rectangle gesture and turns its end into a part
 * selection step. The release gathers the press point, the Shift state and the dialog's options
 * into an NaPartSelectRelease, which then runs on the view. Losing the capture cancels the drag,
 * so a button-up that comes afterwards selects nothing.
 */
#include "viewmanager/NaFigurePartSelHandler.h"

#include <QGuiApplication>

#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaPartSelDlg.h"
#include "viewmanager/NaPartSelectRelease.h"
#include "viewmanager/NaToolWindow.h"

// The gesture's default initializer reads m_manager, which must therefore stay declared before it.
NaFigurePartSelHandler::NaFigurePartSelHandler(Na3DViewManager* manager)
    : m_manager(manager), m_dialog(new NaPartSelDlg) {
    NaToolWindow::showAtCorner(m_dialog, m_manager);
}

NaFigurePartSelHandler::~NaFigurePartSelHandler() {
    // Members are destroyed after this body, so the drag is ended here to remove the band before
    // the dialog goes.
    m_gesture.cancel();
    m_dialog->hide();
    // Deleting the dialog stores its options for the next use of the tool.
    delete m_dialog;
}

void NaFigurePartSelHandler::onLButtonDown(const QPoint& p, Na3DView* v) {
    m_gesture.press(p, v, true, NaDragGesture::Band::Rectangle);
}
void NaFigurePartSelHandler::onRButtonDown(const QPoint& p, Na3DView* v) {
    m_gesture.press(p, v, false, NaDragGesture::Band::Rectangle);
}
void NaFigurePartSelHandler::onLButtonUp(const QPoint& p, Na3DView* v) {
    release(p, v, true);
}
void NaFigurePartSelHandler::onRButtonUp(const QPoint& p, Na3DView* v) {
    release(p, v, false);
}

void NaFigurePartSelHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    m_gesture.move(point, view);
}

void NaFigurePartSelHandler::onCaptureChanged(Na3DView*) {
    m_gesture.cancel();
}

void NaFigurePartSelHandler::release(const QPoint& point, Na3DView* view, bool left) {
    const QPoint press = m_gesture.pressPoint();
    // The right button going up during a left drag stops here and leaves that drag running.
    if (!m_gesture.release(left)) return;
    NaPartSelectRelease r;
    r.left = left;
    r.shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    r.press = press;
    r.release = point;
    r.onlySelectedFigures = m_dialog->onlySelectedFigures();
    r.frontSideOnly = m_dialog->frontSideOnly();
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
