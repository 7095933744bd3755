// The materials section with the functional-material effects, and the textures section.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/NaBmp.h"
#include "view/NaOpenGLTexture.h"

namespace {

struct TextureHolder {
    NaOpenGLTexture* texture = new NaOpenGLTexture();
    ~TextureHolder() { CTalvixDoc::deleteTexture(texture); }
    NaOpenGLTexture* release() {
        NaOpenGLTexture* t = texture;
        texture = nullptr;
        return t;
    }
};

}  // namespace

void NaBqtFileIO::writeMaterial(const Na3DViewMaterial& m) {
    beginChunk(NaTag::Material);
    putStringChunk(NaTag::MaterialName, m.m_name);
    beginChunk(NaTag::MaterialAmbient);
    putPackedColor(m.m_ambientColor);
    endChunk();
    beginChunk(NaTag::MaterialDiffuse);
    putPackedColor(m.m_diffuseColor);
    endChunk();
    beginChunk(NaTag::MaterialSpecular);
    putPackedColor(m.m_specularColor);
    putFloat(m.m_shininess);
    endChunk();
    beginChunk(NaTag::MaterialEmission);
    putPackedColor(m.m_emissionColor);
    putFloat(m.m_emissionStrength);
    putFloat(0.0);
    endChunk();
    putFloatChunk(NaTag::MaterialAlpha, m.m_opacity);
    putFloatChunk(NaTag::MaterialReflectivity, m.m_reflectivity);
    beginChunk(NaTag::MaterialReflectionColor);
    putPackedColor(m.m_reflectionColor);
    endChunk();
    putFloatChunk(NaTag::MaterialRefraction, m.m_refractiveIndex);
    putFloatChunk(NaTag::MaterialRoughness, m.m_roughness);
    putBoolChunk(NaTag::MaterialShadows, m.m_castsShadows);
    putFloatChunk(NaTag::MaterialPreviewRadius, m.m_previewRadius);
    for (int i = 0; i < m.getFunctionalMaterialCount(); ++i) {
        const NaBqmManager* e = m.getFunctionalMaterial(static_cast<unsigned>(i));
        beginChunk(NaTag::MaterialEffect);
        putStringChunk(NaTag::MaterialEffectKey, e->key());
        beginChunk(NaTag::MaterialEffectSettings);
        beginChunk(NaTag::SettingsBytes);
        if (e->settings() && e->settingsSize() > 0)
            putBytes(e->settings(), static_cast<size_t>(e->settingsSize()));
        endChunk();
        endChunk();
        endChunk();
    }
    endChunk();
}

void NaBqtFileIO::writeTexture(const NaOpenGLTexture& t) {
    beginChunk(NaTag::Texture);
    putStringChunk(NaTag::TextureName, t.m_name);
    beginChunk(NaTag::TextureImage);
    const NaBmp empty;
    const NaBmp& image = t.image() ? *t.image() : empty;
    putInt(image.width);
    putInt(image.height);
    putImage(image);
    endChunk();
    putBoolChunk(NaTag::TextureInterpolate, t.m_interpolation);
    beginChunk(NaTag::TextureTransparentKey);
    putBool(t.m_useTransparentColor);
    putColor(t.m_transparentColor[0], t.m_transparentColor[1], t.m_transparentColor[2]);
    endChunk();
    beginChunk(NaTag::TextureClippingKey);
    putBool(t.m_useClippingColor);
    putColor(t.m_clippingColor[0], t.m_clippingColor[1], t.m_clippingColor[2]);
    endChunk();
    putFloatChunk(NaTag::TextureStrength, t.m_strength);
    endChunk();
}

void NaBqtFileIO::readMaterials() {
    NaNativeReadTarget& t = *m_target;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag != NaTag::Material) {
            skipChunk();
            continue;
        }
        auto material = std::make_unique<Na3DViewMaterial>(L"");
        Na3DViewMaterial& m = *material;
        enterChunk();
        uint16_t child;
        while (nextChild(child)) {
            if (child == NaTag::MaterialEffect) {
                auto effect = std::make_unique<NaBqmManager>();
                enterChunk();
                uint16_t e;
                while (nextChild(e)) {
                    if (e == NaTag::MaterialEffectKey) {
                        enterChunk();
                        std::wstring key = string();
                        // The old name of the angle-dependent effect.
                        if (key == L"kv.varyTrans") key = L"kv.changeByAngle";
                        effect->setKey(key);
                        leaveChunk();
                    } else if (e == NaTag::MaterialEffectSettings) {
                        enterChunk();
                        if (u16() != NaTag::SettingsBytes) throwBroken();
                        const uint32_t n = u32();
                        if (n > left()) throwBroken();
                        // The plug-in heap takes sizes as int32_t.
                        if (n > static_cast<uint32_t>(INT32_MAX)) throwBroken();
                        void* bytes = naAllocPluginBuffer(static_cast<int32_t>(n));
                        effect->setSettings(bytes, static_cast<int32_t>(n));
                        if (n > 0 && !readBytes(bytes, n)) throwBroken();
                        leaveChunk();
                    } else {
                        skipChunk();
                    }
                }
                leaveChunk();
                // An effect whose plug-in is missing keeps its key and settings bytes, so that
                // saving the document writes them back unchanged; the user hears of it.
                if (NaPluginKeyBinder* binder = NaPluginKeyBinder::installed();
                    binder && !binder->bindMaterialEffect(*effect))
                    t.messages.push_back(L"Unknown materials name.");
                m.addFunctionalMaterial(effect.release());
                continue;
            }
            if (child == NaTag::MaterialEffect || child < NaTag::MaterialName ||
                child > NaTag::MaterialPreviewRadius) {
                skipChunk();
                continue;
            }
            enterChunk();
            switch (child) {
                case NaTag::MaterialName: m.m_name = string(); break;
                case NaTag::MaterialAmbient: m.m_ambientColor = packedColor(); break;
                case NaTag::MaterialDiffuse: m.m_diffuseColor = packedColor(); break;
                case NaTag::MaterialSpecular:
                    m.m_specularColor = packedColor();
                    m.m_shininess = f32();
                    break;
                case NaTag::MaterialEmission:
                    m.m_emissionColor = packedColor();
                    m.m_emissionStrength = f32();
                    f32();
                    break;
                case NaTag::MaterialAlpha: m.m_opacity = f32(); break;
                case NaTag::MaterialReflectivity: m.m_reflectivity = f32(); break;
                case NaTag::MaterialReflectionColor: m.m_reflectionColor = packedColor(); break;
                case NaTag::MaterialRefraction: m.m_refractiveIndex = f32(); break;
                case NaTag::MaterialRoughness: {
                    const float v = f32();
                    if (v >= 0) m.m_roughness = v;
                    break;
                }
                case NaTag::MaterialShadows: m.m_castsShadows = boolean(); break;
                case NaTag::MaterialPreviewRadius: m.setPreviewRadius(f32()); break;
                default: break;
            }
            leaveChunk();
        }
        leaveChunk();

        // Merging into an open document: a material of a name the document (or this file) has
        // already is that material. Opening: only the file's material named like the default
        // material becomes it (with the file's values); two materials of one name stay two.
        const auto found = m_materialNames.find(m.m_name);
        if (found != m_materialNames.end()) {
            Na3DViewMaterial* existing = found->second;
            if (!t.inserting) {
                *existing = m;
                m_materialNames.erase(found);
            }
            m_materialMap.push_back(existing);
            continue;
        }
        Na3DViewMaterial* added = material.release();
        t.materials.push_back(added);
        m_materialMap.push_back(added);
        if (t.inserting) m_materialNames.emplace(added->m_name, added);
    }
    leaveChunk();
}

void NaBqtFileIO::readTextures() {
    NaNativeReadTarget& t = *m_target;
    enterChunk();
    uint16_t tag;
    while (nextChild(tag)) {
        if (tag != NaTag::Texture) {
            skipChunk();
            continue;
        }
        TextureHolder holder;
        NaOpenGLTexture& tex = *holder.texture;
        enterChunk();
        uint16_t child;
        while (nextChild(child)) {
            switch (child) {
                case NaTag::TextureName:
                    enterChunk();
                    tex.m_name = string();
                    leaveChunk();
                    break;
                case NaTag::TextureImage:
                    enterChunk();
                    readSizedImage(*tex.image());
                    leaveChunk();
                    break;
                case NaTag::TextureInterpolate:
                    enterChunk();
                    tex.m_interpolation = boolean();
                    leaveChunk();
                    break;
                case NaTag::TextureTransparentKey:
                    enterChunk();
                    tex.m_useTransparentColor = boolean();
                    color(tex.m_transparentColor);
                    leaveChunk();
                    break;
                case NaTag::TextureClippingKey:
                    enterChunk();
                    tex.m_useClippingColor = boolean();
                    color(tex.m_clippingColor);
                    leaveChunk();
                    break;
                case NaTag::TextureStrength:
                    enterChunk();
                    tex.m_strength = f32();
                    leaveChunk();
                    break;
                default:
                    skipChunk();
                    break;
            }
        }
        leaveChunk();
        // Merging: a texture of a name the document has already is that texture.
        if (t.inserting) {
            const auto same = std::find_if(
                t.existingTextures.begin(), t.existingTextures.end(),
                [&tex](const NaOpenGLTexture* e) { return e->m_name == tex.m_name; });
            if (same != t.existingTextures.end()) {
                m_textureMap.push_back(*same);
                continue;
            }
        }
        NaOpenGLTexture* added = holder.release();
        t.textures.push_back(added);
        m_textureMap.push_back(added);
    }
    leaveChunk();
}
