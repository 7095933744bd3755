/*
 * Delegates hit tests, lighting, volume effects and material queries to a wrapped part, so a
 * nested scene's ray tracer can use the wrapper like an ordinary part. A hit runs through
 * intersect, which fills the caller's material and extra data, and then addDirectLight, which
 * hands both back to the same inner part. No coordinates are converted and nothing is locked here,
 * so concurrent calls rely on the inner part only being read.
 */
#include "render/NaRTBlockElement.h"

NaRTBlockElement::NaRTBlockElement(NaRTObject* inner, Na3DViewFigureBase* elementFigure)
    : NaRTSimpleObject(elementFigure), m_inner(inner) {}

NaRTBlockElement::~NaRTBlockElement() {
    // NaRTObject's virtual destructor runs the inner part's own one; nothing else may delete that
    // part.
    delete m_inner;
}

bool NaRTBlockElement::transform(const Na3DTMatrix& m) {
    return m_inner->transform(m);
}

void NaRTBlockElement::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ) const {
    m_inner->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

// Has to agree with the inner part: the shadow test asks a solid part again beyond each crossing,
// and a wrong false would lose the later ones.
bool NaRTBlockElement::isSolid() const {
    return m_inner->isSolid();
}

// t works both ways: the caller's lower limit reaches a solid inner part, and the parameter of the
// crossing comes back in the same variable.
bool NaRTBlockElement::intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                          Na3DPoint& geometricNormal, double& refractiveIndex,
                                          const Na3DPoint& origin, const Na3DPoint& segment,
                                          const Na3DPoint& lightDirection, const float* lightColor,
                                          unsigned char lightFlag, unsigned char angleSwitch,
                                          const double* angleFactor) const {
    return m_inner->intersectShadowRay(color, t, shadingNormal, geometricNormal, refractiveIndex,
                                       origin, segment, lightDirection, lightColor, lightFlag,
                                       angleSwitch, angleFactor);
}

bool NaRTBlockElement::intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                 NaRTMaterial& material, NaRTExtraData*& extra,
                                 const Na3DPoint& origin, const Na3DPoint& direction) const {
    // t stays in units of the direction's length: with a direction of length 2, t = 3 is a
    // distance of 6. New extra data passes straight to the caller, which must delete it.
    return m_inner->intersect(t, shadingNormal, geometricNormal, material, extra, origin,
                              direction);
}

void NaRTBlockElement::addDirectLight(double* color, const Na3DPoint& hitPoint,
                                      const Na3DPoint& shadingNormal, const NaRTLightLists& lights,
                                      const Na3DPoint& rayOrigin, const Na3DPoint& rayDirection,
                                      const NaRTMaterial& material, const float* ambientLight,
                                      NaRTExtraData* extra) const {
    m_inner->addDirectLight(color, hitPoint, shadingNormal, lights, rayOrigin, rayDirection,
                            material, ambientLight, extra);
}

Na3DViewMaterial* NaRTBlockElement::getMaterial() const {
    return m_inner->getMaterial();
}

Na3DViewMaterial* NaRTBlockElement::shadingMaterial() const {
    // NaRTObject does not declare shadingMaterial, hence the cast. The call is virtual, so a
    // wrapper around another wrapper resolves down to the innermost part.
    if (auto* simple = dynamic_cast<const NaRTSimpleObject*>(m_inner))
        return simple->shadingMaterial();
    // May be the noMaterial() value, which can be compared but not dereferenced.
    return m_inner->getMaterial();
}

bool NaRTBlockElement::castsShadows() const {
    return m_inner->castsShadows();
}

bool NaRTBlockElement::isTriangle() const {
    return m_inner->isTriangle();
}

// Corners and plane come from the same part that answers isTriangle, so the two cannot disagree.
bool NaRTBlockElement::getTriangle(double* corners, double* plane) const {
    return m_inner->getTriangle(corners, plane);
}

bool NaRTBlockElement::hasVolumeEffect() const {
    return m_inner->hasVolumeEffect();
}

bool NaRTBlockElement::hasVolumeShadow() const {
    return m_inner->hasVolumeShadow();
}

void NaRTBlockElement::applyVolumeEffect(double* color, double* alpha, bool& changed,
                                         const NaRTObject* other, const Na3DPoint& hitPoint,
                                         const Na3DPoint& shadingNormal,
                                         const Na3DPoint& geometricNormal, const Na3DPoint& origin,
                                         const Na3DPoint& direction, NaRTExtraData* extra) const {
    // The other part is passed on as received, without being unwrapped.
    m_inner->applyVolumeEffect(color, alpha, changed, other, hitPoint, shadingNormal,
                               geometricNormal, origin, direction, extra);
}

void NaRTBlockElement::applyVolumeShadow(double* absorption, bool& changed, const NaRTObject* other,
                                         const Na3DPoint& crossingPoint,
                                         const Na3DPoint& shadingNormal,
                                         const Na3DPoint& geometricNormal, const float* lightColor,
                                         const Na3DPoint& previousPoint,
                                         const Na3DPoint& lightTravel, unsigned char flag) const {
    m_inner->applyVolumeShadow(absorption, changed, other, crossingPoint, shadingNormal,
                               geometricNormal, lightColor, previousPoint, lightTravel, flag);
}
