#pragma once

#include <cstddef>
#include <cstdint>

// The record a functional-background plug-in's vfb_getColor receives. Little-endian with native
// pointers: the published field order, a pointer of 8 bytes, so that every field from the
// settings size on lies 8 bytes further than in a 32-bit record (pinned below).
struct NaBackgroundColorBlock {
    const void* settings;  // the effect's settings, written by the host before each call
    int32_t settingsSize;  // their size, likewise
    int32_t padding0;
    double sceneMin[3];
    double sceneMax[3];
    double rayOrigin[3];
    double rayDirection[3];
    int32_t secondaryRay;  // 0 for a camera ray, non-zero for a reflected or transmitted ray
    uint8_t reserved0[4];
    // The eye point of a perspective camera, the viewing direction of a parallel one.
    double eye[3];
    // The image corners top-left, top-right, bottom-left, bottom-right: directions from the eye
    // (perspective) or points (parallel).
    double corners[4][3];
    uint8_t parallel;  // 1 for a parallel camera
    uint8_t reserved1[3];
    int32_t imageWidth;
    int32_t imageHeight;
    float color[3];  // in/out
};

static_assert(offsetof(NaBackgroundColorBlock, settingsSize) == 8);
static_assert(offsetof(NaBackgroundColorBlock, sceneMin) == 16);
static_assert(offsetof(NaBackgroundColorBlock, sceneMax) == 40);
static_assert(offsetof(NaBackgroundColorBlock, rayOrigin) == 64);
static_assert(offsetof(NaBackgroundColorBlock, rayDirection) == 88);
static_assert(offsetof(NaBackgroundColorBlock, secondaryRay) == 112);
static_assert(offsetof(NaBackgroundColorBlock, eye) == 120);
static_assert(offsetof(NaBackgroundColorBlock, corners) == 144);
static_assert(offsetof(NaBackgroundColorBlock, parallel) == 240);
static_assert(offsetof(NaBackgroundColorBlock, imageWidth) == 244);
static_assert(offsetof(NaBackgroundColorBlock, imageHeight) == 248);
static_assert(offsetof(NaBackgroundColorBlock, color) == 252);
static_assert(sizeof(NaBackgroundColorBlock) == 264);

// One functional-background effect as the renderer calls it. The materials layer, which loads
// the plug-ins, implements it for its instances; the render settings own them.
class NaBackgroundEffect {
public:
    virtual ~NaBackgroundEffect() = default;
    // Writes the effect's settings pointer and size into the record's first two fields and
    // calls vfb_getColor with it when the plug-in exports it; otherwise nothing. Called by every
    // worker at once.
    virtual void callGetColor(NaBackgroundColorBlock* record) const = 0;
};
