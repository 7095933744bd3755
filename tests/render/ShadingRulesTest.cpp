// The shared shading rules: the render-time material, the default reflection and transmission
// filter, the functional-material protocol through an installed host, and the recursive rules of
// a ray (depth, total internal reflection, fog, the last depth's transparency).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "NaRenderTestSupport.h"
#include "document/NaBqmManager.h"
#include "figures/basic/Na3DViewPoint.h"
#include "render/Na3DVRTTriangle.h"
#include "render/NaFunctionalMaterialBlock.h"
#include "render/NaFunctionalMaterialHost.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTSimpleObject.h"

namespace {

// An effect instance known only by its key (no plug-in of that key is loaded in these tests).
NaBqmManager* keyedEffect(const std::wstring& key) {
    auto* fm = new NaBqmManager();
    fm->attachByKey(key);
    return fm;
}

NaRTLightLists oneLight(const Na3DPoint& dir, float c) {
    NaRTLightLists l;
    const float color[3] = {c, c, c};
    l.push(dir, dir, color, false);
    return l;
}

// A host whose instances are identified by their effect name: "cross" provides
// vfm_getCrossMaterial and records every call; "discard" provides it and rejects the hit;
// "none" provides nothing.
class RecordingHost : public NaFunctionalMaterialHost {
public:
    bool provides(const NaBqmManager& i, NaFunctionalEntry e) const override {
        return e == kFmGetCrossMaterial && i.key() != L"none";
    }
    void call(const NaBqmManager& i, NaFunctionalEntry,
              NaFunctionalMaterialBlock* b) const override {
        auto* block = reinterpret_cast<NaFMCrossMaterialBlock*>(b);
        calls.push_back(i.key());
        constants.assign(b->constants, b->constants + 4);
        if (i.key() == L"discard") block->discard = 1;
        block->diffuse[0] = 0.25f;  // a tint the next instance sees
        seenDiffuse.push_back(block->diffuse[0]);
    }
    void callInit(const NaBqmManager&) const override {}
    void callCleanUp(const NaBqmManager&) const override {}
    mutable std::vector<std::wstring> calls;
    mutable std::vector<double> constants;
    mutable std::vector<float> seenDiffuse;
};

}  // namespace

TEST(ShadingRules, RenderMaterialFromTheDocumentMaterial) {
    Na3DViewMaterial m(L"m");
    m.m_ambientColor = 0x102030;
    m.m_diffuseColor = 0xFF0080;
    m.m_reflectionColor = 0x000000;
    m.m_shininess = 12.5f;
    m.m_opacity = 0.25f;
    m.m_reflectivity = 0.4;
    m.m_refractiveIndex = 1.33;
    m.m_castsShadows = false;
    const Na3DVRTMaterial r(&m);
    EXPECT_FLOAT_EQ(r.ambientColor[0], 0x30 * (1.0f / 255.0f));  // red is the low byte
    EXPECT_FLOAT_EQ(r.ambientColor[2], 0x10 * (1.0f / 255.0f));
    EXPECT_FLOAT_EQ(r.diffuseColor[1], 0.0f);
    EXPECT_FLOAT_EQ(r.diffuseColor[2], 1.0f);
    EXPECT_DOUBLE_EQ(r.shininess, 12.5);
    EXPECT_DOUBLE_EQ(r.opacity, 0.25);
    EXPECT_DOUBLE_EQ(r.refractiveIndex, 1.33);
    EXPECT_FALSE(r.castsShadow);
    EXPECT_EQ(r.sourceMaterial, &m);
    // A plain NaRTMaterial copy carries the values, not the source.
    NaRTMaterial copy;
    copy = r;
    EXPECT_DOUBLE_EQ(copy.reflectivity, 0.4);
}

TEST(ShadingRules, FilterAndBlinnPhong) {
    const float white[3] = {1, 1, 1};
    const Na3DPoint n(0, 0, 1);
    struct Filter {
        double opacity, index;
        bool angle;
        Na3DPoint light;
        double expected;
    };
    const double factor = 5;
    const Filter filters[] = {
        {0.99995, 1.5, false, n, 0.0},              // above 0.9999 stops the light
        {0.0, 1.5, false, n, 1.0},                  // clear and white: unchanged
        {0.5, 1.0, true, Na3DPoint(1, 0, 0), 0.5},  // index 1: no angle dependence
        {0.5, 1.2, true, Na3DPoint(0.6, 0, 0.8), 0.5 * std::pow(0.8, 0.2 * 5)},
    };
    for (const Filter& f : filters) {
        double c[3] = {1, 1, 1};
        NaRTSimpleObject::filterTransmittedLight(c, n, f.light, white, f.opacity, f.index,
                                                 f.angle ? 1 : 0, &factor);
        EXPECT_NEAR(c[0], f.expected, 1e-12) << f.opacity << " " << f.index;
    }
    NaRTMaterial m;
    m.diffuseColor[0] = m.diffuseColor[1] = m.diffuseColor[2] = 0.5f;
    m.ambientColor[0] = m.ambientColor[1] = m.ambientColor[2] = 1.0f;
    const float ambient[3] = {0.1f, 0.1f, 0.1f};
    const Na3DPoint view(0, 0, -1);  // looking down at the surface
    auto shade = [&](const NaRTLightLists& lights, const NaRTMaterial& mat) {
        double c[3] = {0, 0, 0};
        NaRTSimpleObject::addBlinnPhongLight(c, n, lights, view, mat, ambient);
        return c[0];
    };
    // A light in the plane adds nothing, one behind is skipped: the ambient term alone.
    EXPECT_NEAR(shade(oneLight(Na3DPoint(1, 0, 0), 1), m), 0.1, 1e-7);
    EXPECT_NEAR(shade(oneLight(Na3DPoint(0, 0, -1), 1), m), 0.1, 1e-7);
    EXPECT_NEAR(shade(oneLight(n, 2), m), 0.1 + 0.5 * 2, 1e-6);
    // Specular: black (at most 5e-5) adds nothing however bright; otherwise the highlight with
    // the exponent max(shininess, 1).
    m.specularColor[0] = m.specularColor[1] = m.specularColor[2] = 4e-5f;
    const Na3DPoint tilted = Na3DPoint(0.6, 0, 0.8);
    EXPECT_NEAR(shade(oneLight(tilted, 1000), m), 0.1 + 0.5 * 1000 * 0.8, 1e-3);
    m.specularColor[0] = 1;
    m.shininess = 0.2;
    const Na3DPoint H = tilted - view;
    const double highlight = dotProduct(n, H) / H.length();  // exponent 1
    EXPECT_NEAR(shade(oneLight(tilted, 1), m), 0.1 + 0.5 * 0.8 + highlight, 1e-6);
    // The ambient term is scaled by the opacity only below 0.99995.
    m.specularColor[0] = 0;
    m.opacity = 0.99997;
    EXPECT_NEAR(shade(NaRTLightLists(), m), 0.1, 1e-7);
    m.opacity = 0.5;
    EXPECT_NEAR(shade(NaRTLightLists(), m), 0.05, 1e-7);
}

TEST(ShadingRules, FunctionalMaterialsRunInOrderAndMayDiscard) {
    RecordingHost host;
    const NaFunctionalMaterialHost* installed = NaFunctionalMaterialHost::installed();
    NaFunctionalMaterialHost::install(&host);
    Na3DViewMaterial m(L"m");
    m.m_diffuseColor = 0xFFFFFF;
    m.addFunctionalMaterial(keyedEffect(L"none"));
    m.addFunctionalMaterial(keyedEffect(L"cross"));
    Na3DVRTMaterial::attachAll({&m});
    Na3DViewTriangle figure(
        Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)), &m);
    const Na3DVRTTriangle tri(&figure);
    double t;
    Na3DPoint sn, gn;
    NaRTMaterial out;
    NaRTExtraData* extra = nullptr;
    // Only the second instance provides the entry: the plug-in path runs, the record comes
    // back into the hit's material.
    ASSERT_TRUE(tri.intersect(t, sn, gn, out, extra, Na3DPoint(0.2, 0.2, 1), Na3DPoint(0, 0, -1)));
    EXPECT_EQ(host.calls, std::vector<std::wstring>{L"cross"});
    EXPECT_EQ(host.constants, (std::vector<double>{0, 0, 1, 0}));
    EXPECT_FLOAT_EQ(out.diffuseColor[0], 0.25f);
    // A first instance that discards: the second is not called and the triangle is not hit.
    Na3DVRTMaterial::detachAll({&m});
    m.clearFunctionalMaterials();
    m.addFunctionalMaterial(keyedEffect(L"discard"));
    m.addFunctionalMaterial(keyedEffect(L"cross"));
    Na3DVRTMaterial::attachAll({&m});
    host.calls.clear();
    EXPECT_FALSE(tri.intersect(t, sn, gn, out, extra, Na3DPoint(0.2, 0.2, 1), Na3DPoint(0, 0, -1)));
    EXPECT_EQ(host.calls, std::vector<std::wstring>{L"discard"});
    Na3DVRTMaterial::detachAll({&m});
    NaFunctionalMaterialHost::install(nullptr);
    // Without a host nothing runs: the default path.
    host.calls.clear();
    Na3DVRTMaterial::attachAll({&m});
    ASSERT_TRUE(tri.intersect(t, sn, gn, out, extra, Na3DPoint(0.2, 0.2, 1), Na3DPoint(0, 0, -1)));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FLOAT_EQ(out.diffuseColor[0], 1.0f);
    Na3DVRTMaterial::detachAll({&m});
    NaFunctionalMaterialHost::install(installed);
}

TEST(ShadingRules, DepthTransparencyTotalReflectionAndFog) {
    natest::Scene s;
    auto* glow = s.material(0);
    glow->m_emissionColor = 0xFFFFFF;
    auto* glass = s.material(0x808080);
    glass->m_opacity = 0.4f;
    // A screen of opacity 0.4 before an emitting wall.
    s.quad(Na3DPoint(-5, -5, -2), Na3DPoint(5, -5, -2), Na3DPoint(5, 5, -2), Na3DPoint(-5, 5, -2),
           glass);
    s.quad(Na3DPoint(-5, -5, -4), Na3DPoint(5, -5, -4), Na3DPoint(5, 5, -4), Na3DPoint(-5, 5, -4),
           glow);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 0);
    NaRayTrace& rt = s.build(cam, [](NaRayTrace& r) { r.maxDepth = 2; });
    Na3DPoint hit;
    double r, g, b;
    NaRTInsideList inside;
    // At depth 2 (= maxDepth) the 0.4 screen is passed over as if it were not there.
    ASSERT_TRUE(
        rt.shade(r, g, b, hit, inside, Na3DPoint(0, 0, 0), Na3DPoint(0, 0, -1), 2, 1, false));
    EXPECT_NEAR(hit.z, -4, 1e-9);
    EXPECT_NEAR(r, 1.0, 1e-6);
    // At depth 0 it is seen and lets 0.6 of the wall through, filtered by its diffuse colour.
    ASSERT_TRUE(
        rt.shade(r, g, b, hit, inside, Na3DPoint(0, 0, 0), Na3DPoint(0, 0, -1), 0, 1, false));
    EXPECT_NEAR(hit.z, -2, 1e-9);
    EXPECT_NEAR(r, 0.6 * double(float(0x80) / 255), 1e-6);
    // With maxDepth 0 a primary hit shows no transmission.
    rt.maxDepth = 0;
    double dist;
    ASSERT_TRUE(rt.tracePixel(r, g, b, dist, 32, 32));
    EXPECT_NEAR(r, 0, 1e-9);
    // Fog toward the background colour by exp(-density x distance); density 5e-5 none.
    rt.maxDepth = 2;
    const float bg[3] = {1, 0, 0};
    rt.setBackgroundColor(bg);
    rt.fogOn = true;
    rt.fogDensity = 0.1;
    ASSERT_TRUE(rt.tracePixel(r, g, b, dist, 32, 32));
    const double f = std::exp(-0.1 * dist);
    const double clear = 0.6 * double(float(0x80) / 255);
    // The wall's ray (from the screen, off it by the hit's rounding) is fogged too: green
    // fades, red stays.
    EXPECT_NEAR(g, clear * std::exp(-0.1 * 2.0) * f, 1e-6);
    EXPECT_NEAR(r, clear * f + (1 - f), 1e-6);
    rt.fogDensity = 0.00005;
    ASSERT_TRUE(rt.tracePixel(r, g, b, dist, 32, 32));
    EXPECT_NEAR(r, clear, 1e-6);
}

TEST(ShadingRules, LeavingGlassAtSixtyDegreesReflectsTotally) {
    // A glass sheet (index 1.5) seen from behind at 60 degrees from its normal: with change
    // from back the ray leaves into air and is totally reflected; the pixel shows only the
    // reflected ray (an emitting wall) without the sheet's own light.
    natest::Scene s;
    auto* glass = s.material(0xFFFFFF, 0xFFFFFF);
    glass->m_opacity = 0;
    glass->m_refractiveIndex = 1.5;
    auto* glow = s.material(0);
    glow->m_emissionColor = 0x4080C0;
    auto* other = s.material(0);
    other->m_emissionColor = 0x0000FF;
    // The sheet z = 0 with its normal up (+z); the ray comes from below.
    s.quad(Na3DPoint(-50, -50, 0), Na3DPoint(50, -50, 0), Na3DPoint(50, 50, 0),
           Na3DPoint(-50, 50, 0), glass);
    const double a = 60 * 3.14159265358979 / 180;
    const Na3DPoint d(std::sin(a), 0, std::cos(a));  // upward, 60 degrees from the normal
    // The mirrored ray goes down to the wall x = 10; the refracted one would reach z = 5.
    s.quad(Na3DPoint(10, -50, -50), Na3DPoint(10, 50, -50), Na3DPoint(10, 50, -0.01),
           Na3DPoint(10, -50, -0.01), glow);
    s.quad(Na3DPoint(-50, -50, 5), Na3DPoint(50, -50, 5), Na3DPoint(50, 50, 5),
           Na3DPoint(-50, 50, 5), other);
    natest::PinholeCamera cam;
    const float ambient[3] = {1, 1, 1};
    NaRayTrace& rt = s.build(cam, [&](NaRayTrace& r) {
        r.maxDepth = 3;
        r.setAmbient(ambient);
    });
    Na3DPoint hit;
    double r, g, b;
    NaRTInsideList inside;
    ASSERT_TRUE(rt.shade(r, g, b, hit, inside, Na3DPoint(0, 0, -1) - d * 0.1 - Na3DPoint(0, 0, 0),
                         d, 0, 1, false));
    EXPECT_NEAR(r, double(float(0xC0) / 255), 1e-6);
    EXPECT_NEAR(b, double(float(0x40) / 255), 1e-6);
}
