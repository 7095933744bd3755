// Edits of the NURBS surface figure: control-point moves with tangent-keeping neighbours, creases,
// deletion of break lines and the cut with a drawn line.
#include <algorithm>

#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaPointTransfer.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/NaBreakPointEdits.h"
#include "nurbs/NaControlPointFollow.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaProjectedCut.h"
#include "view/Na3DView.h"

namespace {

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

bool Na3DViewNurbsSurface::applyMoves(const std::vector<Na3DPoint>& offsets,
                                      const std::vector<int>& indices, double sign) {
    Na3DNurbsSurface* s = surface();
    if (!s) return false;
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    const size_t count = std::min(offsets.size(), indices.size());
    for (size_t i = 0; i < count; ++i) {
        const int k = indices[i];
        if (k < 0 || nu == 0) return false;
        const int iu = k % nu, iv = k / nu;
        if (iv >= nv) return false;
        Na3DPoint p;
        if (!s->getControlPoint(p, iu, iv)) continue;
        s->setControlPoint(p + offsets[i] * sign, iu, iv);
    }
    return true;
}

void Na3DViewNurbsSurface::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                             const std::vector<int>& indices, bool flag) {
    if (isTrimmed()) {
        if (!offsets.empty()) translateWhole(offsets.front());
        return;
    }
    if (!flag) {
        // An invalid index ends the moves; the display follows what was moved before it.
        applyMoves(offsets, indices, 1.0);
        afterMove();
        return;
    }
    std::vector<Na3DPoint> o = offsets;
    std::vector<int> i = indices;
    moveControlPointsAdjusting(o, i);
}

void Na3DViewNurbsSurface::moveControlPointsAdjusting(std::vector<Na3DPoint>& offsets,
                                                      std::vector<int>& indices) {
    Na3DNurbsSurface* s = surface();
    if (!s) return;
    if (isTrimmed()) {
        if (!offsets.empty()) translateWhole(offsets.front());
        return;
    }
    if (m_interpolatedU.size() != static_cast<size_t>(s->getControlPointCount(1)) ||
        m_interpolatedV.size() != static_cast<size_t>(s->getControlPointCount(2)))
        updateInterpolatedRows();
    std::vector<Na3DPoint> positions = netPositions(*s);
    NaControlPointFollow::SurfaceNet net;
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
    if (!applyMoves(offsets, indices, 1.0)) {
        afterMove();
        return;
    }
    if (m_controlPointEditing) {
        // The diagonal neighbours of interpolated corners see the net after the first pass.
        positions = netPositions(*s);
        std::vector<Na3DPoint> moves = offsets;
        std::vector<int> idx = indices;
        NaControlPointFollow::appendDiagonalMoves(moves, idx, positions, net);
        const std::vector<Na3DPoint> extra(moves.begin() + offsets.size(), moves.end());
        const std::vector<int> extraIdx(idx.begin() + indices.size(), idx.end());
        applyMoves(extra, extraIdx, 1.0);
        offsets.swap(moves);
        indices.swap(idx);
    }
    afterMove();
}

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
    const size_t count = std::min(offsets.size(), indices.size());
    std::vector<Na3DPoint> origins(count);
    for (size_t j = 0; j < count; ++j) {
        const int k = indices[j];
        if (k >= 0 && nu > 0 && k / nu < nv) s->getControlPoint(origins[j], k % nu, k / nu);
    }
    std::vector<Na3DPoint> newOffsets;
    std::vector<int> newIndices;
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) {
            Na3DPoint p;
            if (!s->getControlPoint(p, iu, iv)) continue;
            Na3DPoint total;
            for (size_t j = 0; j < count; ++j) {
                Na3DPoint d;
                transfer.transferPoint(d, p, offsets[j], origins[j]);
                total += d;
            }
            if (total == Na3DPoint(0, 0, 0)) continue;
            s->setControlPoint(p + total, iu, iv);
            newOffsets.push_back(total);
            newIndices.push_back(iu + iv * nu);
        }
    offsets.swap(newOffsets);
    indices.swap(newIndices);
    afterMove();
}

// ---- creases --------------------------------------------------------------------------------

NaCommandComposite* Na3DViewNurbsSurface::addCrease() {
    Na3DNurbsSurface* s = surface();
    const int total = getUBreakLineCount() + getVBreakLineCount();
    if (!s || isTrimmed() || static_cast<int>(m_breakSelection.size()) < total) return nullptr;
    auto* composite = new NaCommandComposite();
    composite->add(new Na3DVNSurfaceCPropCommand(this));
    composite->add(new NaChangeFigureCommand(this));
    Na3DNurbsSurface work = *s;
    NaBreakPointEdits::addSurfaceCreases(work, m_breakSelection);
    *s = work;
    afterKnotChange();
    return composite;
}

NaCommandComposite* Na3DViewNurbsSurface::removeCrease() {
    Na3DNurbsSurface* s = surface();
    const int total = getUBreakLineCount() + getVBreakLineCount();
    if (!s || isTrimmed() || static_cast<int>(m_breakSelection.size()) < total) return nullptr;
    auto* composite = new NaCommandComposite();
    composite->add(new Na3DVNSurfaceCPropCommand(this));
    composite->add(new NaChangeFigureCommand(this));
    Na3DNurbsSurface work = *s;
    NaBreakPointEdits::removeSurfaceCreases(work, m_breakSelection);
    *s = work;
    afterKnotChange();
    return composite;
}

// ---- deletion -------------------------------------------------------------------------------

NaCommandBase* Na3DViewNurbsSurface::deleteSelectedParts() {
    Na3DNurbsSurface* s = surface();
    if (!s || !hasPartSelection()) return nullptr;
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
    for (const Na3DSegment& seg : stroke) starts.push_back(seg.getPoint0());
    const std::vector<NaProjectedCut::SurfaceCrossing> crossings =
        NaProjectedCut::findSurfaceCrossings(*s, starts, project);
    if (crossings.empty()) return nullptr;
    auto* command = new NaChangeFigureCommand(this);
    for (const NaProjectedCut::SurfaceCrossing& c : crossings)
        NaCurveSurfaceOps::insertSurfaceKnot(*s, c.param, 1, c.dir);
    afterKnotChange();
    rebindToBone();
    return command;
}

NaCommandBase* Na3DViewNurbsSurface::cut(std::vector<int>& newIndices, int index,
                                         const std::vector<Na3DSegment>& cutPath,
                                         unsigned char option1, unsigned char option2,
                                         Na3DView* view, CTalvixDoc* doc) {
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
