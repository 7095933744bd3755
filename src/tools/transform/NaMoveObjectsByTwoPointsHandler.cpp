/*
 * Turns mouse clicks into the two points held by the panel and applies the move once, when the
 * tool ends. The panel's baseNext flag decides which point a click sets; clicks flip it, and focus
 * in a panel field can change it too. Between the two clicks a line follows the mouse, and after
 * the second an arrow joins the points.
 */
#include "tools/transform/NaMoveObjectsByTwoPointsHandler.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "navigation/NaNavCursors.h"
#include "tools/NaToolArrow.h"
#include "tools/transform/NaRigidMoveStep.h"
#include "tools/transform/NaTransformMath.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"

NaMoveObjectsByTwoPointsHandler::NaMoveObjectsByTwoPointsHandler(Na3DViewManager* manager)
    : NaPanelPointsHandler(manager), m_arrow(*manager) {}

// The preview goes first, then the move is made. In a destructor the virtual commit() runs this
// class's version, not one of a derived class.
NaMoveObjectsByTwoPointsHandler::~NaMoveObjectsByTwoPointsHandler() {
    m_band.clear();
    m_manager->clearMarkers();
    m_manager->clearToolDrawObjects();
    commit();
}

bool NaMoveObjectsByTwoPointsHandler::commit() {
    if (!beginCommit()) return false;
    CTalvixDoc* doc = m_manager->document();
    if (!doc || m_figures.empty()) return false;
    // Zero angles leave a plain shift, used when the normals need not be aligned.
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

void NaMoveObjectsByTwoPointsHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    int figure = -1, element = -1;
    if (!m_panel || !view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y()))
        return;
    if (m_panel->baseNext) {
        // This also resets the target to the base, so an earlier target does not linger.
        m_panel->setBasePoint(p);
        m_panel->baseNormal = normal;
        m_panel->baseNormalPicked = true;
        m_panel->switchPointInput();
        return;
    }
    m_band.clear();
    m_panel->setTargetPoint(p);
    m_panel->targetNormal = normal;
    m_panel->targetNormalPicked = true;
    m_panel->switchPointInput();
    m_manager->clearMarkers();
    m_arrow->m_segment = Na3DSegment(m_panel->getBasePoint(), m_panel->getTargetPoint());
    m_manager->drawElementsNow({m_arrow.get()}, {0});
}

// Works only while the target is awaited. The panel keeps the old base, but the next click sets a
// new one.
void NaMoveObjectsByTwoPointsHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (!m_panel || m_panel->baseNext) return;
    m_manager->clearMarkers();
    m_panel->switchPointInput();
    m_band.clear();
}

void NaMoveObjectsByTwoPointsHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_panel || m_panel->baseNext) return;
    m_band.showLineFrom(view, m_panel->getBasePoint(), point);
}

void NaMoveObjectsByTwoPointsHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：移動の始点と終点を指定します。右クリック：始点を解除します。";
}
