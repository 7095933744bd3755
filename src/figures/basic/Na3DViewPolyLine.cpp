/*
 * Edits, selects and draws a polyline made of separate segments that share points. Segment
 * selection lives in m_bits, indexed like the segments, and is written into the segments' own
 * values when code starting from points needs it. Structural edits number segments by their
 * present index, so they record the old state first, change the polyline, and then clear or
 * rebuild the bits. Point edits end in refresh, which brings the bounding box and the open-point
 * index up to date. Corner rounding and chamfering build a whole new polyline and swap it in.
 */
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/NaOwnDrawObject.h"

#include <GL/gl.h>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDrawingWork.h"
#include "figures/basic/Na3DVPLDrawObject.h"
#include "figures/basic/Na3DVPolyLineCPropCommand.h"
#include "figures/basic/NaPLAddErasePartCommand.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaOpenGLFrame.h"

Na3DViewPolyLine::Na3DViewPolyLine() = default;

// Makes its own copy of the polyline, so later edits here do not reach the caller's; the material
// is kept as the pointer given.
Na3DViewPolyLine::Na3DViewPolyLine(const NaPolyLine& polyline, Na3DViewMaterial* material) {
    auto* copy = new NaPolyLine;
    copy->assign(polyline);
    m_geometry = copy;
    m_material = material;
}

bool Na3DViewPolyLine::isSegmentSelected(int i) const {
    // The bits may be fewer than the segments, or empty after an edit has cleared them; a missing
    // bit counts as not selected.
    return i >= 0 && static_cast<size_t>(i) < m_bits.size() && m_bits[i];
}

// False means the request was refused: the group's selection is locked, or there is no such
// segment. The bit list grows to the full segment count at the first change, which
// hasPartSelection relies on.
bool Na3DViewPolyLine::setSegmentSelected(int i, bool on) {
    if (m_group && m_group->isSelectionLocked()) return false;
    const int n = m_geometry ? polyline().getSegmentCount() : 0;
    if (i < 0 || i >= n) return false;
    if (m_bits.size() < static_cast<size_t>(n)) m_bits.resize(n, false);
    m_bits[i] = on;
    return true;
}

// Joints are asked for once the segment's geometry has been found; if either query fails the
// result is false and the outputs should not be used.
bool Na3DViewPolyLine::getRenderSegment(bool& startFree, bool& endFree, Na3DPoint& startNormal,
                                        Na3DPoint& endNormal, Na3DSegment& segment, int i) {
    return polyline().getSegmentGeometry(segment, i) &&
           polyline().getSegmentJoints(startFree, endFree, startNormal, endNormal, i);
}

// Uses the segment values as scratch marks, 1 for selected and 0 for not, overwriting what they
// held. A point can then tell from its segments whether it touches the selection.
void Na3DViewPolyLine::writeBitsIntoValues() {
    NaPolyLine& pl = polyline();
    for (int i = 0; i < pl.getSegmentCount(); ++i) pl.setValue(isSegmentSelected(i) ? 1 : 0, i);
}

void Na3DViewPolyLine::refresh() {
    // While a change is in progress this does nothing, so a run of edits pays for one
    // recalculation, made by endChange.
    if (m_changing || !m_geometry) return;
    polyline().recalcBoundingBox();
    // Moved points must also be found where they are now when new segments join open ends.
    polyline().rebuildOpenPointIndex();
}

bool Na3DViewPolyLine::hasPartSelection() {
    if (!m_geometry) return false;
    const size_t n = polyline().getSegmentCount();
    // Fewer bits than segments means no selection has been set since the bits were last cleared.
    // Bits beyond the segment count are ignored.
    if (m_bits.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (m_bits[i]) return true;
    return false;
}

void Na3DViewPolyLine::setGeometry(Na3DFigure* geometry) {
    Na3DViewFigureBase::setGeometry(geometry);
    getDrawObject();
}

void Na3DViewPolyLine::copyDisplayAttributes(Na3DViewFigureBase* other) {
    if (auto* p = dynamic_cast<Na3DViewPolyLine*>(other)) {
        m_drawVertices = p->m_drawVertices;
        m_radius = p->m_radius;
    }
}

void Na3DViewPolyLine::endChange() {
    // The flag must be cleared first, or refresh would return without doing anything.
    m_changing = false;
    refresh();
}

void Na3DViewPolyLine::transform(const Na3DTMatrix& m) {
    if (!m_geometry) return;
    polyline().transform(m);
    refresh();
}

void Na3DViewPolyLine::getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX,
                                           double& minY, double& minZ, const Na3DTMatrix& m) {
    polyline().getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
    // The radius is added after the matrix has been applied, so a scaling in m does not scale it.
    maxX += m_radius, maxY += m_radius, maxZ += m_radius;
    minX -= m_radius, minY -= m_radius, minZ -= m_radius;
}

void Na3DViewPolyLine::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ) {
    polyline().getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    maxX += m_radius, maxY += m_radius, maxZ += m_radius;
    minX -= m_radius, minY -= m_radius, minZ -= m_radius;
}

// A wholly selected figure gives its full box, radius included. A part selection gives the box of
// the selected segments' end points, without the radius. On false the arrays are left untouched.
bool Na3DViewPolyLine::getSelectedBoundingBox(double max[3], double min[3]) {
    const bool whole = isSelected();
    if (!whole && !hasPartSelection()) return false;
    if (whole) {
        getBoundingBox(max[0], max[1], max[2], min[0], min[1], min[2]);
        return true;
    }
    // Start inside out, so that the first end point replaces both limits. hasPartSelection has
    // already made sure that there is one.
    for (int a = 0; a < 3; ++a) {
        max[a] = -NaHugeValue;
        min[a] = NaHugeValue;
    }
    NaPolyLine& pl = polyline();
    for (int i = 0; i < pl.getSegmentCount(); ++i) {
        if (!isSegmentSelected(i)) continue;
        Na3DSegment s;
        pl.getSegmentGeometry(s, i);
        for (const Na3DPoint& p : {s.getPoint0(), s.getPoint1()}) {
            const double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                max[a] = std::max(max[a], c[a]);
                min[a] = std::min(min[a], c[a]);
            }
        }
    }
    return true;
}

namespace {
// Whether one of the point's segments carries the value 1.
bool touchesMarked(NaPolyLine::PointTag* p) {
    // Each point must belong to at least one segment, as the first is read without a test; the
    // second is null at an open end.
    return p->firstSegment->value == 1 || (p->secondSegment && p->secondSegment->value == 1);
}
}  // namespace

void Na3DViewPolyLine::appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool) {
    list.clear();
    const bool whole = isSelected();
    if (!whole && !hasPartSelection()) return;
    if (whole) {
        appendVertexDrawObjects(list, false);
        return;
    }
    if (!m_shown) return;
    // The marks must be fresh before touchesMarked reads them, since other methods write different
    // values into the same place.
    writeBitsIntoValues();
    NaPolyLine& pl = polyline();
    for (int k = 0; k < pl.getPointCount(); ++k)
        if (touchesMarked(pl.pointAt(k)))
            list.push_back(new Na3DVVertexDrawObject(0, this, k, pl.getPointTag(k)));
}

void Na3DViewPolyLine::appendVertexDrawObjects(NaVertexMarkerList& list) {
    list.clear();
    NaPolyLine& pl = polyline();
    // When the bits do not match the segments, the values are set to 0 instead, so that marks left
    // by an earlier call do not show up as selected points.
    if (m_bits.size() == static_cast<size_t>(pl.getSegmentCount()))
        writeBitsIntoValues();
    else
        for (int i = 0; i < pl.getSegmentCount(); ++i) pl.setValue(0, i);
    for (int k = 0; k < pl.getPointCount(); ++k) {
        auto* marker = new Na3DVVertexDrawObject(0, this, k, pl.getPointTag(k));
        marker->m_selected = touchesMarked(pl.pointAt(k));
        list.push_back(marker);
    }
}

// Appends without clearing the list; callers that want a fresh list clear it beforehand.
void Na3DViewPolyLine::appendVertexDrawObjects(NaVertexMarkerList& list, bool) {
    NaPolyLine& pl = polyline();
    for (int k = 0; k < pl.getPointCount(); ++k)
        list.push_back(new Na3DVVertexDrawObject(0, this, k, pl.getPointTag(k)));
}

// Replaces each segment crossed by the path with the pieces between its crossings. A segment from
// x = 0 to x = 10 crossed at 4 and 7 becomes 0 to 4, 4 to 7 and 7 to 10. The loop relies on the
// crossings coming in order from the segment's first point.
NaCommandBase* Na3DViewPolyLine::cut(std::vector<int>&, int,
                                     const std::vector<Na3DSegment>& cutPath, unsigned char,
                                     unsigned char, Na3DView*, CTalvixDoc*) {
    NaPolyLine& pl = polyline();
    const int n = pl.getSegmentCount();
    std::vector<bool> bits(n, false);
    std::vector<Na3DSegment> pieces;
    for (int i = 0; i < n; ++i) {
        Na3DSegment s;
        pl.getSegmentGeometry(s, i);
        const std::vector<Na3DPoint> crossings = naCutCrossings(s, cutPath);
        if (crossings.empty()) continue;
        bits[i] = true;
        Na3DPoint previous = s.getPoint0();
        // The segment's length goes into the comparison as its scale. A crossing that falls on an
        // end point adds no piece without length.
        const double size = (s.getPoint1() - s.getPoint0()).length();
        for (const Na3DPoint& x : crossings) {
            if (naDiffers(previous, x, size)) pieces.emplace_back(previous, x);
            previous = x;
        }
        if (naDiffers(previous, s.getPoint1(), size)) pieces.emplace_back(previous, s.getPoint1());
    }
    // Nothing has been changed up to here, so null leaves the figure as it was.
    if (pieces.empty()) return nullptr;
    auto* composite = new NaCommandComposite;
    // The property record is made first, while m_bits still holds the selection. The erase comes
    // before the add because its bits number the segments as they stand now.
    composite->add(new Na3DVPolyLineCPropCommand(this));
    auto* erase = new NaPLAddErasePartCommand(false, this);
    erase->eraseParts(bits);
    composite->add(erase);
    auto* add = new NaPLAddErasePartCommand(true, this);
    add->addParts(pieces);
    composite->add(add);
    // The old bits would point at the wrong segments after the renumbering.
    m_bits.clear();
    return composite;
}

bool Na3DViewPolyLine::getSelectedParts(std::vector<int>& parts) {
    // A figure selected as a whole does not count as a part selection, even if it has bits set.
    if (isSelected()) return false;
    bool any = false;
    for (int i = 0; i < getPartCount(); ++i)
        if (isSegmentSelected(i)) {
            parts.push_back(i);
            any = true;
        }
    return any;
}

// The pivot is the mean of the points where a selected segment meets an unselected one. In a chain
// of three segments with the middle one selected, it lies halfway between that segment's two ends.
// Open ends are passed over, and without such a point the pivot is left unchanged.
bool Na3DViewPolyLine::getSelectedParts(Na3DPoint& pivot) {
    if (isSelected()) return false;
    writeBitsIntoValues();
    NaPolyLine& pl = polyline();
    Na3DPoint sum;
    int count = 0;
    for (int k = 0; k < pl.getPointCount(); ++k) {
        NaPolyLine::PointTag* p = pl.pointAt(k);
        if (p->segmentCount == 2 && p->firstSegment->value != p->secondSegment->value) {
            sum += *p;
            ++count;
        }
    }
    if (count == 0) return false;
    pivot = sum * (1.0 / count);
    return true;
}

void Na3DViewPolyLine::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    NaPolyLine& pl = polyline();
    for (int k = 0; k < pl.getPointCount(); ++k) out.push_back(vertex(k));
}

Na3DFigure* Na3DViewPolyLine::cloneGeometry() {
    if (!m_geometry) return nullptr;
    auto* copy = new NaPolyLine;
    copy->assign(polyline());
    return copy;
}

NaOpenGLFrame_DrawObject* Na3DViewPolyLine::getDrawObject() {
    return naOwnDrawObject<Na3DVPLDrawObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewPolyLine::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DVPLDrawObject>(this, mode, true);
}

NaCommandBase* Na3DViewPolyLine::makeTransformCommand(const Na3DTMatrix& m) {
    // The command is built before the points move, while the figure still has its old shape.
    auto* command = new NaChangeFigureCommand(this);
    NaPolyLine& pl = polyline();
    for (int k = 0; k < pl.getPointCount(); ++k) {
        Na3DPoint p;
        m.transformPoint(p, vertex(k));
        pl.setPoint(p, k);
    }
    refresh();
    return command;
}

void Na3DViewPolyLine::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                         const std::vector<int>& indices, bool) {
    NaPolyLine& pl = polyline();
    const int count = pl.getPointCount();
    // Offsets and indices are read in pairs up to the end of the shorter list. An index that
    // occurs twice gets both offsets, because the point is read again each time.
    for (size_t i = 0; i < offsets.size() && i < indices.size(); ++i) {
        const int k = indices[i];
        if (k < 0 || k > count) return;
        if (k < count) pl.setPoint(vertex(k) + offsets[i], k);
    }
    refresh();
}

// Undoes moveControlPoints when given the same lists, by subtracting what that method added, apart
// from rounding.
void Na3DViewPolyLine::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                            const std::vector<int>& indices) {
    NaPolyLine& pl = polyline();
    const int count = pl.getPointCount();
    for (size_t i = 0; i < offsets.size() && i < indices.size(); ++i) {
        const int k = indices[i];
        if (k < 0 || k > count) return;
        if (k < count) pl.setPoint(vertex(k) - offsets[i], k);
    }
    refresh();
}

// The position in the list is the point index that moveControlPoints and restoreControlPoints
// take. The pointers lead into the polyline itself, so they hold only as long as its points do.
std::vector<Na3DPoint*> Na3DViewPolyLine::controlPoints() {
    NaPolyLine& pl = polyline();
    std::vector<Na3DPoint*> points;
    for (int k = 0; k < pl.getPointCount(); ++k) points.push_back(pl.getPointTag(k));
    return points;
}

void Na3DViewPolyLine::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                            std::vector<int>& indices, NaPointTransfer& rule) {
    naMoveByRule(controlPoints(), offsets, indices, rule);
    // The rule works on the points through their pointers, past setPoint, so the box and the
    // open-point index are brought up to date here.
    refresh();
}

Na3DViewFigureBase* Na3DViewPolyLine::clone() {
    auto* c = new Na3DViewPolyLine(polyline(), m_material);
    copyBaseTo(c);
    c->m_bits = m_bits;
    c->m_radius = m_radius;
    return c;
}

void Na3DViewPolyLine::assign(Na3DViewFigureBase* other) {
    assignBaseKeepingDrawObject(other);
    if (auto* p = dynamic_cast<Na3DViewPolyLine*>(other)) {
        m_bits = p->m_bits;
        m_drawVertices = p->m_drawVertices;
        m_radius = p->m_radius;
    }
    // Ends any change that was in progress, so that refresh works again on the state just taken
    // over.
    m_changing = false;
}

// Swaps start and end of every segment, which reverses the direction but moves no point and keeps
// the order of the segments, so the selection bits stay valid.
void Na3DViewPolyLine::turnOver() {
    NaPolyLine& pl = polyline();
    for (NaPolyLine::SegmentTag* s : pl.segmentList()) std::swap(s->start, s->end);
}

int Na3DViewPolyLine::getPartCount() {
    return m_geometry ? polyline().getSegmentCount() : 0;
}

// The estimate adds the segments as lines to a fixed share for the figure, and counts the points
// just when vertices are drawn.
std::uint64_t Na3DViewPolyLine::getDrawingWork() {
    if (!m_geometry) return naDrawingWork(1, kNaWorkPerUnlitFigure);
    const double points = drawsVertices() ? polyline().getPointCount() : 0;
    return naDrawingWork(kNaWorkPerUnlitFigure + polyline().getSegmentCount() * kNaWorkPerLine +
                             points * kNaWorkPerStripPoint,
                         1.0);
}

void Na3DViewPolyLine::getPartPoints(int element, std::vector<Na3DPoint>& out) {
    Na3DSegment s;
    if (!polyline().getSegmentGeometry(s, element)) return;
    out.push_back(s.getPoint0());
    out.push_back(s.getPoint1());
}

NaCommandBase* Na3DViewPolyLine::deleteSelectedParts(CTalvixDoc*) {
    return deleteSelectedParts();
}

NaCommandComposite* Na3DViewPolyLine::deleteSelectedParts() {
    const int n = getPartCount();
    // Deleting nothing or everything is refused with null; the latter would leave a figure without
    // segments.
    if (!hasPartSelection() || n == 0 || areAllPartsSelected()) return nullptr;
    auto* composite = new NaCommandComposite;
    composite->add(new Na3DVPolyLineCPropCommand(this));
    auto* erase = new NaPLAddErasePartCommand(false, this);
    // hasPartSelection has shown that there are at least n bits, so this range is valid; surplus
    // bits are cut off.
    std::vector<bool> bits(m_bits.begin(), m_bits.begin() + n);
    erase->eraseParts(bits);
    composite->add(erase);
    m_bits.clear();
    return composite;
}

// Moves the selected segments into a new figure with the same display attributes and material, and
// puts that figure into this one's group. newFigure stays null whenever null is returned.
NaCommandComposite* Na3DViewPolyLine::detachSelectedParts(Na3DViewPolyLine*& newFigure) {
    newFigure = nullptr;
    const int n = getPartCount();
    if (!hasPartSelection() || n == 0 || areAllPartsSelected()) return nullptr;
    auto* composite = new NaCommandComposite;
    composite->add(new Na3DVPolyLineCPropCommand(this));
    NaPolyLine* detached = nullptr;
    std::vector<bool> bits(m_bits.begin(), m_bits.begin() + n);
    NaPLAddErasePartCommand* erase = naDetachParts(detached, bits, this);
    // If the split fails, the composite with its property record is discarded and the selection is
    // kept.
    if (!erase) {
        delete composite;
        return nullptr;
    }
    composite->add(erase);
    auto* f = new Na3DViewPolyLine;
    f->copyDisplayAttributes(this);
    f->setMaterial(m_material);
    // The detached polyline is handed over as it is, not copied, and becomes the new figure's
    // geometry.
    f->setGeometry(detached);
    naAddToGroupWithBoneData(m_group, f);
    newFigure = f;
    m_bits.clear();
    return composite;
}

// ---- drawing ----

int Na3DVPLDrawObject::getElementCount() {
    // One element per segment, so the index in drawElement is a segment number.
    return m_figure->getPartCount();
}

void Na3DVPLDrawObject::drawElement(int*, int index, bool, bool selected, bool secondPass,
                                    NaOpenGLFrame* frame) {
    if (secondPass) return;
    NaPolyLine& pl = m_figure->polyline();
    Na3DSegment s;
    if (!pl.getSegmentGeometry(s, index)) return;
    uint32_t colour = selected ? frame->m_selectionColor : naDiffuseOf(m_figure->getMaterial());
    // The colour of a selected segment takes precedence over that of a selected figure, which in
    // turn replaces the material's colour.
    if (frame->m_showSelection && m_figure->isSegmentSelected(index))
        colour = frame->m_partSelectionColor;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(colour);
    const Na3DPoint &a = s.getPoint0(), &b = s.getPoint1();
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
    // The arrowhead sits at the segment's end and points from start to end, so turnOver reverses
    // it.
    if (frame->m_drawFigureDirection) naDrawArrowhead(b, b - a, 0.025 * frame->getViewHalfSize());
    // The points belong to the whole polyline, so they are drawn once, together with the last
    // segment: with 5 segments, at index 4.
    if (m_figure->drawsVertices() && index == pl.getSegmentCount() - 1) {
        GLfloat before = 1;
        glGetFloatv(GL_POINT_SIZE, &before);
        frame->setPointSize(4);
        glBegin(GL_POINTS);
        for (int k = 0; k < pl.getPointCount(); ++k) {
            const Na3DPoint* p = pl.getPointTag(k);
            glVertex3d(p->x, p->y, p->z);
        }
        glEnd();
        frame->setPointSize(static_cast<float>(static_cast<int>(before)));
    }
    glEnable(GL_LIGHTING);
}

// ---- property record ----

Na3DVPolyLineCPropCommand::Na3DVPolyLineCPropCommand(Na3DViewPolyLine* figure)
    : m_selected(figure->isSelected()),
      m_drawVertices(figure->drawsVertices()),
      m_radius(figure->getRadius()),
      m_bits(figure->selectionBits()),
      m_material(figure->getMaterial()),
      m_shown(figure->m_shown),
      m_figure(figure) {}

// Exchanges the stored state with the figure's. The first call restores the old state and keeps
// the newer one, so the next call brings that back: the same method serves undo and redo.
bool Na3DVPolyLineCPropCommand::doUndo() {
    Na3DViewPolyLine* f = m_figure;
    const bool selected = f->isSelected();
    f->setSelected(m_selected);
    m_selected = selected;
    const bool draw = f->drawsVertices();
    f->setDrawVertices(m_drawVertices);
    m_drawVertices = draw;
    const float radius = f->getRadius();
    f->setRadius(m_radius);
    m_radius = radius;
    // The figure's bits are copied before they are overwritten, then swapped into the record.
    std::vector<bool> bits = f->selectionBits();
    f->setSelectionBits(m_bits);
    m_bits.swap(bits);
    m_material = f->setMaterial(m_material);
    std::swap(f->m_shown, m_shown);
    return true;
}

// ---- corner rounding and chamfering ----

#include "foundation/NaLinePlane.h"

bool Na3DViewPolyLine::roundCorners(double radius, int divisions) {
    // Needs a selection, of the whole figure or of some segments. A radius of 0 is accepted, but
    // there must be at least one division, since the arc angle is divided by it.
    if (radius < 0 || divisions <= 0 || (!isSelected() && !hasPartSelection())) return false;
    return rebuildCorners(radius, divisions, true);
}

bool Na3DViewPolyLine::chamferCorners(double length) {
    if (length < 0 || (!isSelected() && !hasPartSelection())) return false;
    // A chamfer is a single straight piece; the division count plays no part in it.
    return rebuildCorners(length, 1, false);
}

namespace {
// v (made of unit directions) at the given length; (0, 0, 0) where the directions it was made
// of run in one line (runsStraight).
Na3DPoint scaledTo(const Na3DPoint& v, double length) {
    return naWithLength(v, length, 1.0);
}

// The sides of a corner, as unit directions, run in one line to rounding: the corner takes the
// straight run of collinear sides. A corner that turns, however little, is rounded by its arc;
// one turning by less than two lines can be crossed at (areSegmentsParallel) keeps its point, as
// its arc would be shorter than rounding.
bool runsStraight(const Na3DPoint& uHat, const Na3DPoint& vHat) {
    // For unit directions the length of the cross product is the sine of the angle between them.
    // It is also zero for sides that run back on themselves.
    return crossProduct(uHat, vHat).length() < 1e-12;
}

// The foot of z on the line through a and b (where the plane through z at right angles to a->b
// meets it), along the unit direction so that short segments have their feet too; a without a
// direction.
Na3DPoint footOn(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& z) {
    const Na3DPoint u = naDirection(b - a, 0.0);
    // The foot may lie outside the stretch from a to b: with a at 0 and b at 2 on the x axis, z =
    // (5, 3, 0) gives (5, 0, 0).
    return a + u * dotProduct(z - a, u);
}
}  // namespace

// Builds a new polyline segment by segment. Each marked segment emits the corner at its start and
// is shortened at its end, where the next segment will emit its own corner, so no corner is made
// twice. A corner is changed when both of its segments are marked. No undo record is made here.
bool Na3DViewPolyLine::rebuildCorners(double size, int divisions, bool round) {
    NaPolyLine& pl = polyline();
    const bool whole = isSelected();
    // The mark is 3 for a segment selected by itself, 1 for one included because the whole figure
    // is selected, and 0 for one to leave alone. The marks must be written before m_bits is
    // cleared.
    for (int i = 0; i < pl.getSegmentCount(); ++i)
        pl.setValue(isSegmentSelected(i) ? 3 : (whole ? 1 : 0), i);
    m_bits.clear();
    auto* result = new NaPolyLine;
    auto add = [&](const Na3DPoint& a, const Na3DPoint& b, bool bit) {
        // A bit is added just when the polyline accepts the segment, which keeps bits and segments
        // in step.
        if (result->addSegment(Na3DSegment(a, b), 0)) m_bits.push_back(bit);
    };
    const double r = size;
    const int n = divisions;
    for (int i = 0; i < pl.getSegmentCount(); ++i) {
        const NaPolyLine::SegmentIterator it = pl.getSegmentIterator(i);
        const Na3DPoint S = *it.tag->start, E = *it.tag->end;
        const char v = it.tag->value;
        if (v == 0) {
            add(S, E, false);
            continue;
        }
        // Segments selected one by one stay selected in the result; under a whole selection the
        // bits stay false.
        const bool bit = v > 1;
        const Na3DPoint c = E - S;
        // Directions of segments however short: a polyline holds no segment without length.
        const Na3DPoint cHat = naDirection(c, 0.0);
        // o and m are the new start and end of this segment; they stay at the old ends where no
        // corner is changed.
        Na3DPoint o = S, m = E;
        std::vector<Na3DSegment> corner;
        NaPolyLine::SegmentIterator before, after;
        // P is the start of the neighbour, so the neighbour is taken to run into S, as the one at
        // the other end is taken to run away from E.
        if (pl.getNeighbourSegment(before, it, 0) && before.tag->value != 0) {
            const Na3DPoint P = *before.tag->start;
            const Na3DPoint p = S - P;
            const Na3DPoint pHat = naDirection(p, 0.0);
            if (!round) {
                // The cut takes r from both sides. With P = (0, 0, 0), S = (10, 0, 0), E = (10,
                // 10, 0) and r = 2, it runs from (8, 0, 0) to (10, 2, 0).
                o = S + cHat * r;
                corner.emplace_back(S - pHat * r, o);
            } else {
                // The corner's plane and its straightness come from the unit directions, so that
                // a corner between short segments is rounded as one between long ones.
                const Na3DPoint N = crossProduct(cHat, pHat);
                if (runsStraight(cHat, pHat)) {
                    // Collinear: a straight run in as many pieces.
                    Na3DPoint last = S - pHat * r;
                    for (int k = 1; k <= n; ++k) {
                        const Na3DPoint q = S + cHat * (k * 2 * r / n);
                        corner.emplace_back(last, q);
                        last = q;
                    }
                    // This is where the last piece of the run ended, so the segment continues from
                    // there without a gap.
                    o = S + cHat * (2 * r);
                } else {
                    // g and h shift the two sides by the radius towards the inside of the corner;
                    // the shifted lines cross at the arc's centre. With P = (0, 0, 0), S = (10, 0,
                    // 0), E = (10, 10, 0) and r = 2, the centre is (8, 2, 0) and the arc touches
                    // the sides at (8, 0, 0) and (10, 2, 0).
                    const Na3DPoint g = scaledTo(crossProduct(pHat, N), r);
                    const Na3DPoint h = scaledTo(crossProduct(cHat, N), r);
                    Na3DPoint Z;
                    if (intersectLines(Z, Na3DSegment(P + g, S + g), Na3DSegment(S + h, E + h))) {
                        const Na3DPoint T1 = footOn(P, S, Z);
                        const Na3DPoint T2 = footOn(S, E, Z);
                        const Na3DPoint t1 = T1 - Z, t2 = T2 - Z;
                        double phi = 0;
                        if (getAngleBetween(phi, t1, t2)) {
                            // Gives the angle the sign that makes a turn about N lead from t1 to
                            // t2 and not away from it.
                            if (dotProduct(crossProduct(t1, t2), N) < 0) phi = -phi;
                            Na3DTMatrix M;
                            setRotateAxisMatrix(M, phi / n, naDirection(N, 1.0));
                            // w is the radius vector, turned by phi / n at each step; the chords
                            // between successive positions form the arc. A right angle in 3
                            // divisions gives steps of 30 degrees.
                            Na3DPoint w = t1;
                            for (int k = 1; k <= n; ++k) {
                                Na3DHVector in, out;
                                in.set(w.x, w.y, w.z, 1);
                                M.transformVector(out, in);
                                const Na3DPoint next(out.x, out.y, out.z);
                                corner.emplace_back(Z + w, Z + next);
                                w = next;
                            }
                        }
                        o = T2;
                    }
                }
            }
        }
        // Repeats the calculation of the start for the corner at E, seen from the other side, so
        // that this segment ends where the next one's corner pieces begin.
        if (pl.getNeighbourSegment(after, it, 1) && after.tag->value != 0) {
            const Na3DPoint F = *after.tag->end;
            if (!round) {
                m = E - cHat * r;
            } else {
                const Na3DPoint dHat = naDirection(F - E, 0.0);
                const Na3DPoint N2 = crossProduct(dHat, cHat);
                if (runsStraight(dHat, cHat)) {
                    // Matches the start of the straight run that the next segment lays from r
                    // before this corner.
                    m = E - cHat * r;
                } else {
                    const Na3DPoint q = scaledTo(crossProduct(dHat, N2), r);
                    const Na3DPoint h2 = scaledTo(crossProduct(cHat, N2), r);
                    Na3DPoint Z;
                    if (intersectLines(Z, Na3DSegment(E + q, F + q), Na3DSegment(S + h2, E + h2)))
                        m = footOn(S, E, Z);
                }
            }
        }
        // The corner goes in ahead of its segment, which keeps the pieces in the order of the
        // line, and it takes over that segment's selection bit.
        for (const Na3DSegment& s : corner) add(s.getPoint0(), s.getPoint1(), bit);
        add(o, m, bit);
    }
    // m_bits has already been filled for the new polyline, so the two fit together from here on;
    // pl still refers to the old one.
    setGeometry(result);
    rebindToBone();
    return true;
}
