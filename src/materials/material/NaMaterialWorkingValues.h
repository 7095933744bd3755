#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/NaBqmManager.h"

class CTalvixDoc;
class Na3DViewMaterial;

// The material editor's working copy of one material: every property as the controls hold it
// (colours packed 0x00BBGGRR, values as floats, transparency in place of alpha) and copies of
// the effects. The editor changes these at each step of a control and commits them to the
// material at the end of each complete action.
struct NaMaterialWorkingValues {
    NaMaterialWorkingValues() = default;
    NaMaterialWorkingValues(const NaMaterialWorkingValues& other) { *this = other; }
    NaMaterialWorkingValues& operator=(const NaMaterialWorkingValues& other);

    std::wstring name;
    uint32_t ambientColor = 0xFFFFFF;
    uint32_t diffuseColor = 0xFFFFFF;
    uint32_t specularColor = 0;
    uint32_t emissionColor = 0;
    uint32_t reflectionColor = 0xFFFFFF;
    float shininess = 40.0f;
    float transparency = 0.0f;
    float reflectivity = 0.0f;
    float refractiveIndex = 1.0f;
    float emissionStrength = 1.0f;
    float roughness = 0.0f;
    int castsShadows = 1;
    float previewRadius = 10.0f;
    std::vector<std::unique_ptr<NaBqmManager>> effects;

    // Takes every value from the material (the preview radius only when it is usable).
    void readFrom(const Na3DViewMaterial& material);
    // Writes the values into a material: always the colours and values (a negative roughness is
    // not written) and the preview radius; the name, the shadow flag and the effects as asked.
    void writeTo(Na3DViewMaterial& material, bool name, bool castsShadows, bool effects) const;
    // Whether committing would change the material. Values are compared in the precision the
    // editor holds them, so that an unchanged material never counts as changed; the preview
    // radius does not count.
    bool differsFrom(const Na3DViewMaterial& material) const;
};

// The six sliders (0 to 100) of the editor: 0 shininess, 1 transparency, 2 reflectivity,
// 3 refractive index, 4 emission strength, 5 roughness.
enum NaMaterialSlider : int {
    kSliderShininess = 0,
    kSliderTransparency,
    kSliderReflectivity,
    kSliderRefractiveIndex,
    kSliderEmissionStrength,
    kSliderRoughness,
    kSliderCount
};
// The slider position for a value: the product truncated toward zero, held within 0..100.
int naMaterialSliderPosition(NaMaterialSlider slider, float value);
// The value a slider position stands for.
float naMaterialSliderValue(NaMaterialSlider slider, int position);
float& naMaterialSliderField(NaMaterialWorkingValues& values, NaMaterialSlider slider);

// Commits the working values to a material of the document as one "材質を編集" step when
// anything differs: name map, figures using the material, change marks. False (nothing done)
// when nothing differs.
bool naApplyMaterialEdit(CTalvixDoc& document, Na3DViewMaterial* material,
                         const NaMaterialWorkingValues& values);
