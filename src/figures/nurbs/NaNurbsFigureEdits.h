#pragma once

// What the NURBS curve and surface figures do alike with their control points and with the cut
// drawn in a view. The figures number their control points flat (a surface's point (iu, iv) is
// iu + iv * nu).

#include <algorithm>
#include <vector>

#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaPointTransfer.h"
#include "figures/NaModelTolerance.h"
#include "foundation/Na3DPoint.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

class NaCommandBase;
class Na3DSegment;

// The move of the figure interface. A plain move (`adjusting` false) applies the listed moves up
// to the first invalid index and updates the display with what was moved. The adjusting move
// works on copies of the read-only lists: a caller that records the move calls the figure's
// moveControlPointsAdjusting to get the extended lists back. `Figure` grants this function its
// applyMoves and afterMove.
template <class Figure>
void naMoveNurbsControlPoints(Figure& figure, const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices, bool adjusting) {
    if (!adjusting) {
        figure.applyMoves(offsets, indices, 1.0);
        figure.afterMove();
        return;
    }
    std::vector<Na3DPoint> o = offsets;
    std::vector<int> i = indices;
    figure.moveControlPointsAdjusting(o, i);
}

// The move of the move-control-points tool by its rule over `pointCount` control points: every
// point k moves by the sum of the rule's contributions of the listed points (their positions
// read before any move). `get(p, k)` reads point k (false when it has none), `set(p, k)` writes
// it. The offsets and indices are replaced by the moves made, which restoring them needs.
template <class Get, class Set>
void naMoveNurbsPointsByRule(int pointCount, Get get, Set set, std::vector<Na3DPoint>& offsets,
                             std::vector<int>& indices, NaPointTransfer& transfer) {
    const size_t count = std::min(offsets.size(), indices.size());
    std::vector<Na3DPoint> origins(count);
    for (size_t j = 0; j < count; ++j)
        if (indices[j] >= 0 && indices[j] < pointCount) get(origins[j], indices[j]);
    NaPointBounds box;
    for (int k = 0; k < pointCount; ++k) {
        Na3DPoint p;
        if (get(p, k)) box.add(p);
    }
    const double size = box.extent();
    std::vector<Na3DPoint> newOffsets;
    std::vector<int> newIndices;
    for (int k = 0; k < pointCount; ++k) {
        Na3DPoint p;
        if (!get(p, k)) continue;
        Na3DPoint total;
        for (size_t j = 0; j < count; ++j) {
            Na3DPoint d;
            transfer.transferPoint(d, p, offsets[j], origins[j]);
            total += d;
        }
        if (naNoMove(total, size)) continue;
        set(p + total, k);
        newOffsets.push_back(total);
        newIndices.push_back(k);
    }
    offsets.swap(newOffsets);
    indices.swap(newIndices);
}

// The record of an edit that rebuilds the figure's geometry in place, made before it: the
// kind's property record (`Record`) and the geometry record, in one composite.
template <class Record, class Figure>
NaCommandComposite* naNurbsEditRecord(Figure& figure) {
    auto* composite = new NaCommandComposite();
    composite->add(new Record(&figure));
    composite->add(new NaChangeFigureCommand(&figure));
    return composite;
}

// The cut by a line drawn in `view`: the figure's cutProjected with the view's projection to the
// screen; null without a view.
template <class Figure>
NaCommandBase* naCutNurbsInView(Figure& figure, const std::vector<Na3DSegment>& cutPath,
                                Na3DView* view) {
    if (!view || !view->frame) return nullptr;
    NaOpenGLFrame* frame = view->frame;
    return figure.cutProjected(cutPath, [frame](double& x, double& y, const Na3DPoint& p) {
        frame->worldToScreen(x, y, p);
    });
}
