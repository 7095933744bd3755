/*
 * Moves a triangle by its three vertices; the box under a matrix is measured on a transformed
 * temporary, so that query can stay const.
 */
#include "foundation/Na3DTriangle.h"

#include "foundation/Na3DTMatrix.h"

bool Na3DTriangle::transform(const Na3DTMatrix& m) {
    m_p0.transform(m);
    m_p1.transform(m);
    m_p2.transform(m);
    return true;
}

void Na3DTriangle::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                  double& minY, double& minZ, const Na3DTMatrix& m) const {
    Na3DTriangle copy(*this);
    copy.transform(m);
    copy.getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}
