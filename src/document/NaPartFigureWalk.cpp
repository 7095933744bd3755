/*
 * Turns figures that may stand for whole parts into a flat run of plain figures, each handed over
 * with the matrix that places it. naForEachShownFigure goes through the document's own list and
 * passes the part behind a reference to naForEachPartFigure, whose stack of levels multiplies the
 * matrices on the way down. A false from the visitor ends both walks at once.
 */
#include "document/NaPartFigureWalk.h"

#include <unordered_set>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaBlockRef.h"

bool naForEachPartFigure(const Na3DViewFigureBlock& part, const Na3DTMatrix& placement,
                         bool shownOnly, const NaPartFigureVisit& visit) {
    struct Level {
        const Na3DViewFigureBlock* part;
        Na3DTMatrix placement;
        size_t next;
    };
    std::vector<Level> levels;
    // Holds only the parts on the current path: a part leaves it when its level is popped, so two
    // references side by side to one part are both walked.
    std::unordered_set<const Na3DViewFigureBlock*> inside;
    levels.push_back({&part, placement, 0});
    inside.insert(&part);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next >= level.part->m_figures.size()) {
            inside.erase(level.part);
            levels.pop_back();
            continue;
        }
        Na3DViewFigureBase& f = *level.part->m_figures[level.next++];
        if (shownOnly && !f.isShown()) continue;
        if (f.getType() != kFigPartReference) {
            if (!visit(f, level.placement)) return false;
            continue;
        }
        const auto* reference = static_cast<const NaBlockRef*>(f.m_geometry);
        const Na3DViewFigureBlock* inner = reference ? reference->getBlock() : nullptr;
        if (!inner || !inside.insert(inner).second) continue;
        // The level is read before the stack grows: growing moves it.
        Na3DTMatrix innerPlacement = level.placement * reference->getMatrix();
        levels.push_back({inner, innerPlacement, 0});
    }
    return true;
}

bool naForEachShownFigure(const CTalvixDoc& document, const NaShownFigureVisit& visit) {
    for (Na3DViewFigureBase* f : document.m_figures) {
        if (!f->isShown()) continue;
        if (f->getType() != kFigPartReference) {
            if (!visit(*f, nullptr, *f)) return false;
            continue;
        }
        const auto* reference = static_cast<const NaBlockRef*>(f->m_geometry);
        if (!reference || !reference->getBlock()) continue;
        // The walk starts from the reference's own matrix, so `m` already leads to the world; `*f`
        // stays the listed figure however deep `inner` lies.
        const bool goOn = naForEachPartFigure(
            *reference->getBlock(), reference->getMatrix(), true,
            [&](Na3DViewFigureBase& inner, const Na3DTMatrix& m) { return visit(inner, &m, *f); });
        if (!goOn) return false;
    }
    return true;
}
