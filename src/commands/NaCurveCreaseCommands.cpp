// Creases at the partly selected break points and break lines, and their removal.
#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"

namespace NaCurveCommands {

namespace {

void changeCreases(CTalvixDoc& doc, unsigned id, bool add) {
    NaCommandFrame frame(doc, id);
    std::vector<int> indices;
    if (!frame.selectParts({kFigNurbsCurve, kFigNurbsSurface}, indices) ||
        !frame.dropBoneBound(indices))
        return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(add ? L"折り目を付ける" : L"折り目解除");
    for (int i : indices) {
        NaCommandComposite* change = nullptr;
        if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(frame.figure(i)))
            change = add ? c->addCrease() : c->removeCrease();
        else if (auto* s = dynamic_cast<Na3DViewNurbsSurface*>(frame.figure(i)))
            change = add ? s->addCrease() : s->removeCrease();
        if (change) step->add(change);
    }
    // The step is filed even when no figure changed: the user asked for it.
    frame.record(step);
    frame.endUpdate();
}

}  // namespace

void addCreases(CTalvixDoc& doc) {
    changeCreases(doc, kAddCrease, true);
}

void removeCreases(CTalvixDoc& doc) {
    changeCreases(doc, kRemoveCrease, false);
}

}  // namespace NaCurveCommands
