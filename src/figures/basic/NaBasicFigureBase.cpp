/*
 * Treats a figure as a numbered list of points: a position in the list from controlPoints() is the
 * index that markers carry and moves refer to. Moves and transforms write through the returned
 * pointers straight into the figure. Undoing a move runs the same path with negated offsets.
 */
#include "figures/basic/NaBasicFigureBase.h"

#include "document/NaChangeFigureCommand.h"
#include "view/Na3DVVertexDrawObject.h"

void NaBasicFigureBase::appendVertexDrawObjects(NaVertexMarkerList& list, bool) {
    const std::vector<Na3DPoint*> points = controlPoints();
    for (size_t k = 0; k < points.size(); ++k)
        list.push_back(new Na3DVVertexDrawObject(0, this, static_cast<int>(k), points[k]));
}

void NaBasicFigureBase::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                          const std::vector<int>& indices, bool) {
    const std::vector<Na3DPoint*> points = controlPoints();
    const int count = static_cast<int>(points.size());
    for (size_t i = 0; i < offsets.size() && i < indices.size(); ++i) {
        // Stopping here makes a move and its undo cover the same leading entries; an index listed
        // twice moves its point twice.
        if (indices[i] < 0 || indices[i] >= count) break;
        *points[indices[i]] += offsets[i];
    }
}

void NaBasicFigureBase::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                             const std::vector<int>& indices) {
    std::vector<Na3DPoint> negated;
    negated.reserve(offsets.size());
    for (const Na3DPoint& o : offsets) negated.push_back(-o);
    moveControlPoints(negated, indices, false);
}

void NaBasicFigureBase::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                             std::vector<int>& indices, NaPointTransfer&) {
    moveControlPoints(offsets, indices, false);
}

NaCommandBase* NaBasicFigureBase::makeTransformCommand(const Na3DTMatrix& m) {
    // Made before the loop, because the command has to record the points while they are still
    // untransformed.
    auto* command = new NaChangeFigureCommand(this);
    for (Na3DPoint* p : controlPoints()) m.transformPoint(*p, *p);
    return command;
}
