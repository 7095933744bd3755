// The settings section (editing light, voxel size, background options, render settings with the
// functional backgrounds and the sky image), the background image and the animation settings.
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/CTalvixDoc.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaChunkValues.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/NaBmp.h"

namespace {

// Writes and reads the document's settings section, with the render settings nested in it, the
// background image and the animation settings. Plain values are listed once, in templates that
// take either a chunk writer or a chunk reader, so both directions share the same tags, fields and
// bounds. Writing runs through a list once; reading runs through it again for each child chunk
// met, and skips the child when no entry claims it. The sky, the functional backgrounds and the
// camera don't fit this scheme and have their own code on both sides. Reading fills the settings
// of m_target and raises flags there for some values that were present.
constexpr float kFloatMax = std::numeric_limits<float>::max();
// Passed as the upper bound where only the lower one matters, since no 32-bit count can exceed it.
constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

// The settings section's chunks of plain values, in the order they are written (the render
// settings follow).
template <class Settings, class Chunk>
void settingsChunks(Settings& s, Chunk&& chunk) {
    chunk(NaTag::EditLight, s.editLightRotateY, s.editLightRotateZ, s.editLightRotation);
    // The second member is the fallback paired with the stored size, here 1e-5.
    chunk(NaTag::VoxelSize, NaPositiveOr{s.voxelSize, 1e-5f});
    chunk(NaTag::BackgroundFit, s.backgroundFit);
}

// The animation settings' chunks, in the order they are written.
template <class Settings, class Chunk>
void animationChunks(Settings& s, Chunk&& chunk) {
    chunk(NaTag::AnimationTime, s.animationTime);
    // Bounded below at 2 frames and in effect not above.
    chunk(NaTag::AnimationFrames, NaClampedValue{s.animationFrames, 2u, kU32Max});
    chunk(NaTag::AnimationInterval, NaClampedValue{s.animationInterval, 0.001f, kFloatMax});
    chunk(NaTag::AnimationMode, s.animationFrameMode);
    chunk(NaTag::AnimationImageSize, NaClampedValue{s.animationImageWidth, 1u, kU32Max},
          NaClampedValue{s.animationImageHeight, 1u, kU32Max});
    chunk(NaTag::AnimationCameraPath, s.animationCameraPath);
}

// The render settings' chunks of plain values, in the order they are written: the functional
// backgrounds follow the background options, the sky the fog.
template <class Settings, class Chunk, class Backgrounds, class Sky>
void renderChunks(Settings& s, Chunk&& chunk, Backgrounds&& backgrounds, Sky&& sky) {
    // The render settings are a member of the settings, yet two values in this list,
    // backgroundInterpolate and skyShow, belong to the outer object. That is why the whole
    // settings object is passed in.
    auto& r = s.render;
    chunk(NaTag::RenderEditLight, r.editingLight, r.editingLightStrength);
    chunk(NaTag::RenderAmbient, r.ambientColor, r.ambientStrength);
    chunk(NaTag::RenderLightSamples, r.lightSamples);
    chunk(NaTag::RenderBackgroundColor, r.backgroundColor);
    chunk(NaTag::RenderBackgroundInterpolate, s.backgroundInterpolate);
    // A hook rather than a chunk call, because there can be several backgrounds and each is a
    // chunk with children. The writer puts them here; the reader passes an empty hook.
    backgrounds();
    chunk(NaTag::RenderFog, r.fog, r.fogStrength);
    sky();
    chunk(NaTag::RenderSkyShown, s.skyShow);
    chunk(NaTag::RenderAntialiasing, r.antialiasing, r.antialiasingLevel);
    chunk(NaTag::RenderAntialiasingThreshold, r.antialiasingThreshold);
    chunk(NaTag::RenderDepthOfField, r.depthOfField, r.depthOfFieldStrength, r.depthOfFieldLevel);
    chunk(NaTag::RenderReflectionLevel, r.reflectionLevel);
    chunk(NaTag::RenderChangeFromBack, r.changeFromBack);
    chunk(NaTag::RenderRoughReflection, r.roughReflection);
    chunk(NaTag::RenderRoughReflectionLevel, r.roughReflectionLevel);
    chunk(NaTag::RenderRoughTransparency, r.roughTransparency);
    chunk(NaTag::RenderRoughTransparencyLevel, r.roughTransparencyLevel);
    chunk(NaTag::RenderShadow, r.shadow);
    chunk(NaTag::RenderShadowOpacity, r.shadowOpacity);
    chunk(NaTag::RenderChangeTransparency, r.changeTransparency, r.changeTransparencyStrength);
    chunk(NaTag::RenderImageSize, r.imageWidth, r.imageHeight);
    chunk(NaTag::RenderGlobalIllumination, r.globalIllumination);
    chunk(NaTag::RenderOneLevelDistribution, r.oneLevelDistribution);
    chunk(NaTag::RenderPhotonNumber, r.photonNumber);
    chunk(NaTag::RenderPhotonBundle, r.photonBundleNumber);
    chunk(NaTag::RenderIrradianceThreshold, NaWholeAsFloat{r.irradianceThreshold});
    chunk(NaTag::RenderIrradianceCache, r.irradianceCacheSize);
    chunk(NaTag::RenderSimpleShadow, r.simpleShadowCalculation);
    chunk(NaTag::RenderIndirectPower, r.indirectLightPower);
    chunk(NaTag::RenderCaustics, r.caustics);
    chunk(NaTag::RenderCausticsPrecision, NaClampedValue{r.causticsPrecision, 1u, 10u});
    chunk(NaTag::RenderAddAmbient, r.addAmbientLight);
    chunk(NaTag::RenderNormalDirect, r.normalDirectIllumination);
}

}  // namespace

// The document supplies only the sky image; every other value comes from s. The render chunk is
// nested inside the settings chunk, so both must be closed at the end, inner one first.
void NaBqtFileIO::writeSettings(CTalvixDoc& doc, const NaNativeSettings& s) {
    beginChunk(NaTag::Settings);
    settingsChunks(s, NaChunkWriter{*this});

    const NaNativeRenderSettings& r = s.render;
    beginChunk(NaTag::Render);
    renderChunks(
        s, NaChunkWriter{*this},
        [&] {
            // One chunk per background, in list order. Reading appends them in the order met, so
            // the order survives a round trip.
            for (const NaNativeBackgroundEffect& b : r.backgrounds)
                naPutEffect(*this, NaTag::RenderBackgroundEffect, NaTag::RenderBackgroundKey,
                            NaTag::RenderBackgroundSettings, b.key, b.settings.data(),
                            b.settings.size());
        },
        [&] {
            // Without an image the whole sky chunk is left out, and with it the start, count,
            // interpolation and reflection values. Whether the sky is shown is still written, as a
            // plain value.
            if (!doc.m_skyImage) return;
            beginChunk(NaTag::RenderSky);
            // The image is a chunk of its own, but the four values after it carry no tags of their
            // own. Their order and types must match readRenderSettings exactly.
            NaChunkWriter{*this}(NaTag::RenderSkyImage, NaSizedImage{doc.m_skyImage});
            putFloat(s.skyStart);
            putFloat(s.skyCount);
            putBool(s.skyInterpolate);
            putBool(r.skyInReflections);
            endChunk();
        });
    // Choice 0 is what the reader assumes when the chunk is missing, so it needs no chunk. Choice
    // 1 adds the view number and choice 2 the eye position; for example, choice 2 reads back as
    // choice 2, view 0 and the stored eye string.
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
    NaChunkWriter{*this}(NaTag::BackgroundImage, NaSizedImage{&image});
}

void NaBqtFileIO::writeAnimationSettings(const NaNativeSettings& s) {
    beginChunk(NaTag::Animation);
    animationChunks(s, NaChunkWriter{*this});
    endChunk();
}

// ---- reading ------------------------------------------------------------------------------

void NaBqtFileIO::readSettings() {
    // Apart from the backgrounds nothing is reset first, so a setting whose chunk is missing keeps
    // the value the target already holds.
    NaNativeSettings& s = m_target->settings;
    // The file's backgrounds replace the present ones, also when it holds none.
    s.render.backgrounds.clear();
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag == NaTag::Render) {
            // The callee enters and leaves the render chunk itself, so the loop must not skip it
            // afterwards.
            readRenderSettings();
            continue;
        }
        // A new reader for each child, so that found tells about this tag alone.
        NaChunkReader chunk{*this, tag};
        settingsChunks(s, chunk);
        // An unclaimed child has to be stepped over, or the next nextChild would start in the
        // middle of its contents.
        if (!chunk.found) skipChunk();
        if (chunk.found && tag == NaTag::VoxelSize) s.voxelSizePresent = true;
    }
    leaveChunk();
}

void NaBqtFileIO::readRenderSettings() {
    NaNativeSettings& s = m_target->settings;
    NaNativeRenderSettings& r = s.render;
    // Collected in locals and assigned after the loop, so a file without a camera chunk resets the
    // choice, view and eye instead of keeping the target's.
    uint32_t choice = 0, view = 0;
    std::wstring eye;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag == NaTag::RenderBackgroundEffect) {
            readBackgroundEffect();
            continue;
        }
        if (tag == NaTag::RenderSky) {
            // The sky is read by position, mirroring the write: image chunk first, then start,
            // count and the two flags.
            enterChunk();
            u16();  // the image chunk's tag is not examined
            enterChunk();
            auto image = std::make_shared<NaBmp>();
            readSizedImage(*image);
            leaveChunk();
            s.skyStart = f32();
            s.skyCount = f32();
            s.skyInterpolate = boolean();
            r.skyInReflections = boolean();
            // Set only after the image and all four values have been read. Without a sky chunk the
            // target's skyImage is left as it was.
            s.skyImage = image;
            leaveChunk();
            continue;
        }
        if (tag == NaTag::RenderCamera) {
            enterChunk();
            uint16_t t;
            while (nextChild(t)) {
                if (t == NaTag::RenderCameraChoice || t == NaTag::RenderCameraView) {
                    // Both numbers are stored alike, so the tag only selects which local receives
                    // the value.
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
            leaveChunk();
            continue;
        }
        NaChunkReader chunk{*this, tag};
        // The hooks are empty because background and sky chunks were handled above and never get
        // this far.
        renderChunks(
            s, chunk, [] {}, [] {});
        if (!chunk.found) skipChunk();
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
            // This call also enters the settings chunk and gives its byte count, hence the
            // leaveChunk below without an enterChunk here.
            const uint32_t n = naEnterEffectSettings(*this);
            effect.settings.resize(n);
            // Empty settings are valid and skip the read; fewer bytes than announced mean a broken
            // file.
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
    // Appended whether or not the binder accepted it. With no binder installed it is kept too, but
    // without a message.
    m_target->settings.render.backgrounds.push_back(std::move(effect));
}

void NaBqtFileIO::readBackgroundImage() {
    enterChunk();
    auto image = std::make_unique<NaBmp>();
    readSizedImage(*image);
    leaveChunk();
    // Handed over only once fully read, so an exception on the way leaves the target's image
    // untouched.
    m_target->backgroundImage = std::move(image);
}

void NaBqtFileIO::readAnimationSettings() {
    NaNativeSettings& s = m_target->settings;
    // A file that names no camera path (one of an earlier version, too) shows its frames from
    // the fixed eye: the present document's choice means nothing for its figures.
    s.animationCameraPath = 0;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        NaChunkReader chunk{*this, tag};
        animationChunks(s, chunk);
        if (!chunk.found) skipChunk();
        // Tells the user of the target that the time came from the file and is not a value it
        // already held.
        if (chunk.found && tag == NaTag::AnimationTime) m_target->animationTimePresent = true;
    }
    leaveChunk();
}
