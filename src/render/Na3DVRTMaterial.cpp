/*
 * Takes a snapshot of document materials for a render: attachAll builds one object per non-null
 * entry, whose constructor copies the values, and detachAll frees it. A later change to the
 * document material therefore shows only after another attachAll. The pointer in the material owns
 * the object, as both functions delete through it.
 */
#include "render/Na3DVRTMaterial.h"

#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "render/NaFunctionalMaterialHost.h"

namespace {

// The lowest byte goes to out[0] and the top byte is ignored: 0x0000FF80 gives about 0.502, 1 and
// 0.
void bytesToFloats(float* out, uint32_t packed) {
    for (int k = 0; k < 3; ++k) out[k] = float((packed >> (8 * k)) & 0xFFu) * (1.0f / 255.0f);
}

}  // namespace

Na3DVRTMaterial::Na3DVRTMaterial(Na3DViewMaterial* source) : sourceMaterial(source) {
    bytesToFloats(ambientColor, source->m_ambientColor);
    bytesToFloats(diffuseColor, source->m_diffuseColor);
    bytesToFloats(specularColor, source->m_specularColor);
    bytesToFloats(reflectionColor, source->m_reflectionColor);
    bytesToFloats(emissionColor, source->m_emissionColor);
    shininess = source->m_shininess;
    opacity = source->m_opacity;
    reflectivity = source->m_reflectivity;
    refractiveIndex = source->m_refractiveIndex;
    emissionStrength = source->m_emissionStrength;
    roughness = source->m_roughness;
    castsShadow = source->m_castsShadows;
    // Without a host entryMask stays 0; otherwise one providing instance is enough to set a bit.
    if (const NaFunctionalMaterialHost* host = NaFunctionalMaterialHost::installed()) {
        const int n = source->getFunctionalMaterialCount();
        for (int i = 0; i < n; ++i) {
            const NaBqmManager* fm = source->getFunctionalMaterial(unsigned(i));
            if (!fm) continue;
            for (int e = 0; e < kFmEntryCount; ++e)
                if (host->provides(*fm, NaFunctionalEntry(e))) entryMask |= 1u << e;
        }
    }
}

void Na3DVRTMaterial::attachAll(const std::vector<Na3DViewMaterial*>& materials) {
    for (Na3DViewMaterial* m : materials) {
        if (!m) continue;
        // Deleting first lets attachAll run again, or a list name a material twice, without
        // leaking the earlier object.
        delete m->m_renderMaterial;
        m->m_renderMaterial = new Na3DVRTMaterial(m);
    }
}

void Na3DVRTMaterial::detachAll(const std::vector<Na3DViewMaterial*>& materials) {
    for (Na3DViewMaterial* m : materials) {
        if (!m) continue;
        delete m->m_renderMaterial;
        m->m_renderMaterial = nullptr;
    }
}
