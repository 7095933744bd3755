/* The interface between Velmora and its functional plug-ins (material effects "vfm_", backgrounds
 * "vfb_"), for plug-ins written in C.
 *
 * A library is accepted when vfm_getVersion reports 1.0, vfm_getName gives two non-null UTF-16
 * strings of at most 65536 units (display name, key), no library found before it has the key,
 * and it exports vfm_link, which receives the host's module handle: resolve the host functions
 * below from it with dlsym. vfm_setup is needed to attach the effect to a material.
 *
 * Records: little-endian, native pointers (8 bytes) in the published field order; every field
 * after the settings size therefore lies 8 bytes further than in the 32-bit layout. The host
 * writes the settings pointer and size before each call. */
#ifndef VELMORA_FUNCTIONAL_H
#define VELMORA_FUNCTIONAL_H

#include <stddef.h>
#include <stdint.h>

#if defined(__cplusplus)
#define VF_STATIC_ASSERT static_assert
#else
#define VF_STATIC_ASSERT _Static_assert
#endif

#define VF_EXPORT __attribute__((visibility("default")))

typedef struct VfRecordHead {
    const void* settings;
    int32_t settingsSize;
    int32_t padding0;
    double boxMin[3];
    double boxMax[3];
    double constants[4]; /* 0, 0, 1, 0 */
    uint8_t reserved0[64];
} VfRecordHead;

/* vfm_getCrossMaterial */
typedef struct VfCrossMaterial {
    VfRecordHead head;
    double hitPoint[3];
    double rayOrigin[3];
    double rayDirection[3];
    uint8_t passThrough; /* out: the ray passes this hit */
    uint8_t padding1[7];
    double normal[3];  /* in/out */
    float ambient[3];  /* in/out */
    float diffuse[3];  /* in/out */
    float specular[3]; /* in/out */
    float emission[3]; /* in/out */
    float reflection[3];
    uint8_t padding2[4];
    /* shininess, alpha, reflectivity, refractive index, emission strength, roughness; in/out */
    double values[6];
} VfCrossMaterial;

/* vfm_brdf */
typedef struct VfBrdf {
    VfRecordHead head;
    double hitPoint[3];
    double normal[3];
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float emission[3];
    float reflection[3];
    uint8_t padding1[4];
    double values[6];
    double rayOrigin[3];
    double rayDirection[3];
    int32_t lightCount;
    uint8_t padding2[4];
    const double* lightDirections; /* lightCount x 3, unit, towards each light */
    const float* lightColors;      /* lightCount x 3 */
    const uint8_t* lightFlags;     /* lightCount */
    float ambientLight[3];
    float color[3]; /* in/out: 0 before the first effect */
} VfBrdf;

/* vfb_getColor */
typedef struct VfBackground {
    const void* settings;
    int32_t settingsSize;
    int32_t padding0;
    double viewValues[6];
    double rayOrigin[3];
    double rayDirection[3];
    uint32_t secondaryRay;
    uint8_t padding1[4];
    double viewPoint[3];
    double viewRows[12];
    uint8_t viewFlag;
    uint8_t padding2[3];
    uint32_t imageWidth;
    uint32_t imageHeight;
    float color[3]; /* in/out */
} VfBackground;

VF_STATIC_ASSERT(offsetof(VfCrossMaterial, hitPoint) == 160, "cross record");
VF_STATIC_ASSERT(offsetof(VfCrossMaterial, passThrough) == 232, "cross record");
VF_STATIC_ASSERT(offsetof(VfCrossMaterial, normal) == 240, "cross record");
VF_STATIC_ASSERT(offsetof(VfCrossMaterial, reflection) == 312, "cross record");
VF_STATIC_ASSERT(offsetof(VfCrossMaterial, values) == 328, "cross record");
VF_STATIC_ASSERT(sizeof(VfCrossMaterial) == 376, "cross record");
VF_STATIC_ASSERT(offsetof(VfBrdf, ambient) == 208, "brdf record");
VF_STATIC_ASSERT(offsetof(VfBrdf, values) == 272, "brdf record");
VF_STATIC_ASSERT(offsetof(VfBrdf, lightCount) == 368, "brdf record");
VF_STATIC_ASSERT(offsetof(VfBrdf, lightDirections) == 376, "brdf record");
VF_STATIC_ASSERT(offsetof(VfBrdf, ambientLight) == 400, "brdf record");
VF_STATIC_ASSERT(offsetof(VfBrdf, color) == 412, "brdf record");
VF_STATIC_ASSERT(sizeof(VfBrdf) == 424, "brdf record");
VF_STATIC_ASSERT(offsetof(VfBackground, rayOrigin) == 64, "background record");
VF_STATIC_ASSERT(offsetof(VfBackground, secondaryRay) == 112, "background record");
VF_STATIC_ASSERT(offsetof(VfBackground, viewPoint) == 120, "background record");
VF_STATIC_ASSERT(offsetof(VfBackground, viewFlag) == 240, "background record");
VF_STATIC_ASSERT(offsetof(VfBackground, imageWidth) == 244, "background record");
VF_STATIC_ASSERT(offsetof(VfBackground, color) == 252, "background record");
VF_STATIC_ASSERT(sizeof(VfBackground) == 264, "background record");

/* Host functions, resolved by name from the handle vfm_link / vfb_link receives. */
typedef float (*VfSignedNoiseFn)(float x, float y, float z);
typedef float (*VfSignedCellNoiseFn)(int i, int j, int k);
typedef void (*VfColorSplineFn)(float out[3], float t, const float* knots, unsigned count);
typedef void* (*VfGetBufferFn)(int size);
typedef void (*VfReleaseBufferFn)(void* buffer);
typedef void (*VfUpdatePreviewFn)(void* settings, int settingsSize, unsigned index);
typedef float (*VfSpotSizeFn)(const float pos[3], const float other[3]);

#endif
