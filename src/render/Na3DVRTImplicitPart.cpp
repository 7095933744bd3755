/*
 * Ray-traces one cell of the metaball polygoniser and blends the look of the figures that make up
 * the surface there. Primary and shadow rays both start in cross, which asks the polygoniser for
 * the crossing and returns the contributing figures with their field weights. Values gathered per
 * figure are summed by weight and divided by the total weight, unless every figure shares one
 * material, which is then evaluated once. A primary hit stores the figures and weights in its
 * extra data, and addDirectLight reads them back to blend the light in the same proportions.
 */
#include "render/Na3DVRTImplicitPart.h"

#include "document/Na3DViewFigureBase.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTPluginCalls.h"

namespace {

// A missing figure yields null, so factors without a figure compare equal to each other in
// oneMaterial.
Na3DViewMaterial* materialOf(Na3DViewFigureBase* f) {
    return f ? f->getMaterial() : nullptr;
}

// Whether every factor's figure has the one material of the first.
bool oneMaterial(Na3DViewFigureBase* const* figures, int count) {
    // Compares pointers, not values: two separate materials with identical settings count as
    // different. A single factor passes without any comparison. Callers read figures[0]
    // afterwards, so they must know that count is above zero.
    for (int j = 1; j < count; ++j)
        if (materialOf(figures[j]) != materialOf(figures[0])) return false;
    return true;
}

// acc += w x m for every blended value (the reflection colour included).
void accumulate(NaRTMaterial& acc, const NaRTMaterial& m, double w) {
    // The weights are used as given, not normalised, so the caller has to divide by their total
    // afterwards (see scale).
    auto add = [&](float* a, const float* b) {
        for (int k = 0; k < 3; ++k) a[k] += float(w * b[k]);
    };
    add(acc.ambientColor, m.ambientColor);
    add(acc.diffuseColor, m.diffuseColor);
    add(acc.specularColor, m.specularColor);
    add(acc.reflectionColor, m.reflectionColor);
    add(acc.emissionColor, m.emissionColor);
    acc.shininess += w * m.shininess;
    acc.opacity += w * m.opacity;
    acc.reflectivity += w * m.reflectivity;
    acc.refractiveIndex += w * m.refractiveIndex;
    acc.emissionStrength += w * m.emissionStrength;
    acc.roughness += w * m.roughness;
}

// The start value for accumulate. A sum has to begin at zero, so the reflection colour, opacity
// and refractive index are cleared here; the other fields keep what the NaRTMaterial constructor
// gives them.
NaRTMaterial zeroMaterial() {
    NaRTMaterial m;
    for (int k = 0; k < 3; ++k) m.reflectionColor[k] = 0;
    m.opacity = 0;
    m.refractiveIndex = 0;
    return m;
}

// Scales by accumulating m once into a zero material. Whatever accumulate does not sum would be
// lost on the way, which is why castsShadow is carried over by hand. A field added to NaRTMaterial
// needs the same care.
void scale(NaRTMaterial& m, double f) {
    NaRTMaterial zero = zeroMaterial();
    accumulate(zero, m, f);
    zero.castsShadow = m.castsShadow;
    m = zero;
}

}  // namespace

Na3DVRTImplicitPart::Na3DVRTImplicitPart(Manager* p, const Manager::Voxel* c, CTalvixDoc* doc)
    : NaRTSurfaceObject(nullptr), polygonizer(p), cell(c), document(doc) {}

// The matrix is ignored: the box and the crossings are taken from the polygoniser's lattice, and
// this part keeps no placement of its own.
bool Na3DVRTImplicitPart::transform(const Na3DTMatrix&) {
    return true;
}

// The cell's box widened by 0.15 cell sizes on each side. With cell size 2, lattice origin 10 and
// index 3, the cell spans 16 to 18 and the box 15.7 to 18.3.
void Na3DVRTImplicitPart::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                         double& minY, double& minZ) const {
    const int c[3] = {cell->i, cell->j, cell->k};
    double mx[3], mn[3];
    for (int a = 0; a < 3; ++a) {
        const double s = polygonizer->m_cellSize[a];
        const double o = polygonizer->m_lattice[a + 3];
        mn[a] = o + c[a] * s - 0.15 * s;
        mx[a] = o + c[a] * s + s + 0.15 * s;
    }
    maxX = mx[0];
    maxY = mx[1];
    maxZ = mx[2];
    minX = mn[0];
    minY = mn[1];
    minZ = mn[2];
}

// On true the caller owns both figures and weights and must release them with delete[]; on false
// neither output is touched. The figures pointed to are not owned.
bool Na3DVRTImplicitPart::cross(double& t, Na3DPoint& normal, Na3DViewFigureBase**& figures,
                                double*& weights, int& count, const Na3DPoint& origin,
                                const Na3DPoint& direction) const {
    Manager::Factor** factors = nullptr;
    double* w = nullptr;
    int n = 0;
    double hitT = 0;
    if (!polygonizer->intersectRayInCell(hitT, normal, factors, w, n, *cell, origin, direction))
        return false;
    // Written as a negation so that a NaN parameter is refused along with a negative one. The
    // arrays are released here because the caller receives nothing on false.
    if (n <= 0 || !(hitT >= 0)) {
        delete[] factors;
        delete[] w;
        return false;
    }
    figures = new Na3DViewFigureBase*[size_t(n)];
    // Only the owner pointers are needed later, so the factor array can go once they are copied.
    // The weights array is passed on as it is, in the same order as the figures.
    for (int j = 0; j < n; ++j) figures[j] = factors[j]->m_owner;
    delete[] factors;
    weights = w;
    count = n;
    t = hitT;
    return true;
}

bool Na3DVRTImplicitPart::intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                    NaRTMaterial& material, NaRTExtraData*& extra,
                                    const Na3DPoint& origin, const Na3DPoint& direction) const {
    // Cleared first, so that a miss or a rejected hit leaves no extra data with the caller.
    extra = nullptr;
    double hitT;
    Na3DPoint normal;
    Na3DViewFigureBase** figures = nullptr;
    double* weights = nullptr;
    int count = 0;
    if (!cross(hitT, normal, figures, weights, count, origin, direction)) return false;
    // From here the extra data owns both arrays. Each rejecting return below must delete it, and
    // an accepted hit hands it over through extra.
    auto* data = new Na3DVRTImplicitPartExtraData(figures, weights, count);
    double W = 0;
    for (int j = 0; j < count; ++j) W += weights[j];
    // Also catches a NaN total. The divisor then becomes 1, which avoids a division by zero.
    if (!(W > 0)) W = 1;
    const Na3DPoint hit = origin + direction * hitT;
    double box[6];
    getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    if (oneMaterial(figures, count)) {
        Na3DViewMaterial* M = materialOf(figures[0]);
        NaRTMaterial m = NaRTPluginCalls::renderMaterial(M);
        Na3DPoint sn = normal;
        // The plug-in may change the shading normal and the material, or refuse the hit
        // altogether. It works on copies, so t, the normals and the material of the caller are
        // written only once the hit stands; the geometric normal remains the surface's own.
        if (NaRTPluginCalls::provides(M, kFmGetCrossMaterial) &&
            !NaRTPluginCalls::crossMaterial(M, box, hit, origin, direction, sn, m)) {
            delete data;
            return false;
        }
        t = hitT;
        shadingNormal = sn;
        geometricNormal = normal;
        material = m;
        extra = data;
        return true;
    }
    // Different materials: each factor's values (through its plug-ins) weighted by its field
    // weight; more than half the weight rejected by plug-ins rejects the hit.
    NaRTMaterial acc = zeroMaterial();
    Na3DPoint n;
    double discarded = 0;
    for (int j = 0; j < count; ++j) {
        Na3DViewMaterial* M = materialOf(figures[j]);
        const double w = weights[j];
        const NaRTMaterial& own = NaRTPluginCalls::renderMaterial(M);
        NaRTMaterial m = own;
        Na3DPoint sn = normal;
        // A refusing plug-in may already have altered m and sn, so both are reset and the factor
        // still contributes its plain values. With weights 3 and 1, a refusal by the first
        // discards 0.75 and rejects the hit below; a refusal by the second discards 0.25 and the
        // hit stays.
        if (NaRTPluginCalls::provides(M, kFmGetCrossMaterial) &&
            !NaRTPluginCalls::crossMaterial(M, box, hit, origin, direction, sn, m)) {
            discarded += w / W;
            m = own;
            sn = normal;
        }
        // The reflection colour is always the material's own, whatever the plug-in wrote into it.
        for (int k = 0; k < 3; ++k) m.reflectionColor[k] = own.reflectionColor[k];
        accumulate(acc, m, w);
        n += sn * w;
    }
    // Exactly half is not enough to reject: two equal factors with one refusal keep the hit.
    if (discarded > 0.5) {
        delete data;
        return false;
    }
    // Turns the weighted sums into means. The shading normal is averaged the same way below and is
    // not brought back to unit length.
    scale(acc, 1.0 / W);
    t = hitT;
    shadingNormal = n * (1.0 / W);
    geometricNormal = normal;
    material = acc;
    extra = data;
    return true;
}

bool Na3DVRTImplicitPart::intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                             Na3DPoint& geometricNormal, double& refractiveIndex,
                                             const Na3DPoint& origin, const Na3DPoint& segment,
                                             const Na3DPoint& lightDirection,
                                             const float* lightColor, unsigned char lightFlag,
                                             unsigned char angleSwitch,
                                             const double* angleFactor) const {
    double hitT;
    Na3DPoint normal;
    Na3DViewFigureBase** figures = nullptr;
    double* weights = nullptr;
    int count = 0;
    // The segment serves as the direction, so hitT counts in lengths of the segment, with 1 at its
    // end.
    if (!cross(hitT, normal, figures, weights, count, origin, segment)) return false;
    double W = 0;
    for (int j = 0; j < count; ++j) W += weights[j];
    if (!(W > 0)) W = 1;
    const Na3DPoint hit = origin + segment * hitT;
    double box[6];
    getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const bool shared = oneMaterial(figures, count);
    double transmitted[3] = {0, 0, 0}, opacity = 0, index = 0;
    float diffuse[3] = {0, 0, 0};
    Na3DPoint sn;
    // With a shared material one pass carries the full weight W, and the division by W below
    // cancels it.
    for (int j = 0; j < (shared ? 1 : count); ++j) {
        Na3DViewMaterial* M = materialOf(figures[j]);
        const double w = shared ? W : weights[j];
        const NaRTMaterial& values = NaRTPluginCalls::renderMaterial(M);
        float d[3] = {values.diffuseColor[0], values.diffuseColor[1], values.diffuseColor[2]};
        double o = values.opacity, n = values.refractiveIndex;
        // Each factor starts from the light as it arrived, not from what the factor before let
        // through; the results are blended, not chained.
        double c[3] = {color[0], color[1], color[2]};
        Na3DPoint s = normal;
        if (NaRTPluginCalls::provides(M, kFmGetLightCrossParams))
            NaRTPluginCalls::lightCross(M, box, hit, values, origin, segment, lightColor, lightFlag,
                                        s, d, o, n, c);
        for (int k = 0; k < 3; ++k) {
            transmitted[k] += w * c[k];
            diffuse[k] += float(w * d[k]);
        }
        opacity += w * o;
        index += w * n;
        sn += s * w;
    }
    // No extra data is made for a shadow ray, so the arrays end here and must not be read below.
    delete[] figures;
    delete[] weights;
    for (int k = 0; k < 3; ++k) {
        color[k] = transmitted[k] / W;
        diffuse[k] = float(diffuse[k] / W);
    }
    opacity /= W;
    index /= W;
    sn = sn * (1.0 / W);
    // Runs once, on the blended normal, diffuse colour, opacity and index, and so has to follow
    // the divisions by W.
    filterTransmittedLight(color, sn, lightDirection, diffuse, opacity, index, angleSwitch,
                           angleFactor);
    t = hitT;
    shadingNormal = sn;
    geometricNormal = normal;
    refractiveIndex = index;
    return true;
}

void Na3DVRTImplicitPart::addDirectLight(double* color, const Na3DPoint& hitPoint,
                                         const Na3DPoint& shadingNormal,
                                         const NaRTLightLists& lights, const Na3DPoint& rayOrigin,
                                         const Na3DPoint& rayDirection,
                                         const NaRTMaterial& material, const float* ambientLight,
                                         NaRTExtraData* extra) const {
    // Gives null for absent extra data or data of another type; the hit is then lit from the
    // passed material without blending.
    auto* data = dynamic_cast<Na3DVRTImplicitPartExtraData*>(extra);
    double box[6];
    getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    if (!data || data->factorCount <= 0 || oneMaterial(data->factors, data->factorCount)) {
        Na3DViewMaterial* M =
            data && data->factorCount > 0 ? materialOf(data->factors[0]) : nullptr;
        if (NaRTPluginCalls::provides(M, kFmBrdf)) {
            NaRTPluginCalls::brdf(M, box, color, hitPoint, shadingNormal, lights, rayOrigin,
                                  rayDirection, material, ambientLight);
            return;
        }
        addBlinnPhongLight(color, shadingNormal, lights, rayDirection, material, ambientLight);
        return;
    }
    double W = 0;
    for (int j = 0; j < data->factorCount; ++j) W += data->weights[j];
    if (!(W > 0)) W = 1;
    double sum[3] = {0, 0, 0};
    for (int j = 0; j < data->factorCount; ++j) {
        Na3DViewMaterial* M = materialOf(data->factors[j]);
        // Every factor is lit from black into its own c, so that its weight applies to its light
        // alone. Weights 3 and 1 with light 0.8 and 0.4 give (2.4 + 0.4) / 4 = 0.7.
        double c[3] = {0, 0, 0};
        if (NaRTPluginCalls::provides(M, kFmBrdf))
            NaRTPluginCalls::brdf(M, box, c, hitPoint, shadingNormal, lights, rayOrigin,
                                  rayDirection, material, ambientLight);
        else
            addBlinnPhongLight(c, shadingNormal, lights, rayDirection, material, ambientLight);
        for (int k = 0; k < 3; ++k) sum[k] += data->weights[j] * c[k];
    }
    for (int k = 0; k < 3; ++k) color[k] = sum[k] / W;
}
