// The triangles of NURBS surfaces and the text part: what the conversion makes of them and how
// they answer rays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/nurbs/NurbsFigureFixtures.h"
#include "foundation/Na3DTMatrix.h"
#include "render/Na3DVRTMaterial.h"
#include "render/Na3DViewRTTextFigure.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTNurbsSurfacePart.h"
#include "render/NaRenderSceneParts.h"

namespace {

struct Cast {
    const NaRTObject* part = nullptr;
    double t = 0;
    Na3DPoint sn, gn;
    NaRTMaterial m;
};

Cast nearest(const std::vector<NaRTObject*>& parts, const Na3DPoint& o, const Na3DPoint& d) {
    Cast best;
    best.t = HUGE_VAL;
    for (const NaRTObject* p : parts) {
        Cast c;
        NaRTExtraData* x = nullptr;
        if (p->intersect(c.t, c.sn, c.gn, c.m, x, o, d) && c.t < best.t) {
            best = c;
            best.part = p;
        }
        delete x;
    }
    return best;
}

}  // namespace

TEST(SurfacePart, TrianglesOfTheTessellationWithTheirTolerance) {
    using namespace nurbsfig;
    Na3DViewNurbsSurface figure(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3, 0, 0, true),
                                nullptr);
    std::vector<NaRTObject*> parts;
    buildSceneParts(parts, &figure);
    ASSERT_EQ(int(parts.size()), figure.getTriangleCount());
    ASSERT_GT(parts.size(), 8u);
    for (const NaRTObject* p : parts) EXPECT_TRUE(p->isTriangle());
    // The flat surface z = 0 over [0, 3] x [0, 3]: hit from above, smooth normals (0, 0, 1).
    Cast c = nearest(parts, Na3DPoint(1.3, 1.7, 5), Na3DPoint(0, 0, -1));
    ASSERT_NE(c.part, nullptr);
    EXPECT_NEAR(c.t, 5, 1e-5);
    EXPECT_NEAR(std::fabs(c.sn.z), 1, 1e-5);
    EXPECT_NEAR(std::fabs(c.gn.z), 1, 1e-9);
    // Just outside its border, by weights within NaEpsilon of a triangle: still hit; farther:
    // not. (A weight is the distance from the border over the cell's width.)
    double corners[9], plane[4];
    parts[0]->getTriangle(corners, plane);
    const double cell = std::max({corners[0], corners[3], corners[6]}) -
                        std::min({corners[0], corners[3], corners[6]});
    EXPECT_NE(nearest(parts, Na3DPoint(-0.5 * 5e-5 * cell, 1.3, 5), Na3DPoint(0, 0, -1)).part,
              nullptr);
    EXPECT_EQ(nearest(parts, Na3DPoint(-3 * 5e-5 * cell, 1.3, 5), Na3DPoint(0, 0, -1)).part,
              nullptr);
    for (NaRTObject* p : parts) delete p;

    // A tessellation that is not kept up to date (the surface not displayed) is rebuilt
    // before the parts are made: the moved surface is met where it is now.
    figure.m_surfaceDisplay = false;
    Na3DTMatrix lift;
    setTranslateMatrix(lift, 0, 0, 2);
    figure.m_geometry->transform(lift);
    parts.clear();
    buildSceneParts(parts, &figure);
    c = nearest(parts, Na3DPoint(1.3, 1.7, 5), Na3DPoint(0, 0, -1));
    ASSERT_NE(c.part, nullptr);
    EXPECT_NEAR(c.t, 3, 1e-5);
    for (NaRTObject* p : parts) delete p;
}

TEST(TextPart, GlyphsEmitTheMaterialColourAndPassShadows) {
    Na3DViewMaterial m(L"m");
    m.m_diffuseColor = 0x3366FF;
    Na3DVRTMaterial::attachAll({&m});
    auto* t = new NaTextFigure;
    t->text = L"I I";
    t->font.setFaceName(L"IPAGothic");
    t->font.lfHeight = -40;
    t->scale = 0.1;
    t->updateSize();
    Na3DViewTextFigure figure;
    figure.setGeometry(t);
    figure.setMaterial(&m);
    std::vector<NaRTObject*> parts;
    buildSceneParts(parts, &figure);
    ASSERT_EQ(parts.size(), 1u);
    const auto* text = dynamic_cast<const Na3DViewRTTextFigure*>(parts[0]);
    ASSERT_NE(text, nullptr);
    const NaTextRectangle& rect = text->rectangle();
    double onGlyph = -1, between = -1;
    for (int i = 1; i < 200; ++i) {
        const double s = i / 200.0;
        if (rect.isTextAt(s, 0.5)) {
            if (onGlyph < 0) onGlyph = s;
        } else if (onGlyph >= 0 && between < 0) {
            between = s;
        }
    }
    ASSERT_GE(onGlyph, 0);
    ASSERT_GE(between, 0);
    auto spot = [&](double s) { return rect.origin() + rect.u() * s + rect.v() * 0.5; };
    const Na3DPoint n = crossProduct(rect.u(), rect.v()).normalized();
    double dist;
    Na3DPoint sn, gn;
    NaRTMaterial out;
    NaRTExtraData* extra = nullptr;
    // On a glyph, from either side, the front normal and the emitting material.
    ASSERT_TRUE(text->intersect(dist, sn, gn, out, extra, spot(onGlyph) + n * 5, -n));
    EXPECT_NEAR(dist, 5, 1e-9);
    EXPECT_NEAR(dotProduct(gn, n), 1, 1e-12);
    EXPECT_FLOAT_EQ(out.emissionColor[0], 1.0f);
    EXPECT_FLOAT_EQ(out.emissionColor[2], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(out.diffuseColor[0], 0.0f);
    EXPECT_DOUBLE_EQ(out.emissionStrength, 1);
    ASSERT_TRUE(text->intersect(dist, sn, gn, out, extra, spot(onGlyph) - n * 5, n));
    EXPECT_NEAR(dotProduct(gn, n), 1, 1e-12);
    // Between the letters: no hit. Shadow rays pass; no reflected light of its own.
    EXPECT_FALSE(text->intersect(dist, sn, gn, out, extra, spot(between) + n * 5, -n));
    double color[3] = {1, 1, 1}, index;
    dist = 0;
    EXPECT_FALSE(text->intersectShadowRay(color, dist, sn, gn, index, spot(onGlyph) + n * 5,
                                          -n * 10, -n, nullptr, 0, 0, nullptr));
    double lit[3] = {0, 0, 0};
    const float ambient[3] = {1, 1, 1};
    text->addDirectLight(lit, spot(onGlyph), n, NaRTLightLists(), spot(onGlyph) + n, -n, out,
                         ambient, nullptr);
    EXPECT_EQ(lit[0], 0);
    for (NaRTObject* p : parts) delete p;
    Na3DVRTMaterial::detachAll({&m});
}
