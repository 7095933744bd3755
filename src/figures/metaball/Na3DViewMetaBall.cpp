/*
 * Keeps a ball's centre and field radius twice: as the figure's own copies and in the
 * NaMetaBallFigure held by m_geometry. The setters write both, toFactor and fromFactor carry the
 * values one way or the other, and shapeState reads the factor while setShapeState goes through
 * the setters. applyMatrix changes only the radius copy, so the factor keeps its old radius until
 * the copy is pushed.
 */
#include "figures/metaball/Na3DViewMetaBall.h"

#include <algorithm>
#include <cmath>

#include "figures/metaball/Na3DVMetaDrawObjects.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaMetaBallFigure.h"

NaMetaBallFigure* Na3DViewMetaBall::ballFactor() const {
    // Null when m_geometry is null or holds another kind of factor, so the callers here test the
    // result before using it.
    return dynamic_cast<NaMetaBallFigure*>(m_geometry);
}

Na3DVImplicitFactorBase* Na3DViewMetaBall::factorBase() const {
    return ballFactor();
}

Na3DFigure* Na3DViewMetaBall::cloneGeometry() {
    return ballFactor() ? new NaMetaBallFigure(*ballFactor()) : nullptr;
}

void Na3DViewMetaBall::setCenter(const Na3DPoint& p) {
    m_centre = p;
    if (NaMetaBallFigure* f = ballFactor()) f->setCentre(p);
}

void Na3DViewMetaBall::setRadius(double r) {
    m_radius = r;
    if (NaMetaBallFigure* f = ballFactor()) f->setRadius(r);
    rescaleWarp();
}

void Na3DViewMetaBall::toFactor() {
    setCenter(m_centre);
    setRadius(m_radius);
}

void Na3DViewMetaBall::fromFactor() {
    if (NaMetaBallFigure* f = ballFactor()) {
        m_centre = f->getCentrePoint();
        m_radius = f->getRadius();
    }
}

void Na3DViewMetaBall::warpExtent(float& ex, float& ey, float& ez) const {
    ex = ey = ez = static_cast<float>(2 * halfValueRadius() * m_radius);
}

NaOpenGLFrame_DrawObject* Na3DViewMetaBall::newDrawObject() {
    return new Na3DVMetaBallDrawObject(this);
}

void Na3DViewMetaBall::applyMatrix(const Na3DTMatrix& m, bool commandRule) {
    // A sphere keeps one radius: under a non-uniform scale it picks one axis image.
    const double r = m_radius;
    Na3DHVector x, y, z;
    m.getXAxis(x, r);
    m.getYAxis(y, r);
    m.getZAxis(z, r);
    const double lx = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    const double ly = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
    const double lz = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    if (!commandRule) {
        // Takes the smaller of lx and the larger of ly and lz: lengths 6, 3, 5 give 5, while 2, 3,
        // 5 give 2.
        const double other = std::max(ly, lz);
        m_radius = lx < other ? lx : other;
        return;
    }
    // The axis whose length strays furthest from the factor's radius wins: from 10, lengths 10,
    // 20, 10 give 20. Both tests are strict, so a tie goes to the later axis.
    const double was = ballFactor() ? ballFactor()->getRadius() : r;
    const double dx = std::fabs(lx - was), dy = std::fabs(ly - was), dz = std::fabs(lz - was);
    if (dx > dy && dx > dz)
        m_radius = lx;
    else if (dy > dz)
        m_radius = ly;
    else
        m_radius = lz;
}

Na3DViewMetaBall::ShapeState Na3DViewMetaBall::shapeState() const {
    ShapeState s;
    // With no factor the state keeps radius 0; the figure's own copies are not consulted.
    if (const NaMetaBallFigure* f = ballFactor()) {
        s.centre = f->getCentrePoint();
        s.radius = f->getRadius();
    }
    return s;
}

void Na3DViewMetaBall::setShapeState(const ShapeState& s) {
    setCenter(s.centre);
    setRadius(s.radius);
}

NaCommandBase* Na3DViewMetaBall::newPropertyCommand() {
    return new Na3DVMetaBallCPropCommand(m_document, this);
}
