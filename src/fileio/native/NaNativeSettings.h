#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NaBmp.h"

// A functional background of the render settings as documents keep it: the plug-in key and the
// settings bytes. A key no plug-in reports is kept as it came and written back unchanged.
struct NaNativeBackgroundEffect {
    std::wstring key;
    std::vector<uint8_t> settings;
    bool operator==(const NaNativeBackgroundEffect&) const = default;
};

// The render settings a document carries (values held as doubles elsewhere travel as float32).
// Colours are red, green, blue bytes.
struct NaNativeRenderSettings {
    bool editingLight = true;
    float editingLightStrength = 0.8f;
    uint8_t ambientColor[3] = {255, 255, 255};
    float ambientStrength = 0.3f;
    uint32_t lightSamples = 2;
    uint8_t backgroundColor[3] = {0, 0, 0};
    std::vector<NaNativeBackgroundEffect> backgrounds;
    bool fog = false;
    float fogStrength = 0.4f;
    bool skyInReflections = true;
    bool antialiasing = true;
    uint32_t antialiasingLevel = 2;
    float antialiasingThreshold = 0.05f;
    bool depthOfField = false;
    float depthOfFieldStrength = 0.2f;
    uint32_t depthOfFieldLevel = 2;
    uint32_t reflectionLevel = 5;
    bool changeFromBack = true;
    bool roughReflection = true;
    uint32_t roughReflectionLevel = 3;
    bool roughTransparency = true;
    uint32_t roughTransparencyLevel = 3;
    bool shadow = true;
    bool shadowOpacity = true;
    bool changeTransparency = false;
    float changeTransparencyStrength = 0.5f;
    uint32_t imageWidth = 320;
    uint32_t imageHeight = 240;
    bool globalIllumination = false;
    bool oneLevelDistribution = false;
    uint32_t photonNumber = 400000;
    uint32_t photonBundleNumber = 50;
    uint32_t irradianceThreshold = 5;
    uint32_t irradianceCacheSize = 40000;
    bool simpleShadowCalculation = false;
    float indirectLightPower = 1.0f;
    bool caustics = true;
    uint32_t causticsPrecision = 1;
    bool addAmbientLight = false;
    bool normalDirectIllumination = false;
    // 0 the main view's camera, 1 a numbered camera view, 2 a named eye position.
    uint32_t cameraChoice = 0;
    uint32_t cameraView = 0;
    std::wstring cameraEyePosition;
    bool operator==(const NaNativeRenderSettings&) const = default;
};

// Everything of the settings, background, animation, preview and memo chunks that is not a list
// of the document: the values in force when a document is written, and, when a document is
// opened, the values it brings. The reader starts from a snapshot of the present values and
// overwrites what the file holds, so a setting the file lacks keeps its value.
struct NaNativeSettings {
    // The main view's editing light: two angles in degrees and the rotation flag.
    float editLightRotateY = -45.0f;
    float editLightRotateZ = 0.0f;
    bool editLightRotation = false;

    // The document's values.
    bool voxelSizePresent = false;  // reading: the file held a voxel size
    float voxelSize = 3.0f;
    bool backgroundFit = false;
    bool backgroundInterpolate = true;
    bool skyShow = true;
    bool skyInterpolate = true;
    float skyStart = 0.0f;
    float skyCount = 1.0f;
    // Reading: the sky-sphere image the file held (none when it had none).
    std::shared_ptr<NaBmp> skyImage;
    float animationTime = 0.0f;
    bool savePreview = true;
    std::wstring memo;

    NaNativeRenderSettings render;

    // The key-frame animation's settings.
    uint32_t animationFrames = 30;
    float animationInterval = 0.1f;
    uint32_t animationFrameMode = 0;
    uint32_t animationImageWidth = 320;
    uint32_t animationImageHeight = 240;
    // The eye the frames are seen from: 0 the fixed eye, k the k-th camera path of the
    // document's figure list.
    uint32_t animationCameraPath = 0;
};
