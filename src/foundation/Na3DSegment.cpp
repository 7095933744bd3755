/*
 * Moves a segment by its two ends and reports its axis-aligned box; the box under a matrix comes
 * from a transformed temporary, which leaves this segment as it was.
 */
#include "foundation/Na3DSegment.h"

#include "foundation/Na3DTMatrix.h"

bool Na3DSegment::transform(const Na3DTMatrix& m) {
    m_start.transform(m);
    m_end.transform(m);
    return true;
}

void Na3DSegment::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                 double& minY, double& minZ, const Na3DTMatrix& m) const {
    Na3DSegment copy(*this);
    copy.transform(m);
    copy.getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

void Na3DSegment::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                 double& minY, double& minZ) const {
    // Equal coordinates take the else branch and give hi == lo, so a segment parallel to an axis
    // plane yields a box of zero thickness there.
    auto order = [](double& hi, double& lo, double a, double b) {
        if (a > b) {
            hi = a;
            lo = b;
        } else {
            hi = b;
            lo = a;
        }
    };
    order(maxX, minX, m_start.x, m_end.x);
    order(maxY, minY, m_start.y, m_end.y);
    order(maxZ, minZ, m_start.z, m_end.z);
}
