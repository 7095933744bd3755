/*
 * Evaluates a cone metaball in the half-plane of axis distance and local z, where the slanted
 * side, its mirror image and the base are three straight lines. updateBounds turns radius, height
 * and roundness into these lines and the inverse rounding; the constructors and the assignment
 * call it last, and evaluate relies on its results.
 */
#include "implicit/NaMetaConeFigure.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "implicit/NaRoundedTerms.h"

NaMetaConeFigure::NaMetaConeFigure(double weight, double radius, double height, double roundness,
                                   double angleX, double angleY, double angleZ, double softness,
                                   const Na3DPoint& centre, unsigned char red, unsigned char green,
                                   unsigned char blue, Na3DViewFigureBase* owner)
    : NaMetaAxialFactor(radius, height, roundness) {
    setCommonValues(weight, softness, red, green, blue, owner);
    setPlacement(angleX, angleY, angleZ, centre);
    m_roundness = std::min(m_roundness, std::min(radius, height / 2));
    updateBounds();
}

NaMetaConeFigure::NaMetaConeFigure(const NaMetaConeFigure& other) : NaMetaAxialFactor(other) {
    *this = other;
}

NaMetaConeFigure& NaMetaConeFigure::operator=(const NaMetaConeFigure& other) {
    if (this == &other) return *this;
    copyAxial(other);
    updateBounds();
    return *this;
}

void NaMetaConeFigure::updateBounds() {
    const double h = kHalfValueRadius;
    buildPlacement();
    // The rounding and the base rim radius are divided by below: both are kept at the smallest
    // length of the cone's size or more so that shapes reached by direct edits stay finite.
    const double smallest = smallestLength(std::max(std::fabs(m_radius), std::fabs(m_height)));
    const double r = std::max(m_roundness, smallest);
    m_inverseRounding = 1.0 / (r * h);
    m_baseRadius = std::max(m_radius - r + r * h, smallest);
    m_halfHeight = m_height / 2 - r + r * h;
    // The line runs from the apex (0, D) to the rim (r', -D), with unit normal (a, b) and distance
    // c from the origin. D = 2 and r' = 3 give f = 8/3, n = 10/3 and (0.8, 0.6, 1.2), which fits
    // both points.
    const double f = 4 * m_halfHeight / m_baseRadius, n = std::sqrt(f * f + 4);
    m_a = f / n;
    m_b = 2 / n;
    m_c = 2 * m_halfHeight / n;
    updateBox(false);
}

double NaMetaConeFigure::evaluate(double x, double y, double z) const {
    float px, py, pz;
    localPoint(x, y, z, px, py, pz);
    const float rho = std::sqrt(static_cast<float>(px * px + py * py));
    const double k = m_inverseRounding;
    const double P = m_c - m_b * pz;
    // On the axis both side terms are equal, so near the tip each needs only about 0.794 for the
    // cubes to sum to 1. The half-value surface there lies about 0.206 / k inside the slanted
    // side, which blunts the tip.
    const double t[3] = {1 - (P - m_a * rho) * k, 1 - (P + m_a * rho) * k,
                         1 - (pz + m_halfHeight) * k};
    bool counted = false;
    const double s = naRoundedTermSum(t, counted);
    const double u = counted ? kHalfValueRadius * std::pow(1.0 - s, 0.3333333333333333) : 0.0;
    return profileSquared(u * u);
}
