/*
 * Checks the value rules of a material and, above all, how it holds the functional materials
 * attached to it. Plain fields are tested for their defaults, for what a base colour fills in and
 * for the refusal of small preview radii. The effect list goes through copy construction,
 * assignment, self-assignment, swapMaterialValues and the edit record, where a copy must have
 * equal contents in instances of its own. The helpers effect and bytesOf build an effect and read
 * its bytes back, so contents and identity can be compared separately.
 */
#include <gtest/gtest.h>

#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "document/NaEditMaterialCommand.h"

TEST(Material, NewMaterialHasTheDocumentedDefaults) {
    Na3DViewMaterial m(L"m");
    EXPECT_EQ(m.m_name, L"m");
    EXPECT_EQ(m.m_ambientColor, 0u);
    EXPECT_EQ(m.m_diffuseColor, 0u);
    EXPECT_EQ(m.m_specularColor, 0u);
    EXPECT_EQ(m.m_emissionColor, 0u);
    EXPECT_EQ(m.m_shininess, 0.0f);
    EXPECT_EQ(m.m_opacity, 1.0f);
    EXPECT_EQ(m.m_reflectionColor, 0xFFFFFFu);
    EXPECT_EQ(m.m_reflectivity, 0.0);
    EXPECT_EQ(m.m_refractiveIndex, 1.0);
    EXPECT_EQ(m.m_emissionStrength, 1.0);
    EXPECT_EQ(m.m_roughness, 0.0);
    EXPECT_TRUE(m.m_castsShadows);
    EXPECT_EQ(m.m_previewRadius, 10.0f);
    EXPECT_EQ(m.getFunctionalMaterialCount(), 0);
    // With no effects attached, index 0 is already out of range, and the getter answers null
    // instead of an element.
    EXPECT_EQ(m.getFunctionalMaterial(0), nullptr);
}

TEST(Material, BaseColorFillsAmbientDiffuseSpecularAndShininessOnly) {
    Na3DViewMaterial m(L"m");
    // Emission and opacity start away from their defaults of 0 and 1, so a setBaseColor that reset
    // them would be noticed.
    m.m_emissionColor = 0x123456;
    m.m_opacity = 0.5f;
    m.setBaseColor(0x0000FF);
    EXPECT_EQ(m.m_ambientColor, 0x0000FFu);
    EXPECT_EQ(m.m_diffuseColor, 0x0000FFu);
    EXPECT_EQ(m.m_specularColor, 0xFFFFFFu);
    EXPECT_EQ(m.m_shininess, 40.0f);
    EXPECT_EQ(m.m_emissionColor, 0x123456u);
    EXPECT_EQ(m.m_opacity, 0.5f);
}

TEST(Material, PreviewRadiusBelowTheToleranceIsRefused) {
    struct Case {
        float radius;
        bool accepted;
    };
    // The cases close in on the limit from both sides: 0.00005 is refused and 0.0001 accepted. A
    // refused radius must also leave the old value, here the default 10, rather than a clamped
    // one.
    for (Case c : {Case{0.0f, false}, Case{-1.0f, false}, Case{0.00001f, false},
                   Case{0.00005f, false}, Case{0.0001f, true}, Case{3.0f, true}}) {
        Na3DViewMaterial m(L"m");
        EXPECT_EQ(m.setPreviewRadius(c.radius), c.accepted) << c.radius;
        EXPECT_EQ(m.m_previewRadius, c.accepted ? c.radius : 10.0f) << c.radius;
    }
}

namespace {
// An unbound effect with a key and settings bytes, as a file reader leaves one whose plug-in is
// not loaded.
NaBqmManager* effect(const std::wstring& key, std::vector<unsigned char> bytes) {
    auto* e = new NaBqmManager();
    e->attachByKey(key);
    // The effect gets a copy of the bytes because the vector is a parameter and is gone when this
    // function returns.
    e->setSettings(naCopyPluginBuffer(bytes.data(), static_cast<int32_t>(bytes.size())),
                   static_cast<int32_t>(bytes.size()));
    return e;
}

// Copies the settings out by pointer and size, so the result stays valid after the effect is
// destroyed.
std::vector<unsigned char> bytesOf(const NaBqmManager* e) {
    const auto* p = static_cast<const unsigned char*>(e->settings());
    return std::vector<unsigned char>(p, p + e->settingsSize());
}
}  // namespace

TEST(Material, CopiesOwnTheirFunctionalMaterials) {
    Na3DViewMaterial src(L"src");
    src.addFunctionalMaterial(effect(L"wood", {1, 2, 3}));
    src.addFunctionalMaterial(effect(L"marble", {4}));
    src.m_previewRadius = 3.0f;
    {
        Na3DViewMaterial copy(src);
        ASSERT_EQ(copy.getFunctionalMaterialCount(), 2);
        EXPECT_NE(copy.getFunctionalMaterial(0), src.getFunctionalMaterial(0));
        EXPECT_EQ(copy.getFunctionalMaterial(1)->key(), L"marble");
        // Different settings pointers show that the buffer was duplicated too. Two effects sharing
        // one buffer would pass the byte comparison below, yet depend on each other's lifetime.
        EXPECT_NE(copy.getFunctionalMaterial(0)->settings(),
                  src.getFunctionalMaterial(0)->settings());
        EXPECT_EQ(bytesOf(copy.getFunctionalMaterial(0)), (std::vector<unsigned char>{1, 2, 3}));
        EXPECT_EQ(copy.m_name, L"src");
        EXPECT_EQ(copy.m_previewRadius, 3.0f);
    }
    // The copy is gone; the source's instances are intact (LeakSanitizer/ASan watch the rest).
    EXPECT_EQ(bytesOf(src.getFunctionalMaterial(0)), (std::vector<unsigned char>{1, 2, 3}));

    Na3DViewMaterial plain(L"plain");
    Na3DViewMaterial target(L"t");
    target.addFunctionalMaterial(new NaBqmManager());
    // Assigning from a material without a list must drop the target's own effect and leave a null
    // pointer, not an empty list.
    target = plain;
    EXPECT_EQ(target.m_functionalMaterials, nullptr);

    Na3DViewMaterial withEmptyList(L"e");
    withEmptyList.addFunctionalMaterial(new NaBqmManager());
    withEmptyList.clearFunctionalMaterials();
    // The list is set directly to get one that is present but empty. Assignment has to keep that
    // state distinct from null, although the count is 0 in both.
    withEmptyList.m_functionalMaterials = new std::vector<NaBqmManager*>();
    target = withEmptyList;
    ASSERT_NE(target.m_functionalMaterials, nullptr);
    EXPECT_EQ(target.getFunctionalMaterialCount(), 0);
}

TEST(Material, SelfAssignmentKeepsTheFunctionalMaterials) {
    Na3DViewMaterial m(L"m");
    m.addFunctionalMaterial(effect(L"wood", {9}));
    Na3DViewMaterial& alias = m;
    // Going through a reference makes this a true self-assignment. An operator that cleared its
    // own list before copying would lose the effect with byte 9.
    m = alias;
    ASSERT_EQ(m.getFunctionalMaterialCount(), 1);
    EXPECT_EQ(bytesOf(m.getFunctionalMaterial(0)), (std::vector<unsigned char>{9}));
}

// Exchanging values: with itself nothing happens; two exchanges give the values back, with new
// effect instances each time; a material without effects takes the other's in their order.
TEST(MaterialSwap, ExchangesValuesAndCopiesEffects) {
    Na3DViewMaterial a(L"a"), b(L"b");
    a.m_roughness = 0.5;
    b.addFunctionalMaterial(effect(L"wood", {1}));
    b.addFunctionalMaterial(effect(L"marble", {2, 3}));
    const NaBqmManager* first = (*b.m_functionalMaterials)[0];
    // The unchanged pointer shows that a swap with itself returns without copying, since a copy
    // would put a new instance in the list.
    swapMaterialValues(&b, &b);
    EXPECT_EQ((*b.m_functionalMaterials)[0], first);

    // Names and roughness change sides, and a receives wood and marble in that order. As a had no
    // list, b ends with a null one.
    swapMaterialValues(&a, &b);
    EXPECT_EQ(a.m_name, L"b");
    EXPECT_EQ(b.m_name, L"a");
    EXPECT_EQ(b.m_roughness, 0.5);
    EXPECT_EQ(b.m_functionalMaterials, nullptr);
    ASSERT_NE(a.m_functionalMaterials, nullptr);
    ASSERT_EQ(a.m_functionalMaterials->size(), 2u);
    EXPECT_EQ(bytesOf((*a.m_functionalMaterials)[1]), (std::vector<unsigned char>{2, 3}));

    swapMaterialValues(&a, &b);
    EXPECT_EQ(a.m_name, L"a");
    EXPECT_EQ(a.m_roughness, 0.5);
    ASSERT_NE(b.m_functionalMaterials, nullptr);
    EXPECT_NE((*b.m_functionalMaterials)[0], first);
    EXPECT_EQ(bytesOf((*b.m_functionalMaterials)[0]), std::vector<unsigned char>{1});

    // The edit record keeps its own copies and leaves the material alone.
    NaEditMaterialCommand edit(nullptr);
    // setTarget hands back the record's saved copy, so the test can compare its effect pointers
    // with those still in b.
    Na3DViewMaterial& saved = edit.setTarget(&b);
    EXPECT_EQ(saved.m_name, L"b");
    EXPECT_NE((*saved.m_functionalMaterials)[0], (*b.m_functionalMaterials)[0]);
}
