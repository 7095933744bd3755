/*
 * Evaluates box and pyramid metaballs: the point is turned into local coordinates, each bounding
 * plane gives a term that grows towards and past it, and the cube root of the summed cubes becomes
 * the radius handed to the profile. updateBounds prepares the plane offsets, the inverse rounding
 * and the pyramid's side planes, so it has to run after a change of size, roundness or placement.
 * The pyramid inherits it with all the state and differs only in its evaluate.
 */
#include "implicit/NaMetaBoxFigure.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "implicit/NaRoundedTerms.h"

NaMetaBoxFigure::NaMetaBoxFigure(double weight, double sizeX, double sizeY, double sizeZ,
                                 double roundness, double angleX, double angleY, double angleZ,
                                 double softness, const Na3DPoint& centre, unsigned char red,
                                 unsigned char green, unsigned char blue, Na3DViewFigureBase* owner)
    : m_size{sizeX, sizeY, sizeZ}, m_roundness(roundness) {
    setCommonValues(weight, softness, red, green, blue, owner);
    setPlacement(angleX, angleY, angleZ, centre);
    // Sizes 4, 2 and 6 with a roundness of 3 give 1; more would leave no core along the shortest
    // side.
    m_roundness = std::min(m_roundness, 0.5 * std::min({sizeX, sizeY, sizeZ}));
    updateBounds();
}

NaMetaBoxFigure::NaMetaBoxFigure(const NaMetaBoxFigure& other) : NaMetaShapedFactor(other) {
    *this = other;
}

NaMetaBoxFigure& NaMetaBoxFigure::operator=(const NaMetaBoxFigure& other) {
    if (this == &other) return *this;
    copyShaped(other);
    for (int a = 0; a < 3; ++a) m_size[a] = other.m_size[a];
    m_roundness = other.m_roundness;
    updateBounds();
    return *this;
}

void NaMetaBoxFigure::setShape(double sizeX, double sizeY, double sizeZ, double roundness,
                               double angleX, double angleY, double angleZ,
                               const Na3DPoint& centre) {
    m_size[0] = sizeX;
    m_size[1] = sizeY;
    m_size[2] = sizeZ;
    m_roundness = roundness;
    setPlacement(angleX, angleY, angleZ, centre);
    updateBounds();
}

void NaMetaBoxFigure::localHalfExtents(double& hx, double& hy, double& hz) const {
    hx = std::fabs(m_size[0] / 2);
    hy = std::fabs(m_size[1] / 2);
    hz = std::fabs(m_size[2] / 2);
}

void NaMetaBoxFigure::updateBounds() {
    const double h = kHalfValueRadius;
    const double smallest = smallestLength(std::max({m_size[0], m_size[1], m_size[2]}));
    // Raised in place before the offsets are computed, because the side planes below divide by the
    // x and y offsets.
    for (double& s : m_size) s = std::max(s, smallest);
    buildPlacement();
    // A roundness of 0 would divide by zero below; the rounding works with at least the
    // smallest length of the box's size.
    const double r = std::max(m_roundness, smallest);
    // The offset is where a face's term reaches 1. Size 4 and roundness 1, with h about 0.454,
    // give 1.454; the term is 0 at 1, the face of the core, and about 2.2 at 2, where the profile
    // runs out.
    for (int a = 0; a < 3; ++a) m_offset[a] = m_size[a] / 2 + (r * h - r);
    m_inverseRounding = 1.0 / (r * h);
    // Side planes of the pyramid: unit normal (a, b) in the local xz (yz) plane of the line
    // through the apex (0, offset z) and the base edge (offset x, -offset z); c its distance
    // from the origin.
    const double fx = 4 * m_offset[2] / m_offset[0], nx = std::sqrt(fx * fx + 4);
    // Offsets x = 4 and z = 1.5 give fx = 1.5, nx = 2.5 and (a, b, c) = (0.6, 0.8, 1.2); the apex
    // (0, 1.5) and the base edge (4, -1.5) both satisfy a x + b z = 1.2.
    m_ax = fx / nx;
    m_bx = 2 / nx;
    m_cx = 2 * m_offset[2] / nx;
    const double fy = 4 * m_offset[2] / m_offset[1], ny = std::sqrt(fy * fy + 4);
    m_ay = fy / ny;
    m_by = 2 / ny;
    m_cy = 2 * m_offset[2] / ny;
    updateBox(false);
}

double NaMetaBoxFigure::fromTerms(double s, bool counted) const {
    // s falls as the point moves outwards, and below the cut-off u would exceed 1, so the root is
    // saved. With no term counted the point is in the core and u is 0.
    if (s < kCutOff) return 0.0;
    const double u = counted ? kHalfValueRadius * std::pow(1.0 - s, 0.3333333333333333) : 0.0;
    return profileSquared(u * u);
}

double NaMetaBoxFigure::evaluate(double x, double y, double z) const {
    float px, py, pz;
    localPoint(x, y, z, px, py, pz);
    const double k = m_inverseRounding;
    const double t[6] = {1 - (m_offset[0] + px) * k, 1 - (m_offset[0] - px) * k,
                         1 - (m_offset[1] + py) * k, 1 - (m_offset[1] - py) * k,
                         1 - (m_offset[2] + pz) * k, 1 - (m_offset[2] - pz) * k};
    bool counted = false;
    const double s = naRoundedTermSum(t, counted);
    return fromTerms(s, counted);
}

bool NaMetaBoxFigure::getCentre(double& x, double& y, double& z) const {
    x = m_effectiveCentre.x;
    y = m_effectiveCentre.y;
    z = m_effectiveCentre.z;
    return true;
}

double NaMetaPyramidFigure::evaluate(double x, double y, double z) const {
    float px, py, pz;
    localPoint(x, y, z, px, py, pz);
    const double k = m_inverseRounding;
    // The brackets hold distances to the planes, positive on the inner side. Only the base needs a
    // z plane, since the four sides close the top.
    const double t[5] = {1 - (m_cx - m_bx * pz + m_ax * px) * k,
                         1 - (m_cx - m_bx * pz - m_ax * px) * k,
                         1 - (m_cy - m_by * pz + m_ay * py) * k,
                         1 - (m_cy - m_by * pz - m_ay * py) * k, 1 - (m_offset[2] + pz) * k};
    bool counted = false;
    const double s = naRoundedTermSum(t, counted);
    return fromTerms(s, counted);
}
