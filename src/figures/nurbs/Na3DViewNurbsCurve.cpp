/*
 * Keeps a NURBS curve figure's derived data in step with its geometry and answers the document's
 * questions about selection, tube pieces, boxes and markers. Edits here change the curve or its
 * centre first and then refresh through afterMove, afterKnotChange or direct calls to the update
 * methods, because the draw points, corner bits and interpolated flags are caches of the knots and
 * control points. The selection is a bit per break point, and the marker lists and the selection
 * centre are worked out from it through collectMarkerIndices. Drawing and tube pieces read the
 * stored samples, addressed as span times divisions, so m_divisions and the samples belong
 * together.
 */
#include "figures/nurbs/Na3DViewNurbsCurve.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaDrawingWork.h"
#include "figures/NaModelTolerance.h"
#include "figures/nurbs/Na3DVNCurveDrawObject.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "nurbs/NaBreakPoints.h"
#include "view/Na3DVHVertexDrawObject.h"

namespace {

// Compares coordinate by coordinate, so this is a box test and not a distance. The comparison is
// strict: with a tolerance of 0 even identical points count as different.
bool nearlyEqual(const Na3DPoint& a, const Na3DPoint& b, double tol) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

Na3DViewNurbsCurve::Na3DViewNurbsCurve() = default;

// A null curve is accepted: both updates then leave the figure without samples or corner bits.
Na3DViewNurbsCurve::Na3DViewNurbsCurve(Na3DNurbsCurve* curve, Na3DViewMaterial* material) {
    m_geometry = curve;
    m_material = material;
    updateDrawPoints();
    updateCornerFlags();
}

Na3DViewNurbsCurve::Na3DViewNurbsCurve(Na3DViewNurbsCurve& other) {
    assign(&other);
}

Na3DViewNurbsCurve::~Na3DViewNurbsCurve() = default;

// A figure of another type, or the figure itself, changes nothing. Selection and editing state are
// not taken over. The draw points are resampled instead of copied, which has to come after
// m_divisions is set because the sampling reads it.
void Na3DViewNurbsCurve::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewNurbsCurve*>(other);
    if (!o || o == this) return;
    assignBase(o);
    m_changePending = false;
    m_controlPointEditing = false;
    m_interpolated.clear();
    m_drawControlPolygon = o->m_drawControlPolygon;
    m_drawCurve = o->m_drawCurve;
    m_divisions = o->m_divisions;
    m_renderRadius = o->m_renderRadius;
    m_hasCentre = o->m_hasCentre;
    m_centre = o->m_centre;
    m_breakSelection.clear();
    updateDrawPoints();
    updateCornerFlags();
}

Na3DViewFigureBase* Na3DViewNurbsCurve::clone() {
    return new Na3DViewNurbsCurve(*this);
}

Na3DFigure* Na3DViewNurbsCurve::cloneGeometry() {
    return curve() ? new Na3DNurbsCurve(*curve()) : nullptr;
}

// Null is accepted and leaves the figure without geometry. The corner bits are not cleared then,
// but isCornerBreakPoint still answers false because the break-point count is 0.
void Na3DViewNurbsCurve::setGeometry(Na3DFigure* geometry) {
    // Only a curve is this figure's geometry; anything else is refused and deleted.
    auto* c = dynamic_cast<Na3DNurbsCurve*>(geometry);
    if (geometry && !c) {
        delete geometry;
        return;
    }
    // Being handed the curve already held must not delete it. The refresh below still runs, so
    // this also serves after the curve was changed in place.
    if (c != m_geometry) delete m_geometry;
    m_geometry = c;
    m_breakSelection.clear();
    updateDrawPoints();
    updateCornerFlags();
}

void Na3DViewNurbsCurve::copyDisplayAttributes(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewNurbsCurve*>(other);
    if (!o) return;
    m_drawCurve = o->m_drawCurve;
    m_drawControlPolygon = o->m_drawControlPolygon;
    m_divisions = o->m_divisions;
    m_renderRadius = o->m_renderRadius;
    m_hasCentre = o->m_hasCentre;
    m_centre = o->m_centre;
}

// ---- break points ---------------------------------------------------------------------------

int Na3DViewNurbsCurve::getBreakPointCount() const {
    const Na3DNurbsCurve* c = curve();
    // A count of 0 makes the index checks in the methods below refuse every index, so they need no
    // curve test of their own.
    if (!c) return 0;
    return NaBreakPoints::count(c->getKnotCount(), c->getDegree(), c->isClosed());
}

// An empty m_breakSelection means nothing is selected, so the index is checked against the
// vector's size as well as the break-point count.
bool Na3DViewNurbsCurve::isBreakPointSelected(int i) const {
    return i >= 0 && i < getBreakPointCount() && i < static_cast<int>(m_breakSelection.size()) &&
           m_breakSelection[i];
}

// The bits are allocated on first use. If the vector's size no longer fits the curve, it is reset
// to all false, dropping earlier bits, before the run of equal knots around i is set.
bool Na3DViewNurbsCurve::setBreakPointSelected(int i, bool select) {
    if (m_group && m_group->isSelectionLocked()) return false;
    const int b = getBreakPointCount();
    if (i < 0 || i >= b) return false;
    if (static_cast<int>(m_breakSelection.size()) != b) m_breakSelection.assign(b, false);
    // The curve cannot be null here: an index that passed the range check means the count is above
    // 0.
    const Na3DNurbsCurve* c = curve();
    NaBreakPoints::setRunSelected(m_breakSelection, i, select, c->getKnots(), c->getDegree(),
                                  c->isClosed());
    return true;
}

bool Na3DViewNurbsCurve::isCornerBreakPoint(int i) const {
    const int b = getBreakPointCount();
    if (static_cast<int>(m_cornerBits.size()) < b || i < 0 || i >= b) return false;
    return m_cornerBits[i];
}

// If the corner bits cannot be computed they are emptied, and isCornerBreakPoint then reports no
// corners.
void Na3DViewNurbsCurve::updateCornerFlags() {
    const Na3DNurbsCurve* c = curve();
    if (!c) return;
    if (!NaBreakPoints::computeCornerBits(m_cornerBits, c->getKnots(), c->getDegree(),
                                          c->isClosed()))
        m_cornerBits.clear();
}

// Built from m_cornerBits, so the corner flags must be up to date before this is called.
void Na3DViewNurbsCurve::updateInterpolatedPoints() {
    const Na3DNurbsCurve* c = curve();
    if (!c) {
        m_interpolated.clear();
        return;
    }
    NaBreakPoints::interpolatedFlags(m_interpolated, m_cornerBits, c->getControlPointCount(),
                                     c->getDegree(), c->isClosed(), false);
}

bool Na3DViewNurbsCurve::hasPartSelection() {
    const int b = getBreakPointCount();
    if (b == 0 || static_cast<int>(m_breakSelection.size()) != b) return false;
    return std::find(m_breakSelection.begin(), m_breakSelection.end(), true) !=
           m_breakSelection.end();
}

bool Na3DViewNurbsCurve::canSelectPart() {
    return !isSelected();
}

// Appends to the caller's list without emptying it, and the result tells whether that list has
// entries. Pass an empty list if true is to mean that a break point is selected.
bool Na3DViewNurbsCurve::getSelectedParts(std::vector<int>& parts) {
    if (isSelected()) return false;
    const int b = getBreakPointCount();
    for (int i = 0; i < b; ++i)
        if (isBreakPointSelected(i)) parts.push_back(i);
    return !parts.empty();
}

void Na3DViewNurbsCurve::getPartPoints(int element, std::vector<Na3DPoint>& out) {
    const Na3DNurbsCurve* c = curve();
    if (!c || element < 0 || element >= getBreakPointCount()) return;
    Na3DPoint p;
    // Break point `element` is evaluated at its own knot: for degree 3, element 0 is the point at
    // K[3].
    if (c->getPoint(p, c->getKnots()[c->getDegree() + element])) out.push_back(p);
}

std::vector<int> Na3DViewNurbsCurve::collectMarkerIndices() const {
    std::vector<int> out;
    const Na3DNurbsCurve* c = curve();
    if (!c) return out;
    const int b = getBreakPointCount();
    const int n = c->getControlPointCount();
    const bool closed = c->isClosed();
    std::vector<int> raw;
    for (int i = 0; i < b; ++i) {
        if (!isBreakPointSelected(i)) continue;
        raw.clear();
        NaBreakPoints::markerIndices(raw, i, b, n, c->getDegree(), closed, true);
        for (int k : raw) {
            // On a closed curve an index past either end continues across the seam; on an open one
            // it is dropped. Callers can therefore index arrays of n entries without checking.
            const int m = closed ? NaBreakPoints::wrapIndex(k, n) : k;
            if (m >= 0 && m < n) out.push_back(m);
        }
    }
    return out;
}

bool Na3DViewNurbsCurve::getSelectedPartsCentre(Na3DPoint& centre) {
    if (isSelected()) return false;
    const Na3DNurbsCurve* c = curve();
    if (!c) return false;
    const int n = c->getControlPointCount();
    const bool closed = c->isClosed();
    // Flags per control point absorb indexes that occur twice, so no point is weighted double in
    // the mean.
    std::vector<bool> marked(n, false);
    for (int k : collectMarkerIndices()) marked[k] = true;
    Na3DPoint sum;
    int count = 0;
    for (int k = 0; k < n; ++k) {
        if (!marked[k]) continue;
        // Beyond the end of an open curve counts as marked, so a run touching that end contributes
        // only its inner end. With 7 control points, marks 2, 3, 4 average points 2 and 4, while
        // marks 0, 1, 2 give point 2 alone. If every point is marked nothing is counted and the
        // result is false.
        const bool prev = k == 0 ? (closed ? marked[n - 1] : true) : marked[k - 1];
        const bool next = k == n - 1 ? (closed ? marked[0] : true) : marked[k + 1];
        if (prev && next) continue;
        Na3DPoint p;
        if (!c->getControlPoint(p, k)) continue;
        sum += p;
        ++count;
    }
    if (count == 0) return false;
    centre = sum * (1.0 / count);
    return true;
}

// ---- draw points and tube pieces ------------------------------------------------------------

int Na3DViewNurbsCurve::getSpanCount() const {
    const Na3DNurbsCurve* c = curve();
    const int b = getBreakPointCount();
    if (!c || b == 0) return 0;
    // Five break points bound 4 spans on an open curve. A closed curve has 5, the last one leading
    // back to the start.
    return c->isClosed() ? b : b - 1;
}

std::uint64_t Na3DViewNurbsCurve::getDrawingWork() {
    const Na3DNurbsCurve* c = curve();
    if (!c) return naDrawingWork(1, kNaWorkPerUnlitFigure);
    // An element a control point (and one for the break points), each drawn unlit; no more
    // spans than control points, each a strip of m_divisions + 1 points.
    const double points = c->getControlPointCount() + (c->isClosed() ? 1 : 0);
    // An open curve with 7 control points and 10 divisions counts 8 unlit figures and 7 * 11 = 77
    // strip points; closed, it counts 9 and 88.
    return naDrawingWork((points + 1) * kNaWorkPerUnlitFigure +
                             points * (std::max(1, m_divisions) + 1.0) * kNaWorkPerStripPoint,
                         1.0);
}

// Samples the spans into one array in which neighbouring spans share their common point. When
// every evaluation succeeds, 4 spans of 10 divisions give 41 points, or 123 floats, and span 2
// starts at float 60. Call this after any change to the curve or to m_divisions.
void Na3DViewNurbsCurve::updateDrawPoints() {
    m_drawPoints.clear();
    const Na3DNurbsCurve* c = curve();
    const int spans = getSpanCount();
    if (!c || getBreakPointCount() == 0) return;
    const int D = std::max(1, m_divisions);
    const std::vector<double>& K = c->getKnots();
    const int p = c->getDegree();
    m_drawPoints.reserve(static_cast<size_t>(D) * spans * 3 + 3);
    for (int j = 0; j < spans; ++j) {
        const double t0 = K[p + j], t1 = K[p + j + 1];
        // Each span leaves its end point to the next span's start; only the last span stores its
        // own end.
        const int last = j == spans - 1 ? D : D - 1;
        // A span of length zero (inside a repeated knot) is one point D times over: it is
        // evaluated once.
        Na3DPoint q;
        bool valid = false;
        for (int i = 0; i <= last; ++i) {
            // A zero-length span still stores its point for every i, because the readers find a
            // span by multiplying its index by the divisions.
            if (i == 0 || t1 != t0) valid = c->getPoint(q, t0 + i * (t1 - t0) / D);
            if (!valid) continue;
            m_drawPoints.push_back(static_cast<float>(q.x));
            m_drawPoints.push_back(static_cast<float>(q.y));
            m_drawPoints.push_back(static_cast<float>(q.z));
        }
    }
}

// The pointer leads into m_drawPoints and is good only until the next updateDrawPoints. Null is
// returned for a negative span or one starting beyond the stored samples.
const float* Na3DViewNurbsCurve::getSpanDrawPoints(int span) const {
    const size_t at = static_cast<size_t>(span) * std::max(1, m_divisions) * 3;
    if (span < 0 || at + 3 > m_drawPoints.size()) return nullptr;
    return m_drawPoints.data() + at;
}

int Na3DViewNurbsCurve::getTubeSegmentCount() const {
    return getSpanCount() * std::max(1, m_divisions);
}

// For a piece whose ends coincide within the tolerance, only kind, start and end are set; the open
// flags and normals keep the caller's values. Otherwise the nearest distinct points before and
// after the piece decide how its ends are mitred.
void Na3DViewNurbsCurve::getTubeSegment(int index, bool& startIsOpen, bool& endIsOpen,
                                        Na3DPoint& startNormal, Na3DPoint& endNormal, int& kind,
                                        Na3DPoint& start, Na3DPoint& end) const {
    kind = 3;
    const int s = getTubeSegmentCount();
    const int stored = static_cast<int>(m_drawPoints.size() / 3);
    auto point = [&](int i) {
        // Clamping lets the neighbour searches ask for an index past the stored points and get the
        // nearest end point.
        i = std::clamp(i, 0, std::max(0, stored - 1));
        if (stored == 0) return Na3DPoint();
        return Na3DPoint(m_drawPoints[3 * i], m_drawPoints[3 * i + 1], m_drawPoints[3 * i + 2]);
    };
    const bool closed = curve() && curve()->isClosed();
    const Na3DPoint A = point(index), B = point(index + 1);
    start = A;
    end = B;
    // The points' 1e-7 and NaEpsilon as they stand for a curve of this size.
    double size = 0;
    if (curve()) {
        double box[6];
        curve()->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        size = naBoxExtent(box);
    }
    const double same = naLengthTolerance(1e-7, size), near = naLengthTolerance(NaEpsilon, size);
    if (nearlyEqual(A, B, same)) return;

    // Previous point: step back past points equal to A.
    bool havePrev = false;
    Na3DPoint prev;
    if (index == 0 && !closed) {
        startIsOpen = true;
    } else {
        startIsOpen = false;
        // On a closed curve the last stored point repeats point 0, so the wrap skips it. With 40
        // pieces, piece 0 takes point 39 as its predecessor, and piece 39, which ends at point 40,
        // takes point 1 as its successor.
        int k = index == 0 ? s - 1 : index - 1;
        prev = point(k);
        const Na3DPoint first = prev;
        int tries = 0;
        while (nearlyEqual(prev, A, near)) {
            // The search ends after s tries or at the start of an open curve, and then falls back
            // to the immediate neighbour. Without the limit, a closed curve shrunk to one spot
            // would loop forever.
            if (++tries >= s || (k == 0 && !closed)) {
                prev = first;
                break;
            }
            k = k == 0 ? s - 1 : k - 1;
            prev = point(k);
        }
        havePrev = true;
    }
    // Next point: step forward past points equal to B.
    bool haveNext = false;
    Na3DPoint next;
    if (index + 1 == s && !closed) {
        endIsOpen = true;
    } else {
        endIsOpen = false;
        int k = index + 1 == s ? 1 : index + 2;
        next = point(k);
        const Na3DPoint first = next;
        int tries = 0;
        while (nearlyEqual(next, B, near)) {
            // Same limit as in the backward search, here with the open curve's last point s as the
            // stop.
            if (++tries >= s || (k >= s && !closed)) {
                next = first;
                break;
            }
            k = k >= s ? 1 : k + 1;
            next = point(k);
        }
        haveNext = true;
    }
    // Directions judged against the segment's length; the mitres' sums are of unit vectors.
    const double length = (B - A).length();
    const Na3DPoint d = naDirection(B - A, length);
    // The start normal points backwards out of the piece, the end normal forwards. Arriving along
    // x and leaving along y, the first piece ends with (0.71, 0.71, 0) and the second starts with
    // (-0.71, -0.71, 0), so both are cut by the same plane halving the corner. On a straight run,
    // and at an open end, the normals are simply -d and d.
    startNormal = havePrev ? (naDirection(prev - A, length) - d).normalized() : d * -1.0;
    endNormal = haveNext ? (naDirection(next - B, length) + d).normalized() : d;
}

// ---- centre and control points --------------------------------------------------------------

bool Na3DViewNurbsCurve::getCentre(double& x, double& y, double& z) const {
    if (!m_hasCentre) return false;
    x = m_centre.x;
    y = m_centre.y;
    z = m_centre.z;
    return true;
}

// Moves an existing centre only; a figure without one refuses and does not gain one.
bool Na3DViewNurbsCurve::setCentre(double x, double y, double z) {
    if (!m_hasCentre) return false;
    m_centre = Na3DPoint(x, y, z);
    return true;
}

void Na3DViewNurbsCurve::getControlPoints(std::vector<Na3DPoint>& points) const {
    points.clear();
    const Na3DNurbsCurve* c = curve();
    if (!c) return;
    for (int i = 0; i < c->getControlPointCount(); ++i) {
        Na3DPoint p;
        // A point is pushed whatever the call returns, so entry i of the list stays control point
        // i.
        c->getControlPoint(p, i);
        points.push_back(p);
    }
}

// Unlike getControlPoints, this adds to the list and keeps what the caller already has in it.
void Na3DViewNurbsCurve::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    const Na3DNurbsCurve* c = curve();
    if (!c) return;
    for (int i = 0; i < c->getControlPointCount(); ++i) {
        Na3DPoint p;
        c->getControlPoint(p, i);
        out.push_back(p);
    }
}

// ---- boxes ----------------------------------------------------------------------------------

void Na3DViewNurbsCurve::getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX,
                                             double& minY, double& minZ, const Na3DTMatrix& m) {
    // Without a curve the six outputs are left as the caller set them.
    if (!curve()) return;
    curve()->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
    // The radius is added after m has been applied to the curve, so a scaling in m does not scale
    // the tube's margin.
    const double r = m_renderRadius;
    maxX += r, maxY += r, maxZ += r;
    minX -= r, minY -= r, minZ -= r;
}

void Na3DViewNurbsCurve::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ) {
    if (!curve()) return;
    curve()->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    const double r = m_renderRadius;
    maxX += r, maxY += r, maxZ += r;
    minX -= r, minY -= r, minZ -= r;
}

// ---- changes and transforms -----------------------------------------------------------------

void Na3DViewNurbsCurve::beginChange() {
    // A flag and not a counter: begin and end calls do not nest, and the first endChange ends the
    // pending state.
    m_changePending = true;
}

void Na3DViewNurbsCurve::endChange() {
    m_changePending = false;
    // Makes up for the box updates that afterMove skipped while the change was pending.
    if (curve()) curve()->recalcBoundingBox();
}

void Na3DViewNurbsCurve::beginControlPointEdit() {
    m_controlPointEditing = true;
    // The flags are kept only while editing; from here on afterKnotChange refreshes them too.
    updateInterpolatedPoints();
}

void Na3DViewNurbsCurve::endControlPointEdit() {
    m_controlPointEditing = false;
    m_interpolated.clear();
}

// Corner bits are computed from knots, degree and closedness, none of which a moved control point
// alters, so they are left alone, as is the selection.
void Na3DViewNurbsCurve::afterMove() {
    updateDrawPoints();
    if (!m_changePending && curve()) curve()->recalcBoundingBox();
}

// The selection goes because its indexes refer to the old knots. Corner flags must be renewed
// before the interpolated points, which are derived from them. The box is recomputed even while a
// change is pending.
void Na3DViewNurbsCurve::afterKnotChange() {
    m_breakSelection.clear();
    updateDrawPoints();
    updateCornerFlags();
    if (m_controlPointEditing) updateInterpolatedPoints();
    if (curve()) curve()->recalcBoundingBox();
}

void Na3DViewNurbsCurve::transformAll(const Na3DTMatrix& m, bool moveCentre) {
    if (!curve()) return;
    curve()->transform(m);
    if (moveCentre && m_hasCentre) m.transformPoint(m_centre, m_centre);
    afterMove();
}

void Na3DViewNurbsCurve::transform(const Na3DTMatrix& m) {
    transformAll(m, false);
}

void Na3DViewNurbsCurve::moveBy(const Na3DTMatrix& m) {
    transformAll(m, true);
}

// The command is made from the figure before any point moves, and is returned with the transform
// already applied. The centre is carried along here, as in moveBy and unlike in transform.
NaCommandBase* Na3DViewNurbsCurve::makeTransformCommand(const Na3DTMatrix& m) {
    auto* command = new NaChangeFigureCommand(this);
    if (Na3DNurbsCurve* c = curve()) {
        for (int i = 0; i < c->getControlPointCount(); ++i) {
            Na3DPoint p;
            if (!c->getControlPoint(p, i)) continue;
            m.transformPoint(p, p);
            c->setControlPoint(p, i);
        }
    }
    if (m_hasCentre) m.transformPoint(m_centre, m_centre);
    afterMove();
    return command;
}

void Na3DViewNurbsCurve::turnOver() {
    if (!curve()) return;
    // Break points count from the other end once the curve is reversed, so the old bits would
    // select different ones; the corner bits are recomputed for the same reason.
    m_breakSelection.clear();
    curve()->reverse();
    updateDrawPoints();
    updateCornerFlags();
}

// ---- markers --------------------------------------------------------------------------------

void Na3DViewNurbsCurve::appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) {
    (void)flag;
    Na3DNurbsCurve* c = curve();
    if (!c) return;
    for (int i = 0; i < c->getControlPointCount(); ++i)
        list.push_back(new Na3DVHVertexDrawObject(0, this, i, c->getHControlPointPtr(i)));
}

// A figure selected as a whole adds all its markers to the list as it stands. Otherwise, if it is
// shown and has a curve, the list is emptied and gets one marker per collected index, so an index
// occurring twice gets two.
void Na3DViewNurbsCurve::appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool flag) {
    if (isSelected()) {
        appendVertexDrawObjects(list, flag);
        return;
    }
    if (!isShown()) return;
    Na3DNurbsCurve* c = curve();
    if (!c) return;
    list.clear();
    for (int k : collectMarkerIndices())
        list.push_back(new Na3DVHVertexDrawObject(0, this, k, c->getHControlPointPtr(k)));
}

// Replaces the list with a marker for every control point, flagging those that the selected break
// points stand for.
void Na3DViewNurbsCurve::appendVertexDrawObjects(NaVertexMarkerList& list) {
    list.clear();
    Na3DNurbsCurve* c = curve();
    if (!c) return;
    const std::vector<int> marked = collectMarkerIndices();
    for (int i = 0; i < c->getControlPointCount(); ++i) {
        auto* m = new Na3DVHVertexDrawObject(0, this, i, c->getHControlPointPtr(i));
        m->m_selected = std::find(marked.begin(), marked.end(), i) != marked.end();
        list.push_back(m);
    }
}

// ---- draw object ----------------------------------------------------------------------------

NaOpenGLFrame_DrawObject* Na3DViewNurbsCurve::getDrawObject() {
    // Created on first request and reused afterwards.
    if (!m_drawObject) m_drawObject = new Na3DVNCurveDrawObject(0, this);
    return m_drawObject;
}

NaOpenGLFrame_DrawObject* Na3DViewNurbsCurve::getDrawObjectWithMode(int mode, bool option) {
    (void)option;
    // The mode is set on the one shared draw object, so it also holds for later users of
    // getDrawObject. That call also ensures m_drawObject exists before it is returned.
    getDrawObject()->setMode(mode);
    return m_drawObject;
}
