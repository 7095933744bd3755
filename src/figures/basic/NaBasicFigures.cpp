#include "figures/basic/NaBasicFigures.h"

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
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
}
