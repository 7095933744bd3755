// The draw objects of curves and surfaces on a real OpenGL frame (Mesa under Xvfb): colours of
// spans, polygons, break points and break lines in their selection states, shaded and trimmed
// surfaces, and a screenshot of the four kinds of display saved for a reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <memory>

#include "NurbsFigureFixtures.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/Na3DVNCurveDrawObject.h"
#include "figures/nurbs/Na3DVNSurfaceDrawObject.h"
#include "foundation/NaBmp.h"
#include "view/ViewTestObjects.h"

using namespace nurbsfig;

namespace {

// A material colour apart from the frame's selection, part-selection and frame colours.
constexpr uint32_t kRed = 0x0000C0C0;
constexpr uint32_t kGreen = 0x0000FF00;

bool colourAround(const NaBmp& bmp, NaOpenGLFrame& f, const Na3DPoint& p, uint32_t color,
                  int radius = 1) {
    return NaFramePixels::anyNear(bmp, f, p, NaFramePixels::drawn(color), radius, 3);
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

void saveArtifact(const QImage& image, const QString& name) {
    const QByteArray env = qgetenv("VELMORA_ARTIFACTS");
    const QString dir = env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name);
}

NaBmp render(NaOpenGLFrame& f, NaOpenGLFrame_DrawObject* object) {
    f.clearSceneObjects();
    f.addSceneObject(object, false);
    NaBmp bmp;
    EXPECT_TRUE(f.renderToBitmap(&bmp));
    return bmp;
}

// A point on the polygon edge from control point i, 15% of the way to i + 1.
Na3DPoint onPolygon(const Na3DNurbsCurve& c, int i) {
    Na3DPoint a, b;
    c.getControlPoint(a, i);
    c.getControlPoint(b, i + 1);
    return a + (b - a) * 0.15;
}

}  // namespace

TEST(CurveDrawing, SpanPolygonAndBreakPointColoursFollowTheSelectionRules) {
    auto red = material(kRed);
    Na3DViewNurbsCurve f(waveCurve(3, clamped(7, 3)), red.get());
    auto frame = topFrame(4.5, 3, 0);
    NaOpenGLFrame& fr = *frame;
    auto* d = f.getDrawObject();
    ASSERT_EQ(d->getElementCount(), 7);
    Na3DPoint onCurve, interior, end;
    f.curve()->getPoint(onCurve, 1.5);
    f.curve()->getPoint(interior, 2.0);  // break point 2: no corner
    f.curve()->getPoint(end, 0.0);       // break point 0: an end, a corner

    NaBmp bmp = render(fr, d);
    EXPECT_TRUE(colourAround(bmp, fr, onCurve, kRed));
    EXPECT_TRUE(colourAround(bmp, fr, end, kGreen));
    EXPECT_TRUE(colourAround(bmp, fr, interior, kRed));
    EXPECT_FALSE(colourAround(bmp, fr, onPolygon(*f.curve(), 2), kRed)) << "no polygon";

    // Selected, polygon hidden: the curve in the selection colour.
    f.m_selected = true;
    bmp = render(fr, d);
    EXPECT_TRUE(colourAround(bmp, fr, onCurve, fr.m_selectionColor));
    // Selected, polygon shown: the polygon takes the selection colour, the curve its material.
    f.m_drawControlPolygon = true;
    bmp = render(fr, d);
    EXPECT_TRUE(colourAround(bmp, fr, onCurve, kRed));
    EXPECT_TRUE(colourAround(bmp, fr, onPolygon(*f.curve(), 2), fr.m_selectionColor));
    // Unselected with both flags: the polygon in the figure-frame colour; without the curve flag
    // in the material colour.
    f.m_selected = false;
    bmp = render(fr, d);
    EXPECT_TRUE(colourAround(bmp, fr, onPolygon(*f.curve(), 2), fr.m_figureFrameColor));
    f.m_drawCurve = false;
    bmp = render(fr, d);
    EXPECT_TRUE(colourAround(bmp, fr, onPolygon(*f.curve(), 2), kRed));
    // A curve point away from the polygon and the break points is no longer drawn.
    Na3DPoint away;
    double bestClearance = 0;
    for (int i = 1; i < 40; ++i) {
        Na3DPoint q;
        f.curve()->getPoint(q, i * 0.1);
        double clearance = 1e9;
        for (int k = 0; k + 1 < 7; ++k) {
            Na3DPoint a, b;
            f.curve()->getControlPoint(a, k);
            f.curve()->getControlPoint(b, k + 1);
            const double t =
                std::clamp(dotProduct(q - a, b - a) / (b - a).squaredLength(), 0.0, 1.0);
            clearance = std::min(clearance, (q - (a + (b - a) * t)).length());
        }
        for (int k = 0; k <= 4; ++k) {
            Na3DPoint bp;
            f.curve()->getPoint(bp, k);
            clearance = std::min(clearance, (q - bp).length());
        }
        if (clearance > bestClearance) {
            bestClearance = clearance;
            away = q;
        }
    }
    ASSERT_GT(bestClearance, 0.2);
    EXPECT_FALSE(colourAround(bmp, fr, away, kRed));
    f.m_drawCurve = true;
    f.m_drawControlPolygon = false;

    // A selected break point shows the part-selection colour, over its corner green too.
    f.setBreakPointSelected(2, true);
    f.setBreakPointSelected(0, true);
    bmp = render(fr, d);
    EXPECT_TRUE(colourAround(bmp, fr, interior, fr.m_partSelectionColor));
    EXPECT_TRUE(colourAround(bmp, fr, end, fr.m_partSelectionColor));
    // A crease makes the break point a corner: green once deselected.
    delete f.addCrease();
    bmp = render(fr, d);
    EXPECT_TRUE(colourAround(bmp, fr, interior, kGreen));
}

TEST(CurveDrawing, ElementCountsOfOpenAndClosedCurves) {
    Na3DViewNurbsCurve open(waveCurve(3, clamped(5, 3)), nullptr);
    Na3DViewNurbsCurve closed(circleCurve(5, 2), nullptr);
    EXPECT_EQ(open.getDrawObject()->getElementCount(), 5);
    EXPECT_EQ(closed.getDrawObject()->getElementCount(), 6);
    // An element past the break-point element draws nothing.
    auto frame = topFrame(5, 2, 0);
    auto blank = std::make_unique<NaBmp>();
    frame->renderToBitmap(blank.get());
    struct OnlyElement : NaOpenGLFrame_DrawObject {
        NaOpenGLFrame_DrawObject* inner;
        int element;
        void drawElement(int* c, int, bool w, bool s, bool p, NaOpenGLFrame* f) override {
            inner->drawElement(c, element, w, s, p, f);
        }
        void getBoundingBox(double* a, double* b, double* c, double* d, double* e,
                            double* g) override {
            inner->getBoundingBox(a, b, c, d, e, g);
        }
    } only;
    only.inner = open.getDrawObject();
    only.element = 5;
    NaBmp bmp = render(*frame, &only);
    for (uint32_t y = 0; y < bmp.height; y += 7)
        for (uint32_t x = 0; x < bmp.width; x += 7)
            ASSERT_EQ(pixelAt(bmp, x, y), pixelAt(*blank, x, y));
}

TEST(SurfaceDrawing, BreakLinesCornersAndSelection) {
    auto red = material(kRed);
    // A flat surface over [0, 4] x [0, 3] with an interior u knot (x = 2 at u = 1, not a corner).
    Na3DViewNurbsSurface f(gridSurface(clamped(5, 3), clamped(4, 3), 3, 3, 0, 0, true), red.get());
    f.m_surfaceDisplay = false;
    auto frame = topFrame(3, 2, 1.5);
    NaOpenGLFrame& fr = *frame;
    Na3DPoint boundary, inner;
    f.surface()->getPoint(boundary, 0.0, 0.5);  // on u line 0 (a corner line)
    f.surface()->getPoint(inner, 1.0, 0.5);     // on u line 1
    NaBmp bmp = render(fr, f.getDrawObject());
    EXPECT_TRUE(colourAround(bmp, fr, boundary, kGreen));
    EXPECT_TRUE(colourAround(bmp, fr, inner, kRed));

    // Selected with the net hidden: every break line in the selection colour.
    f.m_selected = true;
    bmp = render(fr, f.getDrawObject());
    EXPECT_TRUE(colourAround(bmp, fr, boundary, fr.m_selectionColor));
    EXPECT_TRUE(colourAround(bmp, fr, inner, fr.m_selectionColor));
    // With the net shown the corner lines are green again and the others the material's.
    f.m_controlPolygonDisplay = true;
    bmp = render(fr, f.getDrawObject());
    EXPECT_TRUE(colourAround(bmp, fr, boundary, kGreen));
    // A part-selected line shows the part-selection colour.
    f.m_selected = false;
    f.m_controlPolygonDisplay = false;
    f.setBreakLineSelected(1, true);
    bmp = render(fr, f.getDrawObject());
    EXPECT_TRUE(colourAround(bmp, fr, inner, fr.m_partSelectionColor));

    // Neither wires nor net nor shading: an unselected surface draws nothing.
    f.setBreakLineSelected(1, false);
    f.m_wireframeDisplay = false;
    NaBmp none = render(fr, f.getDrawObject());
    EXPECT_FALSE(colourAround(none, fr, boundary, kGreen, 2));
    EXPECT_FALSE(colourAround(none, fr, inner, kRed, 2));
}

TEST(SurfaceDrawing, ShadedPatchesAndATrimmedHoleOnScreenshot) {
    auto grey = material(0x00C0C0C0);
    auto orange = material(0x000080FF);
    auto cyan = material(0x00FFFF00);
    // Four figures side by side: an open curve, a closed curve, a surface and a trimmed surface
    // with a square hole.
    Na3DViewNurbsCurve open(waveCurve(3, clamped(6, 3)), orange.get());
    open.translate(Na3DPoint(-7, 5, 0));
    Na3DViewNurbsCurve closed(circleCurve(6, 2.2, 6, 5), cyan.get());
    Na3DViewNurbsSurface surface(gridSurface(clamped(6, 3), clamped(5, 3), 3, 3, -8, -6),
                                 grey.get());
    Na3DViewNurbsSurface trimmed(gridSurface(clamped(5, 3), clamped(5, 3), 3, 3, 2, -6, true),
                                 grey.get());
    addRectangleTrim(&trimmed, 0, 0, 2, 2, false);
    addRectangleTrim(&trimmed, 0.6, 0.6, 1.4, 1.4, true);
    trimmed.updateDisplayData();
    ASSERT_GT(trimmed.getTriangleCount(), 0);

    auto frame = topFrame(10, 0, 0, 400);
    frame->addSceneObject(open.getDrawObject(), false);
    frame->addSceneObject(closed.getDrawObject(), false);
    frame->addSceneObject(surface.getDrawObject(), false);
    frame->addSceneObject(trimmed.getDrawObject(), false);
    NaBmp bmp;
    ASSERT_TRUE(frame->renderToBitmap(&bmp));
    saveArtifact(toImage(bmp), QStringLiteral("nurbs_figures.png"));

    const uint32_t background = pixelAt(bmp, 2, 2);
    auto at = [&](const Na3DPoint& p) {
        double x, y;
        frame->worldToScreen(x, y, p);
        return pixelAt(bmp, static_cast<int>(x), static_cast<int>(y));
    };
    Na3DPoint p;
    // The middle of a shaded patch is lit, not background.
    surface.surface()->getPoint(p, 1.3, 0.7);
    EXPECT_FALSE(colorNear(at(p), background, 8));
    // The trimmed surface: shaded around the hole, background inside it.
    trimmed.surface()->getPoint(p, 0.3, 1.0);
    EXPECT_FALSE(colorNear(at(p), background, 8));
    trimmed.surface()->getPoint(p, 1.0, 1.0);
    EXPECT_TRUE(colorNear(at(p), background, 8)) << "the hole shows what is behind";
    // The outline of the trims is drawn in the material colour around the hole.
    trimmed.surface()->getPoint(p, 0.6, 1.0);
    EXPECT_TRUE(colourAround(bmp, *frame, p, 0x00C0C0C0, 2));
    // Curves in their colours.
    open.curve()->getPoint(p, 1.5);
    EXPECT_TRUE(colourAround(bmp, *frame, p, 0x000080FF));
    closed.curve()->getPoint(p, 5.5);
    EXPECT_TRUE(colourAround(bmp, *frame, p, 0x00FFFF00));
}
