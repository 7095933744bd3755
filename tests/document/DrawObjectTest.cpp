/*
 * Checks what the draw object base class builds on top of a subclass's two overrides, drawElement
 * and getBoundingBox. The box object returns a fixed box and logs the flags of each draw call, so
 * the tests can compare transformed boxes and the exact sequence of passes without a frame, which
 * is passed as null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DTMatrix.h"

namespace {

// A box-shaped object that logs the draw calls it receives.
class BoxObject : public NaOpenGLFrame_DrawObject {
public:
    // The box is given by its centre and half sizes, so centre 1 with half size 1 spans 0 to 2.
    BoxObject(double cx, double cy, double cz, double hx, double hy, double hz)
        : c{cx, cy, cz}, h{hx, hy, hz} {}
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame*) override {
        calls.emplace_back(index, wireframe, selected, secondPass);
        *cost = 1;
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        *maxX = c[0] + h[0];
        *maxY = c[1] + h[1];
        *maxZ = c[2] + h[2];
        *minX = c[0] - h[0];
        *minY = c[1] - h[1];
        *minZ = c[2] - h[2];
    }
    double c[3], h[3];
    std::vector<std::tuple<int, bool, bool, bool>> calls;
};

// Returns the six values in the order of the out parameters, the three maxima first and then the
// three minima.
std::vector<double> boxUnder(BoxObject& o, const Na3DTMatrix& m) {
    std::vector<double> b(6);
    o.getBoundingBoxUnderMatrix(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], m);
    return b;
}

// A tolerance is needed because the angle is a rounded quarter turn, whose cosine is not exactly
// zero.
void expectBox(const std::vector<double>& got, const std::vector<double>& want) {
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "component " << i;
}

}  // namespace

TEST(DrawObject, BoxUnderMatrixIsTheBoxAroundTheTransformedOwnBox) {
    BoxObject o(1, 2, 3, 1, 2, 3);
    Na3DTMatrix m;
    setIdentityMatrix(m);
    expectBox(boxUnder(o, m), {2, 4, 6, 0, 0, 0});

    // A quarter turn about X swaps the Y and Z extents; the centre (1, 2, 3) goes to (1, -3, 2).
    setRotateXYZMatrix(m, 3.14159265358979 / 2, 0, 0);
    // The own box spans 0 to 2, 0 to 4 and 0 to 6. The turn maps y to -z and z to y, so the new Y
    // runs from -6 to 0 and the new Z from 0 to 4.
    expectBox(boxUnder(o, m), {2, -3 + 3, 2 + 2, 0, -3 - 3, 2 - 2});

    // Uniform scale by 2 doubles every extent and moves the centre away from the origin.
    setScaleMatrix(m, 2, 2, 2);
    // The minima stay at 0 because the own box touches the origin.
    expectBox(boxUnder(o, m), {4, 8, 12, 0, 0, 0});
}

TEST(DrawObject, PickingDrawsOncePerWireframeElementAndTwiceOtherwise) {
    BoxObject o(0, 0, 0, 1, 1, 1);
    o.drawElementBothPasses(4, true, nullptr);
    ASSERT_EQ(o.calls.size(), 1u);
    EXPECT_EQ(o.calls[0], std::make_tuple(4, true, false, false));

    o.calls.clear();
    o.drawElementBothPasses(2, false, nullptr);
    ASSERT_EQ(o.calls.size(), 2u);
    EXPECT_EQ(o.calls[0], std::make_tuple(2, false, false, false));
    // The second call differs in the second-pass flag alone; wireframe needs just the first pass.
    EXPECT_EQ(o.calls[1], std::make_tuple(2, false, false, true));

    o.calls.clear();
    o.drawElementList({3, 1, 2}, false, true, true, nullptr);
    ASSERT_EQ(o.calls.size(), 3u);
    // The list is drawn in the order given, not sorted, with one call per element and the same
    // flags for each.
    EXPECT_EQ(std::get<0>(o.calls[0]), 3);
    EXPECT_EQ(std::get<0>(o.calls[2]), 2);
    EXPECT_EQ(o.calls[1], std::make_tuple(1, false, true, true));
}

TEST(DrawObject, DefaultsAndMode) {
    BoxObject o(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(o.getMode(), 0);
    o.setMode(7);
    EXPECT_EQ(o.getMode(), 7);
    EXPECT_FALSE(o.isSelected());
    EXPECT_EQ(o.getElementCount(), 1);
    o.drawElementForPick(0, false, nullptr);
    // The default pick drawing does nothing, so a subclass that does not override it gets no draw
    // call here.
    EXPECT_TRUE(o.calls.empty());
}
