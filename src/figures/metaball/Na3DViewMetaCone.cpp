/*
 * Keeps the radius, height, roundness, tilt and centre of cone and cylinder metaballs in step with
 * the factor behind them. setParameters and toFactor push values to the factor, fromFactor pulls
 * them back, and applyMatrix changes only the figure's copies, which change() then hands on.
 * Whatever depends on the factor's type sits in a template that serves both kinds. The cylinder's
 * two end flags live in the factor alone, so its shape state reads and writes them there.
 */
#include "figures/metaball/Na3DViewMetaCone.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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
    // This is how much the field size exceeds the visible size over both sides. With h = 0.5,
    // radius 5, height 10 and roundness 2 it is 2, so the extent is 8 by 8 by 8.
    const double a = 2 * (1 - halfValueRadius()) * m_roundness;
    ex = ey = static_cast<float>(2 * m_radius - a);
    ez = static_cast<float>(m_height - a);
}

void Na3DViewMetaAxialFigure::applyMatrix(const Na3DTMatrix& m, bool commandRule) {
    // Both rules scale the visible size: they take off the margin (1 - h) * roundness, measure the
    // image and add the same margin back, so the roundness itself never scales. With h = 0.5,
    // radius 5, height 10 and roundness 2 the margin is 1; a uniform scale by 2 turns 4 into 8,
    // giving radius 9 and height 18.
    const double h = halfValueRadius();
    const Na3DTMatrix n = m * frame();
    if (!commandRule) {
        // The round cross-section keeps the smaller of its two axis images.
        const double a = (1 - h) * factorRoundness();
        // Uses the factor's roundness where the command rule uses the figure's copy; the two can
        // differ only while the copies have not been handed over.
        const double lx = imageLength(n, 0, m_radius - a), ly = imageLength(n, 1, m_radius - a);
        const double lz = imageLength(n, 2, (m_height - 2 * a) / 2);
        // If a visible radius of 4 has the images 12 and 6, this keeps 6, and a margin of 1 makes
        // the new radius 7.
        m_radius = std::min(lx, ly) + a;
        m_height = 2 * lz + 2 * a;
    } else {
        // The cross-section follows the axis image that differs more from it (Y on a tie).
        const double s = (1 - h) * m_roundness;
        const double radial = m_radius - s;
        const double lx = imageLength(n, 0, radial), ly = imageLength(n, 1, radial);
        const double lz = imageLength(n, 2, m_height / 2 - s);
        // This is not simply the larger image. From a visible radius of 4, images 12 and 6 give
        // 12, but images 2 and 5 give 2, since 2 is further from 4 than 5 is.
        m_radius = (std::fabs(lx - radial) > std::fabs(ly - radial) ? lx : ly) + s;
        m_height = 2 * (lz + s);
    }
    // n already includes the old tilt; passing m alone would lose it.
    tiltFrom(n);
}

// ---- the factor's side ---------------------------------------------------------------------

template <class Factor>
Factor* Na3DViewMetaAxialFigureOf<Factor>::factor() const {
    // Gives null both when there is no geometry and when it is of another type, which is why the
    // callers test the result.
    return dynamic_cast<Factor*>(m_geometry);
}

template <class Factor>
Na3DVImplicitFactorBase* Na3DViewMetaAxialFigureOf<Factor>::factorBase() const {
    return factor();
}

template <class Factor>
Na3DFigure* Na3DViewMetaAxialFigureOf<Factor>::cloneGeometry() {
    return factor() ? new Factor(*factor()) : nullptr;
}

template <class Factor>
void Na3DViewMetaAxialFigureOf<Factor>::setFactorShape(double radius, double height,
                                                       double roundness, double tx, double ty,
                                                       double tz, const Na3DPoint& centre) {
    if (Factor* f = factor()) f->setShape(radius, height, roundness, tx, ty, tz, centre);
}

template <class Factor>
double Na3DViewMetaAxialFigureOf<Factor>::factorRoundness() const {
    return factor() ? factor()->getRoundness() : m_roundness;
}

template <class Factor>
void Na3DViewMetaAxialFigureOf<Factor>::fromFactor() {
    Factor* f = factor();
    // Without a factor the figure's copies stay as they are.
    if (!f) return;
    m_radius = f->getRadius();
    m_height = f->getHeight();
    m_roundness = f->getRoundness();
    f->getAngles(m_tilt[0], m_tilt[1], m_tilt[2]);
    m_centre = f->getCentrePoint();
}

template <class Factor>
NaOpenGLFrame_DrawObject* Na3DViewMetaAxialFigureOf<Factor>::newDrawObject() {
    // The flag is settled at compile time: true for the cone, false for the cylinder.
    return new Na3DVMetaAxialDrawObject(this, std::is_same_v<Factor, NaMetaConeFigure>);
}

template <class Factor>
typename Na3DViewMetaAxialFigureOf<Factor>::ShapeState
Na3DViewMetaAxialFigureOf<Factor>::shapeState() const {
    ShapeState s;
    // Reads the factor and not the copies, so during a deferred change it still returns the shape
    // from before that change.
    if (const Factor* f = factor()) {
        s.centre = f->getCentrePoint();
        s.radius = f->getRadius();
        s.height = f->getHeight();
        s.roundness = f->getRoundness();
        f->getAngles(s.tilt[0], s.tilt[1], s.tilt[2]);
    }
    return s;
}

template <class Factor>
void Na3DViewMetaAxialFigureOf<Factor>::setShapeState(const ShapeState& s) {
    setParameters(s.radius, s.height, s.roundness, s.tilt[0], s.tilt[1], s.tilt[2], s.centre);
}

// The template's members are defined in this source file, so other files can link only against the
// instantiations named here; a further factor type needs its own line.
template class Na3DViewMetaAxialFigureOf<NaMetaConeFigure>;
template class Na3DViewMetaAxialFigureOf<NaMetaCylinderFigure>;

// ---- cone -----------------------------------------------------------------------------------

NaCommandBase* Na3DViewMetaCone::newPropertyCommand() {
    return new Na3DVMetaConeCPropCommand(m_document, this);
}

// ---- cylinder -------------------------------------------------------------------------------

Na3DViewMetaCylinder::ShapeState Na3DViewMetaCylinder::shapeState() const {
    ShapeState s;
    // The cast assigns just the inherited part of s, and the qualified call reaches the base
    // version instead of calling this method again.
    static_cast<Na3DViewMetaAxialFigureOf::ShapeState&>(s) =
        Na3DViewMetaAxialFigureOf::shapeState();
    if (const NaMetaCylinderFigure* f = cylinderFactor()) {
        s.topClosed = f->m_topClosed;
        s.bottomClosed = f->m_bottomClosed;
    }
    return s;
}

void Na3DViewMetaCylinder::setShapeState(const ShapeState& s) {
    // The flags go in first, so the factor already holds them when setShape runs below. The figure
    // has no copies of them, so without a factor they are dropped.
    if (NaMetaCylinderFigure* f = cylinderFactor()) {
        f->m_topClosed = s.topClosed;
        f->m_bottomClosed = s.bottomClosed;
    }
    Na3DViewMetaAxialFigureOf::setShapeState(s);
}

NaCommandBase* Na3DViewMetaCylinder::newPropertyCommand() {
    return new Na3DVMetaCylinderCPropCommand(m_document, this);
}
