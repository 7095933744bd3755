/*
 * Intersects rays with a cylinder piece whose end planes may be tilted. The crossing test uses
 * both planes to limit the ray, accepts cap hits only at closed ends, and then tests the round
 * side against the limits and the planes themselves. Both ray queries build on it, preferring the
 * entering crossing. The nearest-hit query also bends the shading normal of side hits toward the
 * joints and lets a material plug-in reject a crossing, while the shadow query works with the
 * plain normal.
 */
#include "render/Na3DVRTGCylinderPart.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureBase.h"
#include "foundation/NaConstants.h"
#include "foundation/NaRayIntersect.h"
#include "render/NaRTMaterial.h"
#include "foundation/NaDirection.h"
#include "render/NaRTCylinderSide.h"
#include "render/NaRTPluginCalls.h"
#include "render/NaRayStart.h"

namespace {

// How far a tilted end plane reaches beyond its end point along the axis, per unit radius
// (sin / cos of its tilt); a plane nearly along the axis is held at a finite reach.
double reach(double c) {
    const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    const double a = std::fabs(c);
    // An end vector along the axis (c = 1) gives 0, and c = 0.8 gives 0.6 / 0.8 = 0.75 radii.
    // Below 1e-3 the divisor is held at 1e-3, so the result never passes 1000 radii.
    return a < 1e-3 ? s * 1e3 : s / a;
}

}  // namespace

Na3DVRTGCylinderPart::Na3DVRTGCylinderPart(float r, bool sCap, bool eCap, const Na3DPoint& sVec,
                                           const Na3DPoint& eVec, uint8_t kind,
                                           Na3DViewFigureBase* figure, const Na3DSegment& segment)
    : NaRTSimpleObject(figure),
      startCap(sCap),
      endCap(eCap),
      startVector(sVec),
      endVector(eVec),
      jointKind(kind),
      radius(r),
      squaredRadius(r * r) {
    const Na3DPoint& a = segment.getPoint0();
    const Na3DPoint& b = segment.getPoint1();
    // The end points are narrowed here, and the box and the crossing test both start from the
    // narrowed values.
    A[0] = float(a.x);
    A[1] = float(a.y);
    A[2] = float(a.z);
    B[0] = float(b.x);
    B[1] = float(b.y);
    B[2] = float(b.z);
}

void Na3DVRTGCylinderPart::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                          double& minY, double& minZ) const {
    const Na3DPoint a = pointA(), b = pointB();
    // The axis's direction, however short the piece (its ends differ: see the scene parts).
    const Na3DPoint e = naDirection(b - a, (b - a).length());
    const double r = radius;
    // The start vector points against the axis, hence -e. With radius 2 and a cosine of 0.8 the
    // end moves out by 2 * 0.75 = 1.5, which covers the longest tip of the slanted cut; the radius
    // is then added on all sides.
    const Na3DPoint a2 = a - e * (r * reach(dotProduct(startVector, -e)));
    const Na3DPoint b2 = b + e * (r * reach(dotProduct(endVector, e)));
    maxX = std::max(a2.x, b2.x) + r;
    maxY = std::max(a2.y, b2.y) + r;
    maxZ = std::max(a2.z, b2.z) + r;
    minX = std::min(a2.x, b2.x) - r;
    minY = std::min(a2.y, b2.y) - r;
    minZ = std::min(a2.z, b2.z) - r;
}

bool Na3DVRTGCylinderPart::cross(Crossing& entering, Crossing& leaving, const Na3DPoint& O,
                                 const Na3DPoint& D, const Na3DPoint& u, double tmin) const {
    const Na3DPoint a = pointA(), b = pointB();
    const Na3DPoint& vA = startVector;
    const Na3DPoint& vB = endVector;
    const Na3DPoint d = b - a;
    const double L = d.length();
    // A piece without length, or with one that is not a number, has no axis to divide by and is
    // never hit.
    if (!(L > 0)) return false;
    const double c = dotProduct(u, d) / L;
    const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    const double r2 = squaredRadius;
    const double L2 = L * L;
    // Crossings nearer the start than the test's own rounding are the surface the ray leaves.
    tmin = std::max(tmin, na_ray_start::partRounding(O, a, L + std::sqrt(r2), D));
    double tNear = tmin, tFar = NaHugeValue;
    Crossing entryCap, exitCap;
    // The caps accept the points of the end plane inside the sphere about the piece's middle
    // through the rim: exactly the disc for a perpendicular plane.
    auto endPlane = [&](const Na3DPoint& P, const Na3DPoint& v, bool leavesWhenZero, bool capped) {
        double t = 0;
        if (!naRayEndPlane(t, O, D, v, P)) return;
        const double uv = dotProduct(u, v);
        // The end vectors point outward, so a ray moving along one is leaving through that plane.
        // For a ray parallel to both planes the flag breaks the tie: the plane at a counts as
        // leaving and the one at b as entering.
        const bool leaves = leavesWhenZero ? uv >= 0 : uv > 0;
        if (leaves)
            tFar = t;
        else
            tNear = t;
        // An open end still limits the interval but gives no crossing of its own, so a ray passes
        // through an inner joint into the neighbouring piece without a hit.
        if (!capped || !(t > tmin)) return;
        const Na3DPoint X = O + D * t;
        // The left side equals the squared distance from the middle of a..b minus L2 / 4. For a
        // perpendicular cap at a, with L = 4 and X half a unit off the axis, it is (0.25 + 16.25 -
        // 16) / 2 = 0.25, the squared distance from a.
        if (((X - a).squaredLength() + (X - b).squaredLength() - L2) * 0.5 < r2) {
            Crossing& cap = leaves ? exitCap : entryCap;
            cap.found = true;
            cap.cap = true;
            cap.t = t;
            cap.normal = v;
        }
    };
    endPlane(a, vA, true, startCap);
    endPlane(b, vB, false, endCap);
    if (tFar < tmin) return false;
    Crossing sideIn, sideOut;
    NaRTCylinderSide side;
    if (naRayCylinderSide(O, D, u, a, d, c, s, r2, side)) {
        // Tilted planes can both be leaving, or both entering, and then the second overwrites the
        // limit set by the first. The two dot products therefore check the point against each
        // plane directly.
        auto inside = [&](double t) {
            const Na3DPoint X = O + D * t;
            return tNear < t && t < tFar && t > tmin && dotProduct(vA, X - a) < 0 &&
                   dotProduct(vB, X - b) < 0;
        };
        if (!entryCap.found && inside(side.t0 - side.dt)) {
            sideIn.found = true;
            sideIn.t = side.t0 - side.dt;
            sideIn.normal = side.entryNormal(u);
        }
        if (!exitCap.found && inside(side.t0 + side.dt)) {
            sideOut.found = true;
            sideOut.t = side.t0 + side.dt;
            sideOut.normal = side.exitNormal(u);
        }
    }
    // A cap takes precedence over the side; the side crossing was not even looked for where a cap
    // was found.
    entering = entryCap.found ? entryCap : sideIn;
    leaving = exitCap.found ? exitCap : sideOut;
    return entering.found || leaving.found;
}

Na3DPoint Na3DVRTGCylinderPart::blendJointNormal(const Na3DPoint& N, const Na3DPoint& P) const {
    if (jointKind < 1 || jointKind > 3) return N;
    const Na3DPoint a = pointA(), b = pointB();
    const Na3DPoint& vA = startVector;
    const Na3DPoint& vB = endVector;
    // This is the part of P - a lying in the end plane at a, so a + c is the foot of P on that
    // plane and dA is the distance of P from it. The vector e and dB do the same for the end at b.
    const Na3DPoint c = (P - a) - vA * dotProduct(P - a, vA);
    const Na3DPoint e = (P - b) - vB * dotProduct(P - b, vB);
    const double dA = (a + c - P).length();
    const double dB = (b + e - P).length();
    const double lc = c.length(), le = e.length();
    // A point on the axis (no distance from it, next to the radius) has no direction off it.
    const double none = 1e-12 * std::sqrt(squaredRadius);
    Na3DPoint r;
    switch (jointKind) {
        case 1:
            if (!(lc > none)) return N;
            // Each direction is weighted by the distance from the opposite plane. At the joint (dA
            // = 0) only the in-plane direction counts, which the neighbour sharing the plane and
            // end point obtains too; at the far end (dB = 0) only N remains. With dA = 1 and dB =
            // 3, c's direction weighs three times as much as N.
            r = c * (dB / lc) + N * dA;
            break;
        case 2:
            if (!(le > none)) return N;
            r = e * (dA / le) + N * dB;
            break;
        default:
            if (!(lc > none) || !(le > none)) return N;
            // With both ends blended the radial normal drops out, and the result runs from c's
            // direction at a to e's direction at b.
            r = c * (dB / lc) + e * (dA / le);
            break;
    }
    // The blend is as long as the distances it is made of.
    const Na3DPoint n = naDirection(r, dA + dB);
    // Parts that cancel out leave no direction, and the radial normal is kept.
    return n.squaredLength() > 0 ? n : N;
}

bool Na3DVRTGCylinderPart::intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                              Na3DPoint& geometricNormal, double& refractiveIndex,
                                              const Na3DPoint& origin, const Na3DPoint& segment,
                                              const Na3DPoint& lightDirection,
                                              const float* lightColor, unsigned char lightFlag,
                                              unsigned char angleSwitch,
                                              const double* angleFactor) const {
    Crossing in, out;
    // As in the nearest-hit query the entering crossing is preferred, but the normal goes on
    // without any joint blending.
    if (!cross(in, out, origin, segment, lightDirection, t)) return false;
    const Crossing& x = in.found ? in : out;
    passShadowCrossing(x.t, x.normal, origin, segment, lightDirection, lightColor, lightFlag,
                       angleSwitch, angleFactor, color, t, shadingNormal, geometricNormal,
                       refractiveIndex);
    return true;
}

bool Na3DVRTGCylinderPart::intersect(double& t, Na3DPoint& shadingNormal,
                                     Na3DPoint& geometricNormal, NaRTMaterial& material,
                                     NaRTExtraData*& extra, const Na3DPoint& origin,
                                     const Na3DPoint& direction) const {
    extra = nullptr;
    Crossing in, out;
    if (!cross(in, out, origin, direction, direction.normalized(), 0)) return false;
    Na3DViewMaterial* governing = getMaterial();
    const bool plugins = NaRTPluginCalls::provides(governing, kFmGetCrossMaterial);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool useEntry = attempt == 0 && in.found;
        // Without an entering crossing the first pass already uses the leaving one, and a
        // rejection then ends the search.
        const Crossing& x = useEntry ? in : out;
        if (!x.found) return false;
        const Na3DPoint p = origin + direction * x.t;
        Na3DPoint sn, gn;
        if (x.cap) {
            sn = gn = x.normal;
        } else if (attempt == 0) {
            // On the first pass the geometric normal stays radial and only the shading normal is
            // blended.
            gn = x.normal;
            sn = blendJointNormal(x.normal, p);
        } else {
            // The leaving side after a rejected entry: both normals the blended one.
            sn = gn = blendJointNormal(x.normal, p);
        }
        NaRTMaterial m = NaRTPluginCalls::renderMaterial(governing);
        if (plugins) {
            double box[6];
            // The plug-in gets the box of the whole figure rather than of this piece, so the
            // pieces of one tube all hand over the same box.
            getFigureBox(box);
            if (!NaRTPluginCalls::crossMaterial(governing, box, p, origin, direction, sn, m)) {
                if (useEntry) continue;
                return false;
            }
        }
        t = x.t;
        shadingNormal = sn;
        geometricNormal = gn;
        material = m;
        return true;
    }
    return false;
}
