/*
 * Copies, edits and previews a material that owns a heap list of functional materials. Copy
 * construction and swapping both go through the assignment operator, so a field added later has to
 * be copied there. Assignment, destruction and explicit clearing share one routine that frees the
 * list. Previews go through a single function pointer shared by all materials, which is null until
 * a renderer is installed.
 */
#include "document/Na3DViewMaterial.h"

#include <atomic>

#include "document/NaBqmManager.h"

namespace {
// The kernel's general geometric tolerance; the preview radius must not fall below it.
constexpr double kMinPreviewRadius = 5e-05;
std::atomic<Na3DViewMaterial::PreviewRenderer> g_previewRenderer{nullptr};
}  // namespace

Na3DViewMaterial::Na3DViewMaterial(const std::wstring& name) : m_name(name) {}

// The member initialisers leave the list pointer null, so the assignment finds nothing to free.
// m_renderMaterial stays null in the copy.
Na3DViewMaterial::Na3DViewMaterial(const Na3DViewMaterial& other) : NaOpenGLMaterial() {
    *this = other;
}

Na3DViewMaterial& Na3DViewMaterial::operator=(const Na3DViewMaterial& other) {
    // Without this guard the functional list would be deleted before it is copied.
    if (this == &other) return *this;
    NaOpenGLMaterial::operator=(other);
    m_name = other.m_name;
    m_reflectionColor = other.m_reflectionColor;
    m_reflectivity = other.m_reflectivity;
    m_refractiveIndex = other.m_refractiveIndex;
    m_emissionStrength = other.m_emissionStrength;
    m_roughness = other.m_roughness;
    m_castsShadows = other.m_castsShadows;
    // The old instances are deleted here, so pointers obtained earlier from getFunctionalMaterial
    // on this material dangle after an assignment.
    clearFunctionalMaterials();
    if (other.m_functionalMaterials) {
        m_functionalMaterials = new std::vector<NaBqmManager*>();
        m_functionalMaterials->reserve(other.m_functionalMaterials->size());
        for (NaBqmManager* fm : *other.m_functionalMaterials)
            m_functionalMaterials->push_back(new NaBqmManager(*fm));
    }
    m_previewRadius = other.m_previewRadius;
    return *this;
}

Na3DViewMaterial::~Na3DViewMaterial() {
    clearFunctionalMaterials();
}

void Na3DViewMaterial::setBaseColor(const uint32_t& color) {
    m_ambientColor = color;
    m_diffuseColor = color;
    m_specularColor = 0xFFFFFF;
    m_shininess = 40.0f;
}

bool Na3DViewMaterial::setPreviewRadius(float radius) {
    if (static_cast<double>(radius) < kMinPreviewRadius) return false;
    m_previewRadius = radius;
    return true;
}

int Na3DViewMaterial::getFunctionalMaterialCount() const {
    return m_functionalMaterials ? static_cast<int>(m_functionalMaterials->size()) : 0;
}

NaBqmManager* Na3DViewMaterial::getFunctionalMaterial(unsigned index) const {
    if (!m_functionalMaterials || index >= m_functionalMaterials->size()) return nullptr;
    return (*m_functionalMaterials)[index];
}

// `fm` must be non-null and listed only once: assignment dereferences each entry, and clearing
// deletes each one.
void Na3DViewMaterial::addFunctionalMaterial(NaBqmManager* fm) {
    if (!m_functionalMaterials) m_functionalMaterials = new std::vector<NaBqmManager*>();
    m_functionalMaterials->push_back(fm);
}

void Na3DViewMaterial::clearFunctionalMaterials() {
    if (!m_functionalMaterials) return;
    for (NaBqmManager* fm : *m_functionalMaterials) delete fm;
    delete m_functionalMaterials;
    m_functionalMaterials = nullptr;
}

void Na3DViewMaterial::renderPreviewImage(NaBmp& image) const {
    // Loaded once, so the pointer tested is the pointer called even if another thread installs a
    // different one meanwhile. The acquire pairs with the release store in setPreviewRenderer.
    if (PreviewRenderer r = g_previewRenderer.load(std::memory_order_acquire)) r(*this, image);
}

void Na3DViewMaterial::setPreviewRenderer(PreviewRenderer renderer) {
    g_previewRenderer.store(renderer, std::memory_order_release);
}

void swapMaterialValues(Na3DViewMaterial* first, Na3DViewMaterial* second) {
    if (first == second) return;
    // Costs three deep copies; the instances held by `temporary` are freed on return.
    Na3DViewMaterial temporary(*first);
    *first = *second;
    *second = temporary;
}
