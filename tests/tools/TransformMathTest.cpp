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

// The one-call sum a figure asks for on every mouse move gives what one call per picked point
// gives, for every profile pair, with picked points of different moves (one of them zero).
TEST(Falloff, TheSumOverPickedPointsMatchesOneCallEach) {
    const Na3DPoint moves[3] = {{0, 0, 1}, {0, 0, 1}, {0.5, -1, 2}};
    const Na3DPoint origins[3] = {{0, 0, 0}, {3, 0, 0}, {-2, 4, 1}};
    const Na3DPoint zero[2] = {{0, 0, 0}, {1e-9, 0, 0}};
    for (int radial = 0; radial < 4; ++radial)
        for (int axial = 0; axial < 4; ++axial) {
            NaMoveCPointParam p(6, 4, radial, axial);
            for (double x = -8; x <= 8; x += 1.7)
                for (double z = -5; z <= 5; z += 2.3) {
                    const Na3DPoint q(x, 0.5 * x - 1, z);
                    Na3DPoint want(0, 0, 0), one, got;
                    for (int k = 0; k < 3; ++k) {
                        p.transferPoint(one, q, moves[k], origins[k]);
                        want += one;
                    }
                    p.transferPointSum(got, q, moves, origins, 3);
                    EXPECT_NEAR(got.x, want.x, 1e-12);
                    EXPECT_NEAR(got.y, want.y, 1e-12);
                    EXPECT_NEAR(got.z, want.z, 1e-12);
                    p.transferPointSum(got, q, zero, origins, 2);
                    EXPECT_EQ(got, Na3DPoint(0, 0, 0));
                }
        }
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

namespace {

Box boxOf(const std::vector<Na3DPoint>& points) {
    Box b;
    for (const Na3DPoint& p : points) b.add(p);
    return b;
}

::testing::AssertionResult samePoint(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-9) {
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(ArrangeOnLine, AxisLinesRunAcrossTheSelectionThroughItsMean) {
    const std::vector<Na3DPoint> p = {{-3, 1, 2}, {5, 3, 2}, {1, 2, 8}};
    Na3DPoint a, b;
    lineAlongAxis(0, boxOf(p), Na3DPoint(1, 2, 4), a, b);
    EXPECT_EQ(a, Na3DPoint(-3, 2, 4));
    EXPECT_EQ(b, Na3DPoint(5, 2, 4));
    lineAlongAxis(2, boxOf(p), Na3DPoint(1, 2, 4), a, b);
    EXPECT_EQ(a, Na3DPoint(1, 2, 2));
    EXPECT_EQ(b, Na3DPoint(1, 2, 8));
    enlargedSegment(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0), a, b);
    EXPECT_TRUE(samePoint(a, Na3DPoint(-1, 0, 0)));
    EXPECT_TRUE(samePoint(b, Na3DPoint(11, 0, 0)));
}

// The fit finds a plane the points lie on exactly, and the triangle it offers lies in that plane
// with its centroid on the points' mean.
TEST(ArrangeOnPlane, FitFindsThePlaneOfThePoints) {
    struct Case {
        const char* name;
        std::vector<Na3DPoint> points;
        Na3DPoint normal;  // of the plane the points lie on
    };
    const Case cases[] = {
        {"z = 2x + 1", {{0, 0, 1}, {1, 0, 3}, {0, 2, 1}, {2, 5, 5}, {-1, 1, -1}}, {2, 0, -1}},
        {"x = 4 (only x on y, z exists)", {{4, 0, 0}, {4, 1, 0}, {4, 0, 3}, {4, 2, 2}}, {1, 0, 0}},
        {"y = z - x", {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {3, -1, 2}}, {1, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Na3DPoint t[3];
        ASSERT_TRUE(fitPlane(c.points, boxOf(c.points), t));
        Na3DPoint mean(0, 0, 0);
        for (const Na3DPoint& p : c.points) mean += p;
        mean = mean * (1.0 / static_cast<double>(c.points.size()));
        const Na3DPoint n = c.normal * (1.0 / c.normal.length());
        for (const Na3DPoint& q : t) EXPECT_NEAR(dotProduct(q - mean, n), 0, 1e-9);
        EXPECT_TRUE(samePoint((t[0] + t[1] + t[2]) * (1.0 / 3.0), mean));
        // A right angle at the first corner, both legs 4 x the reach of the box beyond the mean.
        const Box b = boxOf(c.points);
        const double s = 4 * std::max({b.max[0] - mean.x, b.max[1] - mean.y, b.max[2] - mean.z});
        EXPECT_NEAR(dotProduct(t[1] - t[0], t[2] - t[0]), 0, 1e-9);
        EXPECT_NEAR((t[1] - t[0]).length(), s, 1e-9);
        EXPECT_NEAR((t[2] - t[0]).length(), s, 1e-9);
        // Projecting the points on it moves none of them.
        std::vector<Na3DPoint> offsets;
        ASSERT_TRUE(offsetsOntoPlane(c.points, t[0], t[1], t[2], offsets));
        for (const Na3DPoint& o : offsets) EXPECT_LT(o.length(), 1e-9);
    }
    // Points on one line, or one point: no plane, the outputs untouched.
    Na3DPoint t[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    const std::vector<Na3DPoint> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(fitPlane(line, boxOf(line), t));
    EXPECT_FALSE(fitPlane({{1, 2, 3}}, boxOf({{1, 2, 3}}), t));
    EXPECT_EQ(t[0], Na3DPoint(9, 9, 9));
}

TEST(ArrangeOnPlane, AxisPlanesAndProjection) {
    // "平均" in row Z for z = 1, 2 and 6: the plane z = 3 about the middle of the x and y ranges.
    const std::vector<Na3DPoint> p = {{0, 0, 1}, {4, 2, 2}, {2, 10, 6}};
    const Box b = boxOf(p);
    Na3DPoint t[3];
    planeAcrossAxis(2, 3, b, t);
    // Middles (2, 5, 3.5), largest half range 5.
    EXPECT_EQ(t[0], Na3DPoint(-3, 0, 3));
    EXPECT_EQ(t[1], Na3DPoint(7, 0, 3));
    EXPECT_EQ(t[2], Na3DPoint(-3, 10, 3));
    // "最大" in row X: the first and third points differ only in z, the first and second only
    // in y.
    planeAcrossAxis(0, b.max[0], b, t);
    EXPECT_EQ(t[0].x, 4);
    EXPECT_EQ(t[0].x, t[1].x);
    EXPECT_EQ(t[0].z, t[1].z);
    EXPECT_NE(t[0].y, t[1].y);
    EXPECT_EQ(t[0].y, t[2].y);
    EXPECT_NE(t[0].z, t[2].z);
    // Projection onto z = 3, and the refusal of three points on a line.
    std::vector<Na3DPoint> offsets;
    ASSERT_TRUE(
        offsetsOntoPlane(p, Na3DPoint(0, 0, 3), Na3DPoint(1, 0, 3), Na3DPoint(0, 1, 3), offsets));
    EXPECT_EQ(offsets[0], Na3DPoint(0, 0, 2));
    EXPECT_EQ(offsets[2], Na3DPoint(0, 0, -3));
    offsets = {Na3DPoint(7, 7, 7)};
    EXPECT_FALSE(
        offsetsOntoPlane(p, Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 1), Na3DPoint(2, 2, 2), offsets));
    EXPECT_EQ(offsets.size(), 1u);
    const Na3DPoint in[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    enlargedTriangle(in, t);
    EXPECT_TRUE(samePoint(t[1], Na3DPoint(3.4, -0.2, 0)));
}

TEST(ScaleControlPoints, DragFactorsOffsetsAndTheCommonFactor) {
    const Box box = boxOf({{0, 0, 0}, {4, 2, 0}});  // flat in z
    // A drag over half the extent adds 1; the flat axis keeps its start factor.
    auto f = scaleDragFactors({1, 1, 1}, Na3DPoint(2, -0.5, 7), box, false);
    EXPECT_EQ(f, (std::array<double, 3>{2, 0.5, 1}));
    // One ratio: the factor farthest from the start factor of X (here Y's 0.5 vs X's 1.5).
    f = scaleDragFactors({1, 1, 1}, Na3DPoint(1, -1, 0), box, true);
    EXPECT_EQ(f, (std::array<double, 3>{0, 0, 0}));
    f = scaleDragFactors({1, 1, 1}, Na3DPoint(1, 0.5, 0), box, true);
    EXPECT_EQ(f, (std::array<double, 3>{1.5, 1.5, 1.5}));
    // The check box takes the factor strictly farthest from 1, X first, then Y, else Z.
    EXPECT_EQ(farthestFromOne({3, 0.5, 1}), 3);
    EXPECT_EQ(farthestFromOne({2, 0, 1}), 0);
    EXPECT_EQ(farthestFromOne({2, 2, 2}), 2);
    EXPECT_EQ(scaleOffset(Na3DPoint(3, 1, 5), Na3DPoint(1, 1, 1), {2, 3, 0.5}),
              Na3DPoint(2, 0, -2));
}

TEST(ControlPointPanel, ApplyRepeatsItsStepInBothDisplays) {
    ControlPointTyping t;
    t.show(Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 1));
    // The move display: X = 5 applied thrice moves the selection to 5, 10 and 15.
    for (double want : {5.0, 10.0, 15.0}) {
        const Na3DPoint shown =
            t.apply(t.move == Na3DPoint(0, 0, 0) ? Na3DPoint(5, 0, 0) : t.shown(false), false);
        EXPECT_EQ(shown, Na3DPoint(want, 0, 0));
        EXPECT_EQ(t.move, Na3DPoint(want, 0, 0));
        EXPECT_EQ(t.position, Na3DPoint(1 + want, 1, 1));
    }
    // "0" puts the selection back.
    EXPECT_EQ(t.reset(true), Na3DPoint(1, 1, 1));
    EXPECT_FALSE(t.hasMove());
    // The coordinate display: the first point goes to the typed place, the others follow by the
    // same move; a repeat steps on by that step, not to twice the coordinates.
    t.show(Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 1));
    EXPECT_EQ(t.apply(Na3DPoint(4, 1, 1), true), Na3DPoint(4, 1, 1));
    EXPECT_EQ(t.move, Na3DPoint(3, 0, 0));
    EXPECT_EQ(t.apply(t.shown(true), true), Na3DPoint(7, 1, 1));
    EXPECT_EQ(t.move, Na3DPoint(6, 0, 0));
    // After a drag the repeat moves on by the dragged move.
    t.show(Na3DPoint(0, 2, 0), Na3DPoint(0, 2, 0));
    EXPECT_EQ(t.apply(t.shown(false), false), Na3DPoint(0, 4, 0));
    EXPECT_TRUE(t.hasMove());
}

TEST(FalloffSizing, TheDragGivesTheAxisLengthAndHalfTheHeightAsRadius) {
    double axis = -1, radius = -1;
    falloffSizeFromDrag(-100, 50, 400, 200, 80, 40, axis, radius);
    EXPECT_EQ(axis, 20);
    EXPECT_EQ(radius, 5);
    falloffSizeFromDrag(0, 0, 400, 200, 80, 40, axis, radius);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(radius, 0);
}

// The rotation that lays the surface at the base point face to face on the target surface: the
// base normal must end up as the opposite of the target normal.
TEST(TwoPointMove, NormalAlignmentTurnsTheBaseNormalOntoTheOppositeTarget) {
    struct Case {
        Na3DPoint base, target;
        bool picked;
        bool turns;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, -1}, true, false},  // already face to face
        {{0, 0, 1}, {1, 0, 0}, true, true},    // a quarter turn
        {{0, s, s}, {0, 0, 1}, true, true},
        {{0, 0, 1}, {0, 0, 1}, true, true},  // equal picked normals: half a turn
        {{1, 0, 0}, {1, 0, 0}, true, true},
        {{0, 0, 1}, {0, 0, 1}, false, false},  // typed points keep the default normals still
        {{0, 0, 0}, {0, 0, 1}, true, false},   // no normal to turn
    };
    for (const Case& c : cases) {
        const auto a = alignNormalsAngles(c.base, c.target, c.picked);
        const bool turns = a[0] != 0 || a[1] != 0 || a[2] != 0;
        EXPECT_EQ(turns, c.turns) << c.base.x << c.base.y << c.base.z << " " << c.target.z;
        if (!c.turns) continue;
        Na3DTMatrix r;
        setRotateXYZMatrix(r, a[0], a[1], a[2]);
        Na3DPoint n;
        r.transformPoint(n, c.base);
        EXPECT_NEAR(n.x, -c.target.x, 1e-9);
        EXPECT_NEAR(n.y, -c.target.y, 1e-9);
        EXPECT_NEAR(n.z, -c.target.z, 1e-9);
    }
}

TEST(TwoPointMove, SecondPointMustDifferFromTheBaseAsShown) {
    const double base[3] = {1, 2, 3};
    const double same[3] = {1, 2, 3}, zero[3] = {0, 0, 0}, other[3] = {1, 2, 3.5};
    EXPECT_FALSE(twoPointsDiffer(base, same, 0));
    EXPECT_TRUE(twoPointsDiffer(base, zero, 0));
    EXPECT_FALSE(twoPointsDiffer(base, zero, 1));
    EXPECT_TRUE(twoPointsDiffer(base, same, 1));
    EXPECT_TRUE(twoPointsDiffer(base, other, 0));
}

// The axis and angle from centre and two arm points, and the turn they make: the first arm must
// land on the direction of the second.
TEST(ThreePointRotation, ArmsGiveTheAxisAndAngleThatTurnTheFirstArmOntoTheSecond) {
    struct Case {
        Na3DPoint p0, p1, p2;
        Na3DPoint axis;
        double degrees;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90},
        {{1, 1, 1}, {3, 1, 1}, {0, 1, 1 + std::sqrt(3.0)}, {0, -1, 0}, 120},
        {{0, 0, 5}, {0, 2, 5}, {0, 0, 2}, {-1, 0, 0}, 90},
        {{0, 0, 0}, {1, 0, 0}, {-3, 0, 0}, {0, 0, 0}, 0},  // straight arms: no plane
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0},   // an arm without length
    };
    for (const Case& c : cases) {
        Na3DPoint axis;
        double deg = -1;
        threePointRotation(c.p0, c.p1, c.p2, axis, deg);
        EXPECT_NEAR(deg, c.degrees, 1e-9);
        EXPECT_NEAR(axis.x, c.axis.x, 1e-12);
        EXPECT_NEAR(axis.y, c.axis.y, 1e-12);
        EXPECT_NEAR(axis.z, c.axis.z, 1e-12);
        if (c.degrees == 0) continue;
        Na3DTMatrix r;
        ASSERT_TRUE(setRotateAxisMatrix(r, deg * M_PI / 180, axis));
        Na3DPoint a = c.p1 - c.p0, b = c.p2 - c.p0, turned;
        r.transformPoint(turned, a);
        const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        const double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
        EXPECT_NEAR(turned.x / la, b.x / lb, 1e-9);
        EXPECT_NEAR(turned.y / la, b.y / lb, 1e-9);
        EXPECT_NEAR(turned.z / la, b.z / lb, 1e-9);
    }
}
