// Edits of the NURBS curve figure: control-point moves with tangent-keeping neighbours, creases,
// deletion of break points and the cut with a drawn line.
#include <algorithm>

#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaPointTransfer.h"
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/NaNurbsFigureEdits.h"
#include "foundation/Na3DSegment.h"
#include "nurbs/NaBreakPointEdits.h"
#include "nurbs/NaControlPointFollow.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaProjectedCut.h"
#include "view/Na3DView.h"

// ---- control-point moves --------------------------------------------------------------------

bool Na3DViewNurbsCurve::applyMoves(const std::vector<Na3DPoint>& offsets,
                                    const std::vector<int>& indices, double sign) {
    // Only as many pairs as the shorter list holds are used. An index equal to the point count is
    // passed over; one below 0 or beyond the count ends the run with false, and moves made before
    // it stay. With 5 points, index 5 is skipped and index 6 stops.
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
    naMoveNurbsControlPoints(*this, offsets, indices, flag);
}

// Widens the lists by the moves of the following points, applies them and hands them back widened:
// restoreControlPoints needs these longer lists to take the followers back too.
void Na3DViewNurbsCurve::moveControlPointsAdjusting(std::vector<Na3DPoint>& offsets,
                                                    std::vector<int>& indices) {
    Na3DNurbsCurve* c = curve();
    if (!c) return;
    // While m_controlPointEditing is set, the interpolated flags already held serve every move.
    // Otherwise they are computed for this one move and cleared after it.
    const bool ownFlags = !m_controlPointEditing;
    if (ownFlags) updateInterpolatedPoints();
    std::vector<Na3DPoint> positions;
    // The follow rule works from the points as they stand before the move, so they are read ahead
    // of applyMoves.
    getControlPoints(positions);
    NaControlPointFollow::extendCurveMoves(offsets, indices, positions, m_interpolated,
                                           c->isClosed());
    applyMoves(offsets, indices, 1.0);
    if (ownFlags) m_interpolated.clear();
    afterMove();
}

void Na3DViewNurbsCurve::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                              const std::vector<int>& indices) {
    // Subtracts the offsets that were added, so it must get the lists as they were applied. Empty
    // offsets return without a refresh.
    if (offsets.empty()) return;
    applyMoves(offsets, indices, -1.0);
    afterMove();
}

void Na3DViewNurbsCurve::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                              std::vector<int>& indices,
                                              NaPointTransfer& transfer) {
    Na3DNurbsCurve* c = curve();
    if (!c) return;
    naMoveNurbsPointsByRule(
        c->getControlPointCount(), [c](Na3DPoint& p, int k) { return c->getControlPoint(p, k); },
        [c](const Na3DPoint& p, int k) { c->setControlPoint(p, k); }, offsets, indices, transfer);
    afterMove();
}

// ---- creases --------------------------------------------------------------------------------

NaCommandComposite* Na3DViewNurbsCurve::addCrease() {
    if (!curve()) return nullptr;
    return editCreases(NaBreakPointEdits::addCurveCreases);
}

NaCommandComposite* Na3DViewNurbsCurve::removeCrease() {
    // A curve of degree 1 is a polyline: its corners cannot be smoothed without raising the
    // degree.
    if (!curve() || curve()->getDegree() == 1) return nullptr;
    return editCreases(NaBreakPointEdits::removeCurveCreases);
}

NaCommandComposite* Na3DViewNurbsCurve::editCreases(CreaseEdit edit) {
    Na3DNurbsCurve* c = curve();
    // Both callers have tested for a curve. The record is made while the figure still has its old
    // curve; after the assignment below it would see the edited one.
    auto* composite = naNurbsEditRecord<Na3DVNCurveCPropCommand>(*this);
    // The edit runs on a copy that is assigned back into the same curve object, so pointers to
    // that object stay valid. Without a selected break the copy goes back unchanged, and the
    // record is still returned.
    Na3DNurbsCurve work = *c;
    if (getBreakPointCount() > 0 && hasPartSelection()) edit(work, m_breakSelection);
    *c = work;
    afterKnotChange();
    return composite;
}

// ---- deletion -------------------------------------------------------------------------------

NaCommandBase* Na3DViewNurbsCurve::deleteSelectedParts() {
    Na3DNurbsCurve* c = curve();
    if (!c || !hasPartSelection()) return nullptr;
    // A closed curve of three control points or fewer is left as it is; with four the deletion
    // goes ahead.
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
    // Without a crossing the curve is untouched, and no command exists yet that would need
    // freeing.
    if (params.empty()) return nullptr;
    auto* command = new NaChangeFigureCommand(this);
    // Inserting a knot keeps the shape and parametrization of a NURBS curve, so the values found
    // beforehand still hold after each insertion. The command is made before the loop, while the
    // curve is uncut.
    for (double t : params) NaCurveSurfaceOps::insertCurveKnot(*c, t, 1);
    afterKnotChange();
    rebindToBone();
    return command;
}

NaCommandBase* Na3DViewNurbsCurve::cut(std::vector<int>&, int,
                                       const std::vector<Na3DSegment>& cutPath, unsigned char,
                                       unsigned char, Na3DView* view, CTalvixDoc*) {
    // Needs only the path and the view; the list of new indices comes back as it was passed in.
    return naCutNurbsInView(*this, cutPath, view);
}
