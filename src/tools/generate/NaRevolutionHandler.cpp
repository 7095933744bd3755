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
#include "tools/generate/NaGeneratedFigures.h"
#include "tools/generate/NaRevolutionBuilders.h"
#include "tools/generate/ui/NaRevolutionDlg.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "viewmanager/Na3DViewManager.h"

NaRevolutionHandler::NaRevolutionHandler(Na3DViewManager* manager, const std::vector<int>& sources)
    : m_manager(manager), m_sources(sources) {
    CTalvixDoc* doc = m_manager->document();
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
    m_dialog->move(m_manager->mapToGlobal(QPoint(0, 0)));
    m_dialog->show();

    m_arrowMaterial.reset(doc ? doc->GetMaterialByColor(0xFFFFFF, false, false)
                              : new Na3DViewMaterial(L"white"));
    m_arrow = std::make_unique<NaArrowDrawObject>(Na3DSegment(), 0, m_arrowMaterial.get());
    m_manager->addToolDrawObject(m_arrow.get());
}

NaRevolutionHandler::~NaRevolutionHandler() {
    removeRubberLine();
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

void NaRevolutionHandler::removeRubberLine() {
    if (m_rubberLine && m_rubberView) m_rubberView->frame->removeXorPolyline(m_rubberLine);
    m_rubberLine = 0;
    m_rubberView = nullptr;
}

void NaRevolutionHandler::drawOverlay(Na3DView* view) {
    if (view == m_rubberView) removeRubberLine();
}

void NaRevolutionHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (point.x() < 0 || point.y() < 0) return;
    Na3DPoint p, normal;
    int figure = -1, element = -1;
    if (!view->Get3DPointByMouse(p, normal, figure, element, static_cast<unsigned>(point.x()),
                                 static_cast<unsigned>(point.y())))
        return;
    if (CTalvixDoc* doc = m_manager->document()) doc->PointWorldToUCS(p);
    m_dialog->inputAxisPoint(p);
    if (m_dialog->twoClickState() == 0) {
        removeRubberLine();
        updateAxisArrow();
    }
}

void NaRevolutionHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaRevolutionHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (m_dialog->twoClickState() != 1) return;
    m_dialog->cancelAxisInput();
    removeRubberLine();
}

void NaRevolutionHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaRevolutionHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_dialog->twoClickState() != 1) return;
    removeRubberLine();
    const Na3DPoint start = m_dialog->values().axisPointWorld(m_manager->document());
    double x = 0, y = 0;
    view->frame->worldToScreen(x, y, start);
    m_rubberLine = view->addXorLine(QPoint(static_cast<int>(x), static_cast<int>(y)), point);
    m_rubberView = view;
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
    for (double& a : angles) a *= 0.0174532925199433;
    m_dialog->values().setAxisFromCursor(m_manager->document(), cursor->m_center, angles,
                                         cursor->m_sizeZ);
    m_dialog->writeFields(m_dialog->values());
    updateAxisArrow();
}

void NaRevolutionHandler::createRevolvedFigures() {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) {
        m_manager->endTool();
        return;
    }
    const NaRevolutionParams params = m_dialog->values().toParams(doc);
    std::vector<NaGeneratedFigure> made;
    for (int index : m_sources) {
        if (index < 0 || index >= static_cast<int>(doc->m_figures.size())) continue;
        Na3DViewFigureBase* source = doc->m_figures[static_cast<size_t>(index)];
        Na3DViewFigureGroup* group = source->getGroup();
        switch (source->getType()) {
            case kFigPoint: {
                auto* point = static_cast<Na3DViewPoint*>(source);
                auto polyline = std::make_unique<NaPolyLine>();
                revolvePoint(*polyline, point->position(), params);
                made.push_back(
                    {naMakePolyLineFigure(polyline.release(), source, point->getRadius()), group});
                break;
            }
            case kFigSegment: {
                auto mesh = std::make_unique<NaTPolyMesh>();
                revolveSegment(*mesh, static_cast<Na3DViewSegment*>(source)->segment(), params);
                made.push_back({naMakeMeshFigure(mesh.release(), source), group});
                break;
            }
            case kFigPolyline: {
                auto mesh = std::make_unique<NaTPolyMesh>();
                revolvePolyLine(*mesh, static_cast<Na3DViewPolyLine*>(source)->polyline(), params);
                made.push_back({naMakeMeshFigure(mesh.release(), source), group});
                break;
            }
            case kFigNurbsCurve: {
                const Na3DNurbsCurve* curve = static_cast<Na3DViewNurbsCurve*>(source)->curve();
                auto surface = std::make_unique<Na3DNurbsSurface>();
                if (curve && makeRevolvedNurbsSurface(*surface, *curve, params))
                    made.push_back({naMakeSurfaceFigure(surface.release(), *doc), group});
                break;
            }
            case kFigArc: {
                const Na3DArc& arc = static_cast<Na3DViewArc*>(source)->arc();
                Na3DNurbsCurve curve;
                auto surface = std::make_unique<Na3DNurbsSurface>();
                if (NaCurveSurfaceOps::makeArcCurve(curve, arc.getCenter(), arc.getNormal(),
                                                    arc.getStartVector(), arc.getAngle()) &&
                    NaCurveSurfaceOps::elevateCurveDegree(curve, 1) &&
                    makeRevolvedNurbsSurface(*surface, curve, params))
                    made.push_back({naMakeSurfaceFigure(surface.release(), *doc), group});
                break;
            }
            default:
                break;
        }
    }
    naFileGeneratedFigures(*doc, made, L"回転押し出し");
    m_manager->endTool();
}
