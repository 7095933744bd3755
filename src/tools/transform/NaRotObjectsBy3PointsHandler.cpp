/*
 * Collects three clicked points, turns them into a centre, an axis and an angle on the panel, and
 * rotates the figures when the tool is destroyed. m_state counts the points of the current round
 * (0, 1 or 2) and drives the clicks, the right-button step back and the rubber band alike. The
 * third click returns it to 0, so another round can replace the result before the tool ends. The
 * rotation itself is read from the panel, which lets typed values confirmed by OK override the
 * clicked ones.
 */
#include "tools/transform/NaRotObjectsBy3PointsHandler.h"

#include <array>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "navigation/NaNavCursors.h"
#include "tools/transform/NaRigidMoveStep.h"
#include "tools/transform/NaTransformMath.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"

// The handler owns the material and both arrows; the arrows hold a plain pointer to the material,
// and the manager is later given plain pointers to the arrows.
NaRotObjectsBy3PointsHandler::NaRotObjectsBy3PointsHandler(Na3DViewManager* manager)
    : NaPanelPointsHandler(manager) {
    CTalvixDoc* doc = manager->document();
    m_arrowMaterial.reset(doc ? doc->GetMaterialByColor(0xFFFFFF, false, false)
                              : new Na3DViewMaterial(L"white"));
    for (int k = 0; k < 2; ++k)
        m_arrows[k] = std::make_unique<NaArrowDrawObject>(Na3DSegment(), k, m_arrowMaterial.get());
}

// The manager has to drop its tool draw objects before the arrows are freed, and the arrows go
// before the material they point to. commit() is called here and not in the base destructor
// because it is still this class's version and the panel, released by the base afterwards, is
// still there.
NaRotObjectsBy3PointsHandler::~NaRotObjectsBy3PointsHandler() {
    m_band.clear();
    m_manager->clearMarkers();
    m_manager->clearToolDrawObjects();
    m_manager->redrawViews(0);
    for (auto& a : m_arrows) a.reset();
    m_arrowMaterial.reset();
    commit();
}

// beginCommit lets only the first call after acceptance through, so an explicit commit followed by
// the destructor files a single step.
bool NaRotObjectsBy3PointsHandler::commit() {
    if (!beginCommit()) return false;
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return false;
    std::array<double, 3> a{0, 0, 0};
    // The axis's direction alone: the panel takes any axis that has a length, however short
    // (two points of a part drawn in metres).
    if (!getRotateAnglesAboutAxis(a[0], a[1], a[2], m_panel->angle * M_PI / 180.0,
                                  naScaledDirection(m_panel->getAxis())))
        a = {0, 0, 0};
    m_manager->beginUpdate();
    // Ending the tool before the three points were given turns nothing and files nothing.
    const bool turned = naApplyRigidMoveStep(doc, m_figures, a, m_panel->getCentre(),
                                             Na3DPoint(0, 0, 0), L"図形の回転（三点で指定）");
    m_manager->endUpdate();
    m_manager->redrawViews(0);
    return turned;
}

// A click that hits no 3D point leaves m_state and the stored points alone, so the same point can
// be tried again; the rubber band is cleared in either case.
void NaRotObjectsBy3PointsHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    int figure = -1, element = -1;
    if (m_panel && view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y())) {
        if (m_state == 0) {
            m_p[0] = p;
            m_panel->setCentre(p);
            m_panel->showFields();
            m_state = 1;
        } else if (m_state == 1) {
            m_p[1] = p;
            m_state = 2;
        } else {
            m_p[2] = p;
            m_state = 0;
            Na3DPoint axis;
            double degrees = 0;
            // The centre is the common start of both arms, so arms at right angles give 90
            // degrees.
            NaTransformMath::threePointRotation(m_p[0], m_p[1], m_p[2], axis, degrees);
            m_panel->setAxis(axis);
            m_panel->angle = degrees;
            m_panel->showFields();
            // The same two arrow objects serve every round, so they are taken off the manager's
            // list before being given new segments and added again.
            m_manager->clearToolDrawObjects();
            for (int k = 0; k < 2; ++k) {
                m_arrows[k]->m_segment = Na3DSegment(m_p[0], m_p[1 + k]);
                m_manager->addToolDrawObject(m_arrows[k].get());
            }
            m_manager->drawElementsNow({m_arrows[1].get()}, {0});
        }
    }
    m_band.clear();
}

// Goes back one point: from 2 the first arm is clicked again, from 1 the centre. A finished round
// has m_state 0 and is not undone here.
void NaRotObjectsBy3PointsHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (m_state == 0) return;
    --m_state;
    m_band.clear();
}

// The stored world points are projected on each move in the view under the mouse, so the band fits
// that view even if the points were clicked in another. Screen coordinates are cut to whole
// pixels, 12.9 becoming 12.
void NaRotObjectsBy3PointsHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_state == 0) return;
    auto screen = [view](const Na3DPoint& w) {
        double x = 0, y = 0;
        view->frame->worldToScreen(x, y, w);
        return NaWindowPoint{static_cast<int>(x), static_cast<int>(y)};
    };
    const NaWindowPoint mouse{point.x(), point.y()};
    if (m_state == 1)
        m_band.showPolyline(view, {screen(m_p[0]), mouse});
    else
        m_band.showPolyline(view, {screen(m_p[1]), screen(m_p[0]), mouse});
}

void NaRotObjectsBy3PointsHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：回転角度を三点で指定します。右クリック：直前の点を解除します。";
}
