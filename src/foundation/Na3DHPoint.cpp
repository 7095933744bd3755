/*
 * Transforms a weighted control point's first three coordinates through a temporary four-vector.
 */
#include "foundation/Na3DHPoint.h"

#include "foundation/Na3DTMatrix.h"

// The product's w is discarded, never divided by.
bool Na3DHPoint::transform(const Na3DTMatrix& m) {
    Na3DHVector v(m_coords[0], m_coords[1], m_coords[2], 1.0);
    m.transformPoint(v, v);
    m_coords[0] = v.x;
    m_coords[1] = v.y;
    m_coords[2] = v.z;
    return true;
}
