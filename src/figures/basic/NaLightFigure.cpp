/*
 * Copies, moves and measures a light. The direction is stored as a vector but handled as the
 * segment from the position to its tip, so one point transform serves both ends. A point light is
 * reduced to its position.
 */
#include "figures/basic/NaLightFigure.h"

#include <algorithm>

#include "foundation/Na3DTMatrix.h"

// The spot angle 0 and precision 3 set here override the member defaults of 30 degrees and 0,
// which the other constructor keeps.
NaLightFigure::NaLightFigure()
    : m_colour(0x00FFFFFF), m_strength(0), m_kind(kParallel), m_spotAngle(0), m_precision(3) {}

NaLightFigure::NaLightFigure(const Na3DPoint& position, uint32_t colour, double strength, int kind)
    : m_colour(colour), m_strength(strength), m_kind(kind), m_position(position) {}

// The copy constructor delegates to this, so a new member must be added here or both kinds of copy
// will miss it.
NaLightFigure& NaLightFigure::operator=(const NaLightFigure& o) {
    m_colour = o.m_colour;
    m_strength = o.m_strength;
    m_kind = o.m_kind;
    m_position = o.m_position;
    m_direction = o.m_direction;
    m_spotAngle = o.m_spotAngle;
    m_attenuate = o.m_attenuate;
    m_constantAttenuation = o.m_constantAttenuation;
    m_linearAttenuation = o.m_linearAttenuation;
    m_quadraticAttenuation = o.m_quadraticAttenuation;
    m_offCentreAttenuation = o.m_offCentreAttenuation;
    m_square = o.m_square;
    m_offCentreStart = o.m_offCentreStart;
    m_size = o.m_size;
    m_precision = o.m_precision;
    m_castsShadows = o.m_castsShadows;
    return *this;
}

// A refused angle leaves the old one in place; 0 is accepted.
bool NaLightFigure::setSpotAngle(double angle) {
    if (angle < 0) return false;
    m_spotAngle = angle;
    return true;
}

bool NaLightFigure::transform(const Na3DTMatrix& m) {
    // The tip must be taken before the position is overwritten. Moving position (1, 0, 0) with
    // direction (0, 0, 2) by 5 along X takes the tip to (6, 0, 2), and subtracting the new
    // position gives (0, 0, 2) again.
    Na3DPoint tip = m_position + m_direction;
    m.transformPoint(m_position, m_position);
    if (m_kind != kPoint) {
        m.transformPoint(tip, tip);
        m_direction = tip - m_position;
    }
    return true;
}

void NaLightFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                   double& minY, double& minZ, const Na3DTMatrix& m) const {
    Na3DPoint a = m_position, b = m_position + m_direction;
    m.transformPoint(a, a);
    m.transformPoint(b, b);
    if (m_kind == kPoint) b = a;
    // The direction may point towards negative coordinates, so either end can supply the maximum
    // on each axis.
    maxX = std::max(a.x, b.x), maxY = std::max(a.y, b.y), maxZ = std::max(a.z, b.z);
    minX = std::min(a.x, b.x), minY = std::min(a.y, b.y), minZ = std::min(a.z, b.z);
}

void NaLightFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                   double& minY, double& minZ) const {
    const Na3DPoint a = m_position;
    // A point light's box collapses to its position, whatever direction it still stores.
    const Na3DPoint b = m_kind == kPoint ? a : m_position + m_direction;
    maxX = std::max(a.x, b.x), maxY = std::max(a.y, b.y), maxZ = std::max(a.z, b.z);
    minX = std::min(a.x, b.x), minY = std::min(a.y, b.y), minZ = std::min(a.z, b.z);
}
