/*
 * Keeps a capsule-shaped metaball in two places: the figure's own end points and radii, and the
 * same values in its implicit factor. Edits to the ends alter the figure's copies inside change()
 * and finish by refreshing the warp extent, while the property setters write copy and factor
 * together. Translations and rotations are first turned into a matrix and then go through
 * transform(), so one routine moves the ends. State for property records is read from the factor
 * and put back through the setters.
 */
#include "figures/metaball/Na3DViewMetaLine.h"

#include <algorithm>

#include "figures/metaball/Na3DVMetaDrawObjects.h"
#include "foundation/Na3DTMatrix.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaMetaLineFigure.h"
#include "view/Na3DVVertexDrawObject.h"

// Gives null when the geometry is absent or of another kind, so callers test the result before
// using it.
NaMetaLineFigure* Na3DViewMetaLine::lineFactor() const {
    return dynamic_cast<NaMetaLineFigure*>(m_geometry);
}

Na3DVImplicitFactorBase* Na3DViewMetaLine::factorBase() const {
    return lineFactor();
}

Na3DFigure* Na3DViewMetaLine::cloneGeometry() {
    return lineFactor() ? new NaMetaLineFigure(*lineFactor()) : nullptr;
}

// Only the segment is sent here. The radii reach the factor through setStartRadius() and
// setEndRadius(), so code that changes a radius copy alone leaves the factor with the old value.
void Na3DViewMetaLine::toFactor() {
    if (NaMetaLineFigure* f = lineFactor()) f->setSegment(segment());
}

void Na3DViewMetaLine::fromFactor() {
    NaMetaLineFigure* f = lineFactor();
    if (!f) return;
    m_start = f->getSegment().getPoint0();
    m_end = f->getSegment().getPoint1();
    m_startRadius = f->m_startRadius;
    m_endRadius = f->m_endRadius;
}

// The smaller radius is scaled by h and the excess over it is added unscaled, so the two visible
// radii differ by as much as the field radii. With h = 0.5 and radii 3 and 2, the start gives 1 +
// 1 = 2 and the end 0 + 1 = 1.
double Na3DViewMetaLine::getVisibleStartRadius() const {
    const double rmin = std::min(m_startRadius, m_endRadius);
    return (m_startRadius - rmin) + halfValueRadius() * rmin;
}

double Na3DViewMetaLine::getVisibleEndRadius() const {
    const double rmin = std::min(m_startRadius, m_endRadius);
    return (m_endRadius - rmin) + halfValueRadius() * rmin;
}

// Yields full widths, not half widths. The points come from the figure's copies and the radii from
// the factor if there is one. With h = 0.5, a start at x = 0 of radius 2 and an end at x = 10 of
// radius 4, x spans -1 to 12 and ex is 13.
void Na3DViewMetaLine::warpExtent(float& ex, float& ey, float& ez) const {
    const NaMetaLineFigure* f = lineFactor();
    const double h = halfValueRadius();
    const double rs = h * (f ? f->m_startRadius : m_startRadius);
    const double re = h * (f ? f->m_endRadius : m_endRadius);
    const double s[3] = {m_start.x, m_start.y, m_start.z}, e[3] = {m_end.x, m_end.y, m_end.z};
    float out[3];
    // Both ends enter the maximum and the minimum, so the order of the ends does not matter and
    // one sphere may enclose the other.
    for (int a = 0; a < 3; ++a)
        out[a] =
            static_cast<float>(std::max(s[a] + rs, e[a] + re) - std::min(s[a] - rs, e[a] - re));
    ex = out[0];
    ey = out[1];
    ez = out[2];
}

void Na3DViewMetaLine::updateWarpExtent() {
    rescaleWarp();
}

NaOpenGLFrame_DrawObject* Na3DViewMetaLine::newDrawObject() {
    return new Na3DVMetaLineDrawObject(this);
}

void Na3DViewMetaLine::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    out.push_back(m_start);
    out.push_back(m_end);
}

// The marker numbers 0 and 1 must stay in step with the indices tested in moveControlPoints() and
// restoreControlPoints().
void Na3DViewMetaLine::appendVertexDrawObjects(NaVertexMarkerList& list, bool) {
    list.push_back(new Na3DVVertexDrawObject(0, this, 0, &m_start));
    list.push_back(new Na3DVVertexDrawObject(0, this, 1, &m_end));
}

void Na3DViewMetaLine::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                         const std::vector<int>& indices, bool) {
    change([&] {
        // The shorter list ends the loop. An index that occurs twice is applied twice: offsets of
        // 1 and 2 for index 0 move the start by 3.
        for (size_t i = 0; i < indices.size() && i < offsets.size(); ++i) {
            if (indices[i] == 0) m_start += offsets[i];
            if (indices[i] == 1) m_end += offsets[i];
        }
        updateWarpExtent();
    });
}

// Subtracts what moveControlPoints() added, so it needs the same two lists; the ends return to
// their places to within rounding.
void Na3DViewMetaLine::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                            const std::vector<int>& indices) {
    change([&] {
        for (size_t i = 0; i < indices.size() && i < offsets.size(); ++i) {
            if (indices[i] == 0) m_start -= offsets[i];
            if (indices[i] == 1) m_end -= offsets[i];
        }
        updateWarpExtent();
    });
}

// A scale in the matrix changes the distance between the ends but leaves the radii alone.
void Na3DViewMetaLine::transform(const Na3DTMatrix& m) {
    change([&] {
        m.transformPoint(m_start, m_start);
        m.transformPoint(m_end, m_end);
        updateWarpExtent();
    });
}

void Na3DViewMetaLine::translate(const Na3DPoint& d) {
    Na3DTMatrix m;
    setTranslateMatrix(m, d.x, d.y, d.z);
    transform(m);
}

void Na3DViewMetaLine::untranslate(const Na3DPoint& d) {
    Na3DTMatrix m;
    setTranslateMatrix(m, -d.x, -d.y, -d.z);
    transform(m);
}

void Na3DViewMetaLine::rotate(double ax, double ay, double az, const Na3DPoint& pivot) {
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    transform(aboutPivot(r, pivot));
}

// Uses the inverse matrix and not negated angles, because undoing successive axis rotations also
// needs their order reversed.
void Na3DViewMetaLine::unrotate(double ax, double ay, double az, const Na3DPoint& pivot) {
    Na3DTMatrix r;
    setInverseRotateXYZMatrix(r, ax, ay, az);
    transform(aboutPivot(r, pivot));
}

NaCommandBase* Na3DViewMetaLine::makeTransformCommand(const Na3DTMatrix& m) {
    // The record is created before the ends change, so that it is built while the old shape is
    // still in place.
    NaCommandBase* command = newPropertyCommand();
    change([&] {
        // The copies may hold a move that the factor has not received, and m must not be added to
        // it. With the factor at x = 0, the copy at 5 and a translation of 5, the result is 5, not
        // 10.
        if (const NaMetaLineFigure* f = lineFactor()) {
            m_start = f->getSegment().getPoint0();
            m_end = f->getSegment().getPoint1();
        }
        m.transformPoint(m_start, m_start);
        m.transformPoint(m_end, m_end);
        updateWarpExtent();
    });
    return command;
}

void Na3DViewMetaLine::setStartPoint(const Na3DPoint& p) {
    m_start = p;
    if (NaMetaLineFigure* f = lineFactor()) f->setSegment(segment());
    updateWarpExtent();
}

void Na3DViewMetaLine::setEndPoint(const Na3DPoint& p) {
    m_end = p;
    if (NaMetaLineFigure* f = lineFactor()) f->setSegment(segment());
    updateWarpExtent();
}

// The factor's radius is a plain field, so its bounds have to be updated by hand. The extent comes
// last because warpExtent() reads the radius from the factor.
void Na3DViewMetaLine::setStartRadius(double r) {
    m_startRadius = r;
    if (NaMetaLineFigure* f = lineFactor()) {
        f->m_startRadius = r;
        f->updateBounds();
    }
    updateWarpExtent();
}

void Na3DViewMetaLine::setEndRadius(double r) {
    m_endRadius = r;
    if (NaMetaLineFigure* f = lineFactor()) {
        f->m_endRadius = r;
        f->updateBounds();
    }
    updateWarpExtent();
}

// Reads the factor and not the copies; without a factor the state keeps its defaults, with zero
// radii.
Na3DViewMetaLine::ShapeState Na3DViewMetaLine::shapeState() const {
    ShapeState s;
    if (const NaMetaLineFigure* f = lineFactor()) {
        s.start = f->getSegment().getPoint0();
        s.end = f->getSegment().getPoint1();
        s.startRadius = f->m_startRadius;
        s.endRadius = f->m_endRadius;
    }
    return s;
}

// Each setter refreshes the extent by itself, so the shape is a mix of old and new values until
// the last call returns.
void Na3DViewMetaLine::setShapeState(const ShapeState& s) {
    setStartRadius(s.startRadius);
    setEndRadius(s.endRadius);
    setStartPoint(s.start);
    setEndPoint(s.end);
}

NaCommandBase* Na3DViewMetaLine::newPropertyCommand() {
    return new Na3DVMetaLineCPropCommand(m_document, this);
}
