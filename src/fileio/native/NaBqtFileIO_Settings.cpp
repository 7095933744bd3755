// The settings section (editing light, voxel size, background options, render settings with the
// functional backgrounds and the sky image), the background image and the animation settings.
#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/NaBmp.h"

namespace {

// A whole number written as a float, back to an integer without undefined conversions.
uint32_t wholeNumber(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

void putColorBytes(NaBqtFileIO& io, const uint8_t c[3]) {
    io.putColor(c[0], c[1], c[2]);
}

}  // namespace

void NaBqtFileIO::writeSettings(CTalvixDoc& doc, const NaNativeSettings& s) {
    beginChunk(NaTag::Settings);
    beginChunk(NaTag::EditLight);
    putFloat(s.editLightRotateY);
    putFloat(s.editLightRotateZ);
    putBool(s.editLightRotation);
    endChunk();
    putFloatChunk(NaTag::VoxelSize, s.voxelSize);
    putBoolChunk(NaTag::BackgroundFit, s.backgroundFit);

    const NaNativeRenderSettings& r = s.render;
    beginChunk(NaTag::Render);
    beginChunk(NaTag::RenderEditLight);
    putBool(r.editingLight);
    putFloat(r.editingLightStrength);
    endChunk();
    beginChunk(NaTag::RenderAmbient);
    putColorBytes(*this, r.ambientColor);
    putFloat(r.ambientStrength);
    endChunk();
    putIntChunk(NaTag::RenderLightSamples, r.lightSamples);
    beginChunk(NaTag::RenderBackgroundColor);
    putColorBytes(*this, r.backgroundColor);
    endChunk();
    putBoolChunk(NaTag::RenderBackgroundInterpolate, s.backgroundInterpolate);
    for (const NaNativeBackgroundEffect& b : r.backgrounds) {
        beginChunk(NaTag::RenderBackgroundEffect);
        putStringChunk(NaTag::RenderBackgroundKey, b.key);
        beginChunk(NaTag::RenderBackgroundSettings);
        beginChunk(NaTag::SettingsBytes);
        putBytes(b.settings.data(), b.settings.size());
        endChunk();
        endChunk();
        endChunk();
    }
    beginChunk(NaTag::RenderFog);
    putBool(r.fog);
    putFloat(r.fogStrength);
    endChunk();
    if (doc.m_skyImage) {
        beginChunk(NaTag::RenderSky);
        beginChunk(NaTag::RenderSkyImage);
        putInt(doc.m_skyImage->width);
        putInt(doc.m_skyImage->height);
        putImage(*doc.m_skyImage);
        endChunk();
        putFloat(s.skyStart);
        putFloat(s.skyCount);
        putBool(s.skyInterpolate);
        putBool(r.skyInReflections);
        endChunk();
    }
    putBoolChunk(NaTag::RenderSkyShown, s.skyShow);
    beginChunk(NaTag::RenderAntialiasing);
    putBool(r.antialiasing);
    putInt(r.antialiasingLevel);
    endChunk();
    putFloatChunk(NaTag::RenderAntialiasingThreshold, r.antialiasingThreshold);
    beginChunk(NaTag::RenderDepthOfField);
    putBool(r.depthOfField);
    putFloat(r.depthOfFieldStrength);
    putInt(r.depthOfFieldLevel);
    endChunk();
    putIntChunk(NaTag::RenderReflectionLevel, r.reflectionLevel);
    putBoolChunk(NaTag::RenderChangeFromBack, r.changeFromBack);
    putBoolChunk(NaTag::RenderRoughReflection, r.roughReflection);
    putIntChunk(NaTag::RenderRoughReflectionLevel, r.roughReflectionLevel);
    putBoolChunk(NaTag::RenderRoughTransparency, r.roughTransparency);
    putIntChunk(NaTag::RenderRoughTransparencyLevel, r.roughTransparencyLevel);
    putBoolChunk(NaTag::RenderShadow, r.shadow);
    putBoolChunk(NaTag::RenderShadowOpacity, r.shadowOpacity);
    beginChunk(NaTag::RenderChangeTransparency);
    putBool(r.changeTransparency);
    putFloat(r.changeTransparencyStrength);
    endChunk();
    beginChunk(NaTag::RenderImageSize);
    putInt(r.imageWidth);
    putInt(r.imageHeight);
    endChunk();
    putBoolChunk(NaTag::RenderGlobalIllumination, r.globalIllumination);
    putBoolChunk(NaTag::RenderOneLevelDistribution, r.oneLevelDistribution);
    putIntChunk(NaTag::RenderPhotonNumber, r.photonNumber);
    putIntChunk(NaTag::RenderPhotonBundle, r.photonBundleNumber);
    putFloatChunk(NaTag::RenderIrradianceThreshold, r.irradianceThreshold);
    putIntChunk(NaTag::RenderIrradianceCache, r.irradianceCacheSize);
    putBoolChunk(NaTag::RenderSimpleShadow, r.simpleShadowCalculation);
    putFloatChunk(NaTag::RenderIndirectPower, r.indirectLightPower);
    putBoolChunk(NaTag::RenderCaustics, r.caustics);
    putIntChunk(NaTag::RenderCausticsPrecision, r.causticsPrecision);
    putBoolChunk(NaTag::RenderAddAmbient, r.addAmbientLight);
    putBoolChunk(NaTag::RenderNormalDirect, r.normalDirectIllumination);
    if (r.cameraChoice != 0) {
        beginChunk(NaTag::RenderCamera);
        putIntChunk(NaTag::RenderCameraChoice, r.cameraChoice);
        if (r.cameraChoice == 1) putIntChunk(NaTag::RenderCameraView, r.cameraView);
        if (r.cameraChoice == 2) putStringChunk(NaTag::RenderCameraEye, r.cameraEyePosition);
        endChunk();
    }
    endChunk();
    endChunk();
}

void NaBqtFileIO::writeBackgroundImage(const NaBmp& image) {
    beginChunk(NaTag::BackgroundImage);
    putInt(image.width);
    putInt(image.height);
    putImage(image);
    endChunk();
}

void NaBqtFileIO::writeAnimationSettings(const NaNativeSettings& s) {
    beginChunk(NaTag::Animation);
    putFloatChunk(NaTag::AnimationTime, s.animationTime);
    putIntChunk(NaTag::AnimationFrames, s.animationFrames);
    putFloatChunk(NaTag::AnimationInterval, s.animationInterval);
    putIntChunk(NaTag::AnimationMode, s.animationFrameMode);
    beginChunk(NaTag::AnimationImageSize);
    putInt(s.animationImageWidth);
    putInt(s.animationImageHeight);
    endChunk();
    endChunk();
}

// ---- reading ------------------------------------------------------------------------------

void NaBqtFileIO::readSettings() {
    NaNativeSettings& s = m_target->settings;
    // The file's backgrounds replace the present ones, also when it holds none.
    s.render.backgrounds.clear();
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        switch (tag) {
            case NaTag::EditLight:
                enterChunk();
                s.editLightRotateY = f32();
                s.editLightRotateZ = f32();
                s.editLightRotation = boolean();
                leaveChunk();
                break;
            case NaTag::VoxelSize:
                enterChunk();
                s.voxelSize = std::max(f32(), 1e-5f);
                s.voxelSizePresent = true;
                leaveChunk();
                break;
            case NaTag::BackgroundFit:
                enterChunk();
                s.backgroundFit = boolean();
                leaveChunk();
                break;
            case NaTag::Render:
                readRenderSettings();
                break;
            default:
                skipChunk();
                break;
        }
    }
    leaveChunk();
}

void NaBqtFileIO::readRenderSettings() {
    NaNativeSettings& s = m_target->settings;
    NaNativeRenderSettings& r = s.render;
    uint32_t choice = 0, view = 0;
    std::wstring eye;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag == NaTag::RenderBackgroundEffect) {
            readBackgroundEffect();
            continue;
        }
        if (tag < NaTag::RenderEditLight || tag > NaTag::RenderCamera) {
            skipChunk();
            continue;
        }
        enterChunk();
        switch (tag) {
            case NaTag::RenderEditLight:
                r.editingLight = boolean();
                r.editingLightStrength = f32();
                break;
            case NaTag::RenderAmbient:
                color(r.ambientColor);
                r.ambientStrength = f32();
                break;
            case NaTag::RenderLightSamples: r.lightSamples = u32(); break;
            case NaTag::RenderBackgroundColor: color(r.backgroundColor); break;
            case NaTag::RenderBackgroundInterpolate: s.backgroundInterpolate = boolean(); break;
            case NaTag::RenderFog:
                r.fog = boolean();
                r.fogStrength = f32();
                break;
            case NaTag::RenderSky: {
                u16();  // the image chunk's tag is not examined
                enterChunk();
                auto image = std::make_shared<NaBmp>();
                readSizedImage(*image);
                leaveChunk();
                s.skyStart = f32();
                s.skyCount = f32();
                s.skyInterpolate = boolean();
                r.skyInReflections = boolean();
                s.skyImage = image;
                break;
            }
            case NaTag::RenderSkyShown: s.skyShow = boolean(); break;
            case NaTag::RenderAntialiasing:
                r.antialiasing = boolean();
                r.antialiasingLevel = u32();
                break;
            case NaTag::RenderAntialiasingThreshold: r.antialiasingThreshold = f32(); break;
            case NaTag::RenderDepthOfField:
                r.depthOfField = boolean();
                r.depthOfFieldStrength = f32();
                r.depthOfFieldLevel = u32();
                break;
            case NaTag::RenderReflectionLevel: r.reflectionLevel = u32(); break;
            case NaTag::RenderChangeFromBack: r.changeFromBack = boolean(); break;
            case NaTag::RenderRoughReflection: r.roughReflection = boolean(); break;
            case NaTag::RenderRoughReflectionLevel: r.roughReflectionLevel = u32(); break;
            case NaTag::RenderRoughTransparency: r.roughTransparency = boolean(); break;
            case NaTag::RenderRoughTransparencyLevel: r.roughTransparencyLevel = u32(); break;
            case NaTag::RenderShadow: r.shadow = boolean(); break;
            case NaTag::RenderShadowOpacity: r.shadowOpacity = boolean(); break;
            case NaTag::RenderChangeTransparency:
                r.changeTransparency = boolean();
                r.changeTransparencyStrength = f32();
                break;
            case NaTag::RenderImageSize:
                r.imageWidth = u32();
                r.imageHeight = u32();
                break;
            case NaTag::RenderGlobalIllumination: r.globalIllumination = boolean(); break;
            case NaTag::RenderPhotonNumber: r.photonNumber = u32(); break;
            case NaTag::RenderPhotonBundle: r.photonBundleNumber = u32(); break;
            case NaTag::RenderIrradianceThreshold: r.irradianceThreshold = wholeNumber(f32()); break;
            case NaTag::RenderIrradianceCache: r.irradianceCacheSize = u32(); break;
            case NaTag::RenderSimpleShadow: r.simpleShadowCalculation = boolean(); break;
            case NaTag::RenderCaustics: r.caustics = boolean(); break;
            case NaTag::RenderAddAmbient: r.addAmbientLight = boolean(); break;
            case NaTag::RenderNormalDirect: r.normalDirectIllumination = boolean(); break;
            case NaTag::RenderCausticsPrecision:
                r.causticsPrecision = std::clamp<uint32_t>(u32(), 1, 10);
                break;
            case NaTag::RenderOneLevelDistribution: r.oneLevelDistribution = boolean(); break;
            case NaTag::RenderIndirectPower: r.indirectLightPower = f32(); break;
            case NaTag::RenderCamera: {
                uint16_t t;
                while (nextChild(t)) {
                    if (t == NaTag::RenderCameraChoice || t == NaTag::RenderCameraView) {
                        enterChunk();
                        (t == NaTag::RenderCameraChoice ? choice : view) = u32();
                        leaveChunk();
                    } else if (t == NaTag::RenderCameraEye) {
                        enterChunk();
                        eye = string();
                        leaveChunk();
                    } else {
                        skipChunk();
                    }
                }
                break;
            }
            default: break;  // a tag of the range without a handler: skipped
        }
        leaveChunk();
    }
    leaveChunk();
    // A render settings chunk without a camera choice means the main view's camera.
    r.cameraChoice = choice;
    r.cameraView = view;
    r.cameraEyePosition = eye;
}

void NaBqtFileIO::readBackgroundEffect() {
    NaNativeBackgroundEffect effect;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag == NaTag::RenderBackgroundKey) {
            enterChunk();
            effect.key = string();
            leaveChunk();
        } else if (tag == NaTag::RenderBackgroundSettings) {
            enterChunk();
            if (u16() != NaTag::SettingsBytes) throwBroken();
            const uint32_t n = u32();
            if (n > left()) throwBroken();
            effect.settings.resize(n);
            if (n > 0 && !readBytes(effect.settings.data(), n)) throwBroken();
            leaveChunk();
        } else {
            skipChunk();
        }
    }
    leaveChunk();
    // A background whose plug-in is missing is kept with its key and settings bytes, so that
    // saving the document again loses nothing; the user hears of it.
    if (NaPluginKeyBinder* binder = NaPluginKeyBinder::installed();
        binder && !binder->bindBackground(effect))
        m_target->messages.push_back(L"Unknown backgrounds name.");
    m_target->settings.render.backgrounds.push_back(std::move(effect));
}

void NaBqtFileIO::readBackgroundImage() {
    enterChunk();
    auto image = std::make_unique<NaBmp>();
    readSizedImage(*image);
    leaveChunk();
    m_target->backgroundImage = std::move(image);
}

void NaBqtFileIO::readAnimationSettings() {
    NaNativeSettings& s = m_target->settings;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        switch (tag) {
            case NaTag::AnimationTime:
                enterChunk();
                s.animationTime = f32();
                m_target->animationTimePresent = true;
                leaveChunk();
                break;
            case NaTag::AnimationFrames:
                enterChunk();
                s.animationFrames = std::max<uint32_t>(u32(), 2);
                leaveChunk();
                break;
            case NaTag::AnimationInterval:
                enterChunk();
                s.animationInterval = std::max(f32(), 0.001f);
                leaveChunk();
                break;
            case NaTag::AnimationMode:
                enterChunk();
                s.animationFrameMode = u32();
                leaveChunk();
                break;
            case NaTag::AnimationImageSize:
                enterChunk();
                s.animationImageWidth = std::max<uint32_t>(u32(), 1);
                s.animationImageHeight = std::max<uint32_t>(u32(), 1);
                leaveChunk();
                break;
            default:
                skipChunk();
                break;
        }
    }
    leaveChunk();
}
