/*
 * Turns source figures into new ones and enters the results in the document. naBuildFromSources
 * picks a builder by the source's type and wraps the new geometry in a figure, without touching
 * the document's figure list; naFileGeneratedFigures then appends the figures and records them as
 * one command. Between the two calls the results are plain pointers that the document does not
 * know yet. The group noted with each figure is used only at filing, so it must still exist then.
 */
#include "tools/generate/NaGeneratedFigures.h"

#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

void naFileGeneratedFigures(CTalvixDoc& document, const std::vector<NaGeneratedFigure>& figures,
                            const std::wstring& name) {
    NaDocumentViewHooks* hooks = document.getViewHooks();
    // The hooks may be null, and then the document is changed without any view calls. Otherwise
    // this bracket must be closed by endUpdate below, so an early return in between would leave it
    // open.
    if (hooks) hooks->beginUpdate();
    auto* command = new NaAddCommand(&document);
    command->m_name = name;
    for (const NaGeneratedFigure& g : figures) {
        if (g.group) {
            g.group->addFigure(g.figure, nullptr);
            g.group->rebuildBoneData(g.figure);
        }
        document.m_figures.push_back(g.figure);
        // The command records positions in m_figures, so the figure must be appended first: with
        // ten figures present, two new ones are recorded as 10 and 11.
        command->addFigure(static_cast<int>(document.m_figures.size()) - 1);
    }
    document.AddCommand(command);
    document.m_modified = true;
    document.m_sceneChanged = true;
    if (hooks) {
        hooks->endUpdate();
        hooks->redrawViews(0);
    }
}

Na3DViewFigureBase* naMakeMeshFigure(NaTPolyMesh* mesh, Na3DViewFigureBase* source) {
    auto* f = new Na3DViewTPolyMesh();
    f->setGeometry(mesh);
    // The source is read without a null test, so a mesh or polyline figure cannot be made without
    // one.
    f->setMaterial(source->getMaterial());
    f->setSmoothDrawing(false);
    return f;
}

Na3DViewFigureBase* naMakePolyLineFigure(NaPolyLine* polyline, Na3DViewFigureBase* source,
                                         float radius) {
    auto* f = new Na3DViewPolyLine();
    f->setRadius(radius);
    f->setGeometry(polyline);
    f->setMaterial(source->getMaterial());
    return f;
}

Na3DViewFigureBase* naMakeSurfaceFigure(Na3DNurbsSurface* surface, CTalvixDoc& document) {
    auto* f = new Na3DViewNurbsSurface();
    f->setGeometry(surface);
    // A document with no materials gives the surface a null material.
    f->setMaterial(document.m_materials.empty() ? nullptr : document.m_materials[0]);
    return f;
}

bool naIsClosedPolyLineFigure(Na3DViewFigureBase* figure) {
    // The type test guards the static_cast, which checks nothing itself.
    if (!figure || figure->getType() != kFigPolyline) return false;
    return static_cast<Na3DViewPolyLine*>(figure)->polyline().isClosed();
}

// A number listed twice is built twice. Each builder whose kind may occur in sources must be set,
// since calling an empty std::function throws.
std::vector<NaGeneratedFigure> naBuildFromSources(CTalvixDoc& document,
                                                  const std::vector<int>& sources,
                                                  const NaSourceBuilders& build) {
    std::vector<NaGeneratedFigure> made;
    for (int index : sources) {
        // With five figures, -1 and 5 are both skipped.
        if (index < 0 || index >= static_cast<int>(document.m_figures.size())) continue;
        Na3DViewFigureBase* source = document.m_figures[static_cast<size_t>(index)];
        Na3DViewFigureGroup* group = source->getGroup();
        switch (source->getType()) {
            case kFigPoint: {
                auto* point = static_cast<Na3DViewPoint*>(source);
                auto line = std::make_unique<NaPolyLine>();
                build.point(*line, point->position());
                // The point's radius carries over to the line it traces.
                made.push_back(
                    {naMakePolyLineFigure(line.release(), source, point->getRadius()), group});
                break;
            }
            case kFigSegment: {
                auto mesh = std::make_unique<NaTPolyMesh>();
                build.segment(*mesh, static_cast<Na3DViewSegment*>(source)->segment());
                // The mesh builders report no failure, so a figure is made here even if the mesh
                // stayed empty.
                made.push_back({naMakeMeshFigure(mesh.release(), source), group});
                break;
            }
            case kFigPolyline: {
                auto mesh = std::make_unique<NaTPolyMesh>();
                build.polyline(*mesh, static_cast<Na3DViewPolyLine*>(source)->polyline());
                made.push_back({naMakeMeshFigure(mesh.release(), source), group});
                break;
            }
            case kFigNurbsCurve: {
                const Na3DNurbsCurve* curve = static_cast<Na3DViewNurbsCurve*>(source)->curve();
                auto surface = std::make_unique<Na3DNurbsSurface>();
                // release() runs only on success; otherwise the unique_ptr deletes the unused
                // surface.
                if (curve && build.curve(*surface, *curve))
                    made.push_back({naMakeSurfaceFigure(surface.release(), document), group});
                break;
            }
            case kFigArc: {
                const Na3DArc& arc = static_cast<Na3DViewArc*>(source)->arc();
                Na3DNurbsCurve curve;
                auto surface = std::make_unique<Na3DNurbsSurface>();
                // The steps depend on each other from left to right: the first failure stops the
                // chain, and nothing is added for this arc.
                if (NaCurveSurfaceOps::makeArcCurve(curve, arc.getCenter(), arc.getNormal(),
                                                    arc.getStartVector(), arc.getAngle()) &&
                    NaCurveSurfaceOps::elevateCurveDegree(curve, 1) &&
                    build.curve(*surface, curve))
                    made.push_back({naMakeSurfaceFigure(surface.release(), document), group});
                break;
            }
            // There is no default label, so a kind missing from both lists would pass through and
            // make nothing.
            NA_FIG_CASES_NOT_SOURCE:
                break;
        }
    }
    return made;
}
