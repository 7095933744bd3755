#pragma once

#include <cstddef>
#include <cstdint>

// The parameter records a part fills on its stack for one hit and hands to the functional
// materials' plug-in entries. Little-endian, native pointers: the fields keep the published
// order, and a pointer takes 8 bytes, so every offset from the settings size on lies 8 bytes
// further than in a 32-bit record (the brdf record's three light pointers, aligned to 8, move
// further still). The static_asserts below pin the layout the plug-ins are built against.
//
// Colours are red, green, blue floats; points and vectors three doubles. Fields marked in/out are
// copied back into the part's working values after the calls.

// The header every record starts with; the host's call takes a pointer to it (the start of
// the whole record).
struct NaFunctionalMaterialBlock {
    const void* settings;   // the instance's settings, written by the host before each call
    int32_t settingsSize;   // their size in bytes, likewise
    int32_t padding0;       //
    double boxMin[3];       // bounding box of the source figure's shape
    double boxMax[3];       //
    double constants[4];    // always 0, 0, 1, 0
    uint8_t reserved0[64];  // not written by the host (zero)
};

// vfm_getCrossMaterial (the part's intersect).
struct NaFMCrossMaterialBlock {
    NaFunctionalMaterialBlock header;
    double hitPoint[3];
    double rayOrigin[3];
    double rayDirection[3];
    uint8_t discard;  // 0 on entry; a plug-in sets it to reject the hit
    uint8_t padding1[7];
    double shadingNormal[3];  // in/out
    float ambient[3];         // in/out
    float diffuse[3];         // in/out
    float specular[3];        // in/out
    float emission[3];        // in/out
    uint8_t reserved1[16];
    // shininess, opacity, reflectivity, refractive index, emission strength, roughness; in/out
    double values[6];
};

// vfm_getLightCrossParams (the part's intersectShadowRay).
struct NaFMLightCrossBlock {
    NaFunctionalMaterialBlock header;
    double hitPoint[3];
    float ambient[3];
    float specular[3];
    float emission[3];
    uint8_t reserved1[12];
    double values[4];  // shininess, reflectivity, emission strength, roughness
    double segmentOrigin[3];
    double segmentVector[3];
    float lightColor[3];
    uint8_t lightFlag;
    uint8_t padding1[3];
    double shadingNormal[3];  // in/out
    float diffuse[3];         // in/out
    uint8_t padding2[4];
    double opacity;              // in/out
    double refractiveIndex;      // in/out
    double transmittedColor[3];  // in/out
};

// vfm_brdf (the part's addDirectLight).
struct NaFMBrdfBlock {
    NaFunctionalMaterialBlock header;
    double hitPoint[3];
    double shadingNormal[3];
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float emission[3];
    uint8_t reserved1[16];
    // shininess, opacity, reflectivity, refractive index, emission strength, roughness
    double values[6];
    double rayOrigin[3];
    double rayDirection[3];
    int32_t lightCount;
    uint8_t padding1[4];
    const double* lightVectors;  // lightCount x three doubles, from the hit toward each light
    const float* lightColors;    // lightCount x three floats
    const uint8_t* lightFlags;   // lightCount bytes, 1 or 0
    float ambientLight[3];
    float result[3];  // in/out: the colour so far on entry, the reflected colour on return
};

// vfm_getVolumeEffect (the part's applyVolumeEffect).
struct NaFMVolumeEffectBlock {
    NaFunctionalMaterialBlock header;
    double hitPoint[3];
    double shadingNormal[3];
    double geometricNormal[3];
    double rayOrigin[3];
    double rayDirection[3];
    uint8_t sameMaterial;
    uint8_t changed;  // 0 on entry; set by a plug-in
    uint8_t padding1[2];
    float color[3];  // in/out
    float alpha[3];  // in/out
};

// vfm_getVolumeShadow (the part's applyVolumeShadow).
struct NaFMVolumeShadowBlock {
    NaFunctionalMaterialBlock header;
    double crossingPoint[3];
    double shadingNormal[3];
    double geometricNormal[3];
    float lightColor[3];
    uint8_t padding1[4];
    double previousPoint[3];
    double lightTravel[3];
    uint8_t flag;
    uint8_t sameMaterial;
    uint8_t changed;  // 0 on entry; set by a plug-in
    uint8_t padding2;
    float absorption[3];  // in/out
};

static_assert(sizeof(void*) == 8, "the plug-in records are laid out for 64-bit pointers");
static_assert(offsetof(NaFunctionalMaterialBlock, settingsSize) == 8);
static_assert(offsetof(NaFunctionalMaterialBlock, boxMin) == 16);
static_assert(offsetof(NaFunctionalMaterialBlock, boxMax) == 40);
static_assert(offsetof(NaFunctionalMaterialBlock, constants) == 64);
static_assert(offsetof(NaFunctionalMaterialBlock, reserved0) == 96);
static_assert(sizeof(NaFunctionalMaterialBlock) == 160);

static_assert(offsetof(NaFMCrossMaterialBlock, hitPoint) == 160);
static_assert(offsetof(NaFMCrossMaterialBlock, rayOrigin) == 184);
static_assert(offsetof(NaFMCrossMaterialBlock, rayDirection) == 208);
static_assert(offsetof(NaFMCrossMaterialBlock, discard) == 232);
static_assert(offsetof(NaFMCrossMaterialBlock, shadingNormal) == 240);
static_assert(offsetof(NaFMCrossMaterialBlock, ambient) == 264);
static_assert(offsetof(NaFMCrossMaterialBlock, diffuse) == 276);
static_assert(offsetof(NaFMCrossMaterialBlock, specular) == 288);
static_assert(offsetof(NaFMCrossMaterialBlock, emission) == 300);
static_assert(offsetof(NaFMCrossMaterialBlock, values) == 328);
static_assert(sizeof(NaFMCrossMaterialBlock) == 376);

static_assert(offsetof(NaFMLightCrossBlock, hitPoint) == 160);
static_assert(offsetof(NaFMLightCrossBlock, ambient) == 184);
static_assert(offsetof(NaFMLightCrossBlock, specular) == 196);
static_assert(offsetof(NaFMLightCrossBlock, emission) == 208);
static_assert(offsetof(NaFMLightCrossBlock, values) == 232);
static_assert(offsetof(NaFMLightCrossBlock, segmentOrigin) == 264);
static_assert(offsetof(NaFMLightCrossBlock, segmentVector) == 288);
static_assert(offsetof(NaFMLightCrossBlock, lightColor) == 312);
static_assert(offsetof(NaFMLightCrossBlock, lightFlag) == 324);
static_assert(offsetof(NaFMLightCrossBlock, shadingNormal) == 328);
static_assert(offsetof(NaFMLightCrossBlock, diffuse) == 352);
static_assert(offsetof(NaFMLightCrossBlock, opacity) == 368);
static_assert(offsetof(NaFMLightCrossBlock, refractiveIndex) == 376);
static_assert(offsetof(NaFMLightCrossBlock, transmittedColor) == 384);
static_assert(sizeof(NaFMLightCrossBlock) == 408);

static_assert(offsetof(NaFMBrdfBlock, hitPoint) == 160);
static_assert(offsetof(NaFMBrdfBlock, shadingNormal) == 184);
static_assert(offsetof(NaFMBrdfBlock, ambient) == 208);
static_assert(offsetof(NaFMBrdfBlock, diffuse) == 220);
static_assert(offsetof(NaFMBrdfBlock, specular) == 232);
static_assert(offsetof(NaFMBrdfBlock, emission) == 244);
static_assert(offsetof(NaFMBrdfBlock, values) == 272);
static_assert(offsetof(NaFMBrdfBlock, rayOrigin) == 320);
static_assert(offsetof(NaFMBrdfBlock, rayDirection) == 344);
static_assert(offsetof(NaFMBrdfBlock, lightCount) == 368);
static_assert(offsetof(NaFMBrdfBlock, lightVectors) == 376);
static_assert(offsetof(NaFMBrdfBlock, lightColors) == 384);
static_assert(offsetof(NaFMBrdfBlock, lightFlags) == 392);
static_assert(offsetof(NaFMBrdfBlock, ambientLight) == 400);
static_assert(offsetof(NaFMBrdfBlock, result) == 412);
static_assert(sizeof(NaFMBrdfBlock) == 424);

static_assert(offsetof(NaFMVolumeEffectBlock, hitPoint) == 160);
static_assert(offsetof(NaFMVolumeEffectBlock, shadingNormal) == 184);
static_assert(offsetof(NaFMVolumeEffectBlock, geometricNormal) == 208);
static_assert(offsetof(NaFMVolumeEffectBlock, rayOrigin) == 232);
static_assert(offsetof(NaFMVolumeEffectBlock, rayDirection) == 256);
static_assert(offsetof(NaFMVolumeEffectBlock, sameMaterial) == 280);
static_assert(offsetof(NaFMVolumeEffectBlock, changed) == 281);
static_assert(offsetof(NaFMVolumeEffectBlock, color) == 284);
static_assert(offsetof(NaFMVolumeEffectBlock, alpha) == 296);
static_assert(sizeof(NaFMVolumeEffectBlock) == 312);

static_assert(offsetof(NaFMVolumeShadowBlock, crossingPoint) == 160);
static_assert(offsetof(NaFMVolumeShadowBlock, shadingNormal) == 184);
static_assert(offsetof(NaFMVolumeShadowBlock, geometricNormal) == 208);
static_assert(offsetof(NaFMVolumeShadowBlock, lightColor) == 232);
static_assert(offsetof(NaFMVolumeShadowBlock, previousPoint) == 248);
static_assert(offsetof(NaFMVolumeShadowBlock, lightTravel) == 272);
static_assert(offsetof(NaFMVolumeShadowBlock, flag) == 296);
static_assert(offsetof(NaFMVolumeShadowBlock, sameMaterial) == 297);
static_assert(offsetof(NaFMVolumeShadowBlock, changed) == 298);
static_assert(offsetof(NaFMVolumeShadowBlock, absorption) == 300);
static_assert(sizeof(NaFMVolumeShadowBlock) == 312);
