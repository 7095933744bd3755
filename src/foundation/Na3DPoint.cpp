/*
 * Converts between the point types and applies matrices to points, for which the header's forward
 * declarations are not enough.
 */
#include "foundation/Na3DPoint.h"

#include "foundation/Na2DPoint.h"
#include "foundation/Na3DHVector.h"
#include "foundation/Na3DTMatrix.h"

Na3DPoint::Na3DPoint(const Na3DHVector& v) : x(v.x), y(v.y), z(v.z) {}

Na3DPoint::Na3DPoint(const Na2DPoint& p) : x(p.x), y(p.y), z(0.0) {}

bool Na3DPoint::transform(const Na3DTMatrix& m) {
    // Output and input are the same object, so transformPoint must read x, y and z before writing
    // any.
    m.transformPoint(*this, *this);
    return true;
}

void Na3DPoint::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                               double& minZ, const Na3DTMatrix& m) const {
    Na3DPoint p;
    m.transformPoint(p, *this);
    p.getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

void Na3DHVector::set(const Na3DPoint& p) {
    x = p.x;
    y = p.y;
    z = p.z;
    // With w at 1, dropping w on the way back restores the same point.
    w = 1.0;
}
