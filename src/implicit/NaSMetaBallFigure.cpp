/*
 * Turns a point into the field value of one ellipsoid factor: the base class brings the point into
 * the local axes, the local offsets are divided by the radii, and the profile is taken of the
 * combined squared ratio. Both constructors, the assignment and setShape store their parameters as
 * given and end in updateBounds, which brings radii and exponents into range and refreshes the
 * derived state that evaluate reads.
 */
#include "implicit/NaSMetaBallFigure.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"

NaSMetaBallFigure::NaSMetaBallFigure(double weight, double radiusX, double radiusY, double radiusZ,
                                     int roundnessX, int roundnessY, int roundnessZ, double angleX,
                                     double angleY, double angleZ, double softness,
                                     const Na3DPoint& centre, unsigned char red,
                                     unsigned char green, unsigned char blue,
                                     Na3DViewFigureBase* owner)
    : m_radius{radiusX, radiusY, radiusZ},
      m_roundness{static_cast<unsigned>(roundnessX), static_cast<unsigned>(roundnessY),
                  static_cast<unsigned>(roundnessZ)} {
    // updateBounds comes last because it works from the radii, exponents and placement stored
    // before it.
    setCommonValues(weight, softness, red, green, blue, owner);
    setPlacement(angleX, angleY, angleZ, centre);
    updateBounds();
}

NaSMetaBallFigure::NaSMetaBallFigure(const NaSMetaBallFigure& other) : NaMetaShapedFactor(other) {
    *this = other;
}

NaSMetaBallFigure& NaSMetaBallFigure::operator=(const NaSMetaBallFigure& other) {
    if (this == &other) return *this;
    copyShaped(other);
    for (int a = 0; a < 3; ++a) {
        m_radius[a] = other.m_radius[a];
        m_roundness[a] = other.m_roundness[a];
    }
    // m_allQuadratic is not copied above; it is derived anew here from the copied exponents.
    updateBounds();
    return *this;
}

void NaSMetaBallFigure::setShape(double radiusX, double radiusY, double radiusZ, int roundnessX,
                                 int roundnessY, int roundnessZ, double angleX, double angleY,
                                 double angleZ, const Na3DPoint& centre) {
    m_radius[0] = radiusX;
    m_radius[1] = radiusY;
    m_radius[2] = radiusZ;
    m_roundness[0] = static_cast<unsigned>(roundnessX);
    m_roundness[1] = static_cast<unsigned>(roundnessY);
    m_roundness[2] = static_cast<unsigned>(roundnessZ);
    setPlacement(angleX, angleY, angleZ, centre);
    updateBounds();
}

// The full radii serve as half extents: with exponent 2 the field ends exactly at the radius, and
// with larger exponents it ends sooner (for 4, at about 0.67 of the radius).
void NaSMetaBallFigure::localHalfExtents(double& hx, double& hy, double& hz) const {
    hx = m_radius[0];
    hy = m_radius[1];
    hz = m_radius[2];
}

void NaSMetaBallFigure::updateBounds() {
    // Compared as unsigned, so a negative exponent becomes 12.
    for (unsigned& e : m_roundness) e = std::clamp(e, 2u, 12u);
    // The lower limit comes from the largest radius and keeps evaluate's divisions away from zero.
    const double smallest = smallestLength(std::max({m_radius[0], m_radius[1], m_radius[2]}));
    for (double& r : m_radius) r = std::max(r, smallest);
    m_allQuadratic = m_roundness[0] == 2 && m_roundness[1] == 2 && m_roundness[2] == 2;
    buildPlacement();
    updateBox(true);
}

double NaSMetaBallFigure::evaluate(double x, double y, double z) const {
    float lx, ly, lz;
    localPoint(x, y, z, lx, ly, lz);
    const double ux = lx / m_radius[0], uy = ly / m_radius[1], uz = lz / m_radius[2];
    double b;
    if (m_allQuadratic) {
        b = ux * ux + uy * uy + uz * uz;
    } else {
        const double h = kHalfValueRadius;
        // On an axis at ratio h the sum is 1, so b = h^2 = 0.2063 and the profile gives (1 -
        // 0.2063)^3 = 0.5 for any exponent. With exponent 2 a term reduces to ux * ux, matching
        // the branch above. The absolute value keeps odd exponents symmetric about the centre.
        b = kSuperScale * (std::pow(std::fabs(ux) / h, m_roundness[0]) +
                           std::pow(std::fabs(uy) / h, m_roundness[1]) +
                           std::pow(std::fabs(uz) / h, m_roundness[2]));
    }
    if (b > 1) return 0.0;
    return profileSquared(b);
}

bool NaSMetaBallFigure::getCentre(double& x, double& y, double& z) const {
    x = m_effectiveCentre.x;
    y = m_effectiveCentre.y;
    z = m_effectiveCentre.z;
    return true;
}
