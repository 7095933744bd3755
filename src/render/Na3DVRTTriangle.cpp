/*
 * Intersects rays with the triangle of a figure, including its optional texture. Both ray tests go
 * through cross, which does the geometry and lets rays pass where the texture is clipped away, and
 * returns the weights b0 and b1 at the hit. Those weights then pick the texture colour that
 * replaces the material's own, after which a plug-in may take part. The shadow test ends by
 * filtering the light through the surface; the other test returns the material.
 */
#include "render/Na3DVRTTriangle.h"

#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRayIntersect.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTPluginCalls.h"

namespace {

const Na3DTriangle& triangleOf(const Na3DViewFigureBase* f) {
    return *static_cast<const Na3DTriangle*>(f->m_geometry);
}

}  // namespace

Na3DVRTTriangle::Na3DVRTTriangle(Na3DViewTriangle* figure)
    : NaRTSimpleObject(figure), m_mapping(figure->getTextureMapping()) {
    // A mapping without a texture is dropped here, which is why isPresentAt and textureColor test
    // only the mapping before they use its texture.
    if (m_mapping && !m_mapping->texture) m_mapping = nullptr;
}

bool Na3DVRTTriangle::transform(const Na3DTMatrix& m) {
    return m_figure->m_geometry->transform(m);
}

void Na3DVRTTriangle::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                     double& minY, double& minZ) const {
    triangleOf(m_figure).getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

bool Na3DVRTTriangle::getTriangle(double* corners, double* plane) const {
    const Na3DTriangle& tri = triangleOf(m_figure);
    const Na3DPoint& p0 = tri.getPoint0();
    const Na3DPoint& p1 = tri.getPoint1();
    const Na3DPoint& p2 = tri.getPoint2();
    const Na3DPoint* p[3] = {&p0, &p1, &p2};
    for (int k = 0; k < 3; ++k) {
        corners[3 * k] = p[k]->x;
        corners[3 * k + 1] = p[k]->y;
        corners[3 * k + 2] = p[k]->z;
    }
    // The normal is not scaled to unit length: it is twice the triangle's area long. For corners
    // (0,0,2), (1,0,2) and (0,1,2) the plane is 0, 0, 1, -2, which gives 0 for each corner.
    const Na3DPoint n = crossProduct(p2 - p1, p0 - p2);
    plane[0] = n.x;
    plane[1] = n.y;
    plane[2] = n.z;
    plane[3] = -dotProduct(n, p0);
    return true;
}

// False means a hole: the texel matches the clipping colour exactly in all three channels.
bool Na3DVRTTriangle::isPresentAt(double b0, double b1) const {
    if (!m_mapping || !m_mapping->texture->m_useClippingColor) return true;
    const NaOpenGLTexture& tex = *m_mapping->texture;
    // The three weights add up to 1. With b0 = b1 = 0.25 and u = {0, 1, 1}, U is 0 + 0.25 + 0.5 =
    // 0.75.
    const float f0 = float(b0), f1 = float(b1), f2 = 1.0f - f0 - f1;
    const float* u = m_mapping->u;
    const float* v = m_mapping->v;
    const float U = u[0] * f0 + u[1] * f1 + u[2] * f2;
    const float V = v[0] * f0 + v[1] * f1 + v[2] * f2;
    uint8_t r, g, b;
    tex.sampleColor(r, g, b, U, V);
    return !(r == tex.m_clippingColor[0] && g == tex.m_clippingColor[1] &&
             b == tex.m_clippingColor[2]);
}

// On false the colour is left untouched, so a caller that has put the material's colour there
// keeps it.
bool Na3DVRTTriangle::textureColor(float* color, double b0, double b1) const {
    if (!m_mapping) return false;
    const NaOpenGLTexture& tex = *m_mapping->texture;
    const float f0 = float(b0), f1 = float(b1), f2 = 1.0f - f0 - f1;
    const float* u = m_mapping->u;
    const float* v = m_mapping->v;
    uint8_t r, g, b;
    tex.sampleColor(r, g, b, u[0] * f0 + u[1] * f1 + u[2] * f2, v[0] * f0 + v[1] * f1 + v[2] * f2);
    // Unlike the clipping colour, the transparent colour leaves the surface in place; the hit
    // merely shows the material without texture.
    if (tex.m_useTransparentColor && r == tex.m_transparentColor[0] &&
        g == tex.m_transparentColor[1] && b == tex.m_transparentColor[2])
        return false;
    // Turns bytes into 0..1 and applies the strength in one factor: strength 0.5 takes a byte of
    // 255 to 0.5.
    const float k = float(tex.m_strength) * (1.0f / 255.0f);
    color[0] = r * k;
    color[1] = g * k;
    color[2] = b * k;
    return true;
}

bool Na3DVRTTriangle::cross(double& t, double& b0, double& b1, Na3DPoint& normal,
                            const Na3DPoint& origin, const Na3DPoint& direction) const {
    const Na3DTriangle& tri = triangleOf(m_figure);
    double tt, u, v;
    if (!intersectRayTriangle(tt, u, v, origin, direction, tri.getPoint0(), tri.getPoint1(),
                              tri.getPoint2()))
        return false;
    // The small slack on u and v keeps hits that rounding has pushed just over an edge. The sum
    // guards the third edge: 0.7 and 0.4 are each in range, but 1.1 lies outside.
    if (u < -NaEpsilon || u > 1 + NaEpsilon || v < -NaEpsilon || v > 1 + NaEpsilon || u + v > 1)
        return false;
    // Tested before the outputs are written, so a hole counts as a miss for both kinds of ray.
    if (!isPresentAt(u, v)) return false;
    t = tt;
    b0 = u;
    b1 = v;
    // The test has found the triangle's plane: its normal has a length, however small the
    // triangle (normalized() would call a normal of a fine triangle drawn in metres none).
    const Na3DPoint n = tri.getNormal();
    const double length = n.length();
    normal = length > 0 ? n * (1.0 / length) : n;
    return true;
}

bool Na3DVRTTriangle::intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                         Na3DPoint& geometricNormal, double& refractiveIndex,
                                         const Na3DPoint& origin, const Na3DPoint& segment,
                                         const Na3DPoint& lightDirection, const float* lightColor,
                                         unsigned char lightFlag, unsigned char angleSwitch,
                                         const double* angleFactor) const {
    double hitT, b0, b1;
    Na3DPoint n;
    if (!cross(hitT, b0, b1, n, origin, segment)) return false;
    Na3DViewMaterial* governing = getMaterial();
    const NaRTMaterial& values = NaRTPluginCalls::renderMaterial(governing);
    // A local copy, because values refers to the material's shared render-time object, which the
    // texture colour must not overwrite.
    float diffuse[3] = {values.diffuseColor[0], values.diffuseColor[1], values.diffuseColor[2]};
    textureColor(diffuse, b0, b1);
    double opacity = values.opacity, index = values.refractiveIndex;
    Na3DPoint sn = n;
    if (NaRTPluginCalls::provides(governing, kFmGetLightCrossParams)) {
        double box[6];
        getFigureBox(box);
        NaRTPluginCalls::lightCross(governing, box, origin + segment * hitT, values, origin,
                                    segment, lightColor, lightFlag, sn, diffuse, opacity, index,
                                    color);
    }
    // Comes after the plug-in call so that the filter works with the normal, diffuse colour,
    // opacity and index as that call left them.
    filterTransmittedLight(color, sn, lightDirection, diffuse, opacity, index, angleSwitch,
                           angleFactor);
    t = hitT;
    shadingNormal = sn;
    geometricNormal = n;
    refractiveIndex = index;
    return true;
}

bool Na3DVRTTriangle::intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                NaRTMaterial& material, NaRTExtraData*& extra,
                                const Na3DPoint& origin, const Na3DPoint& direction) const {
    extra = nullptr;
    double hitT, b0, b1;
    Na3DPoint n;
    if (!cross(hitT, b0, b1, n, origin, direction)) return false;
    Na3DViewMaterial* governing = getMaterial();
    NaRTMaterial m = NaRTPluginCalls::renderMaterial(governing);
    float texel[3];
    // The texel replaces ambient and diffuse before the plug-in call, so the plug-in is handed the
    // textured material.
    if (textureColor(texel, b0, b1))
        for (int k = 0; k < 3; ++k) m.ambientColor[k] = m.diffuseColor[k] = texel[k];
    Na3DPoint sn = n;
    if (NaRTPluginCalls::provides(governing, kFmGetCrossMaterial)) {
        double box[6];
        getFigureBox(box);
        // A flat triangle has a single crossing, so a rejection is a miss at once, where the
        // sphere can still try its leaving side. The results below are written only after
        // acceptance.
        if (!NaRTPluginCalls::crossMaterial(governing, box, origin + direction * hitT, origin,
                                            direction, sn, m))
            return false;
    }
    t = hitT;
    shadingNormal = sn;
    geometricNormal = n;
    material = m;
    return true;
}
