// Edits of the NURBS surface figure: control-point moves with tangent-keeping neighbours, creases,
// deletion of break lines and the cut with a drawn line.
#include <algorithm>

#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaPointTransfer.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NaNurbsFigureEdits.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/NaBreakPointEdits.h"
#include "nurbs/NaControlPointFollow.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaProjectedCut.h"
#include "view/Na3DView.h"

namespace {

// Flat copy of the net with u running fastest: point (iu, iv) sits at iu + iv * nu, the numbering
// that applyMoves takes apart again. A point that getControlPoint cannot deliver still keeps its
// slot, so later indices do not shift.
std::vector<Na3DPoint> netPositions(const Na3DNurbsSurface& s) {
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    std::vector<Na3DPoint> out(static_cast<size_t>(nu) * nv);
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu)
            s.getControlPoint(out[iu + static_cast<size_t>(iv) * nu], iu, iv);
    return out;
}

}  // namespace

// ---- control-point moves --------------------------------------------------------------------

void Na3DViewNurbsSurface::translateWhole(const Na3DPoint& d) {
    Na3DTMatrix m;
    setTranslateMatrix(m, d.x, d.y, d.z);
    transform(m);
}

// Adds offsets[i] * sign to the control point indices[i]; the sign lets restoreControlPoints run
// the same lists backwards. The lists are paired up to the shorter one, and an index listed twice
// moves twice, because each step reads the current position. False means no surface or an index
// outside the net; moves made before the bad index stay in place.
bool Na3DViewNurbsSurface::applyMoves(const std::vector<Na3DPoint>& offsets,
                                      const std::vector<int>& indices, double sign) {
    Na3DNurbsSurface* s = surface();
    if (!s) return false;
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    const size_t count = std::min(offsets.size(), indices.size());
    for (size_t i = 0; i < count; ++i) {
        const int k = indices[i];
        if (k < 0 || nu == 0) return false;
        // With nu = 5, index 13 is column 3 of row 2.
        const int iu = k % nu, iv = k / nu;
        if (iv >= nv) return false;
        Na3DPoint p;
        if (!s->getControlPoint(p, iu, iv)) continue;
        s->setControlPoint(p + offsets[i] * sign, iu, iv);
    }
    return true;
}

// A trimmed surface has no separately movable points: it shifts as a whole by the first offset,
// and the indices are not read.
void Na3DViewNurbsSurface::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                             const std::vector<int>& indices, bool flag) {
    if (isTrimmed()) {
        if (!offsets.empty()) translateWhole(offsets.front());
        return;
    }
    naMoveNurbsControlPoints(*this, offsets, indices, flag);
}

// Both lists are in-out. On return they also hold the moves added for the neighbours, so passing
// them to restoreControlPoints takes back the whole edit and not just the points the caller named.
void Na3DViewNurbsSurface::moveControlPointsAdjusting(std::vector<Na3DPoint>& offsets,
                                                      std::vector<int>& indices) {
    Na3DNurbsSurface* s = surface();
    if (!s) return;
    if (isTrimmed()) {
        if (!offsets.empty()) translateWhole(offsets.front());
        return;
    }
    // The flags hold one entry per control point row or column, so a different size shows that
    // they belong to an earlier net. They are rebuilt from the stored corner bits, which must
    // already fit the present knots.
    if (m_interpolatedU.size() != static_cast<size_t>(s->getControlPointCount(1)) ||
        m_interpolatedV.size() != static_cast<size_t>(s->getControlPointCount(2)))
        updateInterpolatedRows();
    std::vector<Na3DPoint> positions = netPositions(*s);
    NaControlPointFollow::SurfaceNet net;
    // The net only points at this local list and at the member flags. Refilling the same list
    // after the first pass is therefore enough to show the new positions through net.
    net.positions = &positions;
    net.nu = s->getControlPointCount(1);
    net.nv = s->getControlPointCount(2);
    net.flagsU = &m_interpolatedU;
    net.flagsV = &m_interpolatedV;
    net.degreeU = s->getDegree(1);
    net.degreeV = s->getDegree(2);
    net.closedU = s->isClosed(1);
    net.closedV = s->isClosed(2);
    NaControlPointFollow::extendSurfaceMoves(offsets, indices, net);
    // A bad index can leave part of the moves applied, so the figure is brought up to date here as
    // well before leaving.
    if (!applyMoves(offsets, indices, 1.0)) {
        afterMove();
        return;
    }
    if (m_controlPointEditing) {
        // The diagonal neighbours of interpolated corners see the net after the first pass.
        positions = netPositions(*s);
        // The copies start out equal to the lists already applied, and the diagonal moves are
        // appended behind them. Only that tail may be applied now, or the first moves would count
        // twice: with 4 old entries and 2 new ones, just entries 4 and 5 go to applyMoves.
        std::vector<Na3DPoint> moves = offsets;
        std::vector<int> idx = indices;
        NaControlPointFollow::appendDiagonalMoves(moves, idx, positions, net);
        const std::vector<Na3DPoint> extra(moves.begin() + offsets.size(), moves.end());
        const std::vector<int> extraIdx(idx.begin() + indices.size(), idx.end());
        applyMoves(extra, extraIdx, 1.0);
        // The swap comes last because the old sizes mark where the tail begins. It hands the
        // caller the full record of both passes.
        offsets.swap(moves);
        indices.swap(idx);
    }
    afterMove();
}

// Expects the lists as the move left them, with the added neighbours. The order of the entries
// does not matter, since the moves are plain sums.
void Na3DViewNurbsSurface::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                                const std::vector<int>& indices) {
    if (isTrimmed()) {
        if (!offsets.empty()) translateWhole(offsets.front() * -1.0);
        return;
    }
    applyMoves(offsets, indices, -1.0);
    afterMove();
}

void Na3DViewNurbsSurface::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                                std::vector<int>& indices,
                                                NaPointTransfer& transfer) {
    Na3DNurbsSurface* s = surface();
    if (!s) return;
    if (isTrimmed()) {
        if (!offsets.empty()) translateWhole(offsets.front());
        return;
    }
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    // The rule works on flat indices; the two callbacks turn k into column k % nu and row k / nu.
    // They hold nu by value, so the net must keep its size during the call.
    naMoveNurbsPointsByRule(
        nu * nv, [s, nu](Na3DPoint& p, int k) { return s->getControlPoint(p, k % nu, k / nu); },
        [s, nu](const Na3DPoint& p, int k) { s->setControlPoint(p, k % nu, k / nu); }, offsets,
        indices, transfer);
    afterMove();
}

// ---- creases --------------------------------------------------------------------------------

NaCommandComposite* Na3DViewNurbsSurface::addCrease() {
    return editCreases(NaBreakPointEdits::addSurfaceCreases);
}

NaCommandComposite* Na3DViewNurbsSurface::removeCrease() {
    return editCreases(NaBreakPointEdits::removeSurfaceCreases);
}

// Shared body of addCrease and removeCrease, which differ only in the function they pass. A null
// result means that nothing was touched: no surface, a trimmed one, or a selection with fewer bits
// than there are break lines.
NaCommandComposite* Na3DViewNurbsSurface::editCreases(CreaseEdit edit) {
    Na3DNurbsSurface* s = surface();
    const int total = getUBreakLineCount() + getVBreakLineCount();
    if (!s || isTrimmed() || static_cast<int>(m_breakSelection.size()) < total) return nullptr;
    // The record is made before the surface changes, because undoing needs the state from before
    // the edit.
    auto* composite = naNurbsEditRecord<Na3DVNSurfaceCPropCommand>(*this);
    Na3DNurbsSurface work = *s;
    edit(work, m_breakSelection);
    *s = work;
    afterKnotChange();
    return composite;
}

// ---- deletion -------------------------------------------------------------------------------

NaCommandBase* Na3DViewNurbsSurface::deleteSelectedParts() {
    Na3DNurbsSurface* s = surface();
    if (!s || !hasPartSelection()) return nullptr;
    // Created ahead of the edit for the same reason as in editCreases. From here on the caller
    // gets a command even when the surface keeps its shape.
    auto* command = new Na3DVNSurfaceCPropCommand(this);
    Na3DNurbsSurface work = *s;
    NaBreakPointEdits::deleteSurfaceBreakLines(work, m_breakSelection);
    // The kernel empties a surface whose data it refuses; the figure keeps its shape then.
    if (!work.isEmpty()) *s = work;
    afterKnotChange();
    return command;
}

NaCommandBase* Na3DViewNurbsSurface::deleteSelectedParts(CTalvixDoc* doc) {
    (void)doc;
    return deleteSelectedParts();
}

// ---- cut ------------------------------------------------------------------------------------

NaCommandBase* Na3DViewNurbsSurface::cutProjected(
    const std::vector<Na3DSegment>& stroke,
    const std::function<void(double&, double&, const Na3DPoint&)>& project) {
    Na3DNurbsSurface* s = surface();
    if (!s || isTrimmed() || !project) return nullptr;
    std::vector<Na3DPoint> starts;
    starts.reserve(stroke.size());
    // The stroke is handed on as the start points of its segments.
    for (const Na3DSegment& seg : stroke) starts.push_back(seg.getPoint0());
    const std::vector<NaProjectedCut::SurfaceCrossing> crossings =
        NaProjectedCut::findSurfaceCrossings(*s, starts, project);
    // Leaving before the command exists keeps a stroke that misses the surface from producing an
    // undo step.
    if (crossings.empty()) return nullptr;
    auto* command = new NaChangeFigureCommand(this);
    // Inserting a knot splits the net without altering the shape or the parameter range, so
    // crossings computed beforehand stay valid while the loop goes on.
    for (const NaProjectedCut::SurfaceCrossing& c : crossings)
        NaCurveSurfaceOps::insertSurfaceKnot(*s, c.param, 1, c.dir);
    // The net now has more control points than before, so the knot change is dealt with first and
    // the bone binding is renewed after it.
    afterKnotChange();
    rebindToBone();
    return command;
}

// Only the path and the view take part; the part list, the flags and the document are ignored.
NaCommandBase* Na3DViewNurbsSurface::cut(std::vector<int>&, int,
                                         const std::vector<Na3DSegment>& cutPath, unsigned char,
                                         unsigned char, Na3DView* view, CTalvixDoc*) {
    return naCutNurbsInView(*this, cutPath, view);
}
