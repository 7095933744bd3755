/*
 * Carries the renderer's values into plain records for the functional-material plug-ins and brings
 * the results back. Each call function starts from a zeroed record, fills its header and inputs,
 * hands it to callAll, then copies the in/out fields to the caller's variables. Whether a call is
 * worth making is a separate question that provides answers; the methods of NaRTSimpleObject ask
 * it first, with the same material.
 */
#include "render/NaRTPluginCalls.h"

#include <vector>

#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "render/Na3DVRTMaterial.h"
#include "render/NaFunctionalMaterialBlock.h"
#include "render/NaRTObject.h"

namespace NaRTPluginCalls {

namespace {

// Built once, on first use, and alive until the program ends, so renderMaterial can hand out a
// reference to it.
const NaRTMaterial& defaults() {
    static const NaRTMaterial material;
    return material;
}

bool isReal(const Na3DViewMaterial* m) {
    return m && m != NaRTObject::noMaterial();
}

// A box of {4, 5, 6, 1, 2, 3} becomes boxMin 1, 2, 3 and boxMax 4, 5, 6. A caller that passed the
// minimum first would give the plug-ins an inverted box.
void fillHeader(NaFunctionalMaterialBlock& h, const double* box) {
    for (int k = 0; k < 3; ++k) {
        h.boxMin[k] = box[3 + k];
        h.boxMax[k] = box[k];
    }
    h.constants[0] = 0;
    h.constants[1] = 0;
    h.constants[2] = 1;
    h.constants[3] = 0;
}

void put(double* out, const Na3DPoint& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

Na3DPoint get(const double* in) {
    return Na3DPoint(in[0], in[1], in[2]);
}

void copy3(float* out, const float* in) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// The whole material as the records that carry it in and out hold it: the four colours, then
// shininess, opacity, reflectivity, refractive index, emission strength and roughness.
template <class Block>
void putBlockMaterial(Block& b, const NaRTMaterial& material) {
    copy3(b.ambient, material.ambientColor);
    copy3(b.diffuse, material.diffuseColor);
    copy3(b.specular, material.specularColor);
    copy3(b.emission, material.emissionColor);
    b.values[0] = material.shininess;
    b.values[1] = material.opacity;
    b.values[2] = material.reflectivity;
    b.values[3] = material.refractiveIndex;
    b.values[4] = material.emissionStrength;
    b.values[5] = material.roughness;
}

// Mirror of putBlockMaterial: each value must have the same index in both, or a record that no
// plug-in touched would come back with its values exchanged.
template <class Block>
void takeBlockMaterial(NaRTMaterial& material, const Block& b) {
    copy3(material.ambientColor, b.ambient);
    copy3(material.diffuseColor, b.diffuse);
    copy3(material.specularColor, b.specular);
    copy3(material.emissionColor, b.emission);
    material.shininess = b.values[0];
    material.opacity = b.values[1];
    material.reflectivity = b.values[2];
    material.refractiveIndex = b.values[3];
    material.emissionStrength = b.values[4];
    material.roughness = b.values[5];
}

// Calls the entry of every instance of the material, in order, on one record. `stop` is asked
// after each call and ends the run when it answers true.
template <class Stop>
void callAll(const Na3DViewMaterial* m, NaFunctionalEntry entry, NaFunctionalMaterialBlock* block,
             Stop stop) {
    // Without a host the record stays as it was filled, so the copying back returns the inputs.
    // Past this test the material is read and must not be null.
    const NaFunctionalMaterialHost* host = NaFunctionalMaterialHost::installed();
    if (!host) return;
    const int n = m->getFunctionalMaterialCount();
    for (int i = 0; i < n; ++i) {
        const NaBqmManager* fm = m->getFunctionalMaterial(unsigned(i));
        // A skipped instance does not reach stop either, so flags are looked at only after a real
        // call.
        if (!fm || !host->provides(*fm, entry)) continue;
        // The instances share the record, so each sees what the ones before it wrote, even in
        // fields the caller does not read back.
        host->call(*fm, entry, block);
        if (stop()) return;
    }
}

}  // namespace

const NaRTMaterial& renderMaterial(const Na3DViewMaterial* material) {
    if (isReal(material) && material->m_renderMaterial) return *material->m_renderMaterial;
    return defaults();
}

bool provides(const Na3DViewMaterial* material, NaFunctionalEntry entry) {
    if (!isReal(material) || !material->m_functionalMaterials) return false;
    // The render-time values carry a ready mask with one bit for each entry number (entry 3 tests
    // 1 << 3 = 8), which saves the walk over the instances. The cast requires that whatever is
    // attached as m_renderMaterial is a Na3DVRTMaterial.
    if (material->m_renderMaterial)
        return (static_cast<const Na3DVRTMaterial*>(material->m_renderMaterial)->entryMask &
                (1u << entry)) != 0;
    const NaFunctionalMaterialHost* host = NaFunctionalMaterialHost::installed();
    if (!host) return false;
    const int n = material->getFunctionalMaterialCount();
    for (int i = 0; i < n; ++i) {
        const NaBqmManager* fm = material->getFunctionalMaterial(unsigned(i));
        if (fm && host->provides(*fm, entry)) return true;
    }
    return false;
}

bool crossMaterial(const Na3DViewMaterial* governing, const double* box, const Na3DPoint& hitPoint,
                   const Na3DPoint& origin, const Na3DPoint& direction, Na3DPoint& shadingNormal,
                   NaRTMaterial& material) {
    NaFMCrossMaterialBlock b{};
    fillHeader(b.header, box);
    put(b.hitPoint, hitPoint);
    put(b.rayOrigin, origin);
    put(b.rayDirection, direction);
    b.discard = 0;
    put(b.shadingNormal, shadingNormal);
    putBlockMaterial(b, material);
    // The first instance to set discard ends the run, so later ones are not called for a crossing
    // that is already rejected.
    callAll(governing, kFmGetCrossMaterial, &b.header, [&] { return b.discard != 0; });
    if (b.discard) return false;
    shadingNormal = get(b.shadingNormal);
    takeBlockMaterial(material, b);
    return true;
}

void lightCross(const Na3DViewMaterial* governing, const double* box, const Na3DPoint& hitPoint,
                const NaRTMaterial& values, const Na3DPoint& origin, const Na3DPoint& segment,
                const float* lightColor, unsigned char lightFlag, Na3DPoint& shadingNormal,
                float* diffuse, double& opacity, double& refractiveIndex, double* transmitted) {
    NaFMLightCrossBlock b{};
    fillHeader(b.header, box);
    put(b.hitPoint, hitPoint);
    copy3(b.ambient, values.ambientColor);
    copy3(b.specular, values.specularColor);
    copy3(b.emission, values.emissionColor);
    // The order differs from putBlockMaterial: opacity and refractive index have in/out fields of
    // their own in this record, so roughness is at index 3 here and at 5 there.
    b.values[0] = values.shininess;
    b.values[1] = values.reflectivity;
    b.values[2] = values.emissionStrength;
    b.values[3] = values.roughness;
    put(b.segmentOrigin, origin);
    put(b.segmentVector, segment);
    // A null light colour is allowed and leaves the zeros of the fresh record.
    if (lightColor) copy3(b.lightColor, lightColor);
    b.lightFlag = lightFlag;
    put(b.shadingNormal, shadingNormal);
    copy3(b.diffuse, diffuse);
    b.opacity = opacity;
    b.refractiveIndex = refractiveIndex;
    for (int k = 0; k < 3; ++k) b.transmittedColor[k] = transmitted[k];
    callAll(governing, kFmGetLightCrossParams, &b.header, [] { return false; });
    shadingNormal = get(b.shadingNormal);
    copy3(diffuse, b.diffuse);
    opacity = b.opacity;
    refractiveIndex = b.refractiveIndex;
    for (int k = 0; k < 3; ++k) transmitted[k] = b.transmittedColor[k];
}

void brdf(const Na3DViewMaterial* governing, const double* box, double* color,
          const Na3DPoint& hitPoint, const Na3DPoint& shadingNormal, const NaRTLightLists& lights,
          const Na3DPoint& rayOrigin, const Na3DPoint& rayDirection, const NaRTMaterial& material,
          const float* ambientLight) {
    NaFMBrdfBlock b{};
    fillHeader(b.header, box);
    put(b.hitPoint, hitPoint);
    put(b.shadingNormal, shadingNormal);
    putBlockMaterial(b, material);
    put(b.rayOrigin, rayOrigin);
    put(b.rayDirection, rayDirection);
    // The light arrays live for this call only (null when there are no lights).
    const size_t n = lights.size();
    // Flattened to three numbers per light: light 2 has its vector, and likewise its colour, at
    // indices 6, 7 and 8. The record holds bare pointers into these arrays, so they must not be
    // resized after data() is taken.
    std::vector<double> vectors(3 * n);
    std::vector<float> colors(3 * n);
    std::vector<uint8_t> flags(n);
    for (size_t i = 0; i < n; ++i) {
        put(&vectors[3 * i], lights.vectors[i]);
        copy3(&colors[3 * i], lights.colors[i].c);
        flags[i] = lights.flags[i] ? 1 : 0;
    }
    b.lightCount = int32_t(n);
    // data() of an empty vector need not be null, hence the explicit choice.
    b.lightVectors = n ? vectors.data() : nullptr;
    b.lightColors = n ? colors.data() : nullptr;
    b.lightFlags = n ? flags.data() : nullptr;
    copy3(b.ambientLight, ambientLight);
    // The colour goes through float, so even an untouched one comes back rounded: 0.1 returns as
    // about 0.1000000015. The result replaces the caller's colour instead of being added to it.
    for (int k = 0; k < 3; ++k) b.result[k] = float(color[k]);
    callAll(governing, kFmBrdf, &b.header, [] { return false; });
    for (int k = 0; k < 3; ++k) color[k] = b.result[k];
}

void volumeEffect(const Na3DViewMaterial* governing, const double* box, double* color,
                  double* alpha, bool& changed, bool sameMaterial, const Na3DPoint& hitPoint,
                  const Na3DPoint& shadingNormal, const Na3DPoint& geometricNormal,
                  const Na3DPoint& origin, const Na3DPoint& direction) {
    NaFMVolumeEffectBlock b{};
    fillHeader(b.header, box);
    put(b.hitPoint, hitPoint);
    put(b.shadingNormal, shadingNormal);
    put(b.geometricNormal, geometricNormal);
    put(b.rayOrigin, origin);
    put(b.rayDirection, direction);
    b.sameMaterial = sameMaterial ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
        b.color[k] = float(color[k]);
        b.alpha[k] = float(alpha[k]);
    }
    // The flag is read after each call because a later instance can overwrite it: if the first
    // sets it and the second clears it, changed is still true.
    callAll(governing, kFmGetVolumeEffect, &b.header, [&] {
        changed = changed || b.changed != 0;
        return false;
    });
    // Copied back whether or not changed was set; the flag only informs the caller.
    for (int k = 0; k < 3; ++k) {
        color[k] = b.color[k];
        alpha[k] = b.alpha[k];
    }
}

void volumeShadow(const Na3DViewMaterial* governing, const double* box, double* absorption,
                  bool& changed, bool sameMaterial, const Na3DPoint& crossingPoint,
                  const Na3DPoint& shadingNormal, const Na3DPoint& geometricNormal,
                  const float* lightColor, const Na3DPoint& previousPoint,
                  const Na3DPoint& lightTravel, unsigned char flag) {
    NaFMVolumeShadowBlock b{};
    fillHeader(b.header, box);
    put(b.crossingPoint, crossingPoint);
    put(b.shadingNormal, shadingNormal);
    put(b.geometricNormal, geometricNormal);
    if (lightColor) copy3(b.lightColor, lightColor);
    put(b.previousPoint, previousPoint);
    put(b.lightTravel, lightTravel);
    b.flag = flag ? 1 : 0;
    b.sameMaterial = sameMaterial ? 1 : 0;
    for (int k = 0; k < 3; ++k) b.absorption[k] = float(absorption[k]);
    // A changed that was already true on entry stays true, so one variable can gather the flags of
    // several crossings.
    callAll(governing, kFmGetVolumeShadow, &b.header, [&] {
        changed = changed || b.changed != 0;
        return false;
    });
    for (int k = 0; k < 3; ++k) absorption[k] = b.absorption[k];
}

}  // namespace NaRTPluginCalls
