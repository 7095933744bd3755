/*
 * Evaluates a metaball around a segment whose radius may differ between the ends: a ball when the
 * segment has no length, a capsule for equal radii, otherwise the hull of two end spheres and the
 * cone touching both. updateBounds derives the lengths, the midpoint, the equal-radii flag, the
 * box and the effective centre, and evaluate depends on the first three, so it has to run after
 * each change of segment, radii or warp. A warp acts on offsets from the midpoint, both when a
 * point is evaluated and when the box is sampled.
 */
#include "implicit/NaMetaLineFigure.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "implicit/NaPointWarpBase.h"

NaMetaLineFigure::NaMetaLineFigure(double weight, double startRadius, double endRadius,
                                   double softness, const Na3DSegment& segment, unsigned char red,
                                   unsigned char green, unsigned char blue,
                                   Na3DViewFigureBase* owner)
    : m_startRadius(startRadius), m_endRadius(endRadius), m_segment(segment) {
    setCommonValues(weight, softness, red, green, blue, owner);
    updateBounds();
}

NaMetaLineFigure::NaMetaLineFigure(const NaMetaLineFigure& other)
    : Na3DFigure(other), Na3DVImplicitFactorBase() {
    *this = other;
}

NaMetaLineFigure& NaMetaLineFigure::operator=(const NaMetaLineFigure& other) {
    if (this == &other) return *this;
    copyBase(other);
    m_startRadius = other.m_startRadius;
    m_endRadius = other.m_endRadius;
    m_segment = other.m_segment;
    updateBounds();
    return *this;
}

void NaMetaLineFigure::setSegment(const Na3DSegment& s) {
    m_segment = s;
    updateBounds();
}

bool NaMetaLineFigure::transform(const Na3DTMatrix& m) {
    m_segment.transform(m);
    updateBounds();
    return true;
}

void NaMetaLineFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ, const Na3DTMatrix& m) const {
    if (m_warp) {
        Na3DFigure::getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
        return;
    }
    // Only the end points go through the matrix; the radii are added as they are.
    Na3DPoint s, e;
    m.transformPoint(s, m_segment.getPoint0());
    m.transformPoint(e, m_segment.getPoint1());
    const double rs = m_startRadius, re = m_endRadius;
    maxX = std::max(s.x + rs, e.x + re);
    maxY = std::max(s.y + rs, e.y + re);
    maxZ = std::max(s.z + rs, e.z + re);
    minX = std::min(s.x - rs, e.x - re);
    minY = std::min(s.y - rs, e.y - re);
    minZ = std::min(s.z - rs, e.z - re);
}

void NaMetaLineFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ) const {
    naUnpackBox(m_box, maxX, maxY, maxZ, minX, minY, minZ);
}

bool NaMetaLineFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ) {
    static_cast<const NaMetaLineFigure*>(this)->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    return true;
}

void NaMetaLineFigure::updateBounds() {
    const Na3DPoint& s = m_segment.getPoint0();
    const Na3DPoint& e = m_segment.getPoint1();
    m_length = (e - s).length();
    m_lengthSquared = m_length * m_length;
    m_twiceLength = 2 * m_length;
    m_midpoint = s + (e - s) * 0.5;
    // Lengths below the smallest length of the line's size are taken for none.
    m_smallest =
        smallestLength(std::max({m_length, std::fabs(m_startRadius), std::fabs(m_endRadius)}));
    m_equalRadii = std::fabs(m_startRadius - m_endRadius) < m_smallest;
    // Left alone when the radii differ; evaluate reads it only behind the same flag.
    if (m_equalRadii) m_radiusSquared = m_startRadius * m_startRadius;
    const double rs = m_startRadius, re = m_endRadius;
    // The cone between the end spheres lies within their common box, so the spheres alone give the
    // limits.
    const double hi[3] = {std::max(s.x + rs, e.x + re), std::max(s.y + rs, e.y + re),
                          std::max(s.z + rs, e.z + re)};
    const double lo[3] = {std::min(s.x - rs, e.x - re), std::min(s.y - rs, e.y - re),
                          std::min(s.z - rs, e.z - re)};
    if (!m_warp) {
        for (int a = 0; a < 3; ++a) {
            m_box[a] = static_cast<float>(hi[a]);
            m_box[a + 3] = static_cast<float>(lo[a]);
        }
        m_effectiveCentre = m_midpoint;
        return;
    }
    const double mid[3] = {m_midpoint.x, m_midpoint.y, m_midpoint.z};
    // The limits are taken relative to the midpoint for the warp and shifted back after sampling.
    double rlo[3], rhi[3];
    for (int a = 0; a < 3; ++a) {
        rlo[a] = lo[a] - mid[a];
        rhi[a] = hi[a] - mid[a];
    }
    double box[6];
    sampleWarpedBox(*m_warp, rlo, rhi, nullptr, box);
    for (int a = 0; a < 3; ++a) {
        m_box[a] = static_cast<float>(box[a] + mid[a]);
        m_box[a + 3] = static_cast<float>(box[a + 3] + mid[a]);
    }
    float ox = 0, oy = 0, oz = 0;
    // Offset 0 is the midpoint, so this finds where the warp carries it.
    m_warp->warpPoint(ox, oy, oz);
    m_effectiveCentre = Na3DPoint(mid[0] + ox, mid[1] + oy, mid[2] + oz);
}

bool NaMetaLineFigure::getCentre(double& x, double& y, double& z) const {
    x = m_effectiveCentre.x;
    y = m_effectiveCentre.y;
    z = m_effectiveCentre.z;
    return true;
}

double NaMetaLineFigure::evaluate(double x, double y, double z) const {
    Na3DPoint p(x, y, z);
    if (m_warp) {
        float ox = static_cast<float>(x - m_midpoint.x);
        float oy = static_cast<float>(y - m_midpoint.y);
        float oz = static_cast<float>(z - m_midpoint.z);
        m_warp->unwarpPoint(ox, oy, oz);
        p = Na3DPoint(ox + m_midpoint.x, oy + m_midpoint.y, oz + m_midpoint.z);
    }
    const Na3DPoint& start = m_segment.getPoint0();
    const Na3DPoint& end = m_segment.getPoint1();
    const double rA = m_startRadius, rB = m_endRadius;
    const double d0sq = (start - p).squaredLength();

    // A segment without length is a ball of the larger radius.
    if (m_length < m_smallest) {
        const double r = std::max(rA, rB);
        return profileSquared(d0sq / (r * r));
    }

    const double d1sq = (end - p).squaredLength();
    // Position of the point's foot along the axis, measured from the start, and below it the
    // squared distance from the axis. For a segment from (0, 0, 0) to (4, 0, 0) and the point (1,
    // 2, 0), d0sq is 5 and d1sq 13, so m = (5 - 13 + 16) / 8 = 1 and rho2 = 4. The return above
    // keeps the divisor from being 0.
    const double m = (d0sq - d1sq + m_lengthSquared) / m_twiceLength;
    const double rho2 = d0sq - m * m;

    if (m_equalRadii) {
        if (rho2 > m_radiusSquared) return 0.0;
        // Beyond either end the distance to that end point counts, which gives the capsule its
        // round caps; between the ends it is the distance from the axis.
        const double q = m < 0 ? d0sq : m > m_length ? d1sq : rho2;
        return profileSquared(q / m_radiusSquared);
    }

    const double delta = rB - rA;
    const double rmin = std::min(rA, rB), rmax = std::max(rA, rB);
    // Hull distance H: 1 on the surface of the end spheres and their tangent cone, growing by
    // 1 / rmin per unit of distance outside it.
    double H;
    if (std::fabs(delta) >= m_length - m_smallest) {
        // One end sphere holds the other: there is no tangent cone (its slope would need the
        // root of a negative number), and the hull is the thicker end's sphere.
        const double dThick = std::sqrt(delta >= 0 ? d1sq : d0sq);
        if (dThick > rmax) return 0.0;
        // Radii 1 and 4 on a length of 2 give H = (4 - 3) / 1 = 1 on the thick sphere, the same
        // scale as in the cone branch.
        H = rmin < m_smallest ? 0.0 : (dThick - std::fabs(delta)) / rmin;
    } else {
        // No part of the hull is farther from the axis than the larger radius.
        if (rho2 > rmax * rmax) return 0.0;
        // Rounding can leave rho2 slightly below 0 for a point on the axis, and the root would
        // then not be a number.
        const double rho = std::sqrt(std::max(rho2, 0.0));
        // The cone's normals lean towards the thinner end, so the nearest surface point belongs to
        // a sphere centred not at m but shifted by D towards the thicker end. F is that centre's
        // position along the axis; the branch above keeps the root positive.
        const double D = delta * rho / std::sqrt(m_lengthSquared - delta * delta);
        const double F = m + D;
        // Outside 0 to the length, the nearest surface is an end sphere. Taking the difference of
        // the radii off the distance to the thicker end makes H equal 1 on that sphere as well.
        if (F < 0) {
            if (rmin < m_smallest)
                H = 0.0;
            else
                H = delta >= 0 ? std::sqrt(d0sq) / rmin : (std::sqrt(d0sq) + delta) / rmin;
        } else if (F > m_length) {
            if (rmin < m_smallest)
                H = 0.0;
            else
                H = delta >= 0 ? (std::sqrt(d1sq) - delta) / rmin : std::sqrt(d1sq) / rmin;
        } else {
            // A vanishing end radius would divide by zero here; the smallest radius kept is the
            // smallest length, which leaves the field finite.
            const double r = std::max(rmin, m_smallest);
            const double I = std::sqrt(D * D + rho * rho);
            H = delta > 0 ? (I - delta * F / m_length) / r
                          : (I + delta * (m_length - F) / m_length) / r;
        }
    }
    // H is a plain ratio, not a squared one as in the ball and capsule cases, hence the other
    // profile call.
    return profile(H);
}
