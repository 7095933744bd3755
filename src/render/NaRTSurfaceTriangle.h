#pragma once

// The common part of the triangle parts of meshes, NURBS surfaces and subdivision surfaces: one
// part per triangle that holds only its figure and the triangle's index and reads the corners,
// corner normals and texture data from the figure's caches at hit time. The kinds supply those
// reads (and their tolerance, shading and governing material) to this template:
//
//   static constexpr double kTolerance;            // barycentric tolerance of the hit test
//   void corners(Na3DPoint* p) const;              // the three corner positions
//   void cornerNormals(Na3DPoint* n) const;        // the three corner normals
//   bool smooth() const;                           // interpolated shading normal
//   const NaOpenGLTexture* channel(int c, double (*uv)[2]) const;  // texture, corner coords
//   Na3DViewMaterial* hitMaterial() const;         // governs intersect and the shadow test
//
// and may replace texturePoint, which turns the corner weights of a hit into the texture
// coordinates of a channel (by default the weighted corner coordinates), cornersWith, which
// gives the corners when the caller may hold the last one (by default corners, ignoring it), and
// mayBeTextured, false when no channel can give a texture (by default true).
//
// Texture channels: 0 colour, 1 bump, 2 transparency, 3 gloss, 4 reflectivity, 5 clipping,
// 6 emission.

#include <algorithm>
#include <cmath>

#include "foundation/NaDirection.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRayIntersect.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTPartPool.h"
#include "render/NaRTPluginCalls.h"
#include "render/NaRTSimpleObject.h"
#include "render/NaRTTextureEffects.h"

template <class Kind>
class NaRTSurfaceTriangle : public NaRTSimpleObject {
public:
    NaRTSurfaceTriangle(Na3DViewFigureBase* figure, int triangle)
        : NaRTSimpleObject(figure), triangleIndex(triangle) {}

    // A fine mesh makes a million of these: they are packed into the part pool's blocks.
    static void* operator new(size_t bytes) {
        static_assert(alignof(Kind) <= NaRTPartPool::kAlignment, "the pool's alignment");
        return NaRTPartPool::allocate(bytes);
    }
    static void operator delete(void* p) noexcept { NaRTPartPool::release(p); }

    using NaRTSimpleObject::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        Na3DPoint p[3];
        kind().corners(p);
        maxMin3(maxX, minX, p[0].x, p[1].x, p[2].x);
        maxMin3(maxY, minY, p[0].y, p[1].y, p[2].y);
        maxMin3(maxZ, minZ, p[0].z, p[1].z, p[2].z);
    }
    bool isSolid() const override { return false; }
    bool isTriangle() const override { return true; }
    bool getTriangle(double* c, double* plane) const override {
        Na3DPoint p[3];
        kind().corners(p);
        for (int k = 0; k < 3; ++k) {
            c[3 * k] = p[k].x;
            c[3 * k + 1] = p[k].y;
            c[3 * k + 2] = p[k].z;
        }
        const Na3DPoint n = crossProduct(p[2] - p[1], p[0] - p[2]);
        plane[0] = n.x;
        plane[1] = n.y;
        plane[2] = n.z;
        plane[3] = -dotProduct(n, p[0]);
        return true;
    }

    bool intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                   NaRTMaterial& material, NaRTExtraData*& extra, const Na3DPoint& origin,
                   const Na3DPoint& direction) const override {
        return intersectWith(nullptr, t, shadingNormal, geometricNormal, material, extra, origin,
                             direction);
    }
    bool intersectTriangle(const double* lastCorner, double& t, Na3DPoint& shadingNormal,
                           Na3DPoint& geometricNormal, NaRTMaterial& material,
                           NaRTExtraData*& extra, const Na3DPoint& origin,
                           const Na3DPoint& direction) const override {
        return intersectWith(lastCorner, t, shadingNormal, geometricNormal, material, extra, origin,
                             direction);
    }

    bool intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                            Na3DPoint& geometricNormal, double& refractiveIndex,
                            const Na3DPoint& origin, const Na3DPoint& segment,
                            const Na3DPoint& lightDirection, const float* lightColor,
                            unsigned char lightFlag, unsigned char angleSwitch,
                            const double* angleFactor) const override {
        return intersectShadowWith(nullptr, color, t, shadingNormal, geometricNormal,
                                   refractiveIndex, origin, segment, lightDirection, lightColor,
                                   lightFlag, angleSwitch, angleFactor);
    }
    bool intersectShadowTriangle(const double* lastCorner, double* color, double& t,
                                 Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                 double& refractiveIndex, const Na3DPoint& origin,
                                 const Na3DPoint& segment, const Na3DPoint& lightDirection,
                                 const float* lightColor, unsigned char lightFlag,
                                 unsigned char angleSwitch,
                                 const double* angleFactor) const override {
        return intersectShadowWith(lastCorner, color, t, shadingNormal, geometricNormal,
                                   refractiveIndex, origin, segment, lightDirection, lightColor,
                                   lightFlag, angleSwitch, angleFactor);
    }

    // The point of the smooth surface above the hit: the hit moved, for each corner, out to the
    // plane through that corner across its normal (never inward, so that a concave stretch keeps
    // its flat point), the moves weighted by the hit's corner weights.
    Na3DPoint shadowOrigin(const Na3DPoint& hitPoint, const Na3DPoint& direction) const override {
        if (!kind().smooth()) return hitPoint;
        Na3DPoint p[3], n[3];
        kind().corners(p);
        kind().cornerNormals(n);
        const Na3DPoint face = crossProduct(p[1] - p[0], p[2] - p[0]);
        // The side the corner normals face, as the facet's own normal shows it: a hit from the
        // other side (inside a closed mesh) keeps its point.
        const double side = dotProduct(face, n[0] + n[1] + n[2]);
        if (!(side * dotProduct(face, direction) < 0)) return hitPoint;
        double w[3];
        if (!weightsAt(w, p, face, hitPoint)) return hitPoint;
        Na3DPoint moved = hitPoint;
        for (int k = 0; k < 3; ++k) {
            const double squared = n[k].squaredLength();
            if (!(squared > 0)) continue;
            const double below = dotProduct(hitPoint - p[k], n[k]);
            if (below < 0) moved = moved - n[k] * (w[k] * below / squared);
        }
        return moved;
    }

    bool surfaceNormal(Na3DPoint& normal, const Na3DPoint& hitPoint) const override {
        if (!kind().smooth()) return false;
        Na3DPoint p[3], n[3];
        kind().corners(p);
        double w[3];
        if (!weightsAt(w, p, crossProduct(p[1] - p[0], p[2] - p[0]), hitPoint)) return false;
        kind().cornerNormals(n);
        normal = n[0] * w[0] + n[1] * w[1] + n[2] * w[2];
        return normal.squaredLength() > 0;
    }

    int triangleIndex;

protected:
    struct Hit {
        double t;
        double w[3];
        Na3DPoint p[3];
        Na3DPoint normal;
        NaRTTextureEffects::Texel texel;  // of the last channel sampled
        bool textured;  // whether any channel may have a texture (see mayBeTextured)
    };

    const Kind& kind() const { return static_cast<const Kind&>(*this); }

    void cornersWith(Na3DPoint* p, const double* lastCorner) const {
        (void)lastCorner;
        kind().corners(p);
    }

    // Whether any channel may give a texture: a kind that knows its figure has texture
    // coordinates in none spares every hit the questions channel by channel.
    bool mayBeTextured() const { return true; }

    // lastCorner: null, or the last corner as the caller holds it (see intersectTriangle).
    bool intersectWith(const double* lastCorner, double& t, Na3DPoint& shadingNormal,
                       Na3DPoint& geometricNormal, NaRTMaterial& material, NaRTExtraData*& extra,
                       const Na3DPoint& origin, const Na3DPoint& direction) const {
        extra = nullptr;
        Hit h;
        if (!hitTest(h, origin, direction, lastCorner)) return false;
        Na3DPoint sn = shading(h);
        Na3DViewMaterial* governing = kind().hitMaterial();
        NaRTMaterial m = NaRTPluginCalls::renderMaterial(governing);
        using namespace NaRTTextureEffects;
        double uv[3][2];
        if (const NaOpenGLTexture* tex = texel(0, h, uv)) {
            const Texel tx = h.texel;
            if (!isTransparent(*tex, tx)) {
                color(m.ambientColor, *tex, tx);
                color(m.diffuseColor, *tex, tx);
            }
        }
        bump(sn, h);
        if (const NaOpenGLTexture* tex = texel(2, h, uv); tex && !isTransparent(*tex, h.texel))
            m.opacity = std::min(1.0, level(*tex, h.texel));
        if (const NaOpenGLTexture* tex = texel(3, h, uv); tex && !isTransparent(*tex, h.texel))
            color(m.specularColor, *tex, h.texel);
        if (const NaOpenGLTexture* tex = texel(4, h, uv); tex && !isTransparent(*tex, h.texel))
            m.reflectivity = level(*tex, h.texel);
        if (const NaOpenGLTexture* tex = texel(6, h, uv); tex && !isTransparent(*tex, h.texel))
            color(m.emissionColor, *tex, h.texel);
        if (NaRTPluginCalls::provides(governing, kFmGetCrossMaterial)) {
            double box[6];
            getFigureBox(box);
            if (!NaRTPluginCalls::crossMaterial(governing, box, origin + direction * h.t, origin,
                                                direction, sn, m))
                return false;
        }
        t = h.t;
        shadingNormal = sn;
        geometricNormal = h.normal;
        material = m;
        return true;
    }

    bool intersectShadowWith(const double* lastCorner, double* color, double& t,
                             Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                             double& refractiveIndex, const Na3DPoint& origin,
                             const Na3DPoint& segment, const Na3DPoint& lightDirection,
                             const float* lightColor, unsigned char lightFlag,
                             unsigned char angleSwitch, const double* angleFactor) const {
        Hit h;
        if (!hitTest(h, origin, segment, lastCorner)) return false;
        Na3DPoint sn = shading(h);
        Na3DViewMaterial* governing = kind().hitMaterial();
        const NaRTMaterial& values = NaRTPluginCalls::renderMaterial(governing);
        float diffuse[3] = {values.diffuseColor[0], values.diffuseColor[1], values.diffuseColor[2]};
        double opacity = values.opacity, index = values.refractiveIndex;
        using namespace NaRTTextureEffects;
        double uv[3][2];
        if (const NaOpenGLTexture* tex = texel(0, h, uv); tex && !isTransparent(*tex, h.texel))
            NaRTTextureEffects::color(diffuse, *tex, h.texel);
        bump(sn, h);
        if (const NaOpenGLTexture* tex = texel(2, h, uv); tex && !isTransparent(*tex, h.texel))
            opacity = std::min(1.0, level(*tex, h.texel));
        if (NaRTPluginCalls::provides(governing, kFmGetLightCrossParams)) {
            double box[6];
            getFigureBox(box);
            NaRTPluginCalls::lightCross(governing, box, origin + segment * h.t, values, origin,
                                        segment, lightColor, lightFlag, sn, diffuse, opacity, index,
                                        color);
        }
        filterTransmittedLight(color, sn, lightDirection, diffuse, opacity, index, angleSwitch,
                               angleFactor);
        t = h.t;
        shadingNormal = sn;
        geometricNormal = h.normal;
        refractiveIndex = index;
        return true;
    }

    void texturePoint(int channel, const double* w, double (*uv)[2], double& u, double& v) const {
        (void)channel;
        u = w[0] * uv[0][0] + w[1] * uv[1][0] + w[2] * uv[2][0];
        v = w[0] * uv[0][1] + w[1] * uv[1][1] + w[2] * uv[2][1];
    }

    // The texture of a channel at the hit (its texel in h.texel), or null.
    const NaOpenGLTexture* texel(int channel, Hit& h, double (*uv)[2]) const {
        if (!h.textured) return nullptr;
        const NaOpenGLTexture* tex = kind().channel(channel, uv);
        if (!tex) return nullptr;
        double u, v;
        kind().texturePoint(channel, h.w, uv, u, v);
        h.texel = NaRTTextureEffects::sample(*tex, u, v);
        return tex;
    }

    bool hitTest(Hit& h, const Na3DPoint& origin, const Na3DPoint& direction,
                 const double* lastCorner) const {
        kind().cornersWith(h.p, lastCorner);
        const Na3DPoint n = crossProduct(h.p[1] - h.p[0], h.p[2] - h.p[0]);
        const double den = dotProduct(n, direction);
        // Parallel when the ray lies within 1e-12 of the plane's direction, whatever the sizes.
        if (!(den * den > 1e-24 * n.squaredLength() * direction.squaredLength())) return false;
        const double t = dotProduct(n, h.p[0] - origin) / den;
        if (t < 0) return false;
        // The weights from the projection onto the plane where the normal is largest.
        const Na3DPoint q = origin + direction * t;
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        int i0, i1;
        double nn;
        if (ax >= ay && ax >= az) {
            i0 = 1, i1 = 2, nn = n.x;
        } else if (ay >= az) {
            i0 = 2, i1 = 0, nn = n.y;
        } else {
            i0 = 0, i1 = 1, nn = n.z;
        }
        auto c = [](const Na3DPoint& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); };
        auto area = [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& d) {
            return (c(b, i0) - c(a, i0)) * (c(d, i1) - c(a, i1)) -
                   (c(d, i0) - c(a, i0)) * (c(b, i1) - c(a, i1));
        };
        const double w0 = area(q, h.p[1], h.p[2]) / nn;
        const double w1 = area(h.p[0], q, h.p[2]) / nn;
        const double w2 = 1.0 - w0 - w1;
        constexpr double tol = Kind::kTolerance;
        if (w0 < -tol || w0 > 1 + tol || w1 < -tol || w1 > 1 + tol || w2 < -tol) return false;
        h.t = t;
        h.w[0] = w0;
        h.w[1] = w1;
        h.w[2] = w2;
        // The clipping of channel 0's clipping colour and of channel 5.
        h.textured = kind().mayBeTextured();
        using namespace NaRTTextureEffects;
        double uv[3][2];
        if (const NaOpenGLTexture* tex = texel(0, h, uv);
            tex && tex->m_useClippingColor && h.texel.equals(tex->m_clippingColor))
            return false;
        if (const NaOpenGLTexture* tex = texel(5, h, uv); tex && clipsAt(*tex, h.texel))
            return false;
        // The parallel test above has seen the normal's length: however fine the triangle, it is
        // brought to unit length (normalized() would call a fine triangle's normal none).
        h.normal = n * (1.0 / n.length());
        return true;
    }

    // The corner weights of a point of the triangle's plane (p: the corners, face: their cross
    // product), from the projection onto the plane where the normal is largest, as the hit test
    // takes them; false for a triangle without area.
    static bool weightsAt(double* w, const Na3DPoint* p, const Na3DPoint& face,
                          const Na3DPoint& q) {
        const double ax = std::fabs(face.x), ay = std::fabs(face.y), az = std::fabs(face.z);
        int i0, i1;
        double nn;
        if (ax >= ay && ax >= az) {
            i0 = 1, i1 = 2, nn = face.x;
        } else if (ay >= az) {
            i0 = 2, i1 = 0, nn = face.y;
        } else {
            i0 = 0, i1 = 1, nn = face.z;
        }
        if (!(nn != 0)) return false;
        auto c = [](const Na3DPoint& a, int i) { return i == 0 ? a.x : (i == 1 ? a.y : a.z); };
        auto area = [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& d) {
            return (c(b, i0) - c(a, i0)) * (c(d, i1) - c(a, i1)) -
                   (c(d, i0) - c(a, i0)) * (c(b, i1) - c(a, i1));
        };
        w[0] = area(q, p[1], p[2]) / nn;
        w[1] = area(p[0], q, p[2]) / nn;
        w[2] = 1.0 - w[0] - w[1];
        return true;
    }

    // The weighted corner normals brought back to unit length, or the face normal. The weighted
    // sum of unit normals is shorter inside a triangle than at its corners (by a few hundredths
    // across the facets of a coarse sphere), and the lighting takes the normal's length as
    // brightness: left as it is, every facet would show as a darker patch with a dimmer
    // highlight. A sum that cancels out (corner normals facing apart) keeps the face normal.
    Na3DPoint shading(const Hit& h) const {
        if (!kind().smooth()) return h.normal;
        Na3DPoint n[3];
        kind().cornerNormals(n);
        const Na3DPoint sum = n[0] * h.w[0] + n[1] * h.w[1] + n[2] * h.w[2];
        const double length = sum.length();
        return length > 1e-9 ? sum * (1.0 / length) : h.normal;
    }

    // Channel 1 tilts the shading normal along the surface directions of the texture's u and v.
    void bump(Na3DPoint& normal, Hit& h) const {
        double uv[3][2];
        const NaOpenGLTexture* tex = texel(1, h, uv);
        if (!tex || NaRTTextureEffects::isTransparent(*tex, h.texel)) return;
        const double du1 = uv[1][0] - uv[0][0], du2 = uv[2][0] - uv[0][0];
        const double dv1 = uv[1][1] - uv[0][1], dv2 = uv[2][1] - uv[0][1];
        if (std::fabs(dv2 * du1 - dv1 * du2) <= 5e-06) return;
        const Na3DPoint e1 = h.p[1] - h.p[0], e2 = h.p[2] - h.p[0];
        // The surface directions of u and v, judged against the sides they are made of.
        const double side = std::sqrt(std::max(e1.squaredLength(), e2.squaredLength()));
        const Na3DPoint Tu =
            naDirection(e1 * dv2 - e2 * dv1, side * (std::fabs(dv1) + std::fabs(dv2)));
        const Na3DPoint Tv =
            naDirection(e2 * du1 - e1 * du2, side * (std::fabs(du1) + std::fabs(du2)));
        double u, v, gx, gy;
        kind().texturePoint(1, h.w, uv, u, v);
        NaRTTextureEffects::bumpGradient(gx, gy, *tex, u, v);
        const double k = 3.0 * tex->m_strength;
        const Na3DPoint n = (normal - Tu * (k * gx) - Tv * (k * gy)).normalized();
        if (n.squaredLength() > 0) normal = n;
    }
};
