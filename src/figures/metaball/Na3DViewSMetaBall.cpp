/*
 * Drives an ellipsoid metaball whose radii, tilt and centre are held both here and in the implicit
 * factor, while the roundness exponents stay in the factor alone. Any push to the factor therefore
 * has to supply the exponents too, either from the caller or read back from the factor. Matrix
 * edits rescale each local radius separately and then derive the new tilt.
 */
#include "figures/metaball/Na3DViewSMetaBall.h"

#include "figures/metaball/Na3DVMetaDrawObjects.h"
#include "implicit/NaSMetaBallFigure.h"

NaSMetaBallFigure* Na3DViewSMetaBall::shapeFactor() const {
    return dynamic_cast<NaSMetaBallFigure*>(m_geometry);
}

Na3DVImplicitFactorBase* Na3DViewSMetaBall::factorBase() const {
    return shapeFactor();
}

Na3DFigure* Na3DViewSMetaBall::cloneGeometry() {
    return shapeFactor() ? new NaSMetaBallFigure(*shapeFactor()) : nullptr;
}

// The casts drop the fraction, so an exponent of 2.9 arrives as 2. Without a factor the exponents
// are lost, while the other values are still stored.
void Na3DViewSMetaBall::setParameters(double rx, double ry, double rz, double ex, double ey,
                                      double ez, double tx, double ty, double tz,
                                      const Na3DPoint& centre) {
    if (NaSMetaBallFigure* f = shapeFactor())
        f->setShape(rx, ry, rz, static_cast<int>(ex), static_cast<int>(ey), static_cast<int>(ez),
                    tx, ty, tz, centre);
    m_radius[0] = rx;
    m_radius[1] = ry;
    m_radius[2] = rz;
    m_tilt[0] = tx;
    m_tilt[1] = ty;
    m_tilt[2] = tz;
    m_centre = centre;
}

void Na3DViewSMetaBall::toFactor() {
    NaSMetaBallFigure* f = shapeFactor();
    if (!f) return;
    // setShape() takes the whole shape at once, so the factor's own exponents are handed back to
    // it to leave them unchanged.
    f->setShape(m_radius[0], m_radius[1], m_radius[2], f->getRoundness(0), f->getRoundness(1),
                f->getRoundness(2), m_tilt[0], m_tilt[1], m_tilt[2], m_centre);
}

void Na3DViewSMetaBall::fromFactor() {
    NaSMetaBallFigure* f = shapeFactor();
    if (!f) return;
    for (int a = 0; a < 3; ++a) m_radius[a] = f->getRadius(a);
    f->getAngles(m_tilt[0], m_tilt[1], m_tilt[2]);
    m_centre = f->getCentrePoint();
}

// These are full visible widths along the local axes: a radius of 4 with h = 0.5 gives 4, twice
// the visible radius of 2.
void Na3DViewSMetaBall::warpExtent(float& ex, float& ey, float& ez) const {
    const double h2 = 2 * halfValueRadius();
    ex = static_cast<float>(h2 * m_radius[0]);
    ey = static_cast<float>(h2 * m_radius[1]);
    ez = static_cast<float>(h2 * m_radius[2]);
}

NaOpenGLFrame_DrawObject* Na3DViewSMetaBall::newDrawObject() {
    return new Na3DVSMetaBallDrawObject(this);
}

// The flag is ignored, so both kinds of matrix edit follow the same rule. Radii 3, 2 and 1 under a
// doubling along local x become 6, 2 and 1.
void Na3DViewSMetaBall::applyMatrix(const Na3DTMatrix& m, bool) {
    const Na3DTMatrix n = m * frame();
    // Since n is fixed before the loop, changing one radius does not affect the image of the next.
    for (int a = 0; a < 3; ++a) m_radius[a] = imageLength(n, a, m_radius[a]);
    tiltFrom(n);
}

// Reading from the factor is what brings the roundness into the state. Without a factor each
// exponent stays at 2 and the radii at 0.
Na3DViewSMetaBall::ShapeState Na3DViewSMetaBall::shapeState() const {
    ShapeState s;
    if (const NaSMetaBallFigure* f = shapeFactor()) {
        s.centre = f->getCentrePoint();
        for (int a = 0; a < 3; ++a) {
            s.radius[a] = f->getRadius(a);
            s.roundness[a] = f->getRoundness(a);
        }
        f->getAngles(s.tilt[0], s.tilt[1], s.tilt[2]);
    }
    return s;
}

void Na3DViewSMetaBall::setShapeState(const ShapeState& s) {
    setParameters(s.radius[0], s.radius[1], s.radius[2], s.roundness[0], s.roundness[1],
                  s.roundness[2], s.tilt[0], s.tilt[1], s.tilt[2], s.centre);
}

NaCommandBase* Na3DViewSMetaBall::newPropertyCommand() {
    return new Na3DVSMetaBallCPropCommand(m_document, this);
}
