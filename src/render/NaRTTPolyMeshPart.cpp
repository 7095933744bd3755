#include "render/NaRTTPolyMeshPart.h"

#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na3DGridInt.h"

static_assert(sizeof(NaRTTPolyMeshPart) <= Na3DGridInt::kObjectBytes,
              "the grid's walk asks the memory for the part's first kObjectBytes");

NaRTTPolyMeshPart::NaRTTPolyMeshPart(Na3DViewTPolyMesh* figure, int triangle)
    : NaRTSurfaceTriangle(figure, triangle) {
    const auto* tag = figure->getSolid()->getTriangleTag(triangle);
    for (int k = 0; k < 2; ++k) {
        const Na3DPoint& c = *tag->getCorner(k);
        m_corner[k][0] = c.x;
        m_corner[k][1] = c.y;
        m_corner[k][2] = c.z;
    }
}

Na3DViewTPolyMesh* NaRTTPolyMeshPart::mesh() const {
    return static_cast<Na3DViewTPolyMesh*>(m_figure);
}

const Na3DPoint& NaRTTPolyMeshPart::meshLastCorner() const {
    return *mesh()->getSolid()->getTriangleTag(triangleIndex)->getCorner(2);
}

bool NaRTTPolyMeshPart::smooth() const {
    return mesh()->isSmoothDrawing();
}

void NaRTTPolyMeshPart::cornerNormals(Na3DPoint* n) const {
    const float* f = nullptr;
    const auto* draw = static_cast<const Na3DVTPMDrawObject*>(mesh()->m_drawObject);
    if (draw && draw->getCornerNormals(triangleIndex, f)) {
        for (int k = 0; k < 3; ++k) n[k].set(f[3 * k], f[3 * k + 1], f[3 * k + 2]);
        return;
    }
    // Without the cache: the face normal at every corner.
    Na3DPoint p[3];
    corners(p);
    n[0] = n[1] = n[2] = crossProduct(p[1] - p[0], p[2] - p[0]).normalized();
}

const NaOpenGLTexture* NaRTTPolyMeshPart::channel(int c, double (*uv)[2]) const {
    // Every hit asks for all the channels, and most meshes have coordinates in none or one of
    // them: a channel without a list is answered before the triangle's record is looked for.
    if (!mesh()->getTexList(c)) return nullptr;
    const NaTriangleTexCoords* rec = mesh()->getTexCoords(triangleIndex, c);
    if (!rec || !rec->texture) return nullptr;
    for (int k = 0; k < 3; ++k) {
        uv[k][0] = rec->u[k];
        uv[k][1] = rec->v[k];
    }
    return rec->texture;
}

Na3DViewMaterial* NaRTTPolyMeshPart::hitMaterial() const {
    return mesh()->getEffectiveMaterial(triangleIndex);
}

void NaRTTPolyMeshPart::addDirectLight(double* color, const Na3DPoint& hitPoint,
                                       const Na3DPoint& shadingNormal, const NaRTLightLists& lights,
                                       const Na3DPoint& rayOrigin, const Na3DPoint& rayDirection,
                                       const NaRTMaterial& material, const float* ambientLight,
                                       NaRTExtraData*) const {
    Na3DViewMaterial* governing = hitMaterial();
    if (NaRTPluginCalls::provides(governing, kFmBrdf)) {
        double box[6];
        getFigureBox(box);
        NaRTPluginCalls::brdf(governing, box, color, hitPoint, shadingNormal, lights, rayOrigin,
                              rayDirection, material, ambientLight);
        return;
    }
    addBlinnPhongLight(color, shadingNormal, lights, rayDirection, material, ambientLight);
}

bool NaRTTPolyMeshPart::hasVolumeEffect() const {
    return NaRTPluginCalls::provides(hitMaterial(), kFmGetVolumeEffect);
}

bool NaRTTPolyMeshPart::hasVolumeShadow() const {
    return NaRTPluginCalls::provides(hitMaterial(), kFmGetVolumeShadow);
}

void NaRTTPolyMeshPart::applyVolumeEffect(double* color, double* alpha, bool& changed,
                                          const NaRTObject* other, const Na3DPoint& hitPoint,
                                          const Na3DPoint& shadingNormal,
                                          const Na3DPoint& geometricNormal, const Na3DPoint& origin,
                                          const Na3DPoint& direction, NaRTExtraData*) const {
    Na3DViewMaterial* governing = hitMaterial();
    if (!NaRTPluginCalls::provides(governing, kFmGetVolumeEffect)) return;
    double box[6];
    getFigureBox(box);
    NaRTPluginCalls::volumeEffect(governing, box, color, alpha, changed,
                                  other && other->getMaterial() == getMaterial(), hitPoint,
                                  shadingNormal, geometricNormal, origin, direction);
}

void NaRTTPolyMeshPart::applyVolumeShadow(double* absorption, bool& changed,
                                          const NaRTObject* other, const Na3DPoint& crossingPoint,
                                          const Na3DPoint& shadingNormal,
                                          const Na3DPoint& geometricNormal, const float* lightColor,
                                          const Na3DPoint& previousPoint,
                                          const Na3DPoint& lightTravel, unsigned char flag) const {
    Na3DViewMaterial* governing = hitMaterial();
    if (!NaRTPluginCalls::provides(governing, kFmGetVolumeShadow)) return;
    double box[6];
    getFigureBox(box);
    NaRTPluginCalls::volumeShadow(governing, box, absorption, changed,
                                  other && other->getMaterial() == getMaterial(), crossingPoint,
                                  shadingNormal, geometricNormal, lightColor, previousPoint,
                                  lightTravel, flag);
}
