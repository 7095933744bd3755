/*
 * Ties the box figure's copies of size, rounding, tilt and centre to the NaMetaBoxFigure in
 * m_geometry, and gives the pyramid its own clone, command and outline. setParameters writes both
 * sides, while toFactor and fromFactor copy one way. applyMatrix works on the size and tilt copies
 * alone, so the factor sees the result only once the copies are pushed.
 */
#include "figures/metaball/Na3DViewMetaBox.h"

#include "figures/metaball/Na3DVMetaDrawObjects.h"
#include "implicit/NaMetaBoxFigure.h"

NaMetaBoxFigure* Na3DViewMetaBox::boxFactor() const {
    return dynamic_cast<NaMetaBoxFigure*>(m_geometry);
}

Na3DVImplicitFactorBase* Na3DViewMetaBox::factorBase() const {
    return boxFactor();
}

Na3DFigure* Na3DViewMetaBox::cloneGeometry() {
    return boxFactor() ? new NaMetaBoxFigure(*boxFactor()) : nullptr;
}

void Na3DViewMetaBox::setParameters(double sx, double sy, double sz, double r, double tx, double ty,
                                    double tz, const Na3DPoint& centre) {
    if (NaMetaBoxFigure* f = boxFactor()) f->setShape(sx, sy, sz, r, tx, ty, tz, centre);
    m_size[0] = sx;
    m_size[1] = sy;
    m_size[2] = sz;
    m_roundness = r;
    m_tilt[0] = tx;
    m_tilt[1] = ty;
    m_tilt[2] = tz;
    m_centre = centre;
}

void Na3DViewMetaBox::toFactor() {
    if (NaMetaBoxFigure* f = boxFactor())
        f->setShape(m_size[0], m_size[1], m_size[2], m_roundness, m_tilt[0], m_tilt[1], m_tilt[2],
                    m_centre);
}

void Na3DViewMetaBox::fromFactor() {
    NaMetaBoxFigure* f = boxFactor();
    // Without a box factor the copies stay as they are.
    if (!f) return;
    m_size[0] = f->getSizeX();
    m_size[1] = f->getSizeY();
    m_size[2] = f->getSizeZ();
    m_roundness = f->getRoundness();
    f->getAngles(m_tilt[0], m_tilt[1], m_tilt[2]);
    m_centre = f->getCentrePoint();
}

void Na3DViewMetaBox::warpExtent(float& ex, float& ey, float& ez) const {
    // The visible surface lies (1 - h) * rounding inside each face, h being halfValueRadius(), so
    // a full size loses twice that. If h were 0.5, size 10 with rounding 2 would give a = 2 and an
    // extent of 8.
    const double a = 2 * (1 - halfValueRadius()) * m_roundness;
    ex = static_cast<float>(m_size[0] - a);
    ey = static_cast<float>(m_size[1] - a);
    ez = static_cast<float>(m_size[2] - a);
}

NaOpenGLFrame_DrawObject* Na3DViewMetaBox::newDrawObject() {
    return new Na3DVMetaBoxDrawObject(this);
}

void Na3DViewMetaBox::applyMatrix(const Na3DTMatrix& m, bool commandRule) {
    // The visible half sizes follow the local axes' images; the rounding stays.
    const double r = commandRule || !boxFactor() ? m_roundness : boxFactor()->getRoundness();
    // The inset comes off before scaling and goes back on unscaled, so only the visible part
    // stretches. With a = 2, doubling an axis of size 10 takes the visible half from 4 to 8 and
    // the size to 18, not 20.
    const double a = 2 * (1 - halfValueRadius()) * r;
    // Built once, before any copy changes, so the three sizes and the tilt all come from the same
    // matrix.
    const Na3DTMatrix n = m * frame();
    for (int axis = 0; axis < 3; ++axis)
        m_size[axis] = 2 * imageLength(n, axis, (m_size[axis] - a) / 2) + a;
    tiltFrom(n);
}

Na3DViewMetaBox::ShapeState Na3DViewMetaBox::shapeState() const {
    ShapeState s;
    // Reads the factor, not the copies; without one the state stays as constructed.
    if (const NaMetaBoxFigure* f = boxFactor()) {
        s.centre = f->getCentrePoint();
        s.size[0] = f->getSizeX();
        s.size[1] = f->getSizeY();
        s.size[2] = f->getSizeZ();
        s.roundness = f->getRoundness();
        f->getAngles(s.tilt[0], s.tilt[1], s.tilt[2]);
    }
    return s;
}

void Na3DViewMetaBox::setShapeState(const ShapeState& s) {
    setParameters(s.size[0], s.size[1], s.size[2], s.roundness, s.tilt[0], s.tilt[1], s.tilt[2],
                  s.centre);
}

NaCommandBase* Na3DViewMetaBox::newPropertyCommand() {
    return new Na3DVMetaBoxCPropCommand(m_document, this);
}

// ---- pyramid --------------------------------------------------------------------------------

Na3DFigure* Na3DViewMetaPyramid::cloneGeometry() {
    // Casts to the pyramid factor directly instead of using boxFactor(), so the copy is a
    // NaMetaPyramidFigure and not a plain box; any other geometry gives null.
    auto* f = dynamic_cast<NaMetaPyramidFigure*>(m_geometry);
    return f ? new NaMetaPyramidFigure(*f) : nullptr;
}

NaCommandBase* Na3DViewMetaPyramid::newPropertyCommand() {
    return new Na3DVMetaPyramidCPropCommand(m_document, this);
}

NaOpenGLFrame_DrawObject* Na3DViewMetaPyramid::newDrawObject() {
    return new Na3DVMetaPyramidDrawObject(this);
}
