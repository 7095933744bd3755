// The arrow overlay on a real frame: its shaft and heads read back from the pixels, the head's
// on-screen size independent of zoom and segment length, and the cases that draw nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ViewTestObjects.h"
#include "document/Na3DViewMaterial.h"
#include "view/NaArrowDrawObject.h"

namespace {

constexpr uint32_t kRed = 0x000000FF;

bool isArrow(uint32_t pixel) {
    const uint32_t drawn = (0xFF * 255 / 256);  // a packed byte as the frame writes it
    return colorNear(pixel, drawn, 3);
}

// The largest vertical distance, in pixels, of an arrow pixel from the shaft's row within a
// window of `reach` pixels before and after the screen position of `at`.
int verticalExtent(NaOpenGLFrame& f, const NaBmp& bmp, const Na3DPoint& at, int reach = 16) {
    double x = 0, y = 0;
    f.worldToScreen(x, y, at);
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    int extent = -1;
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy)
            if (isArrow(pixelAt(bmp, cx + dx, cy + dy))) extent = std::max(extent, std::abs(dy));
    return extent;
}

int arrowPixels(const NaBmp& bmp) {
    int n = 0;
    for (int y = 0; y < static_cast<int>(bmp.height); ++y)
        for (int x = 0; x < static_cast<int>(bmp.width); ++x) n += isArrow(pixelAt(bmp, x, y));
    return n;
}

struct Rendered {
    std::unique_ptr<NaOpenGLFrame> frame;
    NaBmp bmp;
};

Rendered render(NaOpenGLFrame_DrawObject& object, double half) {
    Rendered r{NaFramePixels::topFrame(half, 800), {}};
    r.frame->addToolObject(&object);
    EXPECT_TRUE(r.frame->renderToBitmap(&r.bmp));
    return r;
}

// Hands every call to the arrow as the transparent pass.
class SecondPassOnly : public NaOpenGLFrame_DrawObject {
public:
    explicit SecondPassOnly(NaArrowDrawObject& arrow) : arrow(arrow) {}
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool,
                     NaOpenGLFrame* frame) override {
        arrow.drawElement(cost, index, wireframe, selected, true, frame);
    }
    void getBoundingBox(double* a, double* b, double* c, double* d, double* e, double* g) override {
        arrow.getBoundingBox(a, b, c, d, e, g);
    }
    NaArrowDrawObject& arrow;
};

}  // namespace

TEST(ArrowDrawObject, ShaftAndHeadInTheMaterialsColourWithTheHeadSizeFixedOnScreen) {
    Na3DViewMaterial red(L"red");
    red.setBaseColor(kRed);
    NaArrowDrawObject arrow(Na3DSegment(Na3DPoint(-10, 0, 0), Na3DPoint(10, 0, 0)), 7, &red);
    EXPECT_EQ(arrow.getMode(), 7);
    EXPECT_EQ(arrow.getElementCount(), 1);
    EXPECT_FALSE(arrow.isSelected());

    Rendered near = render(arrow, 30);
    // The shaft, thin, and a head at the tip only.
    EXPECT_LE(verticalExtent(*near.frame, near.bmp, Na3DPoint(-3, 0, 0), 4), 1);
    const int head = verticalExtent(*near.frame, near.bmp, Na3DPoint(10, 0, 0));
    EXPECT_GE(head, 3);
    EXPECT_LE(verticalExtent(*near.frame, near.bmp, Na3DPoint(-10, 0, 0), 6), 1);

    // Zoomed out twice as far the shaft halves on the screen, the head does not.
    Rendered far = render(arrow, 60);
    EXPECT_NEAR(verticalExtent(*far.frame, far.bmp, Na3DPoint(10, 0, 0)), head, 1);
    EXPECT_LT(arrowPixels(far.bmp), arrowPixels(near.bmp));

    // An arrow much shorter than its head still shows the whole head.
    arrow.m_segment = Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(0.01, 0, 0));
    Rendered tiny = render(arrow, 30);
    EXPECT_NEAR(verticalExtent(*tiny.frame, tiny.bmp, Na3DPoint(0, 0, 0)), head, 1);

    double box[6];
    arrow.getBoundingBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    EXPECT_DOUBLE_EQ(box[0], 0.01);
    EXPECT_DOUBLE_EQ(box[3], 0);
}

TEST(ArrowDrawObject, SecondHeadAndMiddleCross) {
    Na3DViewMaterial red(L"red");
    red.setBaseColor(kRed);
    NaArrowDrawObject arrow(Na3DSegment(Na3DPoint(-10, 0, 0), Na3DPoint(10, 0, 0)), 0, &red);
    arrow.m_doubleHeaded = true;
    arrow.m_midCross = true;
    Rendered r = render(arrow, 30);
    const int tip = verticalExtent(*r.frame, r.bmp, Na3DPoint(10, 0, 0));
    EXPECT_GE(tip, 3);
    EXPECT_NEAR(verticalExtent(*r.frame, r.bmp, Na3DPoint(-10, 0, 0)), tip, 1);
    // The cross reaches half the head's width off the shaft.
    const int cross = verticalExtent(*r.frame, r.bmp, Na3DPoint(0, 0, 0), 3);
    EXPECT_GE(cross, 2);
    EXPECT_LE(verticalExtent(*r.frame, r.bmp, Na3DPoint(-5, 0, 0), 3), 1);
}

TEST(ArrowDrawObject, DrawsNothingForACollapsedSegmentOrInTheSecondPass) {
    Na3DViewMaterial red(L"red");
    red.setBaseColor(kRed);
    // End points closer than the point tolerance count as one point.
    NaArrowDrawObject collapsed(Na3DSegment(Na3DPoint(1, 1, 0), Na3DPoint(1, 1 + 5e-8, 0)), 0,
                                &red);
    EXPECT_EQ(collapsed.getElementCount(), 1);
    EXPECT_EQ(arrowPixels(render(collapsed, 30).bmp), 0);

    NaArrowDrawObject arrow(Na3DSegment(Na3DPoint(-10, 0, 0), Na3DPoint(10, 0, 0)), 0, &red);
    SecondPassOnly second(arrow);
    EXPECT_EQ(arrowPixels(render(second, 30).bmp), 0);
    EXPECT_GT(arrowPixels(render(arrow, 30).bmp), 0);
}
