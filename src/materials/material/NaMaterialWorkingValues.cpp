/*
 * Keeps an editable copy of a material's properties apart from the document and brings it back as
 * one recorded edit. Values come in through readFrom, are changed directly or through the slider
 * functions, and return through naApplyMaterialEdit, which first asks differsFrom and then calls
 * writeTo. Effects are copied at each crossing, so the editor and the material do not share effect
 * objects. The copy holds transparency where the material holds opacity, and floats where it holds
 * some doubles, so reading, writing and comparing must convert alike.
 */
#include "materials/material/NaMaterialWorkingValues.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaEditMaterialCommand.h"

namespace {
// A smaller stored radius is not taken over by readFrom.
constexpr double kMinRadius = 5e-05;
}  // namespace

// Written by hand because the effects are held through unique pointers, which cannot be copied
// member by member. A new field must be added here as well as in readFrom, writeTo and
// differsFrom.
NaMaterialWorkingValues& NaMaterialWorkingValues::operator=(const NaMaterialWorkingValues& o) {
    // Without this test a self-assignment would clear the effects before copying them.
    if (this == &o) return *this;
    name = o.name;
    ambientColor = o.ambientColor;
    diffuseColor = o.diffuseColor;
    specularColor = o.specularColor;
    emissionColor = o.emissionColor;
    reflectionColor = o.reflectionColor;
    shininess = o.shininess;
    transparency = o.transparency;
    reflectivity = o.reflectivity;
    refractiveIndex = o.refractiveIndex;
    emissionStrength = o.emissionStrength;
    roughness = o.roughness;
    castsShadows = o.castsShadows;
    previewRadius = o.previewRadius;
    effects.clear();
    for (const auto& e : o.effects) effects.push_back(std::make_unique<NaBqmManager>(*e));
    return *this;
}

void NaMaterialWorkingValues::readFrom(const Na3DViewMaterial& m) {
    name = m.m_name;
    ambientColor = m.m_ambientColor;
    diffuseColor = m.m_diffuseColor;
    specularColor = m.m_specularColor;
    emissionColor = m.m_emissionColor;
    reflectionColor = m.m_reflectionColor;
    shininess = m.m_shininess;
    transparency = 1.0f - m.m_opacity;
    reflectivity = static_cast<float>(m.m_reflectivity);
    refractiveIndex = static_cast<float>(m.m_refractiveIndex);
    emissionStrength = static_cast<float>(m.m_emissionStrength);
    roughness = static_cast<float>(m.m_roughness);
    castsShadows = m.m_castsShadows ? 1 : 0;
    // Otherwise the radius already held here stays, so the result can depend on what the object
    // contained before.
    if (m.m_previewRadius >= kMinRadius) previewRadius = m.m_previewRadius;
    effects.clear();
    for (int i = 0; i < m.getFunctionalMaterialCount(); ++i)
        effects.push_back(
            std::make_unique<NaBqmManager>(*m.getFunctionalMaterial(static_cast<unsigned>(i))));
}

// The flags leave the name, the shadow setting or the effects of the target as they are. A new
// name is written only to the material; the caller must bring the document's name index into line,
// as naApplyMaterialEdit does.
void NaMaterialWorkingValues::writeTo(Na3DViewMaterial& m, bool withName, bool withShadows,
                                      bool withEffects) const {
    if (withName) m.m_name = name;
    m.m_ambientColor = ambientColor;
    m.m_diffuseColor = diffuseColor;
    m.m_specularColor = specularColor;
    m.m_emissionColor = emissionColor;
    m.m_reflectionColor = reflectionColor;
    m.m_shininess = shininess;
    m.m_opacity = 1.0f - transparency;
    m.m_reflectivity = reflectivity;
    m.m_refractiveIndex = refractiveIndex;
    m.m_emissionStrength = emissionStrength;
    m.setRoughness(roughness);
    // Only the value 1 means true; differsFrom applies the same test.
    if (withShadows) m.m_castsShadows = castsShadows == 1;
    m.setPreviewRadius(previewRadius);
    if (withEffects) {
        // The old effects go first, so the material ends with exactly this list in this order.
        // Each copy is handed over as a plain pointer and not deleted here.
        m.clearFunctionalMaterials();
        for (const auto& e : effects) m.addFunctionalMaterial(new NaBqmManager(*e));
    }
}

// The preview radius takes no part, so a new radius alone does not count as a change. A negative
// roughness is left out of the comparison too.
bool NaMaterialWorkingValues::differsFrom(const Na3DViewMaterial& m) const {
    if (name != m.m_name || ambientColor != m.m_ambientColor || diffuseColor != m.m_diffuseColor ||
        specularColor != m.m_specularColor || emissionColor != m.m_emissionColor ||
        reflectionColor != m.m_reflectionColor)
        return true;
    // Compared as the editor holds them (floats): a material whose doubles are not floats, or
    // whose alpha rounded when it was stored, is not "changed" by merely being shown.
    if (shininess != m.m_shininess || 1.0f - transparency != m.m_opacity ||
        reflectivity != static_cast<float>(m.m_reflectivity) ||
        refractiveIndex != static_cast<float>(m.m_refractiveIndex) ||
        emissionStrength != static_cast<float>(m.m_emissionStrength) ||
        (roughness >= 0 && roughness != static_cast<float>(m.m_roughness)))
        return true;
    if ((castsShadows == 1) != m.m_castsShadows) return true;
    // Equal counts make the index valid in the loop below. Effects are compared by position, so a
    // changed order is a difference.
    if (static_cast<int>(effects.size()) != m.getFunctionalMaterialCount()) return true;
    for (size_t i = 0; i < effects.size(); ++i)
        if (*effects[i] != *m.getFunctionalMaterial(static_cast<unsigned>(i))) return true;
    return false;
}

// Maps a value to 0 to 100 and cuts off fractions: a refractive index of 1.5 gives 25, a
// reflectivity of 0.295 gives 29.
int naMaterialSliderPosition(NaMaterialSlider slider, float value) {
    double p = 0;
    switch (slider) {
        case kSliderShininess:
            p = value;
            break;
        case kSliderTransparency:
        case kSliderReflectivity:
        case kSliderRoughness:
            p = value * 100.0;
            break;
        case kSliderRefractiveIndex:
            p = (value - 1.0) * 50.0;
            break;
        case kSliderEmissionStrength:
            p = value * 50.0;
            break;
        default:
            break;
    }
    // Written as a negation so that a NaN also ends at 0. The upper limit is tested before the
    // cast, so a shininess of 250 shows as 100.
    if (!(p > 0)) return 0;
    return p >= 100 ? 100 : static_cast<int>(p);
}

// The inverse scale: position 25 gives a refractive index of 1.5 or an emission strength of 0.5.
// The ranges end at 3 for the index, 2 for the strength, 100 for shininess and 1 for the others.
float naMaterialSliderValue(NaMaterialSlider slider, int position) {
    position = std::clamp(position, 0, 100);
    switch (slider) {
        case kSliderShininess:
            return static_cast<float>(position);
        case kSliderRefractiveIndex:
            return 1.0f + position / 50.0f;
        case kSliderEmissionStrength:
            return position / 50.0f;
        default:
            return position / 100.0f;
    }
}

// The reference points into v, so writing through it edits the working values directly; it must
// not outlive v.
float& naMaterialSliderField(NaMaterialWorkingValues& v, NaMaterialSlider slider) {
    switch (slider) {
        case kSliderShininess:
            return v.shininess;
        case kSliderTransparency:
            return v.transparency;
        case kSliderReflectivity:
            return v.reflectivity;
        case kSliderRefractiveIndex:
            return v.refractiveIndex;
        case kSliderEmissionStrength:
            return v.emissionStrength;
        default:
            return v.roughness;
    }
}

bool naApplyMaterialEdit(CTalvixDoc& doc, Na3DViewMaterial* material,
                         const NaMaterialWorkingValues& values) {
    // Without a difference nothing enters the history and the document's flags stay as they were.
    if (!material || !values.differsFrom(*material)) return false;
    auto* edit = new NaEditMaterialCommand(&doc);
    edit->setTarget(material);
    // The command is recorded before writeTo, while the material still has its old values.
    doc.AddCommand(edit);
    // A copy, because writeTo replaces the name and the old one is still needed to find the index
    // entry.
    const std::wstring oldName = material->m_name;
    values.writeTo(*material, true, true, true);
    NaDocumentViewHooks* hooks = doc.getViewHooks();
    if (hooks) hooks->beginUpdate();
    bool figureChanged = false;
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (f->usesMaterial(material)) {
            // The figures leave and re-enter the document with the new values in place.
            // usesMaterial decides, so the pointer to the material itself does not change.
            f->onErased(&doc);
            f->onAdded(&doc);
            figureChanged = true;
        }
    if (oldName != material->m_name) {
        // This material's own entry: a twin of the old name keeps its entry.
        auto range = doc.m_materialNames.equal_range(oldName);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == material) {
                // Erasing invalidates the iterator, so the loop must stop here.
                doc.m_materialNames.erase(it);
                break;
            }
        doc.m_materialNames.emplace(material->m_name, material);
    }
    if (hooks) hooks->endUpdate();
    doc.m_modified = true;
    // Set only when a figure was affected, and otherwise left alone so that an earlier change is
    // not lost.
    if (figureChanged) doc.m_sceneChanged = true;
    doc.m_materialsChanged = true;
    doc.m_materialToSelect = material;
    if (hooks) hooks->redrawViews(0);
    return true;
}
