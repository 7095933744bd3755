#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandBase;
class NaMoveCPointCommand;

// Control-point moves that undo bit for bit.
//
// A move record keeps offsets: the move adds them and undo subtracts them. In floating point
// (o + d) - d is not always o, so a deformation undone would leave its points a rounding error
// away from where they started (and a live preview, which undoes and re-applies on every mouse
// move, would drift). These helpers choose offsets whose sum and difference are exact:
// - where o + d - d gives o back, the offset is d = target - start as usual;
// - elsewhere the point first moves by c onto a grid of 4 units in the last place of the larger
//   of start and target, then by d along that grid. Both steps are exact, so undoing d and then
//   c returns exactly to the start, and redoing them reaches exactly the same target. The target
//   reached differs from the one asked for by at most two units in its last place.
// A target that is not finite (a degenerate computation) leaves its point where it was.
namespace NaExactMoves {

// offsets[i] for every point; snaps[k] for the point snapAt[k] (ascending), to be applied before
// the offsets.
void offsets(const std::vector<Na3DPoint>& starts, const std::vector<Na3DPoint>& targets,
             std::vector<Na3DPoint>& offsets, std::vector<Na3DPoint>& snaps,
             std::vector<size_t>& snapAt);

// Moves control points `indices` of the figure from `starts` (their present positions) to
// `targets`, and adds to the record exactly what moved: the snap move when one is needed, then
// the main move, so that the record's undo (last to first) and redo (first to last) are exact.
// NURBS figures move the points that follow the moved ones too, and the record lists them.
// Returns whether any point moved.
bool moveAndRecord(Na3DViewFigureBase* figure, const std::vector<int>& indices,
                   const std::vector<Na3DPoint>& starts, const std::vector<Na3DPoint>& targets,
                   NaMoveCPointCommand& record);

// Ends a tool's use over its records: with `keep`, files them as one step named `name`, the last
// recorded first (so the step undoes them in the order they were made), and marks the document
// modified; otherwise undoes them, last first, and deletes them, so that the figures are
// exactly as they started. The list is empty afterwards. True when a step was filed.
bool commitRecords(CTalvixDoc* document, std::vector<NaCommandBase*>& records,
                   const std::wstring& name, bool keep);

}  // namespace NaExactMoves
