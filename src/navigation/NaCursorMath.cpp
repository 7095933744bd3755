/*
 * Computes centres, angles and heights of the cursor from picked points and drags, in free
 * functions that share no state. The base numbers come in two kinds: placedCentre takes 0 as the
 * centre, while faceOffset, the functions that use it and heightDragAmount take 1. A base must not
 * be passed from one kind to the other unconverted.
 */
#include "navigation/NaCursorMath.h"

#include <cmath>

#include "figures/NaModelTolerance.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"

namespace NaCursorMath {

std::array<double, 3> sizesFromDelta(const std::array<double, 3>& initial,
                                     const std::array<double, 3>& delta, bool cube) {
    std::array<double, 3> s{};
    for (int k = 0; k < 3; ++k) {
        s[k] = initial[k] + delta[k];
        // Written as a negation so that a value that is no number also becomes 0.
        if (!(s[k] > 0)) s[k] = 0;
    }
    if (cube) s[1] = s[2] = s[0];
    return s;
}

Na3DPoint zAxisOf(const double angles[3]) {
    Na3DTMatrix r;
    setRotateXYZMatrix(r, angles[0], angles[1], angles[2]);
    return Na3DPoint(r.get(0, 2), r.get(1, 2), r.get(2, 2));
}

void anglesFromNormal(const Na3DPoint& n, double angles[3]) {
    Na3DPoint a = crossProduct(Na3DPoint(0, 0, 1), n);
    // A normal along Z gives no cross product to serve as X axis, so both directions are answered
    // directly.
    if (a == Na3DPoint(0, 0, 0)) {
        angles[0] = 0;
        angles[1] = dotProduct(n, Na3DPoint(0, 0, 1)) > 0 ? 0.0 : -3.14159265358979;
        angles[2] = 0;
        return;
    }
    a.normalize();
    double x = 0, y = 0, z = 0;
    // If no angles are found, the caller's values stay untouched.
    if (getRotateAnglesFromAxes(x, y, z, a, n)) {
        angles[0] = x;
        angles[1] = y;
        angles[2] = z;
    }
}

Na3DPoint placedCentre(const Na3DPoint& reference, int base, const double angles[3], double sizeZ) {
    const Na3DPoint lift = zAxisOf(angles) * (sizeZ * 0.5);
    switch (base) {
        case 1:
            return reference + lift;
        case 2:
            return reference - lift;
        default:
            return reference;
    }
}

bool frameFromTwoPoints(const Na3DPoint& first, const Na3DPoint& second, Na3DPoint& centre,
                        double angles[3], double& sizeZ) {
    const Na3DPoint v = second - first;
    if (v.length() == 0) return false;
    centre = (first + second) * 0.5;
    // The axis across v, judged against v's own length: two points however close apart.
    const Na3DPoint a = naDirection(crossProduct(Na3DPoint(0, 0, 1), v), v.length());
    // Set first, so that zeros remain for a vertical v or when no angles are found.
    angles[0] = angles[1] = angles[2] = 0;
    if (!(a == Na3DPoint(0, 0, 0))) {
        double x = 0, y = 0, z = 0;
        if (getRotateAnglesFromAxes(x, y, z, a, naDirection(v, 0.0))) {
            angles[0] = x;
            angles[1] = y;
            angles[2] = z;
        }
    }
    sizeZ = v.length();
    return true;
}

namespace {
// Where a base's face lies along the cursor's Z axis, in half heights from the centre.
double faceOffset(int base) {
    return base == 0 ? -1.0 : base == 2 ? 1.0 : 0.0;
}
}  // namespace

Na3DPoint centreForBaseChange(const Na3DPoint& centre, int oldBase, int newBase,
                              const Na3DPoint& halfAxis) {
    // With halfAxis (0, 0, 5), going from bottom (0) to top (2) gives -1 - 1 = -2 and moves the
    // centre down by 10, which puts the top face where the bottom was.
    return centre + halfAxis * (faceOffset(oldBase) - faceOffset(newBase));
}

Na3DPoint dragBoxCentre(const Na3DPoint& anchor, const Na3DPoint& g, const Na3DPoint& halfAxis,
                        bool fromCentre, int base) {
    const Na3DPoint middle = fromCentre ? anchor : (anchor + g) * 0.5;
    return middle - halfAxis * faceOffset(base);
}

double heightDragAmount(const Na3DPoint& drag, const Na3DPoint& zAxis, int base,
                        double pressHeight) {
    // The length is not projected; zAxis gives only the sign, so the drag should already run along
    // it.
    double g = drag.length();
    if (dotProduct(zAxis, drag) < 0) g = -g;
    if (base == 1) g *= 2;
    if (base == 2) g = -g;
    // At the centre base, a press height of 4 and a drag of 3 downwards give -6, which is stopped
    // at -4 for a height of 0.
    if (pressHeight + g < 0) g = -pressHeight;
    return g;
}

Na3DTriangle planeAt(const Na3DTriangle& plane, const Na3DPoint& p) {
    Na3DTriangle t(plane);
    const Na3DPoint a1 = plane.getPoint1() - plane.getPoint0();
    const Na3DPoint a2 = plane.getPoint2() - plane.getPoint0();
    t.setPoint0(p);
    t.setPoint1(p + a1);
    t.setPoint2(p + a2);
    return t;
}

}  // namespace NaCursorMath
