/*
 * Answers the shading and shadow questions of a part with the material and box of its figure,
 * which must be set before they are asked. For direct light the plug-ins replace the built-in
 * model; at a shadow crossing they adjust the values that the built-in filter then uses; the
 * volume steps happen only through them. The two built-in formulas, filterTransmittedLight and
 * addBlinnPhongLight, work from their arguments alone.
 */
#include "render/NaRTSimpleObject.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewMaterial.h"
#include "foundation/NaConstants.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTPluginCalls.h"

bool NaRTSimpleObject::transform(const Na3DTMatrix&) {
    return false;
}

void NaRTSimpleObject::getFigureBox(double* box) const {
    m_figure->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
}

void NaRTSimpleObject::addDirectLight(double* color, const Na3DPoint& hitPoint,
                                      const Na3DPoint& shadingNormal, const NaRTLightLists& lights,
                                      const Na3DPoint& rayOrigin, const Na3DPoint& rayDirection,
                                      const NaRTMaterial& material, const float* ambientLight,
                                      NaRTExtraData*) const {
    Na3DViewMaterial* governing = pluginMaterial();
    if (NaRTPluginCalls::provides(governing, kFmBrdf)) {
        double box[6];
        getFigureBox(box);
        NaRTPluginCalls::brdf(governing, box, color, hitPoint, shadingNormal, lights, rayOrigin,
                              rayDirection, material, ambientLight);
        // The plug-ins have already received the ambient light and the colour so far, so the
        // built-in model must not add its own on top.
        return;
    }
    addBlinnPhongLight(color, shadingNormal, lights, rayDirection, material, ambientLight);
}

Na3DViewMaterial* NaRTSimpleObject::getMaterial() const {
    return m_figure->getMaterial();
}

// The same material as getMaterial here, but a separate question: direct light and the volume
// steps ask this one, passShadowCrossing asks getMaterial.
Na3DViewMaterial* NaRTSimpleObject::pluginMaterial() const {
    return m_figure->getMaterial();
}

bool NaRTSimpleObject::castsShadows() const {
    const Na3DViewMaterial* m = m_figure->getMaterial();
    return !m || m->m_castsShadows;
}

// Neither array is written, so a caller must look at the answer before reading them.
bool NaRTSimpleObject::getTriangle(double*, double*) const {
    return false;
}

// The same test opens applyVolumeEffect, so when this is false that call changes nothing.
bool NaRTSimpleObject::hasVolumeEffect() const {
    return NaRTPluginCalls::provides(pluginMaterial(), kFmGetVolumeEffect);
}

bool NaRTSimpleObject::hasVolumeShadow() const {
    return NaRTPluginCalls::provides(pluginMaterial(), kFmGetVolumeShadow);
}

void NaRTSimpleObject::applyVolumeEffect(double* color, double* alpha, bool& changed,
                                         const NaRTObject* other, const Na3DPoint& hitPoint,
                                         const Na3DPoint& shadingNormal,
                                         const Na3DPoint& geometricNormal, const Na3DPoint& origin,
                                         const Na3DPoint& direction, NaRTExtraData*) const {
    Na3DViewMaterial* governing = pluginMaterial();
    if (!NaRTPluginCalls::provides(governing, kFmGetVolumeEffect)) return;
    double box[6];
    getPluginBox(box);
    // Compares the material objects, not their values: two equal but separate materials count as
    // different, and a null other gives false.
    const bool same = other && other->getMaterial() == getMaterial();
    NaRTPluginCalls::volumeEffect(governing, box, color, alpha, changed, same, hitPoint,
                                  shadingNormal, geometricNormal, origin, direction);
}

void NaRTSimpleObject::applyVolumeShadow(double* absorption, bool& changed, const NaRTObject* other,
                                         const Na3DPoint& crossingPoint,
                                         const Na3DPoint& shadingNormal,
                                         const Na3DPoint& geometricNormal, const float* lightColor,
                                         const Na3DPoint& previousPoint,
                                         const Na3DPoint& lightTravel, unsigned char flag) const {
    Na3DViewMaterial* governing = pluginMaterial();
    if (!NaRTPluginCalls::provides(governing, kFmGetVolumeShadow)) return;
    double box[6];
    getPluginBox(box);
    const bool same = other && other->getMaterial() == getMaterial();
    NaRTPluginCalls::volumeShadow(governing, box, absorption, changed, same, crossingPoint,
                                  shadingNormal, geometricNormal, lightColor, previousPoint,
                                  lightTravel, flag);
}

void NaRTSimpleObject::passShadowCrossing(double hitT, Na3DPoint n, const Na3DPoint& origin,
                                          const Na3DPoint& segment, const Na3DPoint& lightDirection,
                                          const float* lightColor, unsigned char lightFlag,
                                          unsigned char angleSwitch, const double* angleFactor,
                                          double* color, double& t, Na3DPoint& shadingNormal,
                                          Na3DPoint& geometricNormal,
                                          double& refractiveIndex) const {
    // n is a copy that the plug-ins may change below; the normal as it came in is kept for
    // geometricNormal.
    const Na3DPoint geometric = n;
    Na3DViewMaterial* governing = getMaterial();
    const NaRTMaterial& values = NaRTPluginCalls::renderMaterial(governing);
    // Copied because lightCross writes to its diffuse, opacity and index arguments, while values
    // refers to the material's own data, which must stay as it is for other hits.
    float diffuse[3] = {values.diffuseColor[0], values.diffuseColor[1], values.diffuseColor[2]};
    double opacity = values.opacity, index = values.refractiveIndex;
    if (NaRTPluginCalls::provides(governing, kFmGetLightCrossParams)) {
        double box[6];
        getPluginBox(box);
        // hitT is a fraction of the segment: from origin (0, 0, 0) along (0, 0, 10), a hitT of
        // 0.25 gives the point (0, 0, 2.5).
        NaRTPluginCalls::lightCross(governing, box, origin + segment * hitT, values, origin,
                                    segment, lightColor, lightFlag, n, diffuse, opacity, index,
                                    color);
    }
    // Has to follow the plug-ins, since it works with their normal, diffuse, opacity and index, on
    // the colour they left.
    filterTransmittedLight(color, n, lightDirection, diffuse, opacity, index, angleSwitch,
                           angleFactor);
    t = hitT;
    shadingNormal = n;
    geometricNormal = geometric;
    refractiveIndex = index;
}

void NaRTSimpleObject::filterTransmittedLight(double* color, const Na3DPoint& shadingNormal,
                                              const Na3DPoint& lightDirection, const float* diffuse,
                                              double opacity, double refractiveIndex,
                                              unsigned char angleSwitch,
                                              const double* angleFactor) {
    if (opacity > 0.9999) {
        color[0] = color[1] = color[2] = 0;
        return;
    }
    double f = 1.0 - opacity;
    if (angleSwitch && angleFactor) {
        const double c = std::fabs(dotProduct(shadingNormal, lightDirection));
        // With c = 0.5, an index of 1.5 and a factor of 2 the exponent is 1, so an opacity of 0.4
        // gives f = 0.6 * 0.5 = 0.3. An index of 1 gives exponent 0 and leaves f alone at every
        // angle.
        f *= std::pow(c, (refractiveIndex - 1.0) * *angleFactor);
    }
    for (int k = 0; k < 3; ++k) color[k] *= double(diffuse[k]) * f;
}

void NaRTSimpleObject::addBlinnPhongLight(double* color, const Na3DPoint& shadingNormal,
                                          const NaRTLightLists& lights,
                                          const Na3DPoint& rayDirection,
                                          const NaRTMaterial& material, const float* ambientLight) {
    const double o = material.opacity;
    const double e = std::max(material.shininess, 1.0);
    const float* sc = material.specularColor;
    const bool specular = sc[0] > NaEpsilon || sc[1] > NaEpsilon || sc[2] > NaEpsilon;
    const size_t n = lights.size();
    for (size_t i = 0; i < n; ++i) {
        const Na3DPoint& L = lights.directions[i];
        const double d = dotProduct(shadingNormal, L);
        // A light behind the surface adds nothing. One exactly edge-on (d = 0) passes, but its
        // diffuse share is zero and the highlight below leaves it out.
        if (d < 0) continue;
        const float* lc = lights.colors[i].c;
        const double od = o * d;
        for (int k = 0; k < 3; ++k) color[k] += double(material.diffuseColor[k]) * lc[k] * od;
        if (specular && d > 0) {
            // The ray runs towards the surface, so subtracting its direction adds the way back to
            // the viewer; H is the half vector, not yet normalised.
            const Na3DPoint H = L - rayDirection;
            const double s = dotProduct(shadingNormal, H);
            // s > 0 also means that H is not the zero vector, so dividing by its length is
            // defined. With normal and L (0, 0, 1) and ray (0, 0, -1), H is (0, 0, 2) and s /
            // H.length() = 2 / 2 = 1.
            if (s > 0) {
                const double h = std::pow(s / H.length(), e);
                // Opacity does not scale the highlight, unlike diffuse and ambient, so a nearly
                // clear surface still shows it in full.
                for (int k = 0; k < 3; ++k) color[k] += double(sc[k]) * lc[k] * h;
            }
        }
    }
    // The ambient share is added once, outside the loop, so a hit without lights still gets it.
    // Here an opacity of 0.99997 counts as 1, while the diffuse share above uses it as it is.
    const double a = o < 0.99995 ? o : 1.0;
    for (int k = 0; k < 3; ++k) color[k] += double(material.ambientColor[k]) * ambientLight[k] * a;
}
