// Edits of the NURBS curve figure: control-point moves with tangent-keeping neighbours, creases,
// deletion of break points and the cut with a drawn line.
#include <algorithm>

#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaPointTransfer.h"
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "foundation/Na3DSegment.h"
#include "nurbs/NaBreakPointEdits.h"
#include "nurbs/NaControlPointFollow.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaProjectedCut.h"
#include "view/Na3DView.h"

// ---- control-point moves --------------------------------------------------------------------

bool Na3DViewNurbsCurve::applyMoves(const std::vector<Na3DPoint>& offsets,
                                    const std::vector<int>& indices, double sign) {
    Na3DNurbsCurve* c = curve();
    if (!c) return false;
    const int n = c->getControlPointCount();
    const size_t count = std::min(offsets.size(), indices.size());
    for (size_t i = 0; i < count; ++i) {
        const int k = indices[i];
        if (k < 0 || k > n) return false;
        if (k == n) continue;
        Na3DPoint p;
        if (!c->getControlPoint(p, k)) continue;
        c->setControlPoint(p + offsets[i] * sign, k);
    }
    return true;
}

void Na3DViewNurbsCurve::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                           const std::vector<int>& indices, bool flag) {
    if (!flag) {
        // An invalid index ends the moves; the display follows what was moved before it.
        applyMoves(offsets, indices, 1.0);
        afterMove();
        return;
    }
    // The interface passes the lists read-only; the adjusting form extends copies. A caller that
    // records the move uses moveControlPointsAdjusting to get the extended lists back.
    std::vector<Na3DPoint> o = offsets;
    std::vector<int> i = indices;
    moveControlPointsAdjusting(o, i);
}

void Na3DViewNurbsCurve::moveControlPointsAdjusting(std::vector<Na3DPoint>& offsets,
                                                    std::vector<int>& indices) {
    Na3DNurbsCurve* c = curve();
    if (!c) return;
    const bool ownFlags = !m_controlPointEditing;
    if (ownFlags) updateInterpolatedPoints();
    std::vector<Na3DPoint> positions;
    getControlPoints(positions);
    NaControlPointFollow::extendCurveMoves(offsets, indices, positions, m_interpolated,
                                           c->isClosed());
    applyMoves(offsets, indices, 1.0);
    if (ownFlags) m_interpolated.clear();
    afterMove();
}

void Na3DViewNurbsCurve::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                              const std::vector<int>& indices) {
    if (offsets.empty()) return;
    applyMoves(offsets, indices, -1.0);
    afterMove();
}

void Na3DViewNurbsCurve::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                              std::vector<int>& indices,
                                              NaPointTransfer& transfer) {
    Na3DNurbsCurve* c = curve();
    if (!c) return;
    const int n = c->getControlPointCount();
    const size_t count = std::min(offsets.size(), indices.size());
    std::vector<Na3DPoint> origins(count);
    for (size_t j = 0; j < count; ++j)
        if (indices[j] >= 0 && indices[j] < n) c->getControlPoint(origins[j], indices[j]);
    std::vector<Na3DPoint> newOffsets;
    std::vector<int> newIndices;
    for (int k = 0; k < n; ++k) {
        Na3DPoint p;
        if (!c->getControlPoint(p, k)) continue;
        Na3DPoint total;
        for (size_t j = 0; j < count; ++j) {
            Na3DPoint d;
            transfer.transferPoint(d, p, offsets[j], origins[j]);
            total += d;
        }
        if (total == Na3DPoint(0, 0, 0)) continue;
        c->setControlPoint(p + total, k);
        newOffsets.push_back(total);
        newIndices.push_back(k);
    }
    offsets.swap(newOffsets);
    indices.swap(newIndices);
    afterMove();
}

// ---- creases --------------------------------------------------------------------------------

NaCommandComposite* Na3DViewNurbsCurve::addCrease() {
    Na3DNurbsCurve* c = curve();
    if (!c) return nullptr;
    auto* composite = new NaCommandComposite();
    composite->add(new Na3DVNCurveCPropCommand(this));
    composite->add(new NaChangeFigureCommand(this));
    Na3DNurbsCurve work = *c;
    if (getBreakPointCount() > 0 && hasPartSelection())
        NaBreakPointEdits::addCurveCreases(work, m_breakSelection);
    *c = work;
    afterKnotChange();
    return composite;
}

NaCommandComposite* Na3DViewNurbsCurve::removeCrease() {
    Na3DNurbsCurve* c = curve();
    if (!c || c->getDegree() == 1) return nullptr;
    auto* composite = new NaCommandComposite();
    composite->add(new Na3DVNCurveCPropCommand(this));
    composite->add(new NaChangeFigureCommand(this));
    Na3DNurbsCurve work = *c;
    if (getBreakPointCount() > 0 && hasPartSelection())
        NaBreakPointEdits::removeCurveCreases(work, m_breakSelection);
    *c = work;
    afterKnotChange();
    return composite;
}

// ---- deletion -------------------------------------------------------------------------------

NaCommandBase* Na3DViewNurbsCurve::deleteSelectedParts() {
    Na3DNurbsCurve* c = curve();
    if (!c || !hasPartSelection()) return nullptr;
    if (c->isClosed() && c->getControlPointCount() <= 3) return nullptr;
    auto* command = new Na3DVNCurveCPropCommand(this);
    Na3DNurbsCurve work = *c;
    NaBreakPointEdits::deleteCurveBreakPoints(work, m_breakSelection);
    *c = work;
    afterKnotChange();
    return command;
}

NaCommandBase* Na3DViewNurbsCurve::deleteSelectedParts(CTalvixDoc* doc) {
    (void)doc;
    return deleteSelectedParts();
}

// ---- cut ------------------------------------------------------------------------------------

NaCommandBase* Na3DViewNurbsCurve::cutProjected(
    const std::vector<Na3DSegment>& stroke,
    const std::function<void(double&, double&, const Na3DPoint&)>& project) {
    Na3DNurbsCurve* c = curve();
    if (!c || !project) return nullptr;
    std::vector<Na3DPoint> starts;
    starts.reserve(stroke.size());
    for (const Na3DSegment& s : stroke) starts.push_back(s.getPoint0());
    const std::vector<double> params = NaProjectedCut::findCurveCrossings(*c, starts, project);
    if (params.empty()) return nullptr;
    auto* command = new NaChangeFigureCommand(this);
    for (double t : params) NaCurveSurfaceOps::insertCurveKnot(*c, t, 1);
    afterKnotChange();
    rebindToBone();
    return command;
}

NaCommandBase* Na3DViewNurbsCurve::cut(std::vector<int>& newIndices, int index,
                                       const std::vector<Na3DSegment>& cutPath,
                                       unsigned char option1, unsigned char option2, Na3DView* view,
                                       CTalvixDoc* doc) {
    (void)newIndices;
    (void)index;
    (void)option1;
    (void)option2;
    (void)doc;
    if (!view || !view->frame) return nullptr;
    NaOpenGLFrame* frame = view->frame;
    return cutProjected(cutPath, [frame](double& x, double& y, const Na3DPoint& p) {
        frame->worldToScreen(x, y, p);
    });
}
