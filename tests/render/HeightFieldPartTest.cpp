// The height-field part: the walk through the grid against a brute-force test of every
// triangle, the special rays, normals, and the texture channels that cut, tint and bump.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "figures/basic/Na3DViewHField.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/NaHField.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRayIntersect.h"
#include "render/Na3DVRTHField.h"
#include "document/NaBqmManager.h"
#include "render/Na3DVRTMaterial.h"
#include "render/NaFunctionalMaterialBlock.h"
#include "render/NaFunctionalMaterialHost.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTTextureEffects.h"

namespace {

// An effect instance known only by its key (no plug-in of that key is loaded in these tests).
NaBqmManager* keyedEffect(const std::wstring& key) {
    auto* fm = new NaBqmManager();
    fm->attachByKey(key);
    return fm;
}

std::unique_ptr<Na3DViewHField> field(uint32_t cols, uint32_t rows,
                                      const std::vector<float>& heights) {
    auto f = std::make_unique<Na3DViewHField>();
    auto* h = new NaHField;
    float** g = naNewHeights(cols, rows);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c) g[r][c] = heights[r * cols + c];
    h->setHeights(g, cols, rows);
    f->setGeometry(h);
    return f;
}

struct Walk {
    bool hit;
    double t, u, v;
    Na3DPoint sn, gn;
};

Walk walk(const Na3DVRTHField& part, const Na3DPoint& o, const Na3DPoint& d, double from = 0) {
    Walk w{};
    w.t = from;
    w.hit = part.intersectRay(w.t, w.u, w.v, w.sn, w.gn, o, d);
    return w;
}

std::unique_ptr<NaOpenGLTexture> texture(uint8_t r, uint8_t g, uint8_t b, double strength = 1) {
    NaBmp image(1, 1);
    image.setPixel(r, g, b, 0, 0);
    auto t = std::make_unique<NaOpenGLTexture>(image);
    t->m_strength = strength;
    return t;
}

void setChannel(Na3DViewHField& f, int channel, NaOpenGLTexture* t) {
    auto* m = new NaHFieldTexMapping;
    m->texture = t;
    delete f.getTexture(channel);
    f.setTexture(m, channel);
}

}  // namespace

TEST(HeightFieldPart, WalkAgreesWithEveryTriangleOfAPlacedField) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> h(-1, 2);
    const uint32_t cols = 9, rows = 7;
    std::vector<float> heights(cols * rows);
    for (float& v : heights) v = h(rng);
    auto f = field(cols, rows, heights);
    NaHField& g = f->field();
    g.setSize(0.7f, 1.3f);
    g.setRotation(0.3, -0.2, 1.1);
    g.setPosition(Na3DPoint(4, -2, 1));
    const Na3DVRTHField part(f.get());
    std::uniform_real_distribution<double> u(-1, 1);
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        const Na3DPoint target = g.toWorld(u(rng) * 5 + 4, u(rng) * 4 + 3, u(rng) * 2);
        Na3DPoint d(u(rng), u(rng), u(rng));
        if (d.length() < 0.1) continue;
        if (i % 7 == 0) d = g.toWorld(0, 0, -1) - g.toWorld(0, 0, 0);  // straight down
        const Na3DPoint o = target - d * 12;
        // Brute force over both triangles of every cell, with their margins.
        double best = HUGE_VAL, margin = 1;
        for (uint32_t r = 0; r + 1 < rows; ++r)
            for (uint32_t c = 0; c + 1 < cols; ++c) {
                auto P = [&](uint32_t cc, uint32_t rr) {
                    return g.toWorld(cc, rr, heights[rr * cols + cc]);
                };
                const Na3DPoint tris[2][3] = {{P(c, r), P(c + 1, r), P(c, r + 1)},
                                              {P(c + 1, r), P(c, r + 1), P(c + 1, r + 1)}};
                for (const auto& tri : tris) {
                    double t, a, b;
                    if (!intersectRayTriangle(t, a, b, o, d, tri[0], tri[1], tri[2])) continue;
                    const double m = std::min({a, b, 1 - a - b});
                    if (m < -1e-9) continue;
                    if (t < best) {
                        best = t;
                        margin = m;
                    }
                }
            }
        const Walk w = walk(part, o, d);
        if (std::isinf(best)) {
            EXPECT_FALSE(w.hit) << i;
            continue;
        }
        if (margin < 1e-6) continue;  // on an edge, either neighbour may answer
        ASSERT_TRUE(w.hit) << i;
        EXPECT_NEAR(w.t, best, 1e-7 * (1 + best)) << i;
        EXPECT_NEAR(w.gn.length(), 1, 1e-12);
        ++hits;
    }
    EXPECT_GT(hits, 500);
}

TEST(HeightFieldPart, VerticalHorizontalAndRepeatedRays) {
    // Cell (0, 0) of a 2 x 2 grid: the lower triangle (0,0),(1,0),(0,1) and the upper one.
    auto f = field(2, 2, {0, 1, 2, 5});
    const Na3DVRTHField part(f.get());
    const Na3DPoint down(0, 0, -1);
    Walk w = walk(part, Na3DPoint(0.2, 0.3, 10), down);
    ASSERT_TRUE(w.hit);
    EXPECT_NEAR(w.t, 10 - 0.8, 1e-12);  // lower: h00 + (h10 - h00) fx + (h01 - h00) fy
    w = walk(part, Na3DPoint(0.7, 0.6, 10), down);
    ASSERT_TRUE(w.hit);
    EXPECT_NEAR(w.t, 10 - 2.5, 1e-12);  // upper
    EXPECT_NEAR(w.u, 0.7, 1e-12);
    EXPECT_NEAR(w.v, 0.6, 1e-12);
    // The grid's corners are fractions 0 and 1.
    w = walk(part, Na3DPoint(0, 0, 10), down);
    ASSERT_TRUE(w.hit);
    EXPECT_EQ(w.u, 0);
    EXPECT_EQ(w.v, 0);
    w = walk(part, Na3DPoint(1, 1, 10), down);
    ASSERT_TRUE(w.hit);
    EXPECT_NEAR(w.u, 1, 1e-12);
    EXPECT_NEAR(w.v, 1, 1e-12);
    // Above the highest point: nothing; beside the grid: nothing.
    EXPECT_FALSE(walk(part, Na3DPoint(-1, 0.5, 5.1), Na3DPoint(1, 0, 0)).hit);
    EXPECT_FALSE(walk(part, Na3DPoint(3, 0.5, 10), down).hit);
    // A horizontal ray meets the surface where the heights bracket it.
    w = walk(part, Na3DPoint(-1, 0.1, 0.5), Na3DPoint(1, 0, 0));
    ASSERT_TRUE(w.hit);
    EXPECT_NEAR(-1 + w.t, 0.5 - 0.2, 1e-9);  // z = x + 2y on the lower triangle
    // Over a ridge: from its far side the ray crosses twice; beyond the first crossing the
    // next one is reported.
    auto ridge = field(3, 2, {0, 2, 0, 0, 2, 0});
    const Na3DVRTHField r(ridge.get());
    const Na3DPoint o(-0.5, 0.5, 0.5), d(1, 0, 0);
    w = walk(r, o, d);
    ASSERT_TRUE(w.hit);
    EXPECT_NEAR(w.t, 0.75, 1e-9);
    Walk next = walk(r, o, d, w.t + 1e-6);
    ASSERT_TRUE(next.hit);
    EXPECT_NEAR(next.t, 2.25, 1e-9);
}

TEST(HeightFieldPart, FlatAndSmoothNormals) {
    auto f = field(3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0});
    const Na3DVRTHField flat(f.get());
    Walk w = walk(flat, Na3DPoint(0.6, 0.3, 5), Na3DPoint(0, 0, -1));
    ASSERT_TRUE(w.hit);
    EXPECT_EQ(w.sn, w.gn);
    f->setSmoothShading(true);
    const Na3DVRTHField smooth(f.get());
    // At the shared vertex (1, 1), from four different cells: one shading normal.
    std::vector<Na3DPoint> normals;
    for (const Na3DPoint& o :
         {Na3DPoint(0.999999, 0.999999, 5), Na3DPoint(1.000001, 0.999999, 5),
          Na3DPoint(0.999999, 1.000001, 5), Na3DPoint(1.000001, 1.000001, 5)}) {
        w = walk(smooth, o, Na3DPoint(0, 0, -1));
        ASSERT_TRUE(w.hit);
        normals.push_back(w.sn);
    }
    for (const Na3DPoint& n : normals) {
        EXPECT_NEAR(n.x, normals[0].x, 1e-5);
        EXPECT_NEAR(n.z, 1, 1e-5);  // the peak's vertex normal points up
    }
}

TEST(HeightFieldPart, TextureChannelsCutTintAndBump) {
    auto f = field(2, 2, {0, 0, 0, 0});
    auto* m = new Na3DViewMaterial(L"m");
    m->m_diffuseColor = 0x00FF00;
    Na3DVRTMaterial::attachAll({m});
    f->setMaterial(m);
    const Na3DPoint o(0.5, 0.5, 1), down(0, 0, -1);
    auto hits = [&](NaRTMaterial* out = nullptr) {
        const Na3DVRTHField part(f.get());
        double t;
        Na3DPoint sn, gn;
        NaRTMaterial mat;
        NaRTExtraData* extra = nullptr;
        const bool h = part.intersect(t, sn, gn, mat, extra, o, down);
        if (out) *out = mat;
        return h;
    };
    // Channel 5: 0x8FFFFF (blue 0x8F, green and red 0xFF) stays, 0x8FFEFF is cut.
    auto keep = texture(0xFF, 0xFF, 0x8F);
    auto cut = texture(0xFF, 0xFE, 0x8F);
    setChannel(*f, 5, keep.get());
    EXPECT_TRUE(hits());
    setChannel(*f, 5, cut.get());
    EXPECT_FALSE(hits());
    // ... unless the texel shows the texture's transparent colour.
    cut->m_useTransparentColor = true;
    cut->m_transparentColor[0] = 0xFF;
    cut->m_transparentColor[1] = 0xFE;
    cut->m_transparentColor[2] = 0x8F;
    EXPECT_TRUE(hits());
    setChannel(*f, 5, nullptr);
    // Transparency of strength 2 with a mid-grey texel: 1 at most; reflectivity of strength 2
    // with a white texel: 2.
    auto grey = texture(0x80, 0x80, 0x80, 2);
    auto white = texture(0xFF, 0xFF, 0xFF, 2);
    setChannel(*f, 2, grey.get());
    setChannel(*f, 4, white.get());
    NaRTMaterial mat;
    ASSERT_TRUE(hits(&mat));
    EXPECT_DOUBLE_EQ(mat.opacity, 1.0);
    EXPECT_DOUBLE_EQ(mat.reflectivity, 2.0);
    EXPECT_FLOAT_EQ(mat.diffuseColor[1], 1.0f);  // no colour texture: the material's
    setChannel(*f, 2, nullptr);
    setChannel(*f, 4, nullptr);

    // A clipped crossing: the camera ray goes on to the surface behind it (a second field
    // below is not needed: the same field seen through a cut ridge), the shadow ray ends.
    auto ridge = field(3, 2, {0, 2, 0, 0, 2, 0});
    ridge->setMaterial(m);
    NaBmp image(4, 1);
    image.setPixel(0, 0, 0, 0, 0);  // u < 0.25: cut
    for (uint32_t x = 1; x < 4; ++x) image.setPixel(0xFF, 0xFF, 0xFF, x, 0);
    NaOpenGLTexture clip(image);
    setChannel(*ridge, 5, &clip);
    const Na3DVRTHField rp(ridge.get());
    double t;
    Na3DPoint sn, gn;
    NaRTExtraData* extra = nullptr;
    ASSERT_TRUE(rp.intersect(t, sn, gn, mat, extra, Na3DPoint(-0.5, 0.5, 0.5), Na3DPoint(1, 0, 0)));
    EXPECT_NEAR(t, 2.25, 1e-6);  // the first crossing (u = 0.125) is cut away
    double color[3] = {1, 1, 1}, n;
    t = 0;
    EXPECT_FALSE(rp.intersectShadowRay(color, t, sn, gn, n, Na3DPoint(-0.5, 0.5, 0.5),
                                       Na3DPoint(4, 0, 0), Na3DPoint(1, 0, 0), nullptr, 0, 0,
                                       nullptr));
    setChannel(*ridge, 5, nullptr);
    Na3DVRTMaterial::detachAll({m});
    f->setMaterial(nullptr);
    ridge->setMaterial(nullptr);
    delete m;
}

TEST(HeightFieldPart, ACutCrossingIsPassedAlikeAtEverySize) {
    // A cut ridge as above, steeper, with cells of 0.1 µm (a fine relief drawn in metres) to
    // 1 km: the ray passes the crossing the texture cuts away and meets the ridge's far side at
    // the same share of its size, however near behind the first crossing that lies.
    auto* m = new Na3DViewMaterial(L"m");
    Na3DVRTMaterial::attachAll({m});
    NaBmp image(4, 1);
    image.setPixel(0, 0, 0, 0, 0);  // u < 0.25: cut
    for (uint32_t x = 1; x < 4; ++x) image.setPixel(0xFF, 0xFF, 0xFF, x, 0);
    NaOpenGLTexture clip(image);
    for (double s : {1e-7, 1e-4, 1.0, 1e3}) {
        SCOPED_TRACE(s);
        const float h = static_cast<float>(20 * s);
        auto ridge = field(3, 2, {0, h, 0, 0, h, 0});
        ASSERT_TRUE(ridge->field().setSize(static_cast<float>(s), static_cast<float>(s)));
        ridge->field().updatePlacement();
        ridge->setMaterial(m);
        setChannel(*ridge, 5, &clip);
        const Na3DVRTHField rp(ridge.get());
        double t;
        Na3DPoint sn, gn;
        NaRTMaterial mat;
        NaRTExtraData* extra = nullptr;
        ASSERT_TRUE(rp.intersect(t, sn, gn, mat, extra, Na3DPoint(-0.5 * s, 0.5 * s, 5 * s),
                                 Na3DPoint(1, 0, 0)));
        EXPECT_NEAR(t / s, 2.25, 1e-6);
        setChannel(*ridge, 5, nullptr);
        ridge->setMaterial(nullptr);
    }
    Na3DVRTMaterial::detachAll({m});
    delete m;
}

TEST(HeightFieldPart, BumpSamplingWrapsAroundTheTexture) {
    NaBmp image(8, 8);
    std::mt19937 rng(5);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            image.setPixel(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, x, y);
    const NaOpenGLTexture tex(image);
    struct Case {
        double u, v, wrappedU, wrappedV;
    };
    for (const Case& c : {Case{1.25, 0.3, 0.25, 0.3}, Case{-0.25, 0.3, 0.75, 0.3},
                          Case{0.5, -0.9, 0.5, 0.1}, Case{2.01, 3.99, 0.01, 0.99}}) {
        double gx, gy, wx, wy;
        NaRTTextureEffects::bumpGradient(gx, gy, tex, c.u, c.v);
        NaRTTextureEffects::bumpGradient(wx, wy, tex, c.wrappedU, c.wrappedV);
        EXPECT_NEAR(gx, wx, 1e-9) << c.u;
        EXPECT_NEAR(gy, wy, 1e-9) << c.v;
    }
    // A flat image has no gradient; a ramp along u has one along u only.
    NaBmp ramp(8, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) ramp.setPixel(30 * x, 30 * x, 30 * x, x, y);
    const NaOpenGLTexture rampTex(ramp);
    double gx, gy;
    NaRTTextureEffects::bumpGradient(gx, gy, rampTex, 0.5, 0.5);
    EXPECT_NEAR(gx, 90.0 / 768, 1e-9);
    EXPECT_NEAR(gy, 0, 1e-12);
}

namespace {

// Rejects the first crossing it is shown (vfm_getCrossMaterial), accepts every later one.
class RejectFirst : public NaFunctionalMaterialHost {
public:
    bool provides(const NaBqmManager&, NaFunctionalEntry e) const override {
        return e == kFmGetCrossMaterial;
    }
    void call(const NaBqmManager&, NaFunctionalEntry, NaFunctionalMaterialBlock* b) const override {
        if (calls++ == 0) reinterpret_cast<NaFMCrossMaterialBlock*>(b)->discard = 1;
    }
    void callInit(const NaBqmManager&) const override {}
    void callCleanUp(const NaBqmManager&) const override {}
    mutable int calls = 0;
};

}  // namespace

TEST(HeightFieldPart, ACrossingAfterARejectedOneStartsFromTheMaterial) {
    // Over a ridge the first crossing (u < 0.5) has a gloss texel, the second one (u > 0.5) the
    // texture's transparent colour: after the plug-in rejects the first, the second must show
    // the material's own specular colour, not the rejected crossing's texel.
    RejectFirst host;
    const NaFunctionalMaterialHost* installed = NaFunctionalMaterialHost::installed();
    NaFunctionalMaterialHost::install(&host);
    auto ridge = field(3, 2, {0, 2, 0, 0, 2, 0});
    Na3DViewMaterial m(L"m");
    m.m_specularColor = 0x000010;
    m.addFunctionalMaterial(keyedEffect(L"reject"));
    Na3DVRTMaterial::attachAll({&m});
    ridge->setMaterial(&m);
    NaBmp image(2, 1);
    image.setPixel(0xFF, 0xFF, 0xFF, 0, 0);
    image.setPixel(1, 2, 3, 1, 0);
    NaOpenGLTexture gloss(image);
    gloss.m_useTransparentColor = true;
    gloss.m_transparentColor[0] = 1;
    gloss.m_transparentColor[1] = 2;
    gloss.m_transparentColor[2] = 3;
    setChannel(*ridge, 3, &gloss);
    const Na3DVRTHField part(ridge.get());
    double t;
    Na3DPoint sn, gn;
    NaRTMaterial out;
    NaRTExtraData* extra = nullptr;
    ASSERT_TRUE(
        part.intersect(t, sn, gn, out, extra, Na3DPoint(-0.5, 0.5, 0.5), Na3DPoint(1, 0, 0)));
    EXPECT_NEAR(t, 2.25, 1e-6);
    EXPECT_EQ(host.calls, 2);
    EXPECT_FLOAT_EQ(out.specularColor[0], 0x10 / 255.0f);  // red is the low byte
    EXPECT_FLOAT_EQ(out.specularColor[2], 0.0f);
    setChannel(*ridge, 3, nullptr);
    ridge->setMaterial(nullptr);
    Na3DVRTMaterial::detachAll({&m});
    NaFunctionalMaterialHost::install(installed);
}
