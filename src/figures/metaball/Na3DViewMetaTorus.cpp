/*
 * Keeps a ring-shaped metaball's outer and inner field radii, tilt and centre in step with its
 * implicit factor, and works out how a matrix changes them. Values travel to the factor as one
 * complete shape and come back through its getters. A matrix edit changes only the figure's copies
 * here, under one of two rules chosen by a flag.
 */
#include "figures/metaball/Na3DViewMetaTorus.h"

#include <algorithm>
#include <cmath>

#include "figures/metaball/Na3DVMetaDrawObjects.h"
#include "foundation/NaConstants.h"
#include "implicit/NaMetaTorusFigure.h"

NaMetaTorusFigure* Na3DViewMetaTorus::torusFactor() const {
    return dynamic_cast<NaMetaTorusFigure*>(m_geometry);
}

Na3DVImplicitFactorBase* Na3DViewMetaTorus::factorBase() const {
    return torusFactor();
}

Na3DFigure* Na3DViewMetaTorus::cloneGeometry() {
    return torusFactor() ? new NaMetaTorusFigure(*torusFactor()) : nullptr;
}

void Na3DViewMetaTorus::setParameters(double outer, double inner, double tx, double ty, double tz,
                                      const Na3DPoint& centre) {
    if (NaMetaTorusFigure* f = torusFactor()) f->setShape(outer, inner, tx, ty, tz, centre);
    m_outer = outer;
    m_inner = inner;
    m_tilt[0] = tx;
    m_tilt[1] = ty;
    m_tilt[2] = tz;
    m_centre = centre;
}

void Na3DViewMetaTorus::toFactor() {
    if (NaMetaTorusFigure* f = torusFactor())
        f->setShape(m_outer, m_inner, m_tilt[0], m_tilt[1], m_tilt[2], m_centre);
}

void Na3DViewMetaTorus::fromFactor() {
    NaMetaTorusFigure* f = torusFactor();
    if (!f) return;
    m_outer = f->getOuterRadius();
    m_inner = f->getInnerRadius();
    f->getAngles(m_tilt[0], m_tilt[1], m_tilt[2]);
    m_centre = f->getCentrePoint();
}

// The x and y widths are twice the visible outer radius. With radii 6 and 2 and h = 0.5 they are 8
// + 2 = 10, for a visible outer radius of 5.
void Na3DViewMetaTorus::warpExtent(float& ex, float& ey, float& ez) const {
    const double h = halfValueRadius();
    ex = ey = static_cast<float>((m_outer + m_inner) + h * (m_outer - m_inner));
    ez = static_cast<float>(2 * h * (m_outer - m_inner));
}

NaOpenGLFrame_DrawObject* Na3DViewMetaTorus::newDrawObject() {
    return new Na3DVMetaTorusDrawObject(this);
}

void Na3DViewMetaTorus::applyMatrix(const Na3DTMatrix& m, bool commandRule) {
    const double h = halfValueRadius();
    // Putting the figure's frame under m lets the lengths below be measured along the ring's local
    // axes instead of the world axes.
    const Na3DTMatrix n = m * frame();
    if (!commandRule) {
        // The ring follows the smaller radial image and keeps its proportions.
        const double k = m_outer < NaEpsilon ? 0.0 : m_inner / m_outer;
        // With radii 6 and 2, a scale of 2 along local x and 3 along y gives min(12, 18) = 12 and
        // an inner radius of 4. An outer radius below NaEpsilon is not divided by; the inner one
        // then becomes 0.
        m_outer = std::min(imageLength(n, 0, m_outer), imageLength(n, 1, m_outer));
        m_inner = k * m_outer;
    } else {
        // The ring follows the radial image that differs more from the visible outer radius
        // (Y on a tie); the tube follows the Z image.
        const double ring = (m_outer + m_inner) / 2, t = h * (m_outer - m_inner) / 2;
        const double o = ring + t;
        const double lx = imageLength(n, 0, o), ly = imageLength(n, 1, o);
        // For a visible outer radius of 5 with images 10 and 2.5, the changes are 5 and 2.5, so 10
        // is taken.
        const double outer = std::fabs(lx - o) > std::fabs(ly - o) ? lx : ly;
        // The visible tube's own image is taken off the outer image, so that a uniform scale
        // scales ring and tube alike.
        const double tubeImage = imageLength(n, 2, t);
        // With radii 6 and 2 and h = 0.5, ring is 4, t is 1 and o is 5. A uniform scale of 2 gives
        // outer 10 and tubeImage 2, hence newRing 8, tube 4 and new radii 12 and 4. Dividing by h
        // turns the visible half thickness back into a field one, so h must not be zero.
        const double newRing = outer - tubeImage;
        const double tube = tubeImage / h;
        m_outer = newRing + tube;
        m_inner = newRing - tube;
    }
    tiltFrom(n);
}

// Without a factor the result is the default state with zero radii, not the figure's copies.
Na3DViewMetaTorus::ShapeState Na3DViewMetaTorus::shapeState() const {
    ShapeState s;
    if (const NaMetaTorusFigure* f = torusFactor()) {
        s.centre = f->getCentrePoint();
        s.outer = f->getOuterRadius();
        s.inner = f->getInnerRadius();
        f->getAngles(s.tilt[0], s.tilt[1], s.tilt[2]);
    }
    return s;
}

void Na3DViewMetaTorus::setShapeState(const ShapeState& s) {
    setParameters(s.outer, s.inner, s.tilt[0], s.tilt[1], s.tilt[2], s.centre);
}

NaCommandBase* Na3DViewMetaTorus::newPropertyCommand() {
    return new Na3DVMetaTorusCPropCommand(m_document, this);
}
