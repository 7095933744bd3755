#include "tools/transform/NaMoveCPointHandler.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "document/CTalvixDoc.h"
#include "document/NaVertexMarker.h"
#include "navigation/NaNavCursors.h"
#include "tools/transform/NaMoveCPointParam.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

NaMoveCPointHandler::NaMoveCPointHandler(Na3DViewManager* manager,
                                         const std::vector<int>& figureIndices)
    : m_manager(manager), m_gesture(manager) {
    m_session = std::make_unique<NaMoveCPointSession>(manager->document(), figureIndices);
    for (NaVertexMarker* m : m_session->markers())
        for (int i = 0; i < m_manager->viewCount(); ++i)
            if (Na3DView* v = m_manager->getView(i)) v->frame->addVertexObject(m);
    manager->document()->m_sceneChanged = true;
    manager->redrawViews(0);
    m_panel = new NaMoveCPointParamDlg(manager);
    m_panel->onApply = [this] {
        CTalvixDoc* doc = m_manager->document();
        Na3DPoint total = m_panel->typedMove();
        doc->VectorUCSToWorld(total);
        NaMoveCPointParam falloff(m_panel->radius(), m_panel->axisLength(),
                                  m_panel->radialProfile(), m_panel->axialProfile());
        m_manager->beginUpdate();
        m_session->applyMove(total, m_panel->falloff() ? &falloff : nullptr);
        m_manager->endUpdate();
        showSelection();
        m_manager->redrawViews(0);
    };
    m_panel->onZero = [this] {
        m_manager->beginUpdate();
        m_session->applyMove(Na3DPoint(0, 0, 0), nullptr);
        m_manager->endUpdate();
        showSelection();
        m_manager->redrawViews(0);
    };
    m_panel->onDeselect = [this] {
        m_manager->beginUpdate();
        m_session->clearSelection();
        m_manager->endUpdate();
        showSelection();
        m_manager->redrawViews(0);
    };
    m_panel->placeAndShow();
}

NaMoveCPointHandler::~NaMoveCPointHandler() {
    m_gesture.cancel();
    m_manager->beginUpdate();
    for (int i = 0; i < m_manager->viewCount(); ++i)
        if (Na3DView* v = m_manager->getView(i)) v->frame->clearVertexObjects();
    m_manager->clearMarkers();
    // The session files the pending move and unlocks the history.
    m_session.reset();
    if (m_panel) {
        m_panel->onOk = m_panel->onCancel = nullptr;
        m_panel->onApply = m_panel->onZero = m_panel->onDeselect = nullptr;
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_manager->endUpdate();
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

void NaMoveCPointHandler::showSelection() {
    if (!m_panel) return;
    Na3DPoint m = m_session->currentMove();
    m_manager->document()->VectorWorldToUCS(m);
    m_panel->showMove(m);
    m_panel->enableMoveEdits(!m_session->selection().empty());
}

std::vector<int> NaMoveCPointHandler::pickRect(Na3DView* view, const QPoint& a, const QPoint& b) {
    const QPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    const unsigned w = std::max(10, std::abs(b.x() - a.x()));
    const unsigned h = std::max(10, std::abs(b.y() - a.y()));
    std::vector<int> names;
    view->pickVertexObjects(names, mid.x(), mid.y(), w, h, false);
    std::vector<int> hits;
    const int n = static_cast<int>(m_session->markers().size());
    for (int name : names)
        if (name >= 0 && name < n) hits.push_back(name);
    return hits;
}

void NaMoveCPointHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_gesture.isDragging() || !m_panel) return;
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    std::vector<int> names;
    view->pickVertexObjects(names, point.x(), point.y(), 10, 10, true);
    std::vector<int> hits;
    for (int name : names)
        if (name >= 0 && name < static_cast<int>(m_session->markers().size())) hits.push_back(name);
    if (hits.empty() && (shift || m_session->selection().empty())) {
        m_rectSelecting = true;
        m_gesture.press(point, view, true, NaDragGesture::Band::Rectangle);
        return;
    }
    m_gesture.press(point, view, true, NaDragGesture::Band::None);
    if (!hits.empty()) {
        m_manager->beginUpdate();
        m_session->click(hits, shift);
        m_manager->endUpdate();
        showSelection();
        m_manager->redrawViews(0);
    }
    m_moving = true;
    m_session->beginDrag();
}

void NaMoveCPointHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    if (m_gesture.isDragging()) return;
    m_rectDeselecting = true;
    m_gesture.press(point, view, false, NaDragGesture::Band::Rectangle);
}

void NaMoveCPointHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_gesture.isDragging()) return;
    if (m_rectSelecting || m_rectDeselecting) {
        m_gesture.move(point, view);
        return;
    }
    if (!m_moving || m_session->selection().empty() || !m_panel) return;
    const QPoint d = point - m_gesture.pressPoint();
    Na3DPoint displacement(0, 0, 0);
    view->getMoveByMouse(displacement, d.x(), d.y(), m_session->anchorPosition());
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    NaMoveCPointParam falloff(m_panel->radius(), m_panel->axisLength(), m_panel->radialProfile(),
                              m_panel->axialProfile());
    const bool useFalloff = m_panel->falloff() && std::abs(m_panel->radius()) > 5e-05;
    m_manager->beginUpdate();
    m_session->dragTo(displacement, useFalloff ? &falloff : nullptr, !ctrl);
    m_manager->endUpdate();
    showSelection();
    m_manager->redrawViews(0);
}

void NaMoveCPointHandler::buttonUp(const QPoint& point, Na3DView* view, bool left) {
    const QPoint press = m_gesture.pressPoint();
    if (!m_gesture.release(left)) return;
    if (m_rectSelecting || m_rectDeselecting) {
        const bool select = m_rectSelecting;
        m_rectSelecting = m_rectDeselecting = false;
        const std::vector<int> hits = pickRect(view, press, point);
        m_manager->beginUpdate();
        if (select)
            m_session->selectRect(hits);
        else
            m_session->deselectRect(hits);
        m_manager->endUpdate();
    } else if (m_moving) {
        m_moving = false;
        m_manager->beginUpdate();
        m_session->endDrag();
        m_manager->endUpdate();
    }
    showSelection();
    m_manager->redrawViews(0);
}

void NaMoveCPointHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    buttonUp(point, view, true);
}

void NaMoveCPointHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    buttonUp(point, view, false);
}

void NaMoveCPointHandler::onCaptureChanged(Na3DView*) {
    if (!m_gesture.isDragging()) return;
    m_gesture.cancel();
    m_rectSelecting = m_rectDeselecting = false;
    if (m_moving) {
        m_moving = false;
        m_session->endDrag();
    }
}

void NaMoveCPointHandler::onAnimationTimeChanging() {
    m_manager->endTool();
}

void NaMoveCPointHandler::beforeUndo() {
    m_session->beforeUndo();
    showSelection();
}

void NaMoveCPointHandler::getPrompt(std::wstring& text) {
    text =
        L"左：制御点を指定、または移動します。＋Shift：前の選択が解除されません。　右：選択を解除し"
        L"ます。";
}

QCursor NaMoveCPointHandler::getCursor() {
    return naNavigationCursor(168);
}
