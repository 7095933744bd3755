#pragma once

#include <cstdint>
#include <string>

#include "document/NaBackgroundEffectList.h"

// Render settings: the one record that the settings file (element RenderingSetting), the render
// window's sheet and dialogs and the render driver all share (src/render names it
// NaRenderSettings). It sits below both the shell, which keeps it with the other preferences
// (NaAppSettings), and the ray tracer. Colours are 0x00BBGGRR.
struct NaRenderPrefs {
    bool editingLight = true;
    double editingLightStrength = 0.8;
    std::uint32_t ambientColor = 0x00FFFFFF;  // white
    double ambientStrength = 0.3;
    std::uint32_t backgroundColor = 0;
    bool interpolateImage = false;
    bool fog = false;
    double fogStrength = 0.4;
    bool antialiasing = true;
    int antialiasingLevel = 2;  // 0..10 (0: no sub-sampling)
    double antialiasingThreshold = 0.05;
    int threadNum = 1;  // 1..256; the processor count by default
    bool depthOfField = false;
    double depthOfFieldStrength = 0.2;
    int depthOfFieldLevel = 2;  // 1..10
    double depthOfFieldThreshold = 0.05;
    int reflectionLevel = 5;  // 0..100
    bool changeFromBack = true;
    bool roughReflection = true;
    int roughReflectionLevel = 3;  // 0..10
    bool roughTransparency = true;
    int roughTransparencyLevel = 3;  // 0..10
    bool shadow = true;
    bool shadowOpacity = true;
    bool changeTransparency = false;
    float changeTransparencyStrength = 0.5f;
    bool preserveAlpha = false;
    bool preserveDepth = false;
    bool globalIllumination = false;
    int irradianceThreshold = 5;
    bool oneLevelDistribution = false;
    int photonNumber = 400000;        // 1..100000000
    int photonBundleNumber = 50;      // 1..100000
    int irradianceCacheSize = 40000;  // 1..100000000
    bool simpleShadowCalculation = false;
    bool normalDirectIllumination = false;  // not reset
    float indirectLightPower = 1.0f;
    bool caustics = true;
    int causticsPrecision = 1;  // 1..10
    bool addAmbientLight = false;
    // Not in the file: reset only.
    int lightCalculationCount = 2;  // levels of a line or area light's cell refinement
    bool otherPageFlag = false;
    // Neither in the file nor reset (the document carries them).
    bool skyImageInReflections = true;
    int depthOfFieldDepth = 2;  // refinement limit of depth-of-field cells; never edited
    int viewpointKind = 0;      // 0 the edit view, 1 a mini view, 2 a saved eye position
    int viewpointMiniViewIndex = 0;
    std::wstring viewpointEyePositionName;
    NaBackgroundEffectList backgroundEffects;  // functional backgrounds, in the order applied
    bool operator==(const NaRenderPrefs&) const = default;
};
