// The arithmetic of the transform and measure tools, checked against known answers.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Na3DTMatrix.h"
#include "tools/transform/NaMoveCPointParam.h"
#include "tools/transform/NaTransformMath.h"

using namespace NaTransformMath;

TEST(Falloff, ProfilesAtHalfRadiusAndBeyondTheAxisEnd) {
    struct Case {
        int profile;
        double atHalfRadius;
    };
    // Combo order: spline, quadratic, linear, constant.
    const Case cases[] = {{0, 0.5}, {1, 0.25}, {2, 0.5}, {3, 1.0}};
    const Na3DPoint move(0, 0, 1), origin(0, 0, 0);
    for (const Case& c : cases) {
        NaMoveCPointParam p(10, 10, c.profile, c.profile);
        Na3DPoint out;
        p.transferPoint(out, Na3DPoint(5, 0, 0), move, origin);
        EXPECT_NEAR(out.z, c.atHalfRadius, 1e-12) << c.profile;
        EXPECT_NEAR(out.x, 0, 1e-12);
        p.transferPoint(out, Na3DPoint(0, 0, 11), move, origin);
        EXPECT_EQ(out.z, 0) << c.profile;
        p.transferPoint(out, Na3DPoint(10.5, 0, 0), move, origin);
        EXPECT_EQ(out.z, 0) << "outside the cylinder, profile " << c.profile;
        // The picked point itself takes the whole move.
        p.transferPoint(out, origin, move, origin);
        EXPECT_NEAR(out.z, 1, 1e-12) << c.profile;
    }
}

TEST(Falloff, DegenerateCylindersAndZeroMoves) {
    Na3DPoint out(9, 9, 9);
    // A zero radius with the spline profile: the picked point keeps its move, no NaN.
    NaMoveCPointParam spline(0, 10, 0, 3);
    spline.transferPoint(out, Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 0));
    EXPECT_EQ(out.z, 1);
    // Quadratic and linear profiles need a radius of at least NaEpsilon: even the picked point
    // stays.
    for (int profile : {1, 2}) {
        NaMoveCPointParam p(1e-6, 10, profile, 3);
        p.transferPoint(out, Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 0));
        EXPECT_EQ(out.z, 0) << profile;
    }
    NaMoveCPointParam p(10, 10, 0, 0);
    p.transferPoint(out, Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 0));
    EXPECT_EQ(out, Na3DPoint(0, 0, 0));
}

TEST(Rotation, AnglesWrapIntoHalfTurns) {
    const double cases[][2] = {{0, 0},
                               {M_PI / 2, M_PI / 2},
                               {3 * M_PI / 2, -M_PI / 2},
                               {-3 * M_PI / 2, M_PI / 2},
                               {5 * M_PI, M_PI}};
    for (const auto& c : cases) EXPECT_NEAR(std::abs(wrapAngle(c[0])), std::abs(c[1]), 1e-12);
    EXPECT_NEAR(wrapAngle(3 * M_PI / 2), -M_PI / 2, 1e-12);
}

TEST(Rotation, DragContinuesFromTheRotationInPlace) {
    // A drag of 30 degrees about X after (0.2, -0.4, 1.1): the composed angles reproduce D * S.
    const double start[3] = {0.2, -0.4, 1.1};
    const double drag[3] = {30, 0, 0};
    double out[3];
    composeDragRotation(out, drag, start);
    Na3DTMatrix d, s, r;
    setRotateXYZMatrix(d, M_PI / 6, 0, 0);
    setRotateXYZMatrix(s, start[0], start[1], start[2]);
    setRotateXYZMatrix(r, out[0], out[1], out[2]);
    const Na3DTMatrix c = d * s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.get(i, j), c.get(i, j), 1e-9);
    // Two quarter turns about Z give a half turn, inside -pi..pi.
    const double quarter[3] = {0, 0, M_PI / 2};
    const double drag90[3] = {0, 0, 90};
    composeDragRotation(out, drag90, quarter);
    EXPECT_NEAR(std::abs(out[2]) + std::abs(out[0]) + std::abs(out[1]), M_PI, 1e-9);
    for (double a : out) EXPECT_LE(std::abs(a), M_PI + 1e-12);
}

TEST(Centres, MeanOfBoxCentresDiffersFromTheUnionBoxCentre) {
    Box a, b;
    a.add(Na3DPoint(0, 0, 0));
    a.add(Na3DPoint(2, 2, 2));
    b.add(Na3DPoint(10, 0, 0));
    b.add(Na3DPoint(20, 2, 2));
    // The move/rotate tool turns about (1 + 15) / 2 = 8; the scale tool scales about 10.
    EXPECT_EQ(meanOfBoxCentres({a, b}), Na3DPoint(8, 1, 1));
    EXPECT_EQ(unionBoxCentre({a, b}), Na3DPoint(10, 1, 1));
    EXPECT_EQ(meanOfBoxCentres({}), Na3DPoint(0, 0, 0));
}

TEST(ApplyRepeat, MoveRepeatsItsStepAndTypedValuesRestart) {
    MoveApplyRepeat r;
    const std::array<double, 6> typed{5, 0, 0, 0, 0, 0};
    EXPECT_EQ(r.next(typed)[0], 5);
    EXPECT_EQ(r.next(r.last)[0], 10);
    EXPECT_EQ(r.next(r.last)[0], 15);
    // A typed value different from the last applied one starts a new step.
    EXPECT_EQ(r.next({1, 0, 0, 0, 0, 0})[0], 1);
    EXPECT_EQ(r.next(r.last)[0], 2);
}

TEST(ApplyRepeat, ScaleAddsTheStepMinusOneAndKeepsAwayFromZero) {
    struct Case {
        double typed;
        double expected[3];
    };
    const Case cases[] = {{2, {2, 3, 4}}, {0.5, {0.5, 0, -0.5}}};
    for (const Case& c : cases) {
        ScaleApplyRepeat r;
        EXPECT_EQ(r.next({c.typed, c.typed, c.typed})[0], c.expected[0]);
        EXPECT_NEAR(r.next(r.last)[0], c.expected[1], 1e-12);
        EXPECT_NEAR(r.next(r.last)[0], c.expected[2], 1e-12);
    }
    EXPECT_EQ(clampScaleFactor(0), 5e-05);
    EXPECT_EQ(clampScaleFactor(-1e-9), -5e-05);
    EXPECT_EQ(clampScaleFactor(-2), -2);
    EXPECT_EQ(clampScaleFactor(std::nan("")), 1);
}

TEST(Measure, LengthsAndClipboardLines) {
    const Lengths l = measureLengths(Na3DPoint(0, 0, 0), Na3DPoint(3, 4, 12));
    EXPECT_EQ(l.length, 13);
    EXPECT_EQ(l.plane[0], 5);
    EXPECT_DOUBLE_EQ(l.plane[2], std::sqrt(153.0));
    EXPECT_DOUBLE_EQ(l.plane[1], std::sqrt(160.0));
    EXPECT_EQ(l.dz, 12);
    EXPECT_EQ(measureLengths(Na3DPoint(1, 1, 1), Na3DPoint(1, 1, 1 + 1e-9)).dz, 0);
    EXPECT_EQ(positionClipboardText(L"P1", Na3DPoint(1, 2.5, -3)), L"P1,1,2.5,-3");
    EXPECT_EQ(lengthClipboardText(L"長さ1", Na3DPoint(0, 0, 0), Na3DPoint(3, 4, 12), 13),
              L"長さ1,0,0,0,3,4,12,13");
}

TEST(Measure, AnglesAtTheFirstPoint) {
    struct Case {
        Na3DPoint a, b;
        double degrees;
    };
    const Case cases[] = {{{1, 0, 0}, {0, 1, 0}, 90},
                          {{0, 0, 0}, {0, 1, 0}, 0},  // second point on the vertex
                          {{1, 0, 0}, {-1, 0, 0}, 180},
                          {{2, 0, 0}, {3, 0, 0}, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(angleAt(Na3DPoint(0, 0, 0), c.a, c.b) * 180 / M_PI, c.degrees, 1e-9);
    EXPECT_EQ(angleClipboardText(L"A1", 90, M_PI / 2), L"A1,90,1.570796327");
}

TEST(ArrangeOnLine, FitGivesTheOuterFeetAndPointsMoveOntoTheLine) {
    Na3DPoint first(9, 9, 9), second(9, 9, 9);
    ASSERT_TRUE(fitLine({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, first, second));
    for (auto [got, want] : {std::pair{first, Na3DPoint(2, 2, 0)}, {second, Na3DPoint(0, 0, 0)}}) {
        EXPECT_NEAR(got.x, want.x, 1e-9);
        EXPECT_NEAR(got.y, want.y, 1e-9);
        EXPECT_NEAR(got.z, want.z, 1e-9);
    }
    // One point, or one position repeated: no line, nothing changes.
    first = Na3DPoint(9, 9, 9);
    EXPECT_FALSE(fitLine({{1, 1, 1}, {1, 1, 1}}, first, second));
    EXPECT_EQ(first, Na3DPoint(9, 9, 9));
    // Off-line points move to their feet; a degenerate line moves nothing.
    const auto offsets = offsetsOntoLine({{1, 1, 0}, {3, -2, 5}}, {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(offsets[0], Na3DPoint(0, -1, 0));
    EXPECT_EQ(offsets[1], Na3DPoint(0, 2, -5));
    EXPECT_EQ(offsetsOntoLine({{1, 1, 0}}, {2, 2, 2}, {2, 2, 2})[0], Na3DPoint(0, 0, 0));
}
