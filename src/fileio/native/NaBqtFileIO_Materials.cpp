// The materials section with the functional-material effects, and the textures section.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaChunkValues.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"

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

// A material's chunks of plain values, in the order they are written (its effects follow).
template <class Material, class Chunk>
void materialChunks(Material& m, Chunk&& chunk) {
    chunk(NaTag::MaterialName, m.m_name);
    chunk(NaTag::MaterialAmbient, NaPackedColour{m.m_ambientColor});
    chunk(NaTag::MaterialDiffuse, NaPackedColour{m.m_diffuseColor});
    chunk(NaTag::MaterialSpecular, NaPackedColour{m.m_specularColor}, m.m_shininess);
    chunk(NaTag::MaterialEmission, NaPackedColour{m.m_emissionColor}, m.m_emissionStrength,
          NaUnusedFloat{});
    chunk(NaTag::MaterialAlpha, m.m_opacity);
    chunk(NaTag::MaterialReflectivity, m.m_reflectivity);
    chunk(NaTag::MaterialReflectionColor, NaPackedColour{m.m_reflectionColor});
    chunk(NaTag::MaterialRefraction, m.m_refractiveIndex);
    chunk(NaTag::MaterialRoughness,
          NaSetThrough{m, m.m_roughness, &Na3DViewMaterial::setRoughness});
    chunk(NaTag::MaterialShadows, m.m_castsShadows);
    chunk(NaTag::MaterialPreviewRadius,
          NaSetThrough{m, m.m_previewRadius, &Na3DViewMaterial::setPreviewRadius});
}

// A texture's chunks, in the order they are written.
template <class Texture, class Chunk>
void textureChunks(Texture& t, Chunk&& chunk) {
    chunk(NaTag::TextureName, t.m_name);
    chunk(NaTag::TextureImage, NaSizedImage{t.image()});
    chunk(NaTag::TextureInterpolate, t.m_interpolation);
    chunk(NaTag::TextureTransparentKey, t.m_useTransparentColor, t.m_transparentColor);
    chunk(NaTag::TextureClippingKey, t.m_useClippingColor, t.m_clippingColor);
    chunk(NaTag::TextureStrength, t.m_strength);
}

}  // namespace

void NaBqtFileIO::writeMaterial(const Na3DViewMaterial& m) {
    beginChunk(NaTag::Material);
    materialChunks(m, NaChunkWriter{*this});
    for (int i = 0; i < m.getFunctionalMaterialCount(); ++i) {
        const NaBqmManager* e = m.getFunctionalMaterial(static_cast<unsigned>(i));
        naPutEffect(*this, NaTag::MaterialEffect, NaTag::MaterialEffectKey,
                    NaTag::MaterialEffectSettings, e->key(), e->settings(),
                    e->settingsSize() > 0 ? static_cast<size_t>(e->settingsSize()) : 0);
    }
    endChunk();
}

void NaBqtFileIO::writeTexture(const NaOpenGLTexture& t) {
    beginChunk(NaTag::Texture);
    textureChunks(t, NaChunkWriter{*this});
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
                        const uint32_t n = naEnterEffectSettings(*this);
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
            NaChunkReader read{*this, child};
            materialChunks(m, read);
            if (!read.found) skipChunk();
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
            NaChunkReader read{*this, child};
            textureChunks(tex, read);
            if (!read.found) skipChunk();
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
