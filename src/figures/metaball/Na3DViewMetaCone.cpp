#include "figures/metaball/Na3DViewMetaCone.h"

#include <algorithm>
#include <cmath>

#include "figures/metaball/Na3DVMetaDrawObjects.h"
#include "implicit/NaMetaConeFigure.h"
#include "implicit/NaMetaCylinderFigure.h"

// ---- shared ---------------------------------------------------------------------------------

void Na3DViewMetaAxialFigure::setParameters(double radius, double height, double roundness,
                                            double tx, double ty, double tz,
                                            const Na3DPoint& centre) {
    setFactorShape(radius, height, roundness, tx, ty, tz, centre);
    m_radius = radius;
    m_height = height;
    m_roundness = roundness;
    m_tilt[0] = tx;
    m_tilt[1] = ty;
    m_tilt[2] = tz;
    m_centre = centre;
}

void Na3DViewMetaAxialFigure::toFactor() {
    setFactorShape(m_radius, m_height, m_roundness, m_tilt[0], m_tilt[1], m_tilt[2], m_centre);
}

void Na3DViewMetaAxialFigure::warpExtent(float& ex, float& ey, float& ez) const {
    const double a = 2 * (1 - halfValueRadius()) * m_roundness;
    ex = ey = static_cast<float>(2 * m_radius - a);
    ez = static_cast<float>(m_height - a);
}

void Na3DViewMetaAxialFigure::applyMatrix(const Na3DTMatrix& m, bool commandRule) {
    const double h = halfValueRadius();
    const Na3DTMatrix n = m * frame();
    if (!commandRule) {
        // The round cross-section keeps the smaller of its two axis images.
        const double a = (1 - h) * factorRoundness();
        const double lx = imageLength(n, 0, m_radius - a), ly = imageLength(n, 1, m_radius - a);
        const double lz = imageLength(n, 2, (m_height - 2 * a) / 2);
        m_radius = std::min(lx, ly) + a;
        m_height = 2 * lz + 2 * a;
    } else {
        // The cross-section follows the axis image that differs more from it (Y on a tie).
        const double s = (1 - h) * m_roundness;
        const double radial = m_radius - s;
        const double lx = imageLength(n, 0, radial), ly = imageLength(n, 1, radial);
        const double lz = imageLength(n, 2, m_height / 2 - s);
        m_radius = (std::fabs(lx - radial) > std::fabs(ly - radial) ? lx : ly) + s;
        m_height = 2 * (lz + s);
    }
    tiltFrom(n);
}

// ---- cone -----------------------------------------------------------------------------------

NaMetaConeFigure* Na3DViewMetaCone::coneFactor() const {
    return dynamic_cast<NaMetaConeFigure*>(m_geometry);
}

Na3DVImplicitFactorBase* Na3DViewMetaCone::factorBase() const {
    return coneFactor();
}

Na3DFigure* Na3DViewMetaCone::cloneGeometry() {
    return coneFactor() ? new NaMetaConeFigure(*coneFactor()) : nullptr;
}

void Na3DViewMetaCone::setFactorShape(double radius, double height, double roundness, double tx,
                                      double ty, double tz, const Na3DPoint& centre) {
    if (NaMetaConeFigure* f = coneFactor())
        f->setShape(radius, height, roundness, tx, ty, tz, centre);
}

double Na3DViewMetaCone::factorRoundness() const {
    return coneFactor() ? coneFactor()->getRoundness() : m_roundness;
}

void Na3DViewMetaCone::fromFactor() {
    NaMetaConeFigure* f = coneFactor();
    if (!f) return;
    m_radius = f->getRadius();
    m_height = f->getHeight();
    m_roundness = f->getRoundness();
    f->getAngles(m_tilt[0], m_tilt[1], m_tilt[2]);
    m_centre = f->getCentrePoint();
}

NaOpenGLFrame_DrawObject* Na3DViewMetaCone::newDrawObject() {
    return new Na3DVMetaConeDrawObject(this);
}

Na3DViewMetaCone::ShapeState Na3DViewMetaCone::shapeState() const {
    ShapeState s;
    if (const NaMetaConeFigure* f = coneFactor()) {
        s.centre = f->getCentrePoint();
        s.radius = f->getRadius();
        s.height = f->getHeight();
        s.roundness = f->getRoundness();
        f->getAngles(s.tilt[0], s.tilt[1], s.tilt[2]);
    }
    return s;
}

void Na3DViewMetaCone::setShapeState(const ShapeState& s) {
    setParameters(s.radius, s.height, s.roundness, s.tilt[0], s.tilt[1], s.tilt[2], s.centre);
}

NaCommandBase* Na3DViewMetaCone::newPropertyCommand() {
    return new Na3DVMetaConeCPropCommand(m_document, this);
}

// ---- cylinder -------------------------------------------------------------------------------

NaMetaCylinderFigure* Na3DViewMetaCylinder::cylinderFactor() const {
    return dynamic_cast<NaMetaCylinderFigure*>(m_geometry);
}

Na3DVImplicitFactorBase* Na3DViewMetaCylinder::factorBase() const {
    return cylinderFactor();
}

Na3DFigure* Na3DViewMetaCylinder::cloneGeometry() {
    return cylinderFactor() ? new NaMetaCylinderFigure(*cylinderFactor()) : nullptr;
}

void Na3DViewMetaCylinder::setFactorShape(double radius, double height, double roundness, double tx,
                                          double ty, double tz, const Na3DPoint& centre) {
    if (NaMetaCylinderFigure* f = cylinderFactor())
        f->setShape(radius, height, roundness, tx, ty, tz, centre);
}

double Na3DViewMetaCylinder::factorRoundness() const {
    return cylinderFactor() ? cylinderFactor()->getRoundness() : m_roundness;
}

void Na3DViewMetaCylinder::fromFactor() {
    NaMetaCylinderFigure* f = cylinderFactor();
    if (!f) return;
    m_radius = f->getRadius();
    m_height = f->getHeight();
    m_roundness = f->getRoundness();
    f->getAngles(m_tilt[0], m_tilt[1], m_tilt[2]);
    m_centre = f->getCentrePoint();
}

NaOpenGLFrame_DrawObject* Na3DViewMetaCylinder::newDrawObject() {
    return new Na3DVMetaCylinderDrawObject(this);
}

Na3DViewMetaCylinder::ShapeState Na3DViewMetaCylinder::shapeState() const {
    ShapeState s;
    if (const NaMetaCylinderFigure* f = cylinderFactor()) {
        s.centre = f->getCentrePoint();
        s.radius = f->getRadius();
        s.height = f->getHeight();
        s.roundness = f->getRoundness();
        f->getAngles(s.tilt[0], s.tilt[1], s.tilt[2]);
        s.topClosed = f->m_topClosed;
        s.bottomClosed = f->m_bottomClosed;
    }
    return s;
}

void Na3DViewMetaCylinder::setShapeState(const ShapeState& s) {
    if (NaMetaCylinderFigure* f = cylinderFactor()) {
        f->m_topClosed = s.topClosed;
        f->m_bottomClosed = s.bottomClosed;
    }
    setParameters(s.radius, s.height, s.roundness, s.tilt[0], s.tilt[1], s.tilt[2], s.centre);
}

NaCommandBase* Na3DViewMetaCylinder::newPropertyCommand() {
    return new Na3DVMetaCylinderCPropCommand(m_document, this);
}
