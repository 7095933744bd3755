/*
 * Runs the revolution tool's dialogue with the user. View events feed the dialog, which holds the
 * axis and how many of its two clicks have been given, and the dialog's own events come back
 * through callbacks set in the constructor. Clicks enter the dialog in user coordinates, while the
 * arrow and the rubber line read the axis back in world coordinates. Building turns the dialog's
 * values into one set of parameters, makes figures from the sources, files them and ends the tool.
 */
#include "tools/generate/NaRevolutionHandler.h"

#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "tools/NaToolArrow.h"
#include "tools/generate/NaGeneratedFigures.h"
#include "tools/generate/NaRevolutionBuilders.h"
#include "tools/generate/ui/NaRevolutionDlg.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

NaRevolutionHandler::NaRevolutionHandler(Na3DViewManager* manager, const std::vector<int>& sources)
    : m_manager(manager), m_sources(sources), m_arrow(*manager) {
    CTalvixDoc* doc = m_manager->document();
    // Stays false without a document; source indices outside the figure list are skipped rather
    // than trusted.
    bool anyClosed = false;
    if (doc)
        for (int i : m_sources)
            if (i >= 0 && i < static_cast<int>(doc->m_figures.size()) &&
                naIsClosedPolyLineFigure(doc->m_figures[static_cast<size_t>(i)]))
                anyClosed = true;
    m_dialog = new NaRevolutionDlg(false, !anyClosed);
    m_dialog->build = [this] { createRevolvedFigures(); };
    m_dialog->close = [this] { m_manager->endTool(); };
    m_dialog->axisFromCursor = [this] { axisFromCursor(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
}

// The dialog outlives the handler until the event loop deletes it, so its three callbacks, which
// capture `this`, are emptied here. Left set, a late dialog event would call into a destroyed
// handler.
NaRevolutionHandler::~NaRevolutionHandler() {
    m_rubberLine.clear();
    m_manager->clearToolDrawObjects();
    // The dialog may be the one whose button ends the tool: it goes once its event is done.
    m_dialog->build = nullptr;
    m_dialog->close = nullptr;
    m_dialog->axisFromCursor = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    m_manager->redrawViews(0);
}

void NaRevolutionHandler::getPrompt(std::wstring& text) {
    text = L"左クリック：回転の中心軸を二点で指定します。";
}

void NaRevolutionHandler::drawOverlay(Na3DView* view) {
    // Only the view being drawn drops the rubber line; one standing in another view is left alone.
    if (m_rubberLine.view() == view) m_rubberLine.clear();
}

void NaRevolutionHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    // A click that yields no point is ignored, so a half-given axis keeps waiting for its second
    // point.
    if (!view->pointUnderMouse(point, p)) return;
    if (CTalvixDoc* doc = m_manager->document()) doc->PointWorldToUCS(p);
    m_dialog->inputAxisPoint(p);
    // State 0 after a click means it was the second one: the axis is complete, so the arrow
    // replaces the rubber line.
    if (m_dialog->twoClickState() == 0) {
        m_rubberLine.clear();
        updateAxisArrow();
    }
}

void NaRevolutionHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaRevolutionHandler::onRButtonDown(const QPoint&, Na3DView*) {
    // Cancels only a half-given axis; with state 0 the right button leaves the finished axis as it
    // is.
    if (m_dialog->twoClickState() != 1) return;
    m_dialog->cancelAxisInput();
    m_rubberLine.clear();
}

void NaRevolutionHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaRevolutionHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_dialog->twoClickState() != 1) return;
    m_rubberLine.showLineFrom(view, m_dialog->values().axisPointWorld(m_manager->document()),
                              point);
}

void NaRevolutionHandler::updateAxisArrow() {
    const CTalvixDoc* doc = m_manager->document();
    m_arrow->m_segment =
        Na3DSegment(m_dialog->values().axisPointWorld(doc), m_dialog->values().axisEndWorld(doc));
    m_manager->drawObjectsNow({m_arrow.get()});
}

void NaRevolutionHandler::axisFromCursor() {
    Na3DCursorDObject* cursor = m_manager->get3DCursor();
    if (!cursor) return;
    double angles[3];
    cursor->getAnglesDeg(angles[0], angles[1], angles[2]);
    // The cursor reports degrees, but setAxisFromCursor takes radians.
    for (double& a : angles) a *= 0.0174532925199433;
    m_dialog->values().setAxisFromCursor(m_manager->document(), cursor->m_center, angles,
                                         cursor->m_sizeZ);
    // The axis was changed directly in the held values, so the edit fields have to be filled from
    // them afterwards.
    m_dialog->writeFields(m_dialog->values());
    updateAxisArrow();
}

void NaRevolutionHandler::createRevolvedFigures() {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) {
        m_manager->endTool();
        return;
    }
    // Converted once, so that every source turns by the same numbers. The lambdas below hold it by
    // reference, which is sound because they are used only within this function.
    const NaRevolutionParams params = m_dialog->values().toParams(doc);
    NaSourceBuilders build;
    build.point = [&](NaPolyLine& out, const Na3DPoint& p) { revolvePoint(out, p, params); };
    build.segment = [&](NaTPolyMesh& out, const Na3DSegment& s) {
        revolveSegment(out, s, params);
    };
    build.polyline = [&](NaTPolyMesh& out, const NaPolyLine& line) {
        revolvePolyLine(out, line, params);
    };
    // False means the profile gave no valid surface, with `out` left as it was.
    build.curve = [&](Na3DNurbsSurface& out, const Na3DNurbsCurve& curve) {
        return makeRevolvedNurbsSurface(out, curve, params);
    };
    const std::vector<NaGeneratedFigure> made = naBuildFromSources(*doc, m_sources, build);
    naFileGeneratedFigures(*doc, made, L"回転押し出し");
    m_manager->endTool();
}
