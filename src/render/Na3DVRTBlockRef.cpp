/*
 * Traces rays through a block reference by carrying each ray into the space of the nested scene,
 * searching there, and carrying the result back out. The matrices built at construction serve
 * every later query. Both intersection routines map the ray, call the nested scene's nearest-hit
 * search and return a parameter that holds on the caller's ray unchanged. A hit also yields a
 * record of the innermost part struck, which the direct-light step reads to choose between that
 * part's plug-in shading and the standard one.
 */
#include "render/Na3DVRTBlockRef.h"

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaPartNesting.h"
#include "foundation/Na3DTMatrix.h"
#include "render/NaRTBlockElement.h"
#include "render/NaRTFigureBlock.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTPluginCalls.h"
#include "render/NaRayTrace.h"

Na3DVRTBlockRef::Na3DVRTBlockRef(Na3DViewFigureBase* referenceFigure, const NaRTFigureBlock* nested,
                                 const Na3DPoint& position, const double* angles,
                                 const Na3DPoint& scale)
    : NaRTSurfaceObject(referenceFigure), scene(nested) {
    Na3DTMatrix T, Rinv, Sinv, R;
    setTranslateMatrix(T, -position.x, -position.y, -position.z);
    setInverseRotateXYZMatrix(Rinv, angles[0], angles[1], angles[2]);
    setScaleMatrix(Sinv, 1.0 / scale.x, 1.0 / scale.y, 1.0 / scale.z);
    // The rightmost factor acts first: move the insertion point to the origin, undo the rotation,
    // then undo the scale. With position (10,0,0), no rotation and scale 2, world point (14,0,0)
    // becomes (4,0,0), then (2,0,0). No scale component may be zero, as each is a divisor.
    const Na3DTMatrix toDefinition = Sinv * Rinv * T;
    setRotateXYZMatrix(R, angles[0], angles[1], angles[2]);
    // Normals go the other way, from definition to world, by the inverse transpose of rotation
    // times scale, which is rotation times inverse scale. Plain scaling would tilt them off the
    // surface when the scale is uneven.
    const Na3DTMatrix normals = R * Sinv;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) worldToDefinition[4 * r + c] = toDefinition.get(r, c);
        for (int c = 0; c < 3; ++c) normalTransform[3 * r + c] = normals.get(r, c);
    }
}

Na3DPoint Na3DVRTBlockRef::mapPoint(const Na3DPoint& p) const {
    const double* m = worldToDefinition;
    return Na3DPoint(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                     m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                     m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

// Normals take no translation. The result is normalized because the inverse scale changes lengths:
// with scale (2,1,1) and no rotation, (0.6,0.8,0) becomes (0.3,0.8,0), then about (0.351,0.936,0).
Na3DPoint Na3DVRTBlockRef::mapNormal(const Na3DPoint& n) const {
    const double* m = normalTransform;
    return Na3DPoint(m[0] * n.x + m[1] * n.y + m[2] * n.z, m[3] * n.x + m[4] * n.y + m[5] * n.z,
                     m[6] * n.x + m[7] * n.y + m[8] * n.z)
        .normalized();
}

void Na3DVRTBlockRef::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                     double& minY, double& minZ) const {
    m_figure->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

namespace {

// References followed one inside another on this thread, for the lifetime of a scope. Each
// level is a call inside a call; parts made in the program may nest deeper than a file may
// (kNaMostNestingLevels), and deeper than that they are not followed: the thread's stack stays
// safe.
class NestedRayScope {
public:
    NestedRayScope() { ++depth(); }
    ~NestedRayScope() { --depth(); }
    NestedRayScope(const NestedRayScope&) = delete;
    NestedRayScope& operator=(const NestedRayScope&) = delete;
    // The count already includes this scope, so exactly kNaMostNestingLevels levels are followed
    // and the next one reports a miss.
    bool tooDeep() const { return depth() > kNaMostNestingLevels; }

private:
    // One counter per thread, shared by both kinds of ray, so parallel rays don't add to each
    // other's depth.
    static int& depth() {
        thread_local int levels = 0;
        return levels;
    }
};

// The parameter of a point on the line o + t d.
double parameterOf(const Na3DPoint& p, const Na3DPoint& o, const Na3DPoint& d) {
    // Projects onto d, which need not have unit length; a zero direction gives 0 instead of a
    // division by zero.
    const double dd = dotProduct(d, d);
    return dd > 0 ? dotProduct(p - o, d) / dd : 0;
}

}  // namespace

bool Na3DVRTBlockRef::intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                NaRTMaterial& material, NaRTExtraData*& extra,
                                const Na3DPoint& origin, const Na3DPoint& direction) const {
    extra = nullptr;
    const NestedRayScope nested;
    if (!scene || nested.tooDeep()) return false;
    const Na3DPoint o = mapPoint(origin);
    // Left unnormalized so that t means the same in both spaces. At scale 2, world direction
    // (1,0,0) becomes (0.5,0,0); a hit 3 units along it gives t = 3 * 0.5 / 0.25 = 6, the world
    // distance.
    const Na3DPoint d = mapPoint(origin + direction) - o;
    NaRTExtraData* inner = nullptr;
    Na3DPoint hit, sn, gn;
    const NaRTObject* element =
        scene->rayTrace().findNearestHit(inner, hit, sn, gn, material, o, d, 0);
    if (!element) return false;
    // A hit inside a nested reference is shaded by the innermost part.
    const NaRTObject* recorded = element;
    // The part must be read before its record is deleted below.
    if (auto* deeper = dynamic_cast<Na3DVRTBlockRef_ExtraData*>(inner)) recorded = deeper->part;
    delete inner;
    t = parameterOf(hit, o, d);
    shadingNormal = mapNormal(sn);
    geometricNormal = mapNormal(gn);
    extra = new Na3DVRTBlockRef_ExtraData(recorded);
    return true;
}

bool Na3DVRTBlockRef::intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                         Na3DPoint& geometricNormal, double& refractiveIndex,
                                         const Na3DPoint& origin, const Na3DPoint& segment,
                                         const Na3DPoint& lightDirection, const float*,
                                         unsigned char, unsigned char angleSwitch,
                                         const double* angleFactor) const {
    const NestedRayScope nested;
    if (!scene || nested.tooDeep()) return false;
    const Na3DPoint o = mapPoint(origin);
    const Na3DPoint d = mapPoint(origin + segment) - o;
    const double from = t;
    NaRTExtraData* inner = nullptr;
    Na3DPoint hit, sn, gn;
    NaRTMaterial m;
    // Starts at parameter `from` to pass over what lies before it, while hitT is still measured
    // from o and so needs no offset.
    if (!scene->rayTrace().findNearestHit(inner, hit, sn, gn, m, o + d * from, d, 0)) return false;
    delete inner;
    const double hitT = parameterOf(hit, o, d);
    // Parameter 1 is the segment's end; a hit beyond it blocks nothing, and color and t stay as
    // they were.
    if (hitT > 1) return false;
    const Na3DPoint n = mapNormal(sn);
    filterTransmittedLight(color, n, lightDirection, m.diffuseColor, m.opacity, m.refractiveIndex,
                           angleSwitch, angleFactor);
    t = hitT;
    shadingNormal = n;
    geometricNormal = mapNormal(gn);
    refractiveIndex = m.refractiveIndex;
    return true;
}

void Na3DVRTBlockRef::addDirectLight(double* color, const Na3DPoint& hitPoint,
                                     const Na3DPoint& shadingNormal, const NaRTLightLists& lights,
                                     const Na3DPoint& rayOrigin, const Na3DPoint& rayDirection,
                                     const NaRTMaterial& material, const float* ambientLight,
                                     NaRTExtraData* extra) const {
    // A null or different record leaves element null, which leads to the standard shading below.
    auto* record = dynamic_cast<Na3DVRTBlockRef_ExtraData*>(extra);
    auto* element = record ? dynamic_cast<const NaRTSimpleObject*>(record->part) : nullptr;
    if (element) {
        Na3DViewMaterial* governing = element->shadingMaterial();
        if (NaRTPluginCalls::provides(governing, kFmBrdf)) {
            double box[6];
            element->sourceFigure()->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
            NaRTPluginCalls::brdf(governing, box, color, hitPoint, shadingNormal, lights, rayOrigin,
                                  rayDirection, material, ambientLight);
            return;
        }
    }
    addBlinnPhongLight(color, shadingNormal, lights, rayDirection, material, ambientLight);
}
