#include "tools/deform/NaExactMoves.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaCommandComposite.h"
#include "document/NaMoveCPointCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"

namespace {

// One coordinate: d alone when o + d - d == o; otherwise c onto the grid and d along it.
// Returns whether a snap c is needed.
inline bool step(double o, double p, double& c, double& d) {
    c = 0;
    if (!std::isfinite(p) || !std::isfinite(o)) {
        d = 0;
        return false;
    }
    d = p - o;
    const double q = o + d;
    if (q - d == o) return false;
    // The grid of 4 units in the last place of the larger magnitude: both o and p round onto it
    // exactly, their difference on it is representable, and o - (its grid point) is too.
    const double m = std::max(std::abs(o), std::abs(p));
    const double unit = std::ldexp(1.0, std::ilogb(m) - 50);
    const double os = std::nearbyint(o / unit) * unit;
    const double ps = std::nearbyint(p / unit) * unit;
    c = os - o;
    d = ps - os;
    return c != 0;
}

}  // namespace

namespace NaExactMoves {

void offsets(const std::vector<Na3DPoint>& starts, const std::vector<Na3DPoint>& targets,
             std::vector<Na3DPoint>& out, std::vector<Na3DPoint>& snaps,
             std::vector<size_t>& snapAt) {
    const size_t n = std::min(starts.size(), targets.size());
    out.resize(n);
    snaps.clear();
    snapAt.clear();
    for (size_t i = 0; i < n; ++i) {
        const Na3DPoint& o = starts[i];
        const Na3DPoint& p = targets[i];
        Na3DPoint c, d;
        const bool sx = step(o.x, p.x, c.x, d.x);
        const bool sy = step(o.y, p.y, c.y, d.y);
        const bool sz = step(o.z, p.z, c.z, d.z);
        out[i].set(d.x, d.y, d.z);
        if (sx || sy || sz) {
            snaps.push_back(c);
            snapAt.push_back(i);
        }
    }
}

bool moveAndRecord(Na3DViewFigureBase* figure, const std::vector<int>& indices,
                   const std::vector<Na3DPoint>& starts, const std::vector<Na3DPoint>& targets,
                   NaMoveCPointCommand& record) {
    // The lists go into the record as they are: a large move is not copied again.
    std::vector<Na3DPoint> main, snaps;
    std::vector<size_t> snapAt;
    offsets(starts, targets, main, snaps, snapAt);
    std::vector<int> moveIndices(indices.begin(), indices.begin() + main.size());
    const bool snapped = !snaps.empty();
    if (snapped) {
        std::vector<int> snapIndices;
        snapIndices.reserve(snapAt.size());
        for (size_t i : snapAt) snapIndices.push_back(moveIndices[i]);
        figure->moveControlPoints(snaps, snapIndices, false);
        record.addMove(figure, std::move(snaps), std::move(snapIndices));
    }
    bool moved = snapped;
    for (const Na3DPoint& d : main)
        if (d.x != 0 || d.y != 0 || d.z != 0) {
            moved = true;
            break;
        }
    // NURBS figures carry the points that follow the moved ones along; the record must hold
    // them too, or undo would leave them where the move put them.
    if (figure->getType() == kFigNurbsCurve) {
        if (auto* curve = dynamic_cast<Na3DViewNurbsCurve*>(figure)) {
            curve->moveControlPointsAdjusting(main, moveIndices);
            record.addMove(figure, std::move(main), std::move(moveIndices));
            return moved;
        }
    } else if (figure->getType() == kFigNurbsSurface) {
        if (auto* surface = dynamic_cast<Na3DViewNurbsSurface*>(figure)) {
            surface->moveControlPointsAdjusting(main, moveIndices);
            record.addMove(figure, std::move(main), std::move(moveIndices));
            return moved;
        }
    }
    figure->moveControlPoints(main, moveIndices, true);
    record.addMove(figure, std::move(main), std::move(moveIndices));
    return moved;
}

bool commitRecords(CTalvixDoc* document, std::vector<NaCommandBase*>& records,
                   const std::wstring& name, bool keep) {
    if (records.empty()) return false;
    if (document) document->m_sceneChanged = true;
    if (!keep || !document) {
        for (size_t i = records.size(); i-- > 0;) records[i]->undo();
        for (NaCommandBase* c : records) delete c;
        records.clear();
        return false;
    }
    auto* composite = new NaCommandComposite(name);
    for (size_t i = records.size(); i-- > 0;) composite->add(records[i]);
    records.clear();
    document->AddCommand(composite);
    document->m_modified = true;
    return true;
}

}  // namespace NaExactMoves
