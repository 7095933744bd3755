/*
 * Computes the field of a ring from a local point's squared distance to the centre circle,
 * relative to the squared tube radius. The two radii and the placement are the inputs, and
 * updateBounds derives from them everything that evaluate and getCentre read. Each change of shape
 * therefore ends in updateBounds.
 */
#include "implicit/NaMetaTorusFigure.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "implicit/NaPointWarpBase.h"

NaMetaTorusFigure::NaMetaTorusFigure(double weight, double outerRadius, double innerRadius,
                                     double angleX, double angleY, double angleZ, double softness,
                                     const Na3DPoint& centre, unsigned char red,
                                     unsigned char green, unsigned char blue,
                                     Na3DViewFigureBase* owner)
    : m_outer(outerRadius), m_inner(innerRadius) {
    setCommonValues(weight, softness, red, green, blue, owner);
    setPlacement(angleX, angleY, angleZ, centre);
    updateBounds();
}

NaMetaTorusFigure::NaMetaTorusFigure(const NaMetaTorusFigure& other) : NaMetaShapedFactor(other) {
    *this = other;
}

NaMetaTorusFigure& NaMetaTorusFigure::operator=(const NaMetaTorusFigure& other) {
    if (this == &other) return *this;
    copyShaped(other);
    m_outer = other.m_outer;
    m_inner = other.m_inner;
    // Has to follow the radii, because the box and the tube values are computed from them.
    updateBounds();
    return *this;
}

void NaMetaTorusFigure::setShape(double outerRadius, double innerRadius, double angleX,
                                 double angleY, double angleZ, const Na3DPoint& centre) {
    m_outer = outerRadius;
    m_inner = innerRadius;
    setPlacement(angleX, angleY, angleZ, centre);
    updateBounds();
}

void NaMetaTorusFigure::localHalfExtents(double& hx, double& hy, double& hz) const {
    hx = std::fabs(m_outer);
    hy = std::fabs(m_outer);
    // The ring lies flat in local xy, so along z it reaches only as far as the tube radius.
    hz = std::fabs((m_outer - m_inner) / 2);
}

void NaMetaTorusFigure::updateBounds() {
    buildPlacement();
    updateBox(true);
    m_ringRadius = (m_outer + m_inner) / 2;
    const double rt = (m_outer - m_inner) / 2;
    // With radii 10 and 6 the ring radius is 8 and the squared tube radius is 4.
    m_tubeRadiusSquared = rt * rt;
    // A tube thinner than the smallest length of the ring's size has no field.
    const double smallest = smallestLength(m_outer);
    m_noTube = m_tubeRadiusSquared < smallest * smallest;
}

double NaMetaTorusFigure::evaluate(double x, double y, double z) const {
    if (m_noTube) return 0.0;
    float lx, ly, lz;
    localPoint(x, y, z, lx, ly, lz);
    const float rho = std::sqrt(lx * lx + ly * ly);
    // For those radii, local point (9, 0, 0) gives dr = 1 and q = 0.25, while (0, 0, 0) gives dr =
    // -8 and q = 16, outside the tube.
    const double dr = rho - m_ringRadius;
    const double q = (dr * dr + double(lz) * lz) / m_tubeRadiusSquared;
    if (q > 1) return 0.0;
    return profileSquared(q);
}

bool NaMetaTorusFigure::getCentre(double& x, double& y, double& z) const {
    return pointOnLocalCircle(m_ringRadius, x, y, z);
}
