// Height fields: the kernel's grid, placement, boxes, normals and tangents; the figure's texture
// channels, transform record and property logic (a flat field stays editable); the row strips on
// a real frame.
#include <gtest/gtest.h>

#include <cmath>

#include "BasicTestSupport.h"
#include "figures/basic/Na3DVHFieldCPropCommand.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHFieldProperties.h"
#include "foundation/NaConstants.h"
#include "foundation/NaOpenGLTexture.h"

namespace {
// A columns x rows grid with heights from the list, row by row.
float** grid(uint32_t columns, uint32_t rows, std::initializer_list<float> heights) {
    // The array is not freed here; the callers hand it straight to setHeights.
    float** g = naNewHeights(columns, rows);
    // A list that is too short leaves the remaining cells at 0, so grid(3, 3, {}) is a flat field
    // at height 0. Surplus heights are ignored.
    auto it = heights.begin();
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) g[r][c] = it != heights.end() ? *it++ : 0.0f;
    return g;
}

// Heights rise evenly in row order from low at the first cell to high at the last, so equal bounds
// give a flat field. With 5 x 4 cells from -1 to 4 the step is 5/19. The product is a float before
// the division, so no fraction is lost. The grid needs at least two cells, because one cell would
// make the divisor 0.
Na3DViewHField* fieldFigure(uint32_t columns, uint32_t rows, float low, float high) {
    auto* f = new Na3DViewHField;
    auto* h = new NaHField;
    float** g = naNewHeights(columns, rows);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            g[r][c] = low + (high - low) * (r * columns + c) / (columns * rows - 1);
    h->setHeights(g, columns, rows);
    f->setGeometry(h);
    return f;
}
}  // namespace

TEST(HFieldKernel, DefaultsRangeAndBox) {
    NaHField h;
    // The counts start at 9 so that the zeros below can only come from the call.
    uint32_t c = 9, r = 9;
    h.getGridSize(c, r);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(r, 0u);
    float maxH, minH;
    h.getHeightRange(maxH, minH);
    // Without heights the range is inverted, with the maximum below the minimum.
    EXPECT_FLOAT_EQ(maxH, -1e10f);
    EXPECT_FLOAT_EQ(minH, 1e10f);
    // The rows are 1, 5, -2 and 0, 4, 3, so the range runs from -2 to 5.
    h.setHeights(grid(3, 2, {1, 5, -2, 0, 4, 3}), 3, 2);
    h.getHeightRange(maxH, minH);
    EXPECT_EQ(maxH, 5);
    EXPECT_EQ(minH, -2);
    double b[6];
    h.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The box lists the three maxima first and then the three minima. Three columns and two rows
    // span 2 x 1 cells of size 1, hence 2 and 1.
    EXPECT_DOUBLE_EQ(b[0], 2);
    EXPECT_DOUBLE_EQ(b[1], 1);
    EXPECT_DOUBLE_EQ(b[2], 5);
    EXPECT_DOUBLE_EQ(b[5], -2);
    // Negating exchanges the roles of the limits: the old minimum -2 becomes the maximum 2, and
    // the old maximum 5 becomes the minimum -5.
    h.negateHeights();
    h.getHeightRange(maxH, minH);
    EXPECT_EQ(maxH, 2);
    EXPECT_EQ(minH, -5);
    // Zero, negative and NaN sizes are refused in either argument. NaN needs its own case because
    // it compares false with everything.
    EXPECT_FALSE(h.setSize(0, 1));
    EXPECT_FALSE(h.setSize(2, -1));
    EXPECT_FALSE(h.setSize(std::nanf(""), 1));
    EXPECT_TRUE(h.setSize(2, 3));
    // The box grows with the cell size: 2 cells of 2 give 4, and 1 cell of 3 gives 3.
    h.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_DOUBLE_EQ(b[0], 4);
    EXPECT_DOUBLE_EQ(b[1], 3);
    NaHField empty, copy(h);
    // Assigning an empty field has to drop the 3 x 2 grid that the copy took over, not just leave
    // it in place.
    copy = empty;
    copy.getGridSize(c, r);
    EXPECT_EQ(c, 0u);
}

TEST(HFieldKernel, PlacementTransformNormalsAndTangents) {
    NaHField h;
    h.setHeights(grid(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}), 3, 3);
    h.setPosition(Na3DPoint(10, 0, 0));
    h.setRotation(0, 0, NaPi / 2);
    // Rotation comes before the offset: the quarter turn about Z takes (1, 0, 0) to (0, 1, 0), and
    // the position then adds 10 in x.
    const Na3DPoint p = h.toWorld(1, 0, 0);
    EXPECT_NEAR(p.x, 10, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    // A pure scaling moves the position only.
    Na3DTMatrix s;
    setScaleMatrix(s, 2, 2, 2);
    h.transform(s);
    EXPECT_EQ(h.getPosition(), Na3DPoint(20, 0, 0));
    float w, d;
    h.getSize(w, d);
    EXPECT_EQ(w, 1);
    // A flat field turned about X gets that angle.
    NaHField flat;
    flat.setHeights(grid(2, 2, {3, 3, 3, 3}), 2, 2);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, NaPi / 2, 0, 0);
    flat.transform(r);
    double ax, ay, az;
    flat.getRotation(ax, ay, az);
    EXPECT_NEAR(ax, NaPi / 2, 1e-9);
    EXPECT_NEAR(ay, 0, 1e-9);
    EXPECT_NEAR(az, 0, 1e-9);
    // Quadrants: corner 1, edge 2, inside 4; flat means straight up.
    float nx, ny, nz;
    // The normal is a sum over the adjoining quadrants and not a unit vector, so on a flat field
    // its z value counts them.
    h.getVertexNormal(nx, ny, nz, 0, 0);
    EXPECT_EQ(nz, 1);
    h.getVertexNormal(nx, ny, nz, 1, 0);
    EXPECT_EQ(nz, 2);
    h.getVertexNormal(nx, ny, nz, 1, 1);
    EXPECT_EQ(nz, 4);
    EXPECT_EQ(nx, 0);
    NaHField plain;
    plain.setHeights(grid(3, 3, {}), 3, 3);
    Na3DPoint tu, tv;
    plain.getTangents(tu, tv, 0.3, 1.0);
    EXPECT_NEAR(tu.x, 1, 1e-6);
    EXPECT_NEAR(tv.y, 1, 1e-6);
}

TEST(HFieldFigure, TextureChannelsAndTransformRecord) {
    NaOpenGLTexture a, b;
    std::unique_ptr<Na3DViewHField> f(fieldFigure(5, 4, -1, 4));
    EXPECT_EQ(f->getType(), kFigHeightField);
    EXPECT_FALSE(f->hasTexture());
    // The second argument is the channel, and channel n is bit n of the mask. Texture a on
    // channels 0 and 5 gives 1 + 32 = 33; b on channel 1 adds 2, and a null texture asks for every
    // used channel, 35.
    f->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, &a}, 0);
    f->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, &a}, 5);
    f->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, &b}, 1);
    EXPECT_EQ(f->getTextureChannelMask(&a), 33u);
    EXPECT_EQ(f->getTextureChannelMask(nullptr), 35u);
    // The clone is taken before the removal, so its unchanged mask proves that it keeps its own
    // mappings.
    std::unique_ptr<Na3DViewFigureBase> copy(f->clone());
    // Removing a texture clears it from both of its channels, which leaves just bit 1.
    f->removeTexture(&a);
    EXPECT_EQ(f->getTextureChannelMask(nullptr), 2u);
    EXPECT_EQ(copy->getTextureChannelMask(nullptr), 35u);

    Na3DTMatrix s;
    setScaleMatrix(s, 2, 3, 4);
    // The command is applied as it is made, so the new sizes can be read without a redo. Unlike
    // the kernel's transform above, the figure takes the scaling into its cell size and heights: 1
    // becomes 2 and 3, and -1 to 4 becomes -4 to 16.
    NaCommandBase* record = f->makeTransformCommand(s);
    float w, d, maxH, minH;
    f->field().getSize(w, d);
    f->field().getHeightRange(maxH, minH);
    EXPECT_FLOAT_EQ(w, 2);
    EXPECT_FLOAT_EQ(d, 3);
    EXPECT_FLOAT_EQ(maxH, 16);
    EXPECT_FLOAT_EQ(minH, -4);
    record->undo();
    f->field().getHeightRange(maxH, minH);
    EXPECT_FLOAT_EQ(maxH, 4);
    delete record;
}

TEST(HFieldProperties, StatisticsSizesAndHeightScaling) {
    BasicDoc d;
    auto* f = d.add(fieldFigure(5, 4, -1, 4));
    f->setMaterial(d.red);
    f->field().setSize(2, 3);
    NaOpenGLTexture ta, tb;
    // The names run against the order of the variables and figures, so a list in name order can be
    // told from one in order of appearance.
    ta.m_name = L"b";
    tb.m_name = L"a";
    f->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, &ta}, 0);
    auto* g = d.add(fieldFigure(3, 3, 2, 7));
    g->setMaterial(d.red);
    g->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, &tb}, 0);
    g->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, &ta}, 6);
    NaHFieldProperties one = naGatherHFieldProperties({f}, &d.doc);
    // The properties show whole extents, not cell sizes: 4 cells of 2 are 8, 3 cells of 3 are 9,
    // and the heights from -1 to 4 span 5.
    EXPECT_DOUBLE_EQ(one.width.value, 8);
    EXPECT_DOUBLE_EQ(one.depth.value, 9);
    EXPECT_DOUBLE_EQ(one.height.value, 5);
    // The face count is the number of cells, 4 x 3 = 12, while the two lines before it count grid
    // points.
    EXPECT_EQ(one.statistics, L"横:5\r\n縦：4\r\n面数：12\r\n\r\n標準テクスチャ：\r\nb\r\n");
    // Texture ta sits on channel 0 of both figures but is listed once. Channel 6 comes under a
    // heading of its own.
    EXPECT_EQ(
        naHFieldStatistics({f, g}),
        L"2個の高さマップ\r\n\r\n標準テクスチャ：\r\na\r\nb\r\n\r\n発光テクスチャ：\r\nb\r\n");
    // Height 10 for heights from 2 to 7 doubles every height; undo restores them.
    NaHFieldProperties p = naGatherHFieldProperties({g}, &d.doc);
    // The factor is 10 / (7 - 2) = 2 and multiplies the heights themselves, not their distance
    // from the lowest one, so the minimum moves from 2 to 4 as well.
    p.height.value = 10;
    NaCommandComposite composite;
    naApplyHFieldProperties(p, {g}, &d.doc, &composite);
    float maxH, minH;
    g->field().getHeightRange(maxH, minH);
    EXPECT_FLOAT_EQ(minH, 4);
    EXPECT_FLOAT_EQ(maxH, 14);
    composite.undo();
    g->field().getHeightRange(maxH, minH);
    EXPECT_FLOAT_EQ(minH, 2);
    EXPECT_FLOAT_EQ(maxH, 7);
}

TEST(HFieldProperties, AFlatFieldStaysEditableAndZeroSizesAreRefused) {
    BasicDoc d;
    // Equal heights span 0, so there is no factor that could stretch them to a typed height.
    auto* flat = d.add(fieldFigure(3, 3, 1, 1));
    NaHFieldProperties p = naGatherHFieldProperties({flat}, &d.doc);
    EXPECT_DOUBLE_EQ(p.height.value, 0);
    // OK on a flat field is accepted; a typed height leaves its heights alone.
    EXPECT_TRUE(naCheckHFieldProperties(p).empty());
    p.height.value = 5;
    // Smooth shading is changed along with the height to show that the other values still apply
    // when the height is passed over.
    p.smooth = true;
    NaCommandComposite composite;
    naApplyHFieldProperties(p, {flat}, &d.doc, &composite);
    float maxH, minH;
    flat->field().getHeightRange(maxH, minH);
    EXPECT_EQ(maxH, 1);
    EXPECT_TRUE(flat->isSmoothShading());
    // Sizes of 0 are refused, for a field with relief also the height.
    const std::wstring message = L"大きさは、0より大きな値を指定して下さい。";
    p.width.value = 0;
    EXPECT_EQ(naCheckHFieldProperties(p), message);
    auto* relief = d.add(fieldFigure(3, 3, 0, 2));
    NaHFieldProperties q = naGatherHFieldProperties({relief}, &d.doc);
    q.height.value = 0;
    EXPECT_EQ(naCheckHFieldProperties(q), message);
    // A mixed value is not going to be applied, so the check passes over the 0 it holds.
    q.height.mixed = true;
    EXPECT_TRUE(naCheckHFieldProperties(q).empty());
    // Mixed origins stay each field's own; a typed one applies to all.
    relief->field().setPosition(Na3DPoint(5, 0, 0));
    // The origins differ in x, 0 against 5, which marks that coordinate as mixed.
    NaHFieldProperties both = naGatherHFieldProperties({flat, relief}, &d.doc);
    EXPECT_TRUE(both.origin[0].mixed);
    NaCommandComposite second;
    naApplyHFieldProperties(both, {flat, relief}, &d.doc, &second);
    EXPECT_EQ(relief->field().getPosition().x, 5);
    EXPECT_EQ(flat->field().getPosition().x, 0);
}

TEST(HFieldDrawing, ElementsAndShadedStrips) {
    std::unique_ptr<Na3DViewHField> f(fieldFigure(5, 4, 0, 0));
    NaOpenGLFrame_DrawObject* o = f->getDrawObject();
    // The same draw object is used throughout and follows the figure's settings, so it need not be
    // fetched again after a change.
    EXPECT_EQ(o->getElementCount(), 3);
    f->setBoundingBoxOnly(1);
    EXPECT_EQ(o->getElementCount(), 1);
    f->setBoundingBoxOnly(0);

    auto frame = topDownFrame(6);
    ASSERT_TRUE(frame);
    BasicDoc d;
    d.green->m_ambientColor = 0x00FF00;
    f->setMaterial(d.green);
    f->field().setPosition(Na3DPoint(-4, -3, 0));
    f->field().setSize(2, 2);  // covers x -4..4, y -3..3
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*frame, {o}, bmp));
    double x, y;
    // The point (1, 1) lies inside the field, while (5, 1) further down lies beyond its edge at x
    // = 4 and must stay dark.
    frame->worldToScreen(x, y, Na3DPoint(1, 1, 0));
    const uint32_t inside = pixelAt(bmp, static_cast<int>(x), static_cast<int>(y));
    // The green channel is the second byte. The surface is judged by limits rather than by one
    // exact colour.
    EXPECT_GT((inside >> 8) & 0xFF, 0x40u);
    EXPECT_LT(inside & 0xFF, 0x20u);
    frame->worldToScreen(x, y, Na3DPoint(5, 1, 0));
    EXPECT_LT((pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)) >> 8) & 0xFF, 0x40u);
    // Smooth shading draws the same surface.
    f->setSmoothShading(true);
    ASSERT_TRUE(renderObjects(*frame, {o}, bmp));
    frame->worldToScreen(x, y, Na3DPoint(1, 1, 0));
    EXPECT_GT((pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)) >> 8) & 0xFF, 0x40u);
    // Outline only: the box's edges in the diffuse colour, nothing inside.
    f->setBoundingBoxOnly(1);
    ASSERT_TRUE(renderObjects(*frame, {o}, bmp));
    // The point (0, -3) is the middle of the box's lower edge.
    EXPECT_TRUE(colourNear(bmp, *frame, Na3DPoint(0, -3, 0), drawnColour(0x00FF00)));
    frame->worldToScreen(x, y, Na3DPoint(1, 1, 0));
    EXPECT_LT((pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)) >> 8) & 0xFF, 0x40u);
}
