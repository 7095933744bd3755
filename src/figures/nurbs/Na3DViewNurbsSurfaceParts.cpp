// Break lines of the NURBS surface figure: selection, corner bits, interpolated rows, the marker
// lists of the vertex markers, the selection centre, and the two slots that replace or reverse
// the geometry (both reset the selection).
#include <algorithm>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaDrawingWork.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/NaConstants.h"
#include "nurbs/NaBreakPoints.h"
#include "view/Na3DVHVertexDrawObject.h"

namespace {

// A missing surface counts as having no lines, which spares the counting methods their own check.
int lineCount(const Na3DNurbsSurface* s, int dir) {
    if (!s) return 0;
    return NaBreakPoints::count(s->getKnotCount(dir), s->getDegree(dir), s->isClosed(dir));
}

// Whether the flag of index i is set; a neighbour outside an open direction counts as unset.
bool flagAt(const std::vector<unsigned char>& f, int i, bool closed) {
    const int n = static_cast<int>(f.size());
    if (n == 0) return false;
    if (i < 0 || i >= n) {
        if (!closed) return false;
        // In a closed direction the neighbours run round the seam: with 6 flags, index -1 reads
        // flag 5 and index 6 reads flag 0.
        i = NaBreakPoints::wrapIndex(i, n);
    }
    return f[i] != 0;
}

// Whether the neighbour at i is marked; outside an open direction a neighbour counts as marked.
bool markedAt(const std::vector<bool>& m, int i, bool closed) {
    const int n = static_cast<int>(m.size());
    if (i < 0 || i >= n) {
        // The opposite answer to flagAt, because getSelectedPartsCentre looks for points
        // surrounded by marked ones. With rows and columns 0 and 1 marked on an open net, point
        // (0, 0) counts as surrounded, since nothing unmarked lies beside it.
        if (!closed) return true;
        i = NaBreakPoints::wrapIndex(i, n);
    }
    return m[i];
}

}  // namespace

int Na3DViewNurbsSurface::getUBreakLineCount() const {
    return lineCount(surface(), 1);
}

int Na3DViewNurbsSurface::getVBreakLineCount() const {
    return lineCount(surface(), 2);
}

// Unlike the two counters it uses, this one reports no lines on a trimmed surface. A direction
// other than 1 is read as v.
int Na3DViewNurbsSurface::getBreakLineCount(int dir) const {
    if (isTrimmed()) return 0;
    return dir == 1 ? getUBreakLineCount() : getVBreakLineCount();
}

int Na3DViewNurbsSurface::getPartCount() {
    if (isTrimmed()) return 0;
    return getUBreakLineCount() + getVBreakLineCount();
}

// Estimates the triangles drawn, with a missing surface costing 1. A closed direction has one cell
// more, as its last row joins the first. An open direction of 4 points and a closed one of 5 give
// 3 * 5 = 15 cells; at 8 divisions that makes 15 * 2 * 64 = 1920 triangles. Working in double
// keeps large nets from overflowing an int.
std::uint64_t Na3DViewNurbsSurface::getDrawingWork() {
    const Na3DNurbsSurface* s = surface();
    if (!s) return 1;
    const double cols = s->getControlPointCount(1) - 1 + (s->isClosed(1) ? 1 : 0);
    const double rows = s->getControlPointCount(2) - 1 + (s->isClosed(2) ? 1 : 0);
    const double cells = std::max(0.0, cols) * std::max(0.0, rows);
    const double d = std::max(1, m_divisions);
    return naDrawingWork(cells * 2 * d * d * kNaWorkPerTriangle, 1.0);
}

// Here i counts through both directions, u lines first: with 3 u lines and 2 v lines, index 3 is
// the first v line. The selection may be shorter than the line count, for instance after
// setGeometry cleared it, and a missing bit reads as unselected.
bool Na3DViewNurbsSurface::isBreakLineSelected(int i) const {
    if (isTrimmed() || i < 0) return false;
    if (i >= getUBreakLineCount() + getVBreakLineCount()) return false;
    return i < static_cast<int>(m_breakSelection.size()) && m_breakSelection[i];
}

// Here i counts within its own direction, so a v line is found cu bits further on.
bool Na3DViewNurbsSurface::isBreakLineSelectedInDirection(int i, int dir) const {
    if (isTrimmed() || i < 0) return false;
    const int cu = getUBreakLineCount();
    if (dir == 1) {
        if (i >= cu) return false;
        return i < static_cast<int>(m_breakSelection.size()) && m_breakSelection[i];
    }
    if (i >= getVBreakLineCount()) return false;
    const int bit = cu + i;
    return bit < static_cast<int>(m_breakSelection.size()) && m_breakSelection[bit];
}

// Refuses on a trimmed surface, in a group with locked selection and for an index outside the
// lines; the selection is unchanged then.
bool Na3DViewNurbsSurface::setBreakLineSelected(int i, bool select) {
    if (isTrimmed() || (m_group && m_group->isSelectionLocked())) return false;
    const Na3DNurbsSurface* s = surface();
    const int cu = getUBreakLineCount(), cv = getVBreakLineCount();
    if (!s || i < 0 || i >= cu + cv) return false;
    // The list is brought to full size only when a line is set, because other methods leave it
    // empty after a change of geometry.
    if (static_cast<int>(m_breakSelection.size()) != cu + cv)
        m_breakSelection.resize(cu + cv, false);
    const bool u = i < cu;
    const int dir = u ? 1 : 2;
    const int first = u ? 0 : cu;
    const int c = u ? cu : cv;
    // setRunSelected counts from zero within one direction, so that direction's bits are cut out
    // first. With 3 u lines and 2 v lines, i = 4 gives first = 3 and bit 1 of 2.
    std::vector<bool> bits(m_breakSelection.begin() + first, m_breakSelection.begin() + first + c);
    NaBreakPoints::setRunSelected(bits, i - first, select, s->getKnots(dir), s->getDegree(dir),
                                  s->isClosed(dir));
    // The whole direction is written back, since setting a run can change more bits than the one
    // asked for.
    std::copy(bits.begin(), bits.end(), m_breakSelection.begin() + first);
    return true;
}

// Asks for an exact size, where isBreakLineSelected accepts a short list. A selection that does
// not fit the present lines therefore counts as none, and deleteSelectedParts makes no command
// from it.
bool Na3DViewNurbsSurface::hasPartSelection() {
    if (isTrimmed()) return false;
    const int total = getUBreakLineCount() + getVBreakLineCount();
    if (total == 0 || static_cast<int>(m_breakSelection.size()) != total) return false;
    return std::find(m_breakSelection.begin(), m_breakSelection.end(), true) !=
           m_breakSelection.end();
}

// Also false when the bits were dropped by updateCornerFlags, so callers need not check whether
// they exist.
bool Na3DViewNurbsSurface::isCornerLine(int i, int dir) const {
    const std::vector<bool>& bits = dir == 1 ? m_cornerU : m_cornerV;
    const int c = dir == 1 ? getUBreakLineCount() : getVBreakLineCount();
    if (static_cast<int>(bits.size()) < c || i < 0 || i >= c) return false;
    return bits[i];
}

void Na3DViewNurbsSurface::updateCornerFlags() {
    const Na3DNurbsSurface* s = surface();
    if (!s) return;
    // A direction without break lines ends the update; its bits are dropped so that no reader
    // takes them for the new knots.
    if (!NaBreakPoints::computeCornerBits(m_cornerU, s->getKnots(1), s->getDegree(1),
                                          s->isClosed(1))) {
        m_cornerU.clear();
        m_cornerV.clear();
        return;
    }
    if (!NaBreakPoints::computeCornerBits(m_cornerV, s->getKnots(2), s->getDegree(2),
                                          s->isClosed(2)))
        m_cornerV.clear();
}

// Builds on the stored corner bits, so updateCornerFlags has to run first after a change of knots.
void Na3DViewNurbsSurface::updateInterpolatedRows() {
    const Na3DNurbsSurface* s = surface();
    if (!s) return;
    NaBreakPoints::interpolatedFlags(m_interpolatedU, m_cornerU, s->getControlPointCount(1),
                                     s->getDegree(1), s->isClosed(1), false);
    NaBreakPoints::interpolatedFlags(m_interpolatedV, m_cornerV, s->getControlPointCount(2),
                                     s->getDegree(2), s->isClosed(2), false);
}

// Works out the corner bits afresh from the knots instead of reading the stored ones, so the
// result does not depend on when those were last updated. The caller must have made sure that a
// surface exists. lastToo is passed on to both directions.
void Na3DViewNurbsSurface::localFlags(std::vector<unsigned char>& fu,
                                      std::vector<unsigned char>& fv, bool lastToo) const {
    const Na3DNurbsSurface* s = surface();
    std::vector<bool> cu, cv;
    NaBreakPoints::computeCornerBits(cu, s->getKnots(1), s->getDegree(1), s->isClosed(1));
    NaBreakPoints::computeCornerBits(cv, s->getKnots(2), s->getDegree(2), s->isClosed(2));
    NaBreakPoints::interpolatedFlags(fu, cu, s->getControlPointCount(1), s->getDegree(1),
                                     s->isClosed(1), lastToo);
    NaBreakPoints::interpolatedFlags(fv, cv, s->getControlPointCount(2), s->getDegree(2),
                                     s->isClosed(2), lastToo);
}

// One entry per control point index in the given direction, set where a selected break line has
// its markers. The result is empty without a surface; otherwise its length is the control point
// count, so callers can index it directly.
std::vector<bool> Na3DViewNurbsSurface::markedLines(int dir) const {
    const Na3DNurbsSurface* s = surface();
    std::vector<bool> marked;
    if (!s) return marked;
    const int n = s->getControlPointCount(dir);
    marked.assign(n, false);
    if (n == 0) return marked;
    const int c = dir == 1 ? getUBreakLineCount() : getVBreakLineCount();
    std::vector<int> raw;
    for (int i = 0; i < c; ++i) {
        if (!isBreakLineSelectedInDirection(i, dir)) continue;
        raw.clear();
        NaBreakPoints::markerIndices(raw, i, c, n, s->getDegree(dir), s->isClosed(dir), false);
        // Several lines may name the same row, which does no harm here. Wrapping brings an index
        // past the end back into the list: with n = 6, index 6 marks row 0.
        for (int k : raw) marked[NaBreakPoints::wrapIndex(k, n)] = true;
    }
    return marked;
}

void Na3DViewNurbsSurface::getPartPoints(int element, std::vector<Na3DPoint>& out) {
    if (isTrimmed() || element < 0 || !m_cache.hasIsoLines()) return;
    const int cu = getUBreakLineCount();
    // A u break line runs along v at its u knot, and the other way round.
    const auto& lines = element < cu ? m_cache.isoLinesAlongV() : m_cache.isoLinesAlongU();
    const int i = element < cu ? element : element - cu;
    // Points are added behind what out already holds. A line without a cached counterpart adds
    // nothing.
    if (i < static_cast<int>(lines.size())) out.insert(out.end(), lines[i].begin(), lines[i].end());
}

// Selecting the whole figure takes precedence over its parts and reports none. The indices are
// appended, and the result tells whether the list holds anything, so it means "some found" only if
// the list came in empty.
bool Na3DViewNurbsSurface::getSelectedParts(std::vector<int>& parts) {
    if (isSelected()) return false;
    const int total = getPartCount();
    for (int i = 0; i < total; ++i)
        if (isBreakLineSelected(i)) parts.push_back(i);
    return !parts.empty();
}

// ---- markers --------------------------------------------------------------------------------

void Na3DViewNurbsSurface::appendVertexDrawObjects(NaVertexMarkerList& list, bool reduced) {
    Na3DNurbsSurface* s = surface();
    if (!s) return;
    if (isTrimmed()) {
        // A trimmed surface moves as a whole by one offset, so a single marker at its first
        // control point is enough.
        list.push_back(new Na3DVHVertexDrawObject(0, this, 0, s->getHControlPointPtr(0, 0)));
        return;
    }
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    std::vector<unsigned char> fu, fv;
    localFlags(fu, fv, true);
    const bool cu = s->isClosed(1), cv = s->isClosed(2);
    for (int j = 0; j < nv; ++j) {
        // A row is near when a row beside it is interpolated. In a direction of degree 1 this test
        // is switched off, so no point is left out on its account.
        const bool rowNear =
            s->getDegree(2) != 1 && (flagAt(fv, j - 1, cv) || flagAt(fv, j + 1, cv));
        for (int i = 0; i < nu; ++i) {
            const bool colNear = flagAt(fu, i - 1, cu) || flagAt(fu, i + 1, cu);
            // The reduced list drops points lying diagonally beside an interpolated crossing. On
            // an open 4 by 4 net of degree 3 with flags at 0 and 3 both ways, the four inner
            // points go and 12 markers remain.
            if (reduced && s->getDegree(1) != 1 && rowNear && colNear) continue;
            list.push_back(
                new Na3DVHVertexDrawObject(0, this, i + j * nu, s->getHControlPointPtr(i, j)));
        }
    }
}

void Na3DViewNurbsSurface::appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list,
                                                             bool reduced) {
    // This branch adds to the list as it stands, whereas the part selection below clears it first.
    if (isSelected() || isTrimmed()) {
        appendVertexDrawObjects(list, reduced);
        return;
    }
    if (!isShown()) return;
    Na3DNurbsSurface* s = surface();
    if (!s) return;
    list.clear();
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    const std::vector<bool> mu = markedLines(1), mv = markedLines(2);
    std::vector<unsigned char> fu, fv;
    localFlags(fu, fv, false);
    const bool cu = s->isClosed(1), cv = s->isClosed(2);
    for (int iv = 0; iv < nv; ++iv) {
        const bool rowNear = flagAt(fv, iv - 1, cv) || flagAt(fv, iv + 1, cv);
        for (int iu = 0; iu < nu; ++iu) {
            // A point on a selected line of either direction gets a marker; it need not lie on
            // both.
            if (!mu[iu] && !mv[iv]) continue;
            const bool colNear = flagAt(fu, iu - 1, cu) || flagAt(fu, iu + 1, cu);
            if (reduced && rowNear && colNear) continue;
            list.push_back(
                new Na3DVHVertexDrawObject(0, this, iu + iv * nu, s->getHControlPointPtr(iu, iv)));
        }
    }
}

void Na3DViewNurbsSurface::appendVertexDrawObjects(NaVertexMarkerList& list) {
    if (isTrimmed()) {
        appendVertexDrawObjects(list, false);
        return;
    }
    list.clear();
    Na3DNurbsSurface* s = surface();
    if (!s) return;
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    const std::vector<bool> mu = markedLines(1), mv = markedLines(2);
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) {
            auto* m =
                new Na3DVHVertexDrawObject(0, this, iu + iv * nu, s->getHControlPointPtr(iu, iv));
            // This variant lists every control point and shows the selection through the marker's
            // own state, instead of leaving out the unselected ones.
            m->m_selected = mu[iu] || mv[iv];
            list.push_back(m);
        }
}

// Averages the control points where a marked row meets a marked column, but only those on the rim
// of a marked block. With rows and columns 1 to 3 marked in an open 6 by 6 net there are 9
// crossings; (2, 2) has marked neighbours on all four sides and is skipped, which leaves 8.
bool Na3DViewNurbsSurface::getSelectedPartsCentre(Na3DPoint& centre) {
    if (isSelected()) return false;
    const Na3DNurbsSurface* s = surface();
    if (!s || isTrimmed()) return false;
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    const std::vector<bool> mu = markedLines(1), mv = markedLines(2);
    const bool cu = s->isClosed(1), cv = s->isClosed(2);
    Na3DPoint sum;
    int count = 0;
    for (int iv = 0; iv < nv; ++iv) {
        if (!mv[iv]) continue;
        for (int iu = 0; iu < nu; ++iu) {
            if (!mu[iu]) continue;
            if (markedAt(mv, iv - 1, cv) && markedAt(mv, iv + 1, cv) && markedAt(mu, iu - 1, cu) &&
                markedAt(mu, iu + 1, cu))
                continue;
            Na3DPoint p;
            // A control point without a Cartesian position adds nothing.
            if (!s->getControlPoint(p, iu, iv)) continue;
            sum += p;
            ++count;
        }
    }
    // Nothing is left when no row meets a marked column, or when every row and column is marked
    // and so no rim exists. The centre is not written then.
    if (count == 0) return false;
    centre = sum * (1.0 / count);
    return true;
}

// ---- replacing and reversing ----------------------------------------------------------------

namespace {

// Whether a closed trim's model-space curve Q runs against its parameter curve C on the surface:
// the ends of a closed trim coincide up to rounding, so they cannot tell, and Q's points inside its
// range are compared instead with C's at the same share of its range and at the mirrored share.
// False for a trim whose ends lie apart (the ends decide there), and where the points cannot be
// had.
bool closedTrimRunsBackwards(const Na3DNurbsSurface& s, const Na2DNurbsCurve& C,
                             const Na3DNurbsCurve& Q, double t0, double t1, double q0, double q1,
                             const Na3DPoint& pa, const Na3DPoint& pb) {
    // Eight steps give seven inner samples, i = 1 to 7; the ends are left out because on a closed
    // trim they say nothing about direction.
    constexpr int kSamples = 8;
    Na3DPoint onQ[kSamples + 1], onC[kSamples + 1];
    double reach = 0;
    for (int i = 1; i < kSamples; ++i) {
        const double f = static_cast<double>(i) / kSamples;
        Na2DPoint c;
        if (!Q.getPoint(onQ[i], q0 + (q1 - q0) * f) || !C.getPoint(c, t0 + (t1 - t0) * f) ||
            !s.getPoint(onC[i], c.x, c.y))
            return false;
        // The farthest sample from the start gives the trim's size, which the end gap is measured
        // against.
        reach = std::max(reach, (onC[i] - pa).length());
    }
    // Apart by more than rounding beside the trim's own reach: an open trim.
    if (!((pb - pa).length() <= 1e-9 * reach)) return false;
    int backwards = 0;
    for (int i = 1; i < kSamples; ++i) {
        // Each sample votes: Q at 1/8 is compared with C at 1/8 and at 7/8, and the nearer one
        // wins. The middle sample compares C with itself and so casts no vote.
        const double same = (onQ[i] - onC[i]).squaredLength();
        const double mirrored = (onQ[i] - onC[kSamples - i]).squaredLength();
        if (mirrored < same) ++backwards;
        if (same < mirrored) --backwards;
    }
    // A tie counts as running forwards, so an undecided curve is not turned.
    return backwards > 0;
}

}  // namespace

// Takes ownership of the argument in either case: a surface is kept and replaces the old one, and
// anything else is deleted.
void Na3DViewNurbsSurface::setGeometry(Na3DFigure* geometry) {
    auto* s = dynamic_cast<Na3DNurbsSurface*>(geometry);
    if (!s) {
        // Only a surface is this figure's geometry; anything else is refused and deleted.
        delete geometry;
        return;
    }
    // The figure may be handed the surface it already holds; deleting it then would destroy the
    // geometry being set.
    if (s != m_geometry) delete m_geometry;
    m_geometry = s;
    // Each model-space trim runs the way its parameter curve runs on the new surface.
    for (size_t k = 0; k < m_trims3D.size() && k < m_trims2D.size(); ++k) {
        Na3DNurbsCurve* Q = m_trims3D[k];
        const Na2DNurbsCurve* C = m_trims2D[k];
        if (!Q || !C) continue;
        double t0, t1, q0, q1;
        // A trim whose range or end points cannot be had keeps its direction, and the loop goes on
        // with the next pair.
        if (!C->getParamRange(t0, t1) || !Q->getParamRange(q0, q1)) continue;
        Na2DPoint a, b;
        Na3DPoint start, pa, pb;
        if (!C->getPoint(a, t0) || !C->getPoint(b, t1) || !Q->getPoint(start, q0)) continue;
        if (!s->getPoint(pa, a.x, a.y) || !s->getPoint(pb, b.x, b.y)) continue;
        if (closedTrimRunsBackwards(*s, *C, *Q, t0, t1, q0, q1, pa, pb)) {
            Q->reverse();
            // Without this the end-point test below could turn the same curve a second time.
            continue;
        }
        // For an open trim the ends decide. If C runs from (0, 0, 0) to (10, 0, 0) on the surface
        // and Q starts at (10, 0, 0), the squared distances are 0 to the end and 100 to the start,
        // so Q is reversed.
        if ((pb - start).squaredLength() < (pa - start).squaredLength()) Q->reverse();
    }
    // The bits refer to the old surface's lines. The corner flags read the knots through
    // surface(), so they can be renewed only after m_geometry is set.
    m_breakSelection.clear();
    updateCornerFlags();
    refreshDisplay();
}

void Na3DViewNurbsSurface::turnOver() {
    Na3DNurbsSurface* s = surface();
    // A trimmed surface is left alone, as its parameter curves would no longer match a reversed u
    // direction.
    if (!s || isTrimmed()) return;
    // Reversal renumbers the u lines, so the old bits would point at other lines.
    m_breakSelection.clear();
    // Reversing one direction flips the surface normal; reversing both would flip it back. The
    // knots are mirrored too, so the corner bits are computed again afterwards.
    s->reverse(1);
    updateCornerFlags();
    updateDisplayData();
}
