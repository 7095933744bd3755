/*
 * Evaluates a cylinder metaball, solid or hollowed out from one or both ends, from the distance to
 * the axis and the local z. updateBounds derives the outer and cavity surfaces from radius, height
 * and roundness; evaluate joins the terms of the outer surfaces by cubes and, if an end is open,
 * adds one for the cavity. The end flags do not enter updateBounds, so changing them needs no
 * recomputation.
 */
#include "implicit/NaMetaCylinderFigure.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "implicit/NaPointWarpBase.h"

NaMetaCylinderFigure::NaMetaCylinderFigure(double weight, double radius, double height,
                                           double roundness, double angleX, double angleY,
                                           double angleZ, double softness, const Na3DPoint& centre,
                                           bool topClosed, bool bottomClosed, unsigned char red,
                                           unsigned char green, unsigned char blue,
                                           Na3DViewFigureBase* owner)
    : NaMetaAxialFactor(radius, height, roundness),
      m_topClosed(topClosed),
      m_bottomClosed(bottomClosed) {
    setCommonValues(weight, softness, red, green, blue, owner);
    setPlacement(angleX, angleY, angleZ, centre);
    m_roundness = std::min({m_roundness, height / 2, radius});
    updateBounds();
}

NaMetaCylinderFigure::NaMetaCylinderFigure(const NaMetaCylinderFigure& other)
    : NaMetaAxialFactor(other) {
    *this = other;
}

NaMetaCylinderFigure& NaMetaCylinderFigure::operator=(const NaMetaCylinderFigure& other) {
    if (this == &other) return *this;
    copyAxial(other);
    m_topClosed = other.m_topClosed;
    m_bottomClosed = other.m_bottomClosed;
    updateBounds();
    return *this;
}

void NaMetaCylinderFigure::updateBounds() {
    buildPlacement();
    // The rim radius is divided by; a roundness reached by direct edits is kept at the smallest
    // length of the cylinder's size or more so that the field stays finite.
    const double u =
        std::max(m_roundness, smallestLength(std::max(std::fabs(m_radius), std::fabs(m_height))));
    // g is the distance over which a term goes from 0 to 1. R = 3 and u = 1 give g about 0.454, A
    // = 2.454 and C = 1.546, so an open cylinder's wall is 2 g thick with its middle at R - u = 2.
    const double g = kHalfValueRadius * u;
    m_rimScale = 1.0 / g;
    m_surfaceHalf = m_height / 2 - u + g;
    m_surfaceRadius = m_radius - u + g;
    m_cavityRadius = m_surfaceRadius - 2 * g;
    m_cavityHalf = m_surfaceHalf - g;
    updateBox(false);
}

double NaMetaCylinderFigure::evaluate(double x, double y, double z) const {
    float lx, ly, lz;
    localPoint(x, y, z, lx, ly, lz);
    const float rho = std::sqrt(lx * lx + ly * ly);
    const double k = m_rimScale;
    double s1 = 0.0;
    bool outer = false;
    auto add = [](double t, double& sum, bool& used) {
        if (t >= 0) {
            sum += t * t * t;
            used = true;
        }
    };
    add(1 - (m_surfaceRadius - rho) * k, s1, outer);
    add(1 - (m_surfaceHalf - lz) * k, s1, outer);
    add(1 - (m_surfaceHalf + lz) * k, s1, outer);
    double n = outer ? std::cbrt(s1) : 0.0;
    if (!(m_topClosed && m_bottomClosed)) {
        double s2 = 0.0;
        bool cavity = false;
        add(1 - (m_cavityRadius - rho) * k, s2, cavity);
        // An open end adds no cavity term, so the hollow runs out through it, while the outer end
        // terms above still limit the wall's height.
        if (m_topClosed) add(1 - (m_cavityHalf - lz) * k, s2, cavity);
        if (m_bottomClosed) add(1 - (m_cavityHalf + lz) * k, s2, cavity);
        const double q = cavity ? std::cbrt(s2) : 0.0;
        // Away from closed ends q is the outer side term plus 2 within the wall, so v is 0 in the
        // wall's middle, 1 at the cavity radius and at most 2 further in. Where v is negative, in
        // the outer half, the outer terms alone decide.
        const double v = 2 - q;
        if (v >= 0) n = std::cbrt(s1 + v * v * v);
    }
    const double u = kHalfValueRadius * n;
    return profileSquared(u * u);
}

bool NaMetaCylinderFigure::getCentre(double& x, double& y, double& z) const {
    // With an open end the middle of the box can lie in the hollow, where the field is weak, so a
    // point in the wall is given instead.
    if (m_topClosed && m_bottomClosed) return Na3DVImplicitFactorBase::getCentre(x, y, z);
    return pointOnLocalCircle(m_radius - m_roundness, x, y, z);
}
