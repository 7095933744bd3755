/*
 * Turns mouse presses, moves and releases into changes of the figure selection. A press starts a
 * gesture in m_gesture and moves extend it; the release gathers points, mode and modifiers into a
 * NaFigureSelectRelease and runs it against the manager. The mode is cached in m_selectionMode,
 * which modeChanged keeps in step with the dialog.
 */
#include "viewmanager/NaSelectionHandler.h"

#include <QGuiApplication>

#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaFigureSelectRelease.h"
#include "viewmanager/NaSelectionDlg.h"
#include "viewmanager/NaToolWindow.h"

NaSelectionHandler::NaSelectionHandler(Na3DViewManager* manager)
    : m_manager(manager), m_dialog(new NaSelectionDlg) {
    m_dialog->onModeChanged = [this] { modeChanged(); };
    m_dialog->onFinish = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
    m_selectionMode = m_dialog->selectionMode();
}

NaSelectionHandler::~NaSelectionHandler() {
    m_gesture.cancel();
    m_dialog->storeOptions();
    // Both callbacks capture this, and the dialog outlives the handler until the event loop
    // carries out deleteLater, so they are cleared here.
    m_dialog->onModeChanged = nullptr;
    m_dialog->onFinish = nullptr;
    m_dialog->hide();
    // The dialog may be the sender of the call that ends the tool.
    m_dialog->deleteLater();
}

void NaSelectionHandler::modeChanged() {
    const int mode = m_dialog->selectionMode();
    // A click on the radio that is already checked arrives here too; returning early keeps the
    // lasso and the prompt as they are.
    if (mode == m_selectionMode) return;
    m_selectionMode = mode;
    m_gesture.clearLasso();
    m_manager->updatePrompt();
}

void NaSelectionHandler::drawOverlay(Na3DView* view) {
    m_gesture.viewPainted(view);
}

void NaSelectionHandler::press(const QPoint& point, Na3DView* view, bool left) {
    m_gesture.press(
        point, view, left,
        m_selectionMode == 1 ? NaDragGesture::Band::Lasso : NaDragGesture::Band::Rectangle);
}

void NaSelectionHandler::onLButtonDown(const QPoint& p, Na3DView* v) {
    press(p, v, true);
}
void NaSelectionHandler::onRButtonDown(const QPoint& p, Na3DView* v) {
    press(p, v, false);
}
void NaSelectionHandler::onLButtonUp(const QPoint& p, Na3DView* v) {
    release(p, v, true);
}
void NaSelectionHandler::onRButtonUp(const QPoint& p, Na3DView* v) {
    release(p, v, false);
}

void NaSelectionHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    m_gesture.move(point, view);
}

void NaSelectionHandler::onCaptureChanged(Na3DView*) {
    // Without a running drag there is nothing to drop, and the redraw is spared.
    if (!m_gesture.isDragging()) return;
    m_gesture.cancel();
    m_manager->redrawViews(1);
}

void NaSelectionHandler::release(const QPoint& point, Na3DView* view, bool left) {
    NaFigureSelectRelease r;
    // The points are taken before release() changes the state of the gesture. When it returns
    // false, r is dropped and the selection stays unchanged.
    r.press = m_gesture.pressPoint();
    r.polygonX = m_gesture.lassoX();
    r.polygonY = m_gesture.lassoY();
    if (!m_gesture.release(left)) return;
    r.selectionMode = m_selectionMode;
    r.sameGroup = m_dialog->sameGroup();
    r.left = left;
    r.shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    r.release = point;
    r.run(*m_manager, view);
    m_gesture.clearLasso();
}

void NaSelectionHandler::getPrompt(std::wstring& text) {
    text =
        m_dialog->selectionMode() == 1
            ? L"左：図形を領域で選択します。＋Shift：以前の選択が解除されません。 "
              L"右ドラッグ：選択を解除します。"
            : L"左：図形を選択します。＋Shift：以前の選択が解除されません。 右：選択を解除します。";
}

QCursor NaSelectionHandler::getCursor() {
    return QCursor(Qt::CrossCursor);
}
