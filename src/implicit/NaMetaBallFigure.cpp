/*
 * Computes a ball metaball's field from the squared distance to its centre, and keeps the ball's
 * box. The setters, transform and the constructors end in updateBounds, which derives the float
 * box and the effective centre from centre, radius and warp; the box getters without a matrix and
 * getCentre return those stored values. evaluate works from the exact centre and the squared
 * radius instead, after taking the point back through the warp if there is one. The squared radius
 * is recomputed wherever the radius is set.
 */
#include "implicit/NaMetaBallFigure.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "implicit/NaPointWarpBase.h"

namespace {
// A radius is kept at the smallest length of its own size (0.00005 for a radius of 0).
double keptRadius(double r) {
    return std::max(r, Na3DVImplicitFactorBase::smallestLength(r));
}
}  // namespace

NaMetaBallFigure::NaMetaBallFigure(double weight, double radius, double softness,
                                   const Na3DPoint& centre, unsigned char red, unsigned char green,
                                   unsigned char blue, Na3DViewFigureBase* owner)
    : m_centre(centre) {
    setCommonValues(weight, softness, red, green, blue, owner);
    m_radius = keptRadius(radius);
    m_radiusSquared = m_radius * m_radius;
    updateBounds();
}

NaMetaBallFigure::NaMetaBallFigure(const NaMetaBallFigure& other)
    : Na3DFigure(other), Na3DVImplicitFactorBase() {
    *this = other;
}

NaMetaBallFigure& NaMetaBallFigure::operator=(const NaMetaBallFigure& other) {
    if (this == &other) return *this;
    // Brings the warp pointer across, which updateBounds below reads to choose between the plain
    // and the sampled box, so it has to come first.
    copyBase(other);
    m_radius = other.m_radius;
    m_radiusSquared = m_radius * m_radius;
    m_centre = other.m_centre;
    updateBounds();
    return *this;
}

void NaMetaBallFigure::setRadius(double r) {
    m_radius = keptRadius(r);
    m_radiusSquared = m_radius * m_radius;
    updateBounds();
}

void NaMetaBallFigure::setCentre(const Na3DPoint& p) {
    m_centre = p;
    updateBounds();
}

bool NaMetaBallFigure::transform(const Na3DTMatrix& m) {
    m.transformPoint(m_centre, m_centre);
    updateBounds();
    return true;
}

void NaMetaBallFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ, const Na3DTMatrix& m) const {
    if (m_warp) {
        Na3DFigure::getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
        return;
    }
    // Only the centre goes through the matrix: centre x 1, radius 2 and a shift of 3 along x give
    // the range 2 to 6.
    Na3DPoint c;
    m.transformPoint(c, m_centre);
    const double r = std::fabs(m_radius);
    maxX = c.x + r;
    maxY = c.y + r;
    maxZ = c.z + r;
    minX = c.x - r;
    minY = c.y - r;
    minZ = c.z - r;
}

void NaMetaBallFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ) const {
    naUnpackBox(m_box, maxX, maxY, maxZ, minX, minY, minZ);
}

bool NaMetaBallFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ) {
    // The cast picks the const overload; a plain call from this non-const method would pick itself
    // and recurse without end.
    static_cast<const NaMetaBallFigure*>(this)->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    return true;
}

double NaMetaBallFigure::evaluate(double x, double y, double z) const {
    // The differences are taken in double and only then narrowed, so a ball far from the origin
    // keeps its precision. plainValue in the header repeats these steps, so both must change
    // together.
    float dx = static_cast<float>(x - m_centre.x);
    float dy = static_cast<float>(y - m_centre.y);
    float dz = static_cast<float>(z - m_centre.z);
    if (m_warp) m_warp->unwarpPoint(dx, dy, dz);
    const double d2 = double(dx) * dx + double(dy) * dy + double(dz) * dz;
    return profileSquared(d2 / m_radiusSquared);
}

bool NaMetaBallFigure::plainTerms(double centre[3], double& radiusSquared, double& weight) const {
    // The negated comparison also turns down a softness that is not a number. The null test has to
    // precede typeid, which matches the exact class, so a profile derived from the shared one is
    // refused too.
    if (m_warp || !(std::fabs(1.0 - m_softness) < NaEpsilon) || !m_potential ||
        typeid(*m_potential) != typeid(NaGWyvillPotFunc))
        return false;
    centre[0] = m_centre.x;
    centre[1] = m_centre.y;
    centre[2] = m_centre.z;
    radiusSquared = m_radiusSquared;
    weight = m_weight;
    return true;
}

bool NaMetaBallFigure::getCentre(double& x, double& y, double& z) const {
    x = m_effectiveCentre.x;
    y = m_effectiveCentre.y;
    z = m_effectiveCentre.z;
    return true;
}

void NaMetaBallFigure::updateBounds() {
    const double r = std::fabs(m_radius);
    if (!m_warp) {
        const double b[6] = {m_centre.x + r, m_centre.y + r, m_centre.z + r,
                             m_centre.x - r, m_centre.y - r, m_centre.z - r};
        for (int i = 0; i < 6; ++i) m_box[i] = static_cast<float>(b[i]);
        m_effectiveCentre = m_centre;
        return;
    }
    // The warp works on offsets from the centre, so the box is sampled around 0 and the centre
    // added afterwards.
    const double lo[3] = {-r, -r, -r}, hi[3] = {r, r, r};
    double box[6];
    sampleWarpedBox(*m_warp, lo, hi, nullptr, box);
    const double c[3] = {m_centre.x, m_centre.y, m_centre.z};
    for (int a = 0; a < 3; ++a) {
        m_box[a] = static_cast<float>(box[a] + c[a]);
        m_box[a + 3] = static_cast<float>(box[a + 3] + c[a]);
    }
    float ox = 0, oy = 0, oz = 0;
    m_warp->warpPoint(ox, oy, oz);
    m_effectiveCentre = Na3DPoint(m_centre.x + ox, m_centre.y + oy, m_centre.z + oz);
}
