#include "viewmanager/NaSelectionHandler.h"

#include <QGuiApplication>
#include <cstdlib>

#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaFigureSelectRelease.h"
#include "viewmanager/NaSelectionDlg.h"

NaSelectionHandler::NaSelectionHandler(Na3DViewManager* manager)
    : m_manager(manager), m_dialog(new NaSelectionDlg) {
    m_dialog->onModeChanged = [this] { modeChanged(); };
    m_dialog->onFinish = [this] { m_manager->endTool(); };
    m_dialog->move(m_manager->mapToGlobal(QPoint(0, 0)));
    m_dialog->show();
    m_selectionMode = m_dialog->selectionMode();
}

NaSelectionHandler::~NaSelectionHandler() {
    removeRubberBand();
    if (m_leftDrag || m_rightDrag) m_manager->releaseMouseCapture();
    m_dialog->storeOptions();
    m_dialog->onModeChanged = nullptr;
    m_dialog->onFinish = nullptr;
    m_dialog->hide();
    // The dialog may be the sender of the call that ends the tool.
    m_dialog->deleteLater();
}

void NaSelectionHandler::modeChanged() {
    const int mode = m_dialog->selectionMode();
    if (mode == m_selectionMode) return;
    m_selectionMode = mode;
    m_polygonX.clear();
    m_polygonY.clear();
    m_manager->updatePrompt();
}

void NaSelectionHandler::removeRubberBand() {
    if (m_rubberBand && m_rubberView) m_rubberView->frame->removeXorPolyline(m_rubberBand);
    m_rubberBand = 0;
    m_rubberView = nullptr;
}

void NaSelectionHandler::drawOverlay(Na3DView* view) {
    if (m_selectionMode == 1 && m_rubberBand) {
        view->frame->removeXorPolyline(m_rubberBand);
        m_rubberBand = 0;
        m_rubberView = nullptr;
    }
}

void NaSelectionHandler::press(const QPoint& point, Na3DView* view, bool left) {
    if (m_leftDrag || m_rightDrag) return;
    m_polygonX.clear();
    m_polygonY.clear();
    (left ? m_leftDrag : m_rightDrag) = true;
    if (m_selectionMode == 1) {
        m_polygonX.push_back(point.x());
        m_polygonY.push_back(point.y());
    } else {
        m_press = point;
    }
    m_manager->captureMouse(view);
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
    if (!m_leftDrag && !m_rightDrag) return;
    if (m_selectionMode == 0 || m_polygonX.empty()) {
        removeRubberBand();
        m_rubberBand = view->addXorRectangle(m_press, point);
        m_rubberView = view;
        return;
    }
    const NaWindowPoint p{point.x(), point.y()};
    if (!m_rubberBand) {
        m_rubberBand = view->frame->addXorPolyline({{m_polygonX.back(), m_polygonY.back()}, p});
        m_rubberView = view;
    } else {
        m_rubberView->frame->appendXorPolylinePoint(p, m_rubberBand);
    }
    // Thin the vertices out; the trail keeps every move.
    if (std::abs(point.x() - m_polygonX.back()) > 3 ||
        std::abs(point.y() - m_polygonY.back()) > 3) {
        m_polygonX.push_back(point.x());
        m_polygonY.push_back(point.y());
    }
}

void NaSelectionHandler::onCaptureChanged(Na3DView*) {
    if (!m_leftDrag && !m_rightDrag) return;
    removeRubberBand();
    m_manager->releaseMouseCapture();
    m_leftDrag = m_rightDrag = false;
    m_manager->redrawViews(1);
}

void NaSelectionHandler::release(const QPoint& point, Na3DView* view, bool left) {
    if (!(left ? m_leftDrag : m_rightDrag)) return;
    m_manager->releaseMouseCapture();
    m_leftDrag = m_rightDrag = false;
    NaFigureSelectRelease r;
    r.selectionMode = m_selectionMode;
    r.sameGroup = m_dialog->sameGroup();
    r.left = left;
    r.shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    r.press = m_press;
    r.release = point;
    r.polygonX = m_polygonX;
    r.polygonY = m_polygonY;
    removeRubberBand();
    r.run(*m_manager, view);
    m_polygonX.clear();
    m_polygonY.clear();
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
