#include "tools/transform/NaMoveObjectsByTwoPointsHandler.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "navigation/NaNavCursors.h"
#include "tools/transform/NaRigidMoveStep.h"
#include "tools/transform/NaTransformMath.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

NaMoveObjectsByTwoPointsHandler::NaMoveObjectsByTwoPointsHandler(Na3DViewManager* manager)
    : m_manager(manager) {
    m_panel = new NaMoveObjectsByTwoPointsDlg(manager);
    m_panel->placeAndShow();
    CTalvixDoc* doc = manager->document();
    m_arrowMaterial.reset(doc ? doc->GetMaterialByColor(0xFFFFFF, false, false)
                              : new Na3DViewMaterial(L"white"));
    m_arrow = std::make_unique<NaArrowDrawObject>(Na3DSegment(), 0, m_arrowMaterial.get());
    m_manager->addToolDrawObject(m_arrow.get());
}

NaMoveObjectsByTwoPointsHandler::~NaMoveObjectsByTwoPointsHandler() {
    removeBand();
    m_manager->clearMarkers();
    m_manager->clearToolDrawObjects();
    m_arrow.reset();
    m_arrowMaterial.reset();
    commit();
    if (m_panel) {
        m_panel->onOk = m_panel->onCancel = nullptr;
        m_panel->hide();
        m_panel->deleteLater();
    }
}

bool NaMoveObjectsByTwoPointsHandler::commit() {
    if (m_committed || !m_panel || !m_panel->accepted) return false;
    m_committed = true;
    CTalvixDoc* doc = m_manager->document();
    if (!doc || m_figures.empty()) return false;
    std::array<double, 3> a{0, 0, 0};
    if (m_panel->alignNormals())
        a = NaTransformMath::alignNormalsAngles(
            m_panel->baseNormal, m_panel->targetNormal,
            m_panel->baseNormalPicked && m_panel->targetNormalPicked);
    const Na3DPoint b = m_panel->getBasePoint(), t = m_panel->getTargetPoint();
    const Na3DPoint d = t - b;
    m_manager->beginUpdate();
    // Ending the tool before the points were given moves nothing and files nothing.
    const bool moved = naApplyRigidMoveStep(doc, m_figures, a, b, d, L"図形の移動（二点で指定）");
    m_manager->endUpdate();
    m_manager->redrawViews(0);
    return moved;
}

void NaMoveObjectsByTwoPointsHandler::removeBand() {
    if (m_band && m_bandView) m_bandView->frame->removeXorPolyline(m_band);
    m_band = 0;
    m_bandView = nullptr;
}

void NaMoveObjectsByTwoPointsHandler::drawOverlay(Na3DView* view) {
    if (view == m_bandView) {
        m_band = 0;
        m_bandView = nullptr;
    }
}

void NaMoveObjectsByTwoPointsHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    int figure = -1, element = -1;
    if (!m_panel || !view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y()))
        return;
    if (m_panel->baseNext) {
        m_panel->setBasePoint(p);
        m_panel->baseNormal = normal;
        m_panel->baseNormalPicked = true;
        m_panel->switchPointInput();
        return;
    }
    removeBand();
    m_panel->setTargetPoint(p);
    m_panel->targetNormal = normal;
    m_panel->targetNormalPicked = true;
    m_panel->switchPointInput();
    m_manager->clearMarkers();
    m_arrow->m_segment = Na3DSegment(m_panel->getBasePoint(), m_panel->getTargetPoint());
    m_manager->drawElementsNow({m_arrow.get()}, {0});
}

void NaMoveObjectsByTwoPointsHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    if (m_panel) m_panel->ok();
}

void NaMoveObjectsByTwoPointsHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (!m_panel || m_panel->baseNext) return;
    m_manager->clearMarkers();
    m_panel->switchPointInput();
    removeBand();
}

void NaMoveObjectsByTwoPointsHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    if (m_panel) m_panel->ok();
}

void NaMoveObjectsByTwoPointsHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_panel || m_panel->baseNext) return;
    removeBand();
    double x = 0, y = 0;
    view->frame->worldToScreen(x, y, m_panel->getBasePoint());
    m_band = view->addXorLine(QPoint(static_cast<int>(x), static_cast<int>(y)), point);
    m_bandView = view;
}

void NaMoveObjectsByTwoPointsHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：移動の始点と終点を指定します。右クリック：始点を解除します。";
}

QCursor NaMoveObjectsByTwoPointsHandler::getCursor() {
    return naNavigationCursor(461);
}
