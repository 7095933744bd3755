/*
 * Intersects the sphere of a point figure with shadow rays and with rays that need a material.
 * Both tests get two crossings from roots, discard what lies too near the start, and take the near
 * crossing if it is left, otherwise the far one. The shadow test hands its crossing to
 * passShadowCrossing, whereas intersect fills in a material and lets a plug-in turn the crossing
 * down. Centre and radius are read from the figure at each call, but squaredRadius is fixed at
 * construction.
 */
#include "render/Na3DVRTSphere.h"

#include <algorithm>
#include <cmath>

#include "figures/basic/Na3DViewPoint.h"
#include "foundation/NaConstants.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTPluginCalls.h"
#include "render/NaRayStart.h"

Na3DVRTSphere::Na3DVRTSphere(Na3DViewPoint* figure)
    : NaRTSimpleObject(figure), squaredRadius(figure->getRadius() * figure->getRadius()) {}

const Na3DPoint& Na3DVRTSphere::centre() const {
    return *static_cast<const Na3DPoint*>(m_figure->m_geometry);
}

float Na3DVRTSphere::radius() const {
    return static_cast<Na3DViewPoint*>(m_figure)->getRadius();
}

bool Na3DVRTSphere::transform(const Na3DTMatrix& m) {
    return m_figure->m_geometry->transform(m);
}

void Na3DVRTSphere::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                   double& minY, double& minZ) const {
    const Na3DPoint& c = centre();
    const double r = radius();
    maxX = c.x + r;
    maxY = c.y + r;
    maxZ = c.z + r;
    minX = c.x - r;
    minY = c.y - r;
    minZ = c.z - r;
}

// The maxima fill box[0] to box[2] and the minima box[3] to box[5].
void Na3DVRTSphere::getPluginBox(double* box) const {
    getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}

bool Na3DVRTSphere::roots(double& nearT, double& farT, const Na3DPoint& O,
                          const Na3DPoint& D) const {
    const Na3DPoint& C = centre();
    // The direction need not have unit length, so roots count in multiples of it. With centre 0,
    // radius 1, O = (-3,0,0) and D = (2,0,0), dd is 4, tc 1.5 and dt 0.5, giving roots 1 and 2,
    // that is x = -1 and x = 1.
    const double dd = dotProduct(D, D);
    if (!(dd > 0)) return false;
    const double tc = dotProduct(C - O, D) / dd;
    const double m = (O + D * tc - C).squaredLength();
    const double r2 = squaredRadius;
    // A line at exactly the radius touches the sphere.
    if (r2 < m) return false;
    // The check above keeps r2 - m from being negative; a touching line gives dt = 0 and two equal
    // roots.
    const double dt = std::sqrt((r2 - m) / dd);
    nearT = tc - dt;
    farT = tc + dt;
    return true;
}

// Dividing by the radius gives a unit normal only for a point on the surface, so callers pass a
// crossing.
Na3DPoint Na3DVRTSphere::normalAt(const Na3DPoint& p) const {
    const float inv = 1.0f / radius();
    return (p - centre()) * double(inv);
}

bool Na3DVRTSphere::intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                       Na3DPoint& geometricNormal, double& refractiveIndex,
                                       const Na3DPoint& origin, const Na3DPoint& segment,
                                       const Na3DPoint& lightDirection, const float* lightColor,
                                       unsigned char lightFlag, unsigned char angleSwitch,
                                       const double* angleFactor) const {
    double nearT, farT;
    if (!roots(nearT, farT, origin, segment)) return false;
    // A crossing nearer the start than the test's own rounding is the surface the segment
    // leaves.
    const double tmin =
        std::max(t, na_ray_start::partRounding(origin, centre(), radius(), segment));
    if (farT < tmin) return false;
    // With tmin 0.001, roots -1 and 3 mean a start inside the sphere, and 3 is taken.
    const double hitT = nearT >= tmin ? nearT : farT;
    passShadowCrossing(hitT, normalAt(origin + segment * hitT), origin, segment, lightDirection,
                       lightColor, lightFlag, angleSwitch, angleFactor, color, t, shadingNormal,
                       geometricNormal, refractiveIndex);
    return true;
}

bool Na3DVRTSphere::intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                              NaRTMaterial& material, NaRTExtraData*& extra,
                              const Na3DPoint& origin, const Na3DPoint& direction) const {
    extra = nullptr;
    double nearT, farT;
    if (!roots(nearT, farT, origin, direction)) return false;
    // Roots within the test's own rounding of the start are the surface the ray leaves.
    const double tmin = na_ray_start::partRounding(origin, centre(), radius(), direction);
    if (farT < tmin) return false;
    const bool entering = nearT > tmin;
    Na3DViewMaterial* governing = getMaterial();
    const bool plugins = NaRTPluginCalls::provides(governing, kFmGetCrossMaterial);
    // The entering root first; a plug-in that rejects it lets the leaving root be tried once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // When the ray does not enter, the first attempt already uses farT, so a rejection then
        // ends the test without a retry.
        const double hitT = attempt == 0 && entering ? nearT : farT;
        const Na3DPoint p = origin + direction * hitT;
        Na3DPoint n = normalAt(p);
        // Fetched anew for each attempt, as is the normal, so that nothing from a rejected
        // entering crossing carries over to the leaving one.
        NaRTMaterial m = NaRTPluginCalls::renderMaterial(governing);
        if (plugins) {
            double box[6];
            getPluginBox(box);
            if (!NaRTPluginCalls::crossMaterial(governing, box, p, origin, direction, n, m)) {
                if (attempt == 0 && entering) continue;
                return false;
            }
        }
        t = hitT;
        shadingNormal = n;
        // Computed again from p because n has been through the plug-in call and serves as the
        // shading normal.
        geometricNormal = normalAt(p);
        material = m;
        return true;
    }
    return false;
}
