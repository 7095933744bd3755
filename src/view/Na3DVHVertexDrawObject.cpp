/*
 * Divides a control point's homogeneous coordinates by its weight: (2, 4, 6, 2) gives (1, 2, 3).
 */
#include "view/Na3DVHVertexDrawObject.h"

#include <cmath>

#include "foundation/NaConstants.h"

Na3DPoint Na3DVHVertexDrawObject::getPosition() {
    if (!m_hpoint) return Na3DPoint();
    const Na3DHPoint& h = *m_hpoint;
    if (std::fabs(h[3]) < NaEpsilon) return Na3DPoint();
    return Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
}
