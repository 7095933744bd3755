/*
 * Connects the figure kinds to the places where the document, the views and the view managers look
 * them up. Editors and pickers are registered at once, while the tool factory and the closed-line
 * test sit in a callback that sets them up on the manager it receives.
 */
#include "figures/basic/NaBasicFigures.h"

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/NaBasicPickers.h"
#include "figures/basic/NaLightDirectionHandler.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
// Kind must offer a static editProperties with these arguments; the lambda captures nothing, so
// the editor needs no figure instance of its own.
template <class Kind>
void registerEditor(int type) {
    CTalvixDoc::SetPropertyEditor(
        type, [](NaCommandComposite* composite, const std::vector<Na3DViewFigureBase*>& figures,
                 CTalvixDoc* document) { Kind::editProperties(composite, figures, document); });
}
}  // namespace

void registerBasicFigures() {
    registerEditor<Na3DViewPoint>(kFigPoint);
    registerEditor<Na3DViewSegment>(kFigSegment);
    registerEditor<Na3DViewTriangle>(kFigTriangle);
    registerEditor<Na3DViewArc>(kFigArc);
    registerEditor<Na3DViewPolyLine>(kFigPolyline);
    registerEditor<Na3DViewLight>(kFigLight);
    registerEditor<Na3DViewHField>(kFigHeightField);
    registerEditor<Na3DViewTextFigure>(kFigText);
    registerBasicPickers();
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        manager.registerToolFactory(26, [](Na3DViewManager& m, const NaToolStartArgs&) {
            return new NaLightDirectionHandler(m);
        });
        // Polylines and arcs answer whether they are closed; other line kinds keep theirs.
        auto previous = manager.closedLineTest;
        // `previous` is captured by value because this assignment replaces the test it was read
        // from. An open polyline answers false here and does not reach it.
        manager.closedLineTest = [previous](Na3DViewFigureBase* f) {
            if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) return p->polyline().isClosed();
            if (auto* a = dynamic_cast<Na3DViewArc*>(f)) return a->arc().isFullCircle();
            return previous ? previous(f) : false;
        };
    });
}
