/*
 * Turns a text into a self-lit cut-out for the ray tracer. The rectangle answers both the
 * geometric crossing and whether a glyph covers that spot, and intersect then hands back a
 * material holding nothing but emission. The shadow and direct light methods are deliberately
 * inert, so the text's colour does not depend on the lights.
 */
#include "render/Na3DViewRTTextFigure.h"

#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "render/NaRTMaterial.h"

// m_normal is computed from m_rectangle, so the rectangle must stay declared before it in the
// class.
Na3DViewRTTextFigure::Na3DViewRTTextFigure(Na3DViewTextFigure* figure)
    : NaRTSurfaceObject(figure),
      m_rectangle(figure),
      m_normal(crossProduct(m_rectangle.u(), m_rectangle.v()).normalized()) {}

void Na3DViewRTTextFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                          double& minY, double& minZ) const {
    m_rectangle.getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

bool Na3DViewRTTextFigure::intersectShadowRay(double*, double&, Na3DPoint&, Na3DPoint&, double&,
                                              const Na3DPoint&, const Na3DPoint&, const Na3DPoint&,
                                              const float*, unsigned char, unsigned char,
                                              const double*) const {
    return false;
}

bool Na3DViewRTTextFigure::intersect(double& t, Na3DPoint& shadingNormal,
                                     Na3DPoint& geometricNormal, NaRTMaterial& material,
                                     NaRTExtraData*& extra, const Na3DPoint& origin,
                                     const Na3DPoint& direction) const {
    // Cleared before any test, so a miss also leaves it null; the other outputs are written only
    // on a hit.
    extra = nullptr;
    double hitT = 0, s = 0, r = 0;
    if (!m_rectangle.intersectRectangle(hitT, s, r, origin, direction)) return false;
    // The range tests come first, so isTextAt is asked only about positions inside the rectangle.
    if (s < 0 || s > 1 || r < 0 || r > 1 || !m_rectangle.isTextAt(s, r)) return false;
    t = hitT;
    shadingNormal = geometricNormal = m_normal;
    const Na3DViewMaterial* m = getMaterial();
    // Red sits in the lowest byte: 0x000080FF emits red 1, green about 0.5 and blue 0. A figure
    // without a material emits white.
    const uint32_t c = m ? m->m_diffuseColor : 0x00FFFFFFu;
    NaRTMaterial out;
    for (int k = 0; k < 3; ++k) {
        out.ambientColor[k] = out.diffuseColor[k] = out.specularColor[k] = 0;
        out.emissionColor[k] = float((c >> (8 * k)) & 0xFFu) * (1.0f / 255.0f);
    }
    out.opacity = 1;
    out.reflectivity = 0;
    out.emissionStrength = 1;
    out.castsShadow = m ? m->m_castsShadows : true;
    material = out;
    return true;
}

void Na3DViewRTTextFigure::addDirectLight(double*, const Na3DPoint&, const Na3DPoint&,
                                          const NaRTLightLists&, const Na3DPoint&, const Na3DPoint&,
                                          const NaRTMaterial&, const float*, NaRTExtraData*) const {
}
