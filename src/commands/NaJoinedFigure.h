#pragma once

// The end of the join commands of the curve and surface menu, the same for curves and surfaces.

#include <algorithm>

#include "commands/NaCommandFrame.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"

namespace NaCurveCommands {

// Steps 5 and 6: a new figure of `joined` replaces the figures `a` and `b` at list indices `ia`
// and `ib` in one step named `name`. It shows like `a` with the larger division count of the two,
// takes their material when they share one (else the document's first) and joins their group
// when they share one.
template <class Figure, class Geometry>
void replaceByJoinedFigure(NaCommandFrame& frame, Figure* a, int ia, Figure* b, int ib,
                           const Geometry& joined, const wchar_t* name) {
    CTalvixDoc& doc = frame.document();
    auto* figure = new Figure;
    figure->copyDisplayAttributes(a);
    figure->m_divisions = std::max(a->m_divisions, b->m_divisions);
    figure->setMaterial(a->getMaterial() == b->getMaterial() ? a->getMaterial()
                                                             : doc.m_materials.front());
    figure->setGeometry(new Geometry(joined));
    auto* step = new NaCommandComposite(name);
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    frame.append(add, figure, a->getGroup() == b->getGroup() ? a->getGroup() : nullptr);
    step->add(frame.erase({ia, ib}));
    frame.record(step);
}

}  // namespace NaCurveCommands
