#pragma once

#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"

// A walk down parts placed inside parts that keeps its own list of levels rather than the call
// stack, since a chain of parts can be thousands deep. A level is a part being walked: its `part`,
// the position `next` of its next figure, and whatever the walk carries for it. Each figure of
// the deepest level is handed in turn to `visit(level, figure)`, which may add a level for a
// reference (the walk goes into it before going on, and `level` is then not to be used); a level
// leaves once its figures are done.
template <class Level, class Visit>
void naWalkNestedLevels(std::vector<Level>& levels, Visit&& visit) {
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.part->m_figures.size()) {
            levels.pop_back();
            continue;
        }
        visit(level, level.part->m_figures[level.next++]);
    }
}
