/*
 * Connects the NURBS figures to the document and the view by figure kind, so that both reach them
 * through registered functions. Each property editor narrows the mixed list of base figures to its
 * own class before handing it to that class's dialog entry, while the pickers are plain functions
 * that do their own cast.
 */
#include "figures/nurbs/NaNurbsFigures.h"

#include "document/CTalvixDoc.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NaNurbsFigurePick.h"
#include "view/Na3DView.h"

void registerNurbsFigures() {
    CTalvixDoc::SetPropertyEditor(
        kFigNurbsCurve, [](NaCommandComposite* composite,
                           const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document) {
            std::vector<Na3DViewNurbsCurve*> curves;
            // The cast gives null for a figure of another class, which is then left out.
            for (Na3DViewFigureBase* f : figures)
                if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f)) curves.push_back(c);
            if (!curves.empty()) Na3DViewNurbsCurve::editProperties(composite, curves, document);
        });
    CTalvixDoc::SetPropertyEditor(
        kFigNurbsSurface,
        [](NaCommandComposite* composite, const std::vector<Na3DViewFigureBase*>& figures,
           CTalvixDoc* document) {
            std::vector<Na3DViewNurbsSurface*> surfaces;
            for (Na3DViewFigureBase* f : figures)
                if (auto* s = dynamic_cast<Na3DViewNurbsSurface*>(f)) surfaces.push_back(s);
            // Without this test a selection holding no surface would still call the dialog entry.
            if (!surfaces.empty())
                Na3DViewNurbsSurface::editProperties(composite, surfaces, document);
        });
    Na3DView::registerFigurePicker(kFigNurbsCurve, NaNurbsFigurePick::pickCurve);
    Na3DView::registerFigurePicker(kFigNurbsSurface, NaNurbsFigurePick::pickSurface);
}
