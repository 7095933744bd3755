#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/NaOpenGLMaterial.h"

class NaBmp;
class NaBqmManager;
class NaRTMaterial;

// A material of the document's material list. Materials are identified by pointer: two
// materials with equal values are still two materials.
class Na3DViewMaterial : public NaOpenGLMaterial {
public:
    explicit Na3DViewMaterial(const std::wstring& name);
    // Starts from the defaults with an empty name and no list, then assigns from `other`.
    Na3DViewMaterial(const Na3DViewMaterial& other);
    // Copies every value and deep-copies the functional materials (none stays none, an empty
    // list stays an empty list). Self-assignment leaves the material unchanged.
    Na3DViewMaterial& operator=(const Na3DViewMaterial& other);
    ~Na3DViewMaterial() override;

    // Ambient and diffuse become `color`, specular white, shininess 40.
    void setBaseColor(const uint32_t& color);
    // Refuses (false, unchanged) a radius below the geometric tolerance.
    bool setPreviewRadius(float radius);

    int getFunctionalMaterialCount() const;
    // Null when there is no list or the index is not below the count.
    NaBqmManager* getFunctionalMaterial(unsigned index) const;
    // Creates the list on first use; the material owns `fm` from then on.
    void addFunctionalMaterial(NaBqmManager* fm);
    // Deletes every instance and the list (count 0 again).
    void clearFunctionalMaterials();
    // Ignores a negative value.
    void setRoughness(double roughness) {
        if (roughness >= 0.0) m_roughness = roughness;
    }

    // Draws the material as a lit sphere over a checkerboard into `image`, which the caller has
    // sized; every pixel is written. The materials layer, which runs the plug-in effects,
    // installs the renderer at start-up; without one the image is left as it is.
    void renderPreviewImage(NaBmp& image) const;
    using PreviewRenderer = void (*)(const Na3DViewMaterial& material, NaBmp& image);
    static void setPreviewRenderer(PreviewRenderer renderer);

    std::wstring m_name;
    uint32_t m_reflectionColor = 0xFFFFFF;
    double m_reflectivity = 0.0;
    double m_refractiveIndex = 1.0;
    double m_emissionStrength = 1.0;
    double m_roughness = 0.0;
    bool m_castsShadows = true;
    float m_previewRadius = 10.0f;
    std::vector<NaBqmManager*>* m_functionalMaterials = nullptr;
    // The render-time values of this material: set by the render driver when a render starts,
    // read by the ray-tracing parts while it runs, cleared when it ends; null outside a render.
    // Neither copied nor owned.
    NaRTMaterial* m_renderMaterial = nullptr;
};

// Exchanges the values of two materials (everything assignment copies, the functional-material
// instances as new copies); nothing happens when both are the same material.
void swapMaterialValues(Na3DViewMaterial* first, Na3DViewMaterial* second);
