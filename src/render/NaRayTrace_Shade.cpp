// Pixel tracing and recursive shading: the primary ray of a pixel, reflected and transmitted
// rays, blurred (glossy) reflection and transmission sampled over a small cone, fog and the
// volume effects of functional materials.
#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "foundation/NaRayIntersect.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTObject.h"
#include "render/NaRayTrace.h"
#include "render/NaRayStart.h"
#include "render/NaRayTraceBackgroundBase.h"

namespace {

// Sine of about half a degree. It is compared with the dot product of two unit vectors, so it
// bounds the angle above the surface and not the angle from the normal.
constexpr double kGrazing = 0.0087265;

// Tests each component by itself. The cone setup uses it to notice a cross product that vanished
// because its two vectors were parallel.
bool nearZero(const Na3DPoint& p) {
    return std::fabs(p.x) < NaEpsilon && std::fabs(p.y) < NaEpsilon && std::fabs(p.z) < NaEpsilon;
}

// The mirror direction about the (viewer-facing) shading normal, kept at least about half a
// degree above the true surface.
Na3DPoint mirror(const Na3DPoint& D, const Na3DPoint& N, double c, const Na3DPoint& Ng) {
    // c must be the dot product of D and N, negative when N faces the viewer. With D = (0.6, 0,
    // -0.8), N = (0, 0, 1) and c = -0.8, R becomes (0.6, 0, 0.8).
    Na3DPoint R = D - N * (2.0 * c);
    // A shading normal tilted away from the true surface can send the mirror direction into the
    // part, where the new ray would meet the surface it has just left.
    if (dotProduct(R, Ng) < kGrazing) {
        // The double cross product is the part of D that runs along the surface, so the
        // replacement keeps the ray's heading and is only lifted by the grazing amount.
        R = (crossProduct(crossProduct(Ng, D), Ng).normalized() + Ng * kGrazing).normalized();
    }
    return R;
}

// The four corner directions of a glossy cone around the unit direction A.
void glossyCorners(Na3DPoint* corners, const Na3DPoint& A, const Na3DPoint& N, double spread,
                   double roughness) {
    // P has to be perpendicular to A. The cross product with N vanishes when A runs along N, as
    // for a ray met head on, so the z axis is tried next, and the x axis if A lies along z as
    // well.
    Na3DPoint P = crossProduct(A, N);
    if (nearZero(P)) P = crossProduct(A, Na3DPoint(0, 0, 1));
    if (nearZero(P)) P = crossProduct(A, Na3DPoint(1, 0, 0));
    // Half the width of the cone for a unit A: a spread of 1 and a roughness of 0.5 give 0.0375. Q
    // gets the same length, because P is perpendicular to the unit vector A.
    P.setLength(spread * 0.075 * roughness);
    const Na3DPoint Q = crossProduct(P, A);
    // The order matters to refineGlossySamples: 0 and 3 are opposite corners, as are 1 and 2. The
    // corners are not unit vectors, so they are normalized before being traced.
    corners[0] = (A - P) - Q;
    corners[1] = (A - P) + Q;
    corners[2] = (A + P) - Q;
    corners[3] = (A + P) + Q;
}

// The constant colour is written first, so r, g and b hold a value even when no background object
// is set.
void backgroundOf(const NaRayTrace& rt, double& r, double& g, double& b, const Na3DPoint& origin,
                  const Na3DPoint& direction, unsigned depth) {
    r = rt.backgroundColor[0];
    g = rt.backgroundColor[1];
    b = rt.backgroundColor[2];
    if (rt.background) rt.background->getColor(r, g, b, origin, direction, int(depth));
}

}  // namespace

// Refracts D by Snell's law. N0 must be the normal as the part gave it, not turned toward the
// viewer, because the sign of its dot product with D tells whether the ray meets the front or the
// back. Returns false, with T unset, when an index is close to zero; total reflection still
// returns true, with the mirror direction in T and the flag set.
bool NaRayTrace::transmittedDirection(Na3DPoint& T, bool& totalReflection, const Na3DPoint& D,
                                      const Na3DPoint& N0, double n) const {
    totalReflection = false;
    // With an index of about 1 the ray goes straight on, and total reflection cannot occur.
    if (std::fabs(n - 1.0) <= 0.00005) {
        T = D;
        return true;
    }
    const double c0 = dotProduct(N0, D);
    // na is the index on the side the ray comes from, nb the one beyond the surface; cs is kept at
    // or below zero by the turn that follows.
    double na = 1, nb = n, cs = c0;
    Na3DPoint N = N0;
    if (c0 >= 0) {
        // The indices are swapped only when changeFromBack is set; otherwise a hit from the back
        // refracts as if entering. The normal is turned in both cases.
        if (changeFromBack) {
            na = n;
            nb = 1;
        }
        N = -N0;
        cs = -c0;
    }
    if (std::fabs(na) < 0.00005 || std::fabs(nb) < 0.00005) return false;
    const double eta = na / nb;
    // Negative when Snell's law has no solution. Leaving an index of 1.5 gives eta = 1.5: cs =
    // -0.8 yields 0.444 - 1 + 0.64 = 0.084 and the ray refracts, while cs = -0.6 yields -0.196 and
    // it reflects totally.
    const double k = 1.0 / (eta * eta) - 1.0 + cs * cs;
    if (k < 0) {
        T = D - N * (2.0 * cs);
        totalReflection = true;
    } else {
        T = (D - N * (std::sqrt(k) + cs)) * eta;
    }
    return true;
}

// Shades the first hit of a pixel's ray and hands reflected and transmitted rays to shade at depth
// 1. On a miss it returns false with the background colour and leaves distance unset. The steps
// match those of shade, but the ray comes from the screen grid search and its share of the pixel
// is taken as 1.
bool NaRayTrace::tracePixel(double& red, double& green, double& blue, double& distance,
                            double pixelX, double pixelY) const {
    NaRTExtraData* extra = nullptr;
    Na3DPoint hit, sn, gn, origin, dir;
    NaRTMaterial mat;
    const NaRTObject* part = findPrimaryHit(extra, hit, sn, gn, mat, origin, dir, pixelX, pixelY);
    if (!part) {
        backgroundOf(*this, red, green, blue, origin, dir, 0);
        return false;
    }
    // Measured from the origin findPrimaryHit hands back, which it moves onto the clip plane when
    // the ray starts on the cut side; fog therefore counts from there too.
    distance = (hit - origin).length();
    double color[3] = {0, 0, 0};
    // Facing: light and reflect with the normals turned toward the viewer.
    const Na3DPoint gn0 = gn;
    // The unturned normals are kept because the volume effects and the refraction need to know
    // which side of the surface was hit.
    const Na3DPoint sn0 = sn;
    double c = dotProduct(sn, dir);
    // The geometric normal decides for both normals, so they turn together, and c has to change
    // sign with sn to remain its dot product with dir.
    if (dotProduct(gn, dir) > 0.00005) {
        sn = -sn;
        gn = -gn;
        c = -c;
    }
    // Volume effects.
    double vcol[3] = {0, 0, 0}, valpha[3] = {0, 0, 0};
    NaRTInsideList inside;
    const bool volumeChanged =
        applyVolumeEffects(vcol, valpha, inside, part, hit, sn, gn0, origin, dir, extra);
    // The volume hides practically everything behind it, so the surface is not shaded. This exit
    // has to free extra itself, as the normal path does so only after the direct light.
    if (volumeChanged && valpha[0] > 0.999 && valpha[1] > 0.999 && valpha[2] > 0.999) {
        red = vcol[0];
        green = vcol[1];
        blue = vcol[2];
        delete extra;
        return true;
    }
    // With no recursion allowed, these values switch off both the reflection and the transmission
    // branch and leave the direct light at full opacity.
    if (maxDepth == 0) {
        mat.opacity = 1;
        mat.reflectivity = 0;
    }
    // Direct light.
    double direct[3];
    directLight(direct, part, hit, sn, gn, origin, dir, mat, extra, mat.opacity, 0);
    delete extra;
    // Reflection. New rays start off the surface by the hit's own rounding.
    const double rounding = mat.reflectivity > 0.00005 || mat.opacity < 0.99995
                                ? na_ray_start::hitRounding(hit, origin)
                                : 0.0;
    double refl[3] = {0, 0, 0};
    if (mat.reflectivity > 0.00005) {
        const Na3DPoint R = mirror(dir, sn, c, gn);
        double sample[3];
        // The reflected ray stays on the side the primary ray came from, where the list was still
        // empty; the list changed by applyVolumeEffects goes to the transmitted ray.
        NaRTInsideList fresh;
        if (mat.roughness > 0.00005 && glossyReflectionOn) {
            Na3DPoint corners[4];
            glossyCorners(corners, R, sn, glossyReflectionSpread, mat.roughness);
            sampleGlossyCone(sample, fresh, hit, gn, rounding, corners, glossyReflectionLevels, 1);
        } else {
            Na3DPoint h;
            shade(sample[0], sample[1], sample[2], h, fresh,
                  na_ray_start::leaving(hit, rounding, gn, R), R, 1, mat.reflectivity, false);
        }
        for (int k = 0; k < 3; ++k) refl[k] = mat.reflectionColor[k] * sample[k] * mat.reflectivity;
    }
    // Transmission.
    bool tir = false;
    if (mat.opacity < 0.99995) {
        const double t = 1.0 - mat.opacity;
        Na3DPoint T;
        // Takes sn0, not the turned sn, or a ray leaving a part would be refracted as one entering
        // it.
        if (!transmittedDirection(T, tir, dir, sn0, mat.refractiveIndex)) {
            red = green = blue = 0;
            return true;
        }
        double sample[3];
        if (mat.roughness > 0.00005 && glossyTransmissionOn) {
            Na3DPoint corners[4];
            glossyCorners(corners, T, sn, glossyTransmissionSpread, mat.roughness);
            sampleGlossyCone(sample, inside, hit, gn, rounding, corners, glossyTransmissionLevels,
                             1);
            // On total reflection the sample replaces the colour instead of being weighted by the
            // transparency, as no light passes through.
            for (int k = 0; k < 3; ++k) color[k] = tir ? sample[k] : color[k] + t * sample[k];
        } else {
            Na3DPoint h;
            shade(sample[0], sample[1], sample[2], h, inside,
                  na_ray_start::leaving(hit, rounding, gn, T), T, 1, t, false);
            for (int k = 0; k < 3; ++k)
                color[k] = tir ? sample[k] : color[k] + t * sample[k] * mat.diffuseColor[k];
        }
    }
    // After total reflection the traced sample already stands for the whole surface, so direct
    // light and mirror reflection are left out.
    if (!tir)
        for (int k = 0; k < 3; ++k) color[k] += direct[k] + refl[k];
    // Fog.
    if (fogOn && fogDensity > 0.00005) {
        // f is the share of the surface colour that survives the fog. A density of 0.1 over a
        // distance of 10 gives f = 0.37, so the colour moves 63% of the way to the constant
        // backgroundColor; the background object is not asked.
        const double f = std::exp(-fogDensity * distance);
        for (int k = 0; k < 3; ++k) color[k] += (1.0 - f) * (backgroundColor[k] - color[k]);
    }
    // Done after the fog, so the volume's own colour is not fogged. vcol is added without being
    // scaled by alpha: a colour of 0.8 with alpha 0.5 and vcol 0.2 gives 0.6.
    if (volumeChanged)
        for (int k = 0; k < 3; ++k) color[k] = (1.0 - valpha[k]) * color[k] + vcol[k];
    red = color[0];
    green = color[1];
    blue = color[2];
    return true;
}

// Shades the nearest hit of a secondary ray and calls itself for the rays that follow. weight is
// this ray's share of the pixel and ends the recursion once it falls below minWeight. insideList
// is updated in place, so a caller that still needs its list passes a copy. On a miss the result
// is false and hitPoint is left alone.
bool NaRayTrace::shade(double& red, double& green, double& blue, Na3DPoint& hitPoint,
                       NaRTInsideList& insideList, const Na3DPoint& origin,
                       const Na3DPoint& direction, unsigned depth, double weight,
                       bool noGlossy) const {
    NaRTExtraData* extra = nullptr;
    Na3DPoint hit, sn, gn;
    NaRTMaterial mat;
    const NaRTObject* part = findNearestHit(extra, hit, sn, gn, mat, origin, direction, depth);
    if (!part) {
        backgroundOf(*this, red, green, blue, origin, direction, depth);
        return false;
    }
    hitPoint = hit;
    double color[3] = {0, 0, 0};
    // Reflected rays continue with the list as it was when this ray arrived.
    const NaRTInsideList arrived = insideList;
    const Na3DPoint gn0 = gn;
    const Na3DPoint sn0 = sn;
    double c = dotProduct(sn, direction);
    if (dotProduct(gn, direction) > 0.00005) {
        sn = -sn;
        gn = -gn;
        c = -c;
    }
    double vcol[3] = {0, 0, 0}, valpha[3] = {0, 0, 0};
    const bool volumeChanged =
        applyVolumeEffects(vcol, valpha, insideList, part, hit, sn, gn0, origin, direction, extra);
    if (volumeChanged && valpha[0] > 0.999 && valpha[1] > 0.999 && valpha[2] > 0.999) {
        red = vcol[0];
        green = vcol[1];
        blue = vcol[2];
        delete extra;
        return true;
    }
    // At the depth limit the surface counts as opaque, which ends transmission. Reflection may
    // still go one step further: with maxDepth 2, a hit at depth 2 can send a mirror ray at depth
    // 3, and that one gets direct light only.
    if (depth >= maxDepth) mat.opacity = 1;
    double direct[3];
    directLight(direct, part, hit, sn, gn, origin, direction, mat, extra, mat.opacity * weight,
                depth);
    delete extra;
    double refl[3] = {0, 0, 0};
    bool tir = false;
    const double rounding =
        depth <= maxDepth && weight >= minWeight ? na_ray_start::hitRounding(hit, origin) : 0.0;
    if (depth <= maxDepth && weight >= minWeight) {
        // Skips a mirror ray whose share would be too small: weight 0.1 and reflectivity 0.3 leave
        // 0.03, traced only if minWeight is no more than that.
        if (mat.reflectivity * weight >= minWeight) {
            const Na3DPoint R = mirror(direction, sn, c, gn);
            double sample[3];
            NaRTInsideList copy = arrived;
            if (mat.roughness > 0.00005 && glossyReflectionOn && !noGlossy) {
                Na3DPoint corners[4];
                glossyCorners(corners, R, sn, glossyReflectionSpread, mat.roughness);
                sampleGlossyCone(sample, copy, hit, gn, rounding, corners, glossyReflectionLevels,
                                 depth + 1);
            } else {
                Na3DPoint h;
                shade(sample[0], sample[1], sample[2], h, copy,
                      na_ray_start::leaving(hit, rounding, gn, R), R, depth + 1,
                      weight * mat.reflectivity, noGlossy);
            }
            for (int k = 0; k < 3; ++k)
                refl[k] = mat.reflectionColor[k] * sample[k] * mat.reflectivity;
        }
        const double t = 1.0 - mat.opacity;
        // Tests the transparency squared, without the ray's weight: a minWeight of 0.01 would need
        // t above 0.1.
        if (t * t > minWeight) {
            Na3DPoint T;
            if (!transmittedDirection(T, tir, direction, sn0, mat.refractiveIndex)) {
                red = green = blue = 0;
                return true;
            }
            double sample[3];
            // Rays that belong to a glossy cone arrive with noGlossy set and follow a single
            // direction here; otherwise each of them would open a cone of its own and the ray
            // count would multiply at every bounce.
            if (mat.roughness > 0.00005 && glossyTransmissionOn && !noGlossy) {
                Na3DPoint corners[4];
                glossyCorners(corners, T, sn, glossyTransmissionSpread, mat.roughness);
                sampleGlossyCone(sample, insideList, hit, gn, rounding, corners,
                                 glossyTransmissionLevels, depth + 1);
                for (int k = 0; k < 3; ++k) color[k] = tir ? sample[k] : color[k] + t * sample[k];
            } else {
                Na3DPoint h;
                shade(sample[0], sample[1], sample[2], h, insideList,
                      na_ray_start::leaving(hit, rounding, gn, T), T, depth + 1, weight * t,
                      noGlossy);
                for (int k = 0; k < 3; ++k)
                    color[k] = tir ? sample[k] : color[k] + t * sample[k] * mat.diffuseColor[k];
            }
        }
    }
    if (!tir)
        for (int k = 0; k < 3; ++k) color[k] += direct[k] + refl[k];
    if (fogOn && fogDensity > 0.00005) {
        const double f = std::exp(-fogDensity * (hit - origin).length());
        for (int k = 0; k < 3; ++k) color[k] += (1.0 - f) * (backgroundColor[k] - color[k]);
    }
    if (volumeChanged)
        for (int k = 0; k < 3; ++k) color[k] = (1.0 - valpha[k]) * color[k] + vcol[k];
    red = color[0];
    green = color[1];
    blue = color[2];
    return true;
}

// The segment gives only a start and a direction. Its length is not passed on, so a hit beyond the
// second point counts as well.
bool NaRayTrace::traceSegmentRay(double& red, double& green, double& blue, Na3DPoint& hitPoint,
                                 const Na3DSegment& segment) const {
    const Na3DPoint origin = segment.getPoint0();
    const Na3DPoint direction = (segment.getPoint1() - segment.getPoint0()).normalized();
    NaRTInsideList inside;
    return shade(red, green, blue, hitPoint, inside, origin, direction, 0, 1.0, false);
}

// Traces the four corners of the cone, then lets refineGlossySamples add rays where their colours
// differ. The rays run with weight 1, so the caller has to scale the result by reflectivity or
// transparency.
void NaRayTrace::sampleGlossyCone(double* color, const NaRTInsideList& insideList,
                                  const Na3DPoint& hitPoint, const Na3DPoint& normal,
                                  double rounding, const Na3DPoint* corners, unsigned levels,
                                  unsigned depth) const {
    double r[4], g[4], b[4];
    for (int k = 0; k < 4; ++k) {
        // shade changes the list it is given, so each ray needs its own copy or the order of the
        // samples would affect the result.
        NaRTInsideList copy = insideList;
        Na3DPoint h;
        shade(r[k], g[k], b[k], h, copy,
              na_ray_start::leaving(hitPoint, rounding, normal, corners[k]),
              corners[k].normalized(), depth, 1.0, true);
    }
    refineGlossySamples(color[0], color[1], color[2], r, g, b, insideList, hitPoint, normal,
                        rounding, corners, levels, minWeight, depth);
}

// Averages the cone's colour adaptively: if the corners agree, their mean is the answer, otherwise
// the cone is split into four quarters. Each split costs five rays, so two levels add at most 5 +
// 4 * 5 = 25 to the four corner rays. The colours in cr, cg and cb must be in the same order as
// the directions in d.
void NaRayTrace::refineGlossySamples(double& red, double& green, double& blue, const double* cr,
                                     const double* cg, const double* cb,
                                     const NaRTInsideList& insideList, const Na3DPoint& hitPoint,
                                     const Na3DPoint& normal, double rounding, const Na3DPoint* d,
                                     unsigned levels, double threshold, unsigned depth) const {
    // The largest difference within one channel decides, so a change of hue at equal brightness
    // also causes a split.
    double range = 0;
    for (const double* ch : {cr, cg, cb}) {
        double hi, lo;
        maxMin4(hi, lo, ch[0], ch[1], ch[2], ch[3]);
        range = std::max(range, hi - lo);
    }
    // The test for zero levels also protects the recursive call, where levels - 1 would wrap
    // around, being unsigned.
    if (range < threshold || levels == 0) {
        red = 0.25 * (cr[0] + cr[1] + cr[2] + cr[3]);
        green = 0.25 * (cg[0] + cg[1] + cg[2] + cg[3]);
        blue = 0.25 * (cb[0] + cb[1] + cb[2] + cb[3]);
        return;
    }
    // e01, e02, e13, e23 and the centre.
    Na3DPoint e[5];
    e[0] = d[0] + d[1];
    e[1] = d[0] + d[2];
    e[2] = d[1] + d[3];
    e[3] = d[2] + d[3];
    // The sum of all four corners. None of the sums is scaled back; the length is removed when the
    // direction goes to shade.
    e[4] = e[1] + e[2];
    double r[5], g[5], b[5];
    for (int k = 0; k < 5; ++k) {
        NaRTInsideList copy = insideList;
        Na3DPoint h;
        shade(r[k], g[k], b[k], h, copy, na_ray_start::leaving(hitPoint, rounding, normal, e[k]),
              e[k].normalized(), depth, 1.0, true);
    }
    // The quarters (d0, e01, e02, m), (e01, d1, m, e13), (e02, m, d2, e23), (m, e13, e23, d3).
    const Na3DPoint quarters[4][4] = {{d[0], e[0], e[1], e[4]},
                                      {e[0], d[1], e[4], e[2]},
                                      {e[1], e[4], d[2], e[3]},
                                      {e[4], e[2], e[3], d[3]}};
    // Corner colours: index 0..3 the given corners, 4..8 the new directions.
    const double R[9] = {cr[0], cr[1], cr[2], cr[3], r[0], r[1], r[2], r[3], r[4]};
    const double G[9] = {cg[0], cg[1], cg[2], cg[3], g[0], g[1], g[2], g[3], g[4]};
    const double B[9] = {cb[0], cb[1], cb[2], cb[3], b[0], b[1], b[2], b[3], b[4]};
    // Must list the corners in the same order as quarters. Row 1, {4, 1, 8, 6}, picks the colours
    // of e01, d1, the centre and e13, which are the directions of quarters[1].
    static const int slots[4][4] = {{0, 4, 5, 8}, {4, 1, 8, 6}, {5, 8, 2, 7}, {8, 6, 7, 3}};
    red = green = blue = 0;
    // Each quarter counts for a fourth of the result, however deeply it was split.
    for (int q = 0; q < 4; ++q) {
        double qr[4], qg[4], qb[4];
        for (int k = 0; k < 4; ++k) {
            qr[k] = R[slots[q][k]];
            qg[k] = G[slots[q][k]];
            qb[k] = B[slots[q][k]];
        }
        double sr, sg, sb;
        refineGlossySamples(sr, sg, sb, qr, qg, qb, insideList, hitPoint, normal, rounding,
                            quarters[q], levels - 1, threshold, depth);
        red += 0.25 * sr;
        green += 0.25 * sg;
        blue += 0.25 * sb;
    }
}

// Lets the volumes the ray is travelling in, and the part it has met, add to volumeColor and
// volumeAlpha, and updates insideList for the ray that goes on through the surface. Returns false
// only if the list was empty and the part has no volume effect; true does not mean that something
// was added.
bool NaRayTrace::applyVolumeEffects(double* volumeColor, double* volumeAlpha,
                                    NaRTInsideList& insideList, const NaRTObject* part,
                                    const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal,
                                    const Na3DPoint& geometricNormal, const Na3DPoint& origin,
                                    const Na3DPoint& direction, NaRTExtraData* extra) const {
    for (int k = 0; k < 3; ++k) volumeColor[k] = volumeAlpha[k] = 0;
    bool changed = false;
    if (insideList.empty()) {
        if (!part->hasVolumeEffect()) return false;
        part->applyVolumeEffect(volumeColor, volumeAlpha, changed, part, hitPoint, shadingNormal,
                                geometricNormal, origin, direction, extra);
        // The part is listed only if its effect set the flag; a listed part is asked again at the
        // next hit along the transmitted path.
        if (changed) insideList.push_back(part);
    } else {
        // The list is rebuilt from the entries that set their flag at this hit; the others drop
        // out.
        NaRTInsideList next;
        bool sameListed = false;
        const Na3DViewMaterial* own = part->getMaterial();
        for (const NaRTObject* q : insideList) {
            bool qChanged = false;
            // q supplies the effect while part is the surface that was met, so a volume can act on
            // a ray that ends on a different part.
            q->applyVolumeEffect(volumeColor, volumeAlpha, qChanged, part, hitPoint, shadingNormal,
                                 geometricNormal, origin, direction, extra);
            // Materials are compared by pointer. A part that shares its material with a listed one
            // is not applied a second time, since the listed part has already handled this hit.
            if (q->getMaterial() == own) sameListed = true;
            if (qChanged) next.push_back(q);
        }
        // Has to come before the part is added below, or the new entry would be lost with the old
        // list.
        insideList.swap(next);
        if (!sameListed && part->hasVolumeEffect()) {
            bool pChanged = false;
            part->applyVolumeEffect(volumeColor, volumeAlpha, pChanged, part, hitPoint,
                                    shadingNormal, geometricNormal, origin, direction, extra);
            if (pChanged) insideList.push_back(part);
        }
    }
    // Several effects may add up beyond 1; the limit keeps the factor 1 - alpha in the callers
    // from going negative. The colour is not limited.
    for (int k = 0; k < 3; ++k) volumeAlpha[k] = std::clamp(volumeAlpha[k], 0.0, 1.0);
    return true;
}
