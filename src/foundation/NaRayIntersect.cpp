#include "foundation/NaRayIntersect.h"

#include <cmath>

namespace {
constexpr double kParallel = 5e-7;
}

bool intersectRayTriangle(double& t, double& u, double& v, const Na3DPoint& origin,
                          const Na3DPoint& direction, const Na3DPoint& p0, const Na3DPoint& p1,
                          const Na3DPoint& p2) {
    // Columns of the system: (e1, e2, -direction) times (u, v, t) = origin - p2.
    const double e1x = p0.x - p2.x, e1y = p0.y - p2.y, e1z = p0.z - p2.z;
    const double e2x = p1.x - p2.x, e2y = p1.y - p2.y, e2z = p1.z - p2.z;
    const double nx = e1y * e2z - e1z * e2y;
    const double ny = e1z * e2x - e1x * e2z;
    const double nz = e1x * e2y - e1y * e2x;
    const double det = direction.x * nx + direction.y * ny + direction.z * nz;
    // The parallel test compares the angle, not the determinant itself, which shrinks with the
    // square of the triangle's size: squared, so that no root is taken per triangle.
    const double n2 = nx * nx + ny * ny + nz * nz;
    const double d2 =
        direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    if (!(det * det >= kParallel * kParallel * (n2 * d2)) || det == 0) return false;  // and NaN
    const double sx = origin.x - p2.x, sy = origin.y - p2.y, sz = origin.z - p2.z;
    const double tt = -(sx * nx + sy * ny + sz * nz) / det;
    if (!(tt >= 0)) return false;
    // q = s x direction gives the two barycentric weights.
    const double qx = sy * direction.z - sz * direction.y;
    const double qy = sz * direction.x - sx * direction.z;
    const double qz = sx * direction.y - sy * direction.x;
    t = tt;
    u = -(e2x * qx + e2y * qy + e2z * qz) / det;
    v = (e1x * qx + e1y * qy + e1z * qz) / det;
    return true;
}

bool intersectRayPlane(double& t, const Na3DPoint& origin, const Na3DPoint& direction, double a,
                       double b, double c, double d) {
    const double den = a * direction.x + b * direction.y + c * direction.z;
    // The angle decides, as for a triangle: the raw product shrinks with the lengths of the
    // normal and the direction, which a small part's plane and ray have short.
    const double n2 = a * a + b * b + c * c;
    const double d2 = direction.squaredLength();
    if (!(den * den >= kParallel * kParallel * (n2 * d2)) || den == 0) return false;  // and NaN
    const double tt = -(a * origin.x + b * origin.y + c * origin.z + d) / den;
    if (!(tt >= 0)) return false;
    t = tt;
    return true;
}
