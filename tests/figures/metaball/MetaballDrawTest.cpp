// Metaball outlines and the polygonised surface drawn by a real OpenGL frame (Mesa under Xvfb),
// checked on the pixels read back.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "document/Na3DViewMaterial.h"
#include "figures/metaball/MetaballFixtures.h"
#include "figures/metaball/Na3DVMetaDrawObjects.h"
#include "figures/metaball/NaImplicitSurfaceDrawObject.h"
#include "foundation/NaBmp.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "support/NaFramePixels.h"
#include "view/NaOpenGLFrame.h"

using namespace metaball_test;

namespace {
using namespace NaFramePixels;

constexpr uint32_t kClear = 0x00003300;

bool colourNear(uint32_t a, uint32_t b, int tol = 3) {
    return colorNear(a, b, tol);
}

uint32_t at(NaOpenGLFrame& f, const NaBmp& bmp, const Na3DPoint& p) {
    double x, y;
    f.worldToScreen(x, y, p);
    return pixelAt(bmp, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

}  // namespace

TEST(MetaballDraw, BoxOutlineAlongItsTiltedAxes) {
    Na3DViewMaterial cyan(L"c");
    cyan.setBaseColor(0x00FFFF00);
    std::unique_ptr<Na3DViewMetaBox> b(box(Na3DPoint(0, 0, 0), 8, 16, 24, 0));
    b->setMaterial(&cyan);
    b->setSelected(false);
    auto f = topFrame(20);
    f->addSceneObject(b->getDrawObject(), false);
    NaBmp bmp;
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    const uint32_t line = drawn(cyan.m_diffuseColor);
    EXPECT_TRUE(anyNear(bmp, *f, Na3DPoint(4, 3, 0), line, 1, 3));     // the edge x = +4
    EXPECT_TRUE(anyNear(bmp, *f, Na3DPoint(-2, -8, 0), line, 1, 3));   // the edge y = -8
    EXPECT_TRUE(colourNear(at(*f, bmp, Na3DPoint(1, 1, 0)), kClear));  // an outline only
    EXPECT_TRUE(colourNear(at(*f, bmp, Na3DPoint(6, 3, 0)), kClear));

    // A quarter turn: the long side lies along x. Selected, the outline takes the selection
    // colour.
    b->rotate(0, 0, 3.14159265358979 / 2, b->getCenter());
    b->setSelected(true);
    ASSERT_TRUE(f->renderToBitmap(&bmp));
    const uint32_t selected = drawn(f->m_selectionColor);
    EXPECT_TRUE(anyNear(bmp, *f, Na3DPoint(3, 4, 0), selected, 1, 3));
    EXPECT_TRUE(anyNear(bmp, *f, Na3DPoint(8, 1, 0), selected, 1, 3));
    EXPECT_FALSE(anyNear(bmp, *f, Na3DPoint(4, 3, 0), selected, 1, 3));
}

TEST(MetaballDraw, WarpedBallShowsItsAxesAndTheSecondPassNothing) {
    std::unique_ptr<Na3DViewMetaBall> b(ball(Na3DPoint(0, 0, 0), 10));
    b->setSelected(false);
    auto f = topFrame(20);
    f->addSceneObject(b->getDrawObject(), false);
    NaBmp plain, warped;
    ASSERT_TRUE(f->renderToBitmap(&plain));
    // Circles of 1.05 times the visible radius; no axes without a warp.
    EXPECT_TRUE(anyNear(plain, *f, Na3DPoint(10.5, 0, 0), 0x00FEFEFE, 1, 3));
    auto* chain = new Na3DVImplicitWarp;
    chain->setExtent(20, 20, 20);
    chain->setScale(1.5f, 1, 1);
    b->setWarp(chain);
    ASSERT_TRUE(f->renderToBitmap(&warped));
    EXPECT_TRUE(
        anyNear(warped, *f, Na3DPoint(15.75, 0, 0), 0x00FEFEFE, 1, 3));  // stretched along x

    // Seen at a slant, the warped ball also shows its axes in the axis colours.
    f->setViewAngles(-20, -60, -30);
    auto axisPixels = [&](NaBmp& bmp) {
        EXPECT_TRUE(f->renderToBitmap(&bmp));
        int n = 0;
        for (int y = 0; y < static_cast<int>(bmp.height); ++y)
            for (int x = 0; x < static_cast<int>(bmp.width); ++x)
                if (colourNear(pixelAt(bmp, x, y), drawn(0x009696FF))) ++n;
        return n;
    };
    EXPECT_GT(axisPixels(warped), 5);
    b->setWarp(nullptr);
    EXPECT_EQ(axisPixels(plain), 0);
    f->setViewAngles(0, -90, -90);

    // Nothing in the second pass.
    ASSERT_TRUE(f->makeCurrent(true));
    int cost = 1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    b->getDrawObject()->drawElement(&cost, 0, false, false, true, f.get());
    GLubyte p[4] = {1, 1, 1, 1};
    double x, y;
    f->worldToScreen(x, y, Na3DPoint(10.5, 0, 0));
    glReadPixels(static_cast<int>(x), 200 - static_cast<int>(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 p);
    f->makeCurrent(false);
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
}

TEST(MetaballDraw, OutlineBoxesAndLineSquares) {
    // A ball's box is the factor's box shrunk to the visible radius.
    std::unique_ptr<Na3DViewMetaBall> b(ball(Na3DPoint(0, 0, 0), 7));
    double box[6];
    b->getDrawObject()->getBoundingBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    EXPECT_NEAR(box[0], 7, 1e-4);
    EXPECT_NEAR(box[5], -7, 1e-4);
    // Under a moving matrix the ellipsoid's box shrinks towards the moved centre.
    std::unique_ptr<Na3DViewSMetaBall> e(ellipsoid(Na3DPoint(0, 0, 0), 2, 3, 4));
    Na3DTMatrix move;
    setTranslateMatrix(move, 100, 0, 0);
    e->getDrawObject()->getBoundingBoxUnderMatrix(&box[0], &box[1], &box[2], &box[3], &box[4],
                                                  &box[5], move);
    EXPECT_NEAR(box[0], 102, 1e-4);
    EXPECT_NEAR(box[3], 98, 1e-4);

    // The line's square half-widths touch both end spheres; with one sphere holding the other
    // (no tangent faces) they are the radii themselves.
    double w1, w2;
    Na3DVMetaLineDrawObject::squareHalfWidths(10, 2, 2, w1, w2);
    EXPECT_DOUBLE_EQ(w1, 2);
    EXPECT_DOUBLE_EQ(w2, 2);
    Na3DVMetaLineDrawObject::squareHalfWidths(1, 5, 1, w1, w2);
    EXPECT_DOUBLE_EQ(w1, 5);
    EXPECT_DOUBLE_EQ(w2, 1);
    Na3DVMetaLineDrawObject::squareHalfWidths(0, 3, 1, w1, w2);
    EXPECT_DOUBLE_EQ(w1, 3);
    Na3DVMetaLineDrawObject::squareHalfWidths(10, 1, 3, w1, w2);
    // The thin end's square narrows towards the tip, the thick end's widens.
    EXPECT_TRUE(std::isfinite(w1) && w1 < 1 && w2 > 3);
}

TEST(MetaballDraw, SurfaceShowsVertexColoursGlossAndPicks) {
    CTalvixDoc doc;
    doc.m_voxelSize = 1.0f;
    add(doc, ball(Na3DPoint(-6, 0, 0), 7, 255))->factor()->setColourPacked(0x000000FF);
    add(doc, ball(Na3DPoint(6, 0, 0), 7))->factor()->setColourPacked(0x00FF0000);
    for (auto* fig : doc.m_figures) fig->setSelected(false);
    polygoniser(doc)->polygonizeAll();
    auto* surface = static_cast<NaImplicitSurfaceDrawObject*>(doc.GetImplicitSurfaceDrawObject(2));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->getElementCount(), doc.GetImplicitPolygonCount());
    double box[6];
    surface->getBoundingBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    EXPECT_NEAR(box[0], 13, 0.2);
    EXPECT_NEAR(box[3], -13, 0.2);

    auto f = topFrame(16);
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    for (int e = 0; e < surface->getElementCount(); ++e) entries.emplace_back(0, e);
    f->addFigureObjects({surface});
    f->setFigureEntries(entries);
    NaBmp shiny, matte;
    doc.m_glossyMetaballs = true;
    ASSERT_TRUE(f->renderToBitmap(&shiny));
    // Each ball shows its own colour, the blend between them mixes both.
    const uint32_t left = at(*f, shiny, Na3DPoint(-8, 0, 0));
    const uint32_t right = at(*f, shiny, Na3DPoint(8, 0, 0));
    EXPECT_GT(left & 0xFF, (left >> 16) & 0xFF);
    EXPECT_GT((right >> 16) & 0xFF, right & 0xFF);
    EXPECT_TRUE(colourNear(at(*f, shiny, Na3DPoint(0, 15, 0)), kClear));
    doc.m_glossyMetaballs = false;
    ASSERT_TRUE(f->renderToBitmap(&matte));
    auto brightest = [](const NaBmp& bmp) {
        int best = 0;
        for (int y = 0; y < static_cast<int>(bmp.height); ++y)
            for (int x = 0; x < static_cast<int>(bmp.width); ++x) {
                const uint32_t p = pixelAt(bmp, x, y);
                best = std::max(best, int(p & 0xFF) + int((p >> 8) & 0xFF) + int((p >> 16) & 0xFF));
            }
        return best;
    };
    EXPECT_GT(brightest(shiny), brightest(matte) + 30);

    // The surface picks under its own name.
    std::vector<int> names;
    double x, y;
    f->worldToScreen(x, y, Na3DPoint(-6, 0, 0));
    ASSERT_TRUE(f->pickFigures(names, static_cast<int>(x), static_cast<int>(y), 5, 5, true));
    EXPECT_EQ(names, std::vector<int>{2});

    // Colours are clamped into 0..255, not wrapped.
    EXPECT_EQ(NaImplicitSurfaceDrawObject::packColour(255.9f, 256.0f, -3), 0x0000FFFFu);
}
