/*
 * Clips a ray against a capped cylinder and reports at most one entering and one leaving crossing.
 * Both ray queries read the axis from the figure's geometry and hand it to the static crossing
 * test, which narrows the ray between the two end planes, looks for cap hits there, and then tries
 * the round side. The nearest-hit query takes the entry first and falls back to the exit when a
 * material plug-in rejects it. The shadow query takes whichever crossing comes first and leaves
 * the light filtering to the shared base code.
 */
#include "render/Na3DVRTCylinder.h"

#include <cmath>

#include "figures/basic/Na3DViewSegment.h"
#include "foundation/NaConstants.h"
#include "foundation/NaRayIntersect.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTCylinderSide.h"
#include "render/NaRTPluginCalls.h"
#include "render/NaRayStart.h"

// The squared radius is taken from the figure once, in single precision, while the end points of
// the axis are fetched again at each query.
Na3DVRTCylinder::Na3DVRTCylinder(Na3DViewSegment* figure)
    : NaRTSimpleObject(figure), squaredRadius(figure->getRadius() * figure->getRadius()) {}

bool Na3DVRTCylinder::transform(const Na3DTMatrix& m) {
    return m_figure->m_geometry->transform(m);
}

void Na3DVRTCylinder::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                     double& minY, double& minZ) const {
    m_figure->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

bool Na3DVRTCylinder::crossCylinder(Crossings& out, const Na3DPoint& A, const Na3DPoint& B,
                                    double r2, const Na3DPoint& O, const Na3DPoint& D,
                                    const Na3DPoint& u, double tmin) {
    // 1, 2. The axis and the ray's angle to it.
    const Na3DPoint d = B - A;
    const double L = d.length();
    // Written as a negated comparison so that a length that is not a number is rejected along with
    // zero; the code below divides by L.
    if (!(L > 0)) return false;
    const double c = dotProduct(u, d) / L;
    // Rounding can push c slightly past 1 for a ray along the axis, and the max keeps the root's
    // argument from going negative.
    const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    const bool perpendicular = std::fabs(c) < 1e-6;
    // Crossings nearer the start than the test's own rounding are the surface the ray leaves.
    tmin = std::max(tmin, na_ray_start::partRounding(O, A, L + std::sqrt(r2), D));
    // 3..5. The end planes and their caps.
    double tNear = tmin, tFar = NaHugeValue;
    bool metPlane = false;
    bool entryCap = false, exitCap = false;
    double entryCapT = 0, exitCapT = 0;
    Na3DPoint entryCapN, exitCapN;
    // Each plane sets one end of the interval: with c > 0 the plane at A gives tNear and the one
    // at B gives tFar, otherwise the roles swap. A plane the ray does not cross leaves its limit
    // as it was.
    auto endPlane = [&](const Na3DPoint& P, bool entryWhenRising, const Na3DPoint& capNormal) {
        double t = 0;
        if (!naRayEndPlane(t, O, D, d, P)) return;
        metPlane = true;
        const bool entry = entryWhenRising ? c > 0 : !(c > 0);
        if (entry)
            tNear = t;
        else
            tFar = t;
        // The crossing is a cap hit only inside the disc about the end point. With r2 = 4, a
        // squared distance of 3 hits the cap and one of 5 leaves the entry or exit to the side.
        if (t > tmin && (O + D * t - P).squaredLength() < r2) {
            if (entry) {
                entryCap = true;
                entryCapT = t;
                entryCapN = capNormal;
            } else {
                exitCap = true;
                exitCapT = t;
                exitCapN = capNormal;
            }
        }
    };
    endPlane(A, true, -d);
    endPlane(B, false, d);
    // 6.
    if (tFar < tmin) return false;
    // A slanted ray needs at least one end plane to bound it. A ray square to the axis may meet
    // none, and is then held to the cylinder's length by sigma.
    if (!perpendicular && !metPlane) return false;
    // 7..10. The side.
    bool sideIn = false, sideOut = false;
    double tIn = 0, tOut = 0;
    Na3DPoint inN, outN;
    NaRTCylinderSide side;
    if (naRayCylinderSide(O, D, u, A, d, c, s, r2, side)) {
        const bool sigmaInside = side.sigma >= 0 && side.sigma <= 1;
        // The body is convex, so a ray enters it once; a cap that already gave the entry rules out
        // a side entry. The exit below follows the same rule.
        if (!entryCap) {
            const double t = side.t0 - side.dt;
            if (tNear < t && t < tFar && t > tmin) {
                if (perpendicular && !sigmaInside) return false;
                sideIn = true;
                tIn = t;
                inN = side.entryNormal(u);
            }
        }
        if (!exitCap) {
            const double t = side.t0 + side.dt;
            if (tNear < t && t < tFar && t > tmin) {
                if (perpendicular && !sigmaInside) return false;
                sideOut = true;
                tOut = t;
                outN = side.exitNormal(u);
            }
        }
    }
    // 11, 12.
    if (entryCap) {
        out.hasEntry = true;
        out.entryT = entryCapT;
        // Cap normals are still d or -d, of length L, so they are scaled here: d = (0, 0, 5) gives
        // (0, 0, 1).
        out.entryNormal = entryCapN * (1.0 / L);
    } else if (sideIn) {
        out.hasEntry = true;
        out.entryT = tIn;
        out.entryNormal = inN;
    }
    if (exitCap) {
        out.hasExit = true;
        out.exitT = exitCapT;
        out.exitNormal = exitCapN * (1.0 / L);
    } else if (sideOut) {
        out.hasExit = true;
        out.exitT = tOut;
        out.exitNormal = outN;
    }
    return out.hasEntry || out.hasExit;
}

bool Na3DVRTCylinder::intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                         Na3DPoint& geometricNormal, double& refractiveIndex,
                                         const Na3DPoint& origin, const Na3DPoint& segment,
                                         const Na3DPoint& lightDirection, const float* lightColor,
                                         unsigned char lightFlag, unsigned char angleSwitch,
                                         const double* angleFactor) const {
    const Na3DSegment& axis = *static_cast<const Na3DSegment*>(m_figure->m_geometry);
    Crossings x;
    // The incoming t is the smallest accepted parameter. For a start inside the solid there is no
    // entry, and the exit is used.
    if (!crossCylinder(x, axis.getPoint0(), axis.getPoint1(), squaredRadius, origin, segment,
                       lightDirection, t))
        return false;
    passShadowCrossing(x.hasEntry ? x.entryT : x.exitT, x.hasEntry ? x.entryNormal : x.exitNormal,
                       origin, segment, lightDirection, lightColor, lightFlag, angleSwitch,
                       angleFactor, color, t, shadingNormal, geometricNormal, refractiveIndex);
    return true;
}

bool Na3DVRTCylinder::intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                NaRTMaterial& material, NaRTExtraData*& extra,
                                const Na3DPoint& origin, const Na3DPoint& direction) const {
    extra = nullptr;
    const Na3DSegment& axis = *static_cast<const Na3DSegment*>(m_figure->m_geometry);
    Crossings x;
    // The unit direction serves only for the angles; crossing parameters count along the direction
    // as given, whatever its length.
    if (!crossCylinder(x, axis.getPoint0(), axis.getPoint1(), squaredRadius, origin, direction,
                       direction.normalized(), 0))
        return false;
    Na3DViewMaterial* governing = getMaterial();
    const bool plugins = NaRTPluginCalls::provides(governing, kFmGetCrossMaterial);
    // The first pass takes the entry, or the exit if there is no entry. Only a rejected entry
    // leads to the second pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool useEntry = attempt == 0 && x.hasEntry;
        if (!useEntry && !x.hasExit) return false;
        const double hitT = useEntry ? x.entryT : x.exitT;
        Na3DPoint n = useEntry ? x.entryNormal : x.exitNormal;
        const Na3DPoint geometric = n;
        // The material starts afresh on each pass, so nothing a plug-in wrote for a rejected entry
        // reaches the exit.
        NaRTMaterial m = NaRTPluginCalls::renderMaterial(governing);
        if (plugins) {
            double box[6];
            getPluginBox(box);
            if (!NaRTPluginCalls::crossMaterial(governing, box, origin + direction * hitT, origin,
                                                direction, n, m)) {
                if (useEntry) continue;
                return false;
            }
        }
        t = hitT;
        shadingNormal = n;
        geometricNormal = geometric;
        material = m;
        return true;
    }
    return false;
}
