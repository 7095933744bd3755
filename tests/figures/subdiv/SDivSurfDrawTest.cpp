// The draw objects on a real frame (Mesa under Xvfb): pixels of the surface and the control
// polygon, cusps, a translucent face material, picking, and screenshots for a reader.
#include <gtest/gtest.h>

#include <QImage>

#include "document/Na3DViewMaterial.h"
#include "figures/NaAppSession.h"
#include "figures/subdiv/Na3DVSDivSurfDrawObject.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "foundation/NaBmp.h"
#include "view/NaOpenGLFrame.h"
#include "view/ViewTestObjects.h"

using namespace sdivfig;

namespace {

constexpr uint32_t kBackground = 0x00003300;

// The figure's draw object with every element in order, as the views list it.
void show(NaOpenGLFrame& frame, Na3DViewSDivSurf* figure, int mode) {
    frame.clearFigureObjects();
    NaOpenGLFrame_DrawObject* d = figure->getDrawObjectWithMode(mode, false);
    frame.addFigureObjects({d});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    for (int e = 0; e < d->getElementCount(); ++e) entries.emplace_back(0, e);
    EXPECT_TRUE(frame.setFigureEntries(entries));
}

NaBmp render(NaOpenGLFrame& frame, Na3DViewSDivSurf* figure) {
    show(frame, figure, 0);
    NaBmp bmp;
    EXPECT_TRUE(frame.renderToBitmap(&bmp));
    return bmp;
}

uint32_t at(NaOpenGLFrame& frame, const NaBmp& bmp, const Na3DPoint& p) {
    double x, y;
    frame.worldToScreen(x, y, p);
    return pixelAt(bmp, static_cast<int>(x), static_cast<int>(y));
}

QImage toImage(const NaBmp& bmp) {
    QImage img(static_cast<int>(bmp.width), static_cast<int>(bmp.height), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t c = pixelAt(bmp, x, y);
            img.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
    return img;
}

}  // namespace

// A cube cage at level 3 with one crease and one cusp, as surface and as control polygon.
TEST(SDivSurfDraw, SurfaceControlPolygonAndCusp) {
    auto frame = NaFramePixels::topFrame(1.5);
    std::unique_ptr<Na3DViewSDivSurf> smooth(figureOf(cube(), 3));
    std::unique_ptr<Na3DViewSDivSurf> sharp(figureOf(cube(), 3));
    NaSDivSurfFigure* c = sharp->controlMesh();
    c->setCusp(true, 6);  // (1, 1, 1)
    std::vector<int> he, o, e;
    c->getEdgeVertexIDs(he, o, e);
    for (size_t i = 0; i < he.size(); ++i)
        if (o[i] == 4 && e[i] == 5) {
            ASSERT_TRUE(c->setEdgeCreaseFlags({true}, {he[i]}));
        }
    sharp->updateSubdivision();

    const NaBmp a = render(*frame, smooth.get());
    const NaBmp b = render(*frame, sharp.get());
    NaAppSession::saveArtifact(toImage(b), QStringLiteral("subdiv_cube_level3_surface.png"));
    // The surface covers the centre; the smooth one pulls away from the corner that the cusp
    // keeps.
    EXPECT_FALSE(colorNear(at(*frame, a, {0, 0, 1}), kBackground, 8));
    EXPECT_TRUE(colorNear(at(*frame, a, {0.92, 0.92, 1}), kBackground, 8));
    EXPECT_FALSE(colorNear(at(*frame, b, {0.92, 0.92, 1}), kBackground, 8));

    // Control polygon only: the face centre is empty, the control edges are drawn.
    sharp->setDisplayMode(2);
    EXPECT_EQ(sharp->getDrawObjectWithMode(0, false)->getElementCount(), 6);
    const NaBmp p = render(*frame, sharp.get());
    NaAppSession::saveArtifact(toImage(p), QStringLiteral("subdiv_cube_level3_control.png"));
    EXPECT_TRUE(colorNear(at(*frame, p, {0, 0, 1}), kBackground, 8));
    bool line = false;
    double x, y;
    frame->worldToScreen(x, y, {1, 0, 1});
    for (int d = -2; d <= 2 && !line; ++d)
        line = !colorNear(pixelAt(p, static_cast<int>(x) + d, static_cast<int>(y)), kBackground, 8);
    EXPECT_TRUE(line);
}

// A face whose sub-material is translucent is drawn in the translucent pass even when the
// figure's own material is opaque.
TEST(SDivSurfDraw, TranslucentSubMaterialIsDrawn) {
    auto frame = NaFramePixels::topFrame(1.5);
    frame->setDrawTransparency(true);
    Na3DViewMaterial glass(L"glass");
    glass.setBaseColor(0x000000FF);
    glass.m_opacity = 0.5f;
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 1));
    f->setDisplayMode(5);
    f->controlMesh()->setFaceSubMaterial(Na3DViewSDivSurf::subMaterialOf(&glass), 1);  // top
    f->updateSubdivision();
    const NaBmp bmp = render(*frame, f.get());
    const uint32_t c = at(*frame, bmp, {0, 0, 1});
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    EXPECT_GT(r, 40);
    EXPECT_GT(r, b + 20);
    (void)g;
}

// Picking reports the figure's draw-object mode; every element is pickable with its control
// polygon.
TEST(SDivSurfDraw, PickedByItsMode) {
    auto frame = NaFramePixels::topFrame(1.5);
    std::unique_ptr<Na3DViewSDivSurf> f(figureOf(cube(), 2));
    show(*frame, f.get(), 7);
    std::vector<int> names;
    double x, y;
    frame->worldToScreen(x, y, {0, 0, 1});
    ASSERT_TRUE(frame->pickFigures(names, static_cast<int>(x), static_cast<int>(y), 5, 5, true));
    EXPECT_EQ(names.front(), 7);
    frame->worldToScreen(x, y, {3, 3, 1});
    names.clear();
    EXPECT_FALSE(frame->pickFigures(names, static_cast<int>(x), static_cast<int>(y), 5, 5, true));
}
