// Texts: line splitting and measuring relations, placement and boxes, the text image (its
// layout, a line too long for any font size), the ray-tracing part's glyph test, turning over,
// the outline makers on known paths, and the property logic.
#include <gtest/gtest.h>

#include <cmath>

#include "BasicTestSupport.h"
#include "figures/basic/NaTextRectangle.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/NaTextOutlines.h"
#include "figures/basic/NaTextProperties.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

NaTextFigure* textOf(const std::wstring& s, double scale = 0.1) {
    auto* t = new NaTextFigure;
    t->text = s;
    t->font.setFaceName(L"IPAGothic");
    t->font.lfHeight = -40;
    t->scale = scale;
    t->updateSize();
    return t;
}

Na3DViewTextFigure* figureOf(const std::wstring& s, Na3DViewMaterial* m = nullptr) {
    auto* f = new Na3DViewTextFigure;
    f->setGeometry(textOf(s));
    f->setMaterial(m);
    return f;
}

}  // namespace

TEST(TextKernel, LinesAndMeasuringRelations) {
    using V = std::vector<std::wstring>;
    EXPECT_EQ(NaTextFigure::splitLines(L"AB\r\nC"), (V{L"AB", L"C"}));
    EXPECT_EQ(NaTextFigure::splitLines(L"AB\r\n"), (V{L"AB", L""}));
    EXPECT_EQ(NaTextFigure::splitLines(L"\nX"), (V{L"", L"X"}));
    std::unique_ptr<NaTextFigure> empty(textOf(L""));
    EXPECT_GT(empty->width, 0);
    EXPECT_GT(empty->height, 0);
    std::unique_ptr<NaTextFigure> ab(textOf(L"AB")), c(textOf(L"C")), both(textOf(L"AB\r\nC"));
    EXPECT_DOUBLE_EQ(both->width, std::max(ab->width, c->width));
    EXPECT_DOUBLE_EQ(both->height, ab->height + c->height);
    std::unique_ptr<NaTextFigure> trailing(textOf(L"AB\r\n"));
    EXPECT_DOUBLE_EQ(trailing->height, 2 * ab->height);
    // Japanese glyphs measure too.
    std::unique_ptr<NaTextFigure> jp(textOf(L"日本語"));
    EXPECT_GT(jp->width, ab->width);
    // The size operations keep the aspect.
    const double aspect = ab->width / ab->height;
    ab->setHeight(5);
    EXPECT_NEAR(ab->width / ab->height, aspect, 1e-9);
    ab->setWidth(7);
    EXPECT_DOUBLE_EQ(ab->width, 7);
}

TEST(TextKernel, CornersBoxesAndTransform) {
    std::unique_ptr<NaTextFigure> t(textOf(L"AB"));
    t->horizontalAlignment = 2;
    t->verticalAlignment = 2;
    t->setPosition(Na3DPoint(1, 2, 3));
    EXPECT_EQ(t->corner(3), Na3DPoint(1, 2, 3));
    // Codes from a damaged file fall back to the nearest valid one.
    t->horizontalAlignment = 7;
    t->verticalAlignment = -3;
    EXPECT_EQ(t->corner(1), Na3DPoint(1, 2, 3));
    t->clampAlignment();
    EXPECT_EQ(t->horizontalAlignment, 2);
    EXPECT_EQ(t->verticalAlignment, 0);
    t->horizontalAlignment = t->verticalAlignment = 0;
    t->setPosition(Na3DPoint(0, 0, 0));
    t->setRotation(0, 0, NaPi / 2);
    double b[6];
    t->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[3], -t->height, 1e-9);
    EXPECT_NEAR(b[0], 0, 1e-9);
    EXPECT_NEAR(b[1], t->width, 1e-9);
    const double w = t->width;
    t->setPosition(Na3DPoint(1, 0, 0));
    Na3DTMatrix s;
    setScaleMatrix(s, 2, 2, 2);
    t->transform(s);
    EXPECT_EQ(t->position, Na3DPoint(2, 0, 0));
    EXPECT_DOUBLE_EQ(t->width, w);
    EXPECT_NEAR(t->angleZ, NaPi / 2, 1e-9);
}

TEST(TextImage, LayoutAndTheHalvingOfLargeFonts) {
    int tw, th;
    float ue, ve;
    naTextImageLayout(100, 20, tw, th, ue, ve);
    EXPECT_EQ(tw, 128);
    EXPECT_EQ(th, 32);
    EXPECT_FLOAT_EQ(ue, 0.78125f);
    EXPECT_FLOAT_EQ(ve, 0.625f);
    naTextImageLayout(1, 1, tw, th, ue, ve);
    EXPECT_EQ(tw, 1);
    // A large font is halved until the text fits; the figure keeps its own font.
    std::unique_ptr<NaTextFigure> big(textOf(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1));
    big->font.lfHeight = -400;
    NaTextImage image = naRenderTextImage(*big);
    EXPECT_LE(image.width, 2048);
    EXPECT_GT(image.width, 1024);
    EXPECT_EQ(big->font.lfHeight, -400);
    // A line too long for any font size ends (clipped), it does not hang.
    std::unique_ptr<NaTextFigure> endless(textOf(std::wstring(6000, L'W'), 1));
    image = naRenderTextImage(*endless);
    EXPECT_EQ(image.width, 2048);
    EXPECT_EQ(image.texWidth, 2048);
    // The raster holds the glyphs: some texels set, row 0 at the bottom.
    std::unique_ptr<NaTextFigure> glyphs(textOf(L"I"));
    image = naRenderTextImage(*glyphs);
    int set = 0;
    for (unsigned char t : image.texels) set += t == 0xFF;
    EXPECT_GT(set, 10);
}

TEST(TextFigure, GlyphTestOfTheRectangleRaysSee) {
    std::unique_ptr<Na3DViewTextFigure> f(figureOf(L"I I"));
    const NaTextRectangle part(f.get());
    // Find one spot on a glyph and one between the letters along the middle line.
    double onGlyph = -1, between = -1;
    for (int i = 1; i < 200; ++i) {
        const double s = i / 200.0;
        if (part.isTextAt(s, 0.5)) {
            if (onGlyph < 0) onGlyph = s;
        } else if (onGlyph >= 0 && between < 0) {
            between = s;
        }
    }
    ASSERT_GE(onGlyph, 0);
    ASSERT_GE(between, 0);
    auto spot = [&](double s, double r) { return part.origin() + part.u() * s + part.v() * r; };
    double dist, s, r;
    const Na3DPoint down(0, 0, -1);
    // From above and from behind the rectangle is met where the glyph is.
    ASSERT_TRUE(part.intersectRectangle(dist, s, r, spot(onGlyph, 0.5) + Na3DPoint(0, 0, 5), down));
    EXPECT_NEAR(dist, 5, 1e-9);
    EXPECT_NEAR(s, onGlyph, 1e-9);
    EXPECT_NEAR(r, 0.5, 1e-9);
    ASSERT_TRUE(
        part.intersectRectangle(dist, s, r, spot(onGlyph, 0.5) - Na3DPoint(0, 0, 5), -down));
    EXPECT_NEAR(s, onGlyph, 1e-9);
    // Parallel or behind the origin: no crossing.
    EXPECT_FALSE(part.intersectRectangle(dist, s, r, spot(0.5, 0.5) + Na3DPoint(0, 0, 1),
                                         Na3DPoint(1, 0, 0)));
    EXPECT_FALSE(part.intersectRectangle(dist, s, r, spot(0.5, 0.5) + Na3DPoint(0, 0, 1),
                                         Na3DPoint(0, 0, 1)));
}

TEST(TextFigure, ImageOnlyForNewTextOrFontTurnOverAndTransform) {
    std::unique_ptr<Na3DViewTextFigure> f(figureOf(L"AB"));
    NaOpenGLAlphaTexture* image = f->textImage();
    ASSERT_NE(image, nullptr);
    auto* moved = new NaTextFigure(f->text());
    moved->setPosition(Na3DPoint(5, 5, 5));
    moved->scale = 3;
    f->setGeometry(moved);
    EXPECT_EQ(f->textImage(), image);
    auto* other = new NaTextFigure(f->text());
    other->text = L"ABC";
    f->setGeometry(other);
    EXPECT_NE(f->textImage(), nullptr);

    std::unique_ptr<Na3DViewTextFigure> g(figureOf(L"AB"));
    NaTextFigure& t = g->text();
    const Na3DPoint topRight = t.corner(3), start = t.position;
    g->turnOver();
    EXPECT_EQ(t.position, topRight);
    EXPECT_EQ(t.corner(0), topRight);
    g->turnOver();
    EXPECT_EQ(t.position, start);
    EXPECT_NEAR(t.angleZ, 0, 1e-9);
    // A scaling along X doubles the width and, with the text's aspect, the height.
    const double w = t.width, h = t.height;
    Na3DTMatrix sx;
    setScaleMatrix(sx, 2, 1, 1);
    delete g->makeTransformCommand(sx);
    EXPECT_NEAR(t.width, 2 * w, 1e-9);
    EXPECT_NEAR(t.height, 2 * h, 1e-9);
}

TEST(TextOutlines, CurvesFromAKnownPath) {
    const NaTextPathMap identity = [](double x, double y) { return Na3DPoint(x, y, 0); };
    // A move and three lines, closed on the third: four straight pieces of 13 points.
    std::vector<NaTextPathPoint> square = {{0, 0, kNaPathMoveTo},
                                           {3, 0, kNaPathLineTo},
                                           {3, 3, kNaPathLineTo},
                                           {0, 3, kNaPathLineTo | kNaPathCloseFigure}};
    std::vector<std::unique_ptr<Na3DNurbsCurve>> curves;
    naCurvesOfPath(curves, square, identity);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->getControlPointCount(), 13);
    const std::vector<double> knots = {0,   0,    0,    0,    0.25, 0.25, 0.25, 0.5, 0.5,
                                       0.5, 0.75, 0.75, 0.75, 1,    1,    1,    1};
    ASSERT_EQ(curves[0]->getKnots().size(), knots.size());
    for (size_t i = 0; i < knots.size(); ++i)
        EXPECT_NEAR(curves[0]->getKnots()[i], knots[i], 1e-12);
    Na3DPoint last;
    curves[0]->getControlPoint(last, 12);
    EXPECT_EQ(last, Na3DPoint(0, 0, 0));
    // Twelve cubic pieces get knots 0.1 apart; a single-point figure makes no curve.
    std::vector<NaTextPathPoint> twelve = {{0, 0, kNaPathMoveTo}};
    for (int i = 1; i <= 36; ++i) twelve.push_back({double(i), double(i % 2), kNaPathBezierTo});
    twelve.push_back({99, 99, kNaPathMoveTo});
    curves.clear();
    naCurvesOfPath(curves, twelve, identity);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_NEAR(curves[0]->getKnots()[4], 0.1, 1e-9);
    EXPECT_NEAR(curves[0]->getKnots().back(), 1.2, 1e-9);
}

TEST(TextOutlines, PolyLinesGroupByCharacter) {
    const NaTextPathMap identity = [](double x, double y) { return Na3DPoint(x, y, 0); };
    auto box = [](double x0, double x1) {
        return std::vector<NaTextPathPoint>{{x0, 0, kNaPathMoveTo},
                                            {x1, 0, kNaPathLineTo},
                                            {x1, 5, kNaPathLineTo},
                                            {x0, 5, kNaPathLineTo | kNaPathCloseFigure}};
    };
    // "a b": a at 0..4, the space starting at 5, b starting at 8 (two figures, the second one
    // right of b's start).
    std::vector<NaTextPathPoint> path = box(0.5, 3);
    for (auto& p : box(8.5, 10)) path.push_back(p);
    for (auto& p : box(10.5, 11)) path.push_back(p);
    std::vector<std::unique_ptr<NaPolyLine>> out;
    naPolyLinesOfPath(out, path, {0, 5, 8}, identity);
    ASSERT_EQ(out.size(), 3u);
    for (auto& pl : out) EXPECT_TRUE(pl->isClosed());
    // A line that starts with a space gives no empty polyline.
    out.clear();
    naPolyLinesOfPath(out, box(5.5, 7), {0, 5}, identity);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->getSegmentCount(), 4);
}

TEST(TextOutlines, RealGlyphsOfTwoLines) {
    std::unique_ptr<NaTextFigure> t(textOf(L"O\r\nI"));
    NaTextFigure::CurveLines curves;
    t->makeOutlineCurves(curves);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[1].size(), 2u);  // the first line's O: outer and inner outline
    NaTextFigure::PolyLineLines lines;
    t->makeOutlinePolyLines(lines);
    ASSERT_EQ(lines.size(), 2u);
    // The last line comes first and lies lower.
    double b0[6], b1[6];
    lines[0][0]->getBoundingBox(b0[0], b0[1], b0[2], b0[3], b0[4], b0[5]);
    lines[1][0]->getBoundingBox(b1[0], b1[1], b1[2], b1[3], b1[4], b1[5]);
    EXPECT_LT(b0[1], b1[1]);
    for (auto& pl : lines[1]) EXPECT_TRUE(pl->isClosed());
}

TEST(TextProperties, MixedFieldsAndTheSizeCheck) {
    BasicDoc d;
    auto* a = d.add(figureOf(L"AB", d.red));
    auto* b = d.add(figureOf(L"AB", d.red));
    b->text().setPosition(Na3DPoint(4, 0, 0));
    NaTextProperties p = naGatherTextProperties({a, b}, &d.doc);
    EXPECT_TRUE(p.position[0].mixed);
    EXPECT_FALSE(p.position[1].mixed);
    EXPECT_FALSE(p.textMixed);
    EXPECT_EQ(p.material.colour, 0x00FFFFFFu);
    EXPECT_TRUE(naCheckTextProperties(p).empty());
    NaCommandComposite composite;
    naApplyTextProperties(p, {a, b}, &d.doc, &composite);
    EXPECT_EQ(b->text().position.x, 4);
    p.position[0] = NaPropertyNumber{0, false};
    p.text = L"CD\r\nEFG";
    NaCommandComposite second;
    const double oneLine = a->text().height;
    naApplyTextProperties(p, {a, b}, &d.doc, &second);
    EXPECT_EQ(b->text().position.x, 0);
    EXPECT_NEAR(a->text().height, 2 * oneLine, 1e-9);
    second.undo();
    EXPECT_EQ(b->text().text, L"AB");
    EXPECT_EQ(b->text().position.x, 4);
    p.height = NaPropertyNumber{0, false};
    EXPECT_EQ(naCheckTextProperties(p), L"幅や高さは、0より大きな値を指定して下さい。");
}
