#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "FigureEditTestUtil.h"
#include "common/NaScaleFixtures.h"
#include "foundation/NaDirection.h"
#include "nurbs/NaControlPointFollow.h"

using namespace NaControlPointFollow;

namespace {

// Nine control points of an open cubic with a triple knot, interpolated at 0, 4 and 8; points 3,
// 4 and 5 lie in line so that the curve is smooth through 4.
std::vector<Na3DPoint> positions() {
    return {Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 0), Na3DPoint(2, 0, 0),
            Na3DPoint(3, 1, 0), Na3DPoint(4, 2, 0), Na3DPoint(5, 3, 0),
            Na3DPoint(6, 1, 0), Na3DPoint(7, 0, 0), Na3DPoint(8, 1, 0)};
}
const std::vector<unsigned char> kFlags = {1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

TEST(ControlPointFollow, CornerPointCarriesBothNeighbours) {
    std::vector<Na3DPoint> moves = {Na3DPoint(0, 0, 2)};
    std::vector<int> idx = {4};
    extendCurveMoves(moves, idx, positions(), kFlags, false);
    EXPECT_EQ(idx, (std::vector<int>{3, 4, 5}));
    for (const Na3DPoint& m : moves) EXPECT_EQ(m, Na3DPoint(0, 0, 2));
}

TEST(ControlPointFollow, HandleTurnsTheOppositeNeighbourAboutTheCorner) {
    const std::vector<Na3DPoint> P = positions();
    std::vector<Na3DPoint> moves = {Na3DPoint(-1, 1, 0)};  // 5 goes to (4, 4, 0)
    std::vector<int> idx = {5};
    extendCurveMoves(moves, idx, P, kFlags, false);
    ASSERT_EQ(idx, (std::vector<int>{3, 5}));
    // 3 stays in line with 4 and the moved 5, at its own distance from 4.
    const Na3DPoint p3 = P[3] + moves[0];
    const Na3DPoint p5 = P[5] + moves[1];
    const Na3DPoint a = (p3 - P[4]).normalized(), b = (p5 - P[4]).normalized();
    EXPECT_NEAR(dotProduct(a, b), -1.0, 1e-12);
    EXPECT_NEAR((p3 - P[4]).length(), (P[3] - P[4]).length(), 1e-12);
}

TEST(ControlPointFollow, HandleTurnsAlikeAtEverySizeAndPlace) {
    // The curve and move above at every size a user draws at, near the origin and far from it:
    // the handle 3 turns with the moved 5 about the corner 4 alike.
    for (double s : na_scale::kModelScales) {
        for (double place : {0.0, 5e6}) {
            SCOPED_TRACE(std::to_string(s) + " at " + std::to_string(place));
            std::vector<Na3DPoint> P = positions();
            for (Na3DPoint& p : P) p = p * s + Na3DPoint(place, place, 0);
            std::vector<Na3DPoint> moves = {Na3DPoint(-1, 1, 0) * s};  // 5 goes to (4, 4, 0)
            std::vector<int> idx = {5};
            extendCurveMoves(moves, idx, P, kFlags, false);
            ASSERT_EQ(idx, (std::vector<int>{3, 5}));
            // 3 stays in line with 4 and the moved 5, at its own distance from 4.
            const Na3DPoint p3 = P[3] + moves[0];
            const Na3DPoint p5 = P[5] + moves[1];
            const Na3DPoint a = naUnitDirection(p3 - P[4]), b = naUnitDirection(p5 - P[4]);
            // What the coordinates resolve, beside the curve's size.
            const double rounding = 1e-12 + 1e-14 * place / s;
            EXPECT_NEAR(dotProduct(a, b), -1.0, rounding);
            EXPECT_NEAR((p3 - P[4]).length() / s, std::sqrt(2.0), rounding);
        }
    }
}

TEST(ControlPointFollow, MovesThatNeedNoTurnAddNothing) {
    // Straight away from the corner: no rotation, so nothing is added for 3.
    std::vector<Na3DPoint> moves = {Na3DPoint(1, 1, 0)};
    std::vector<int> idx = {5};
    extendCurveMoves(moves, idx, positions(), kFlags, false);
    EXPECT_EQ(idx, (std::vector<int>{5}));
    // A point away from every corner moves alone.
    moves = {Na3DPoint(0, 0, 1)};
    idx = {2};
    extendCurveMoves(moves, idx, positions(), kFlags, false);
    EXPECT_EQ(idx, (std::vector<int>{2}));
}

TEST(ControlPointFollow, TurnStaysDefinedForNearlyParallelHandles) {
    // Directions a few ulps apart: their unit dot product may round past 1, which would make the
    // angle undefined without the limit.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(-1e4, 1e4);
    std::uniform_real_distribution<double> tiny(-1e-10, 1e-10);
    int turned = 0;
    for (int i = 0; i < 20000; ++i) {
        const Na3DPoint corner(any(random), any(random), any(random));
        const Na3DPoint far(any(random), any(random), any(random));
        const Na3DPoint dir = far - corner;
        const Na3DPoint farMove =
            dir * tiny(random) +
            Na3DPoint(dir.y * tiny(random), dir.z * tiny(random), dir.x * tiny(random));
        const Na3DPoint follower = corner - dir;
        Na3DPoint m;
        if (!turnAboutCorner(m, corner, far, farMove, follower)) continue;
        ++turned;
        ASSERT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z)) << i;
    }
    EXPECT_GT(turned, 10000);
}

TEST(ControlPointFollow, SurfaceCornerRowsFollowAndTheDiagonalCompletesTheParallelogram) {
    // A 5 x 5 net with columns and rows 0, 2 and 4 interpolated (degree-2 patches creased in
    // the middle): moving the corner point (2, 2) carries its row and column neighbours, and a
    // diagonal point keeps the tangent plane.
    const int n = 5;
    std::vector<Na3DPoint> P;
    for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u) P.push_back(Na3DPoint(u, v, 0));
    const std::vector<unsigned char> flags = {1, 0, 1, 0, 1};
    SurfaceNet net;
    net.positions = &P;
    net.nu = net.nv = n;
    net.flagsU = net.flagsV = &flags;
    net.degreeU = net.degreeV = 2;
    std::vector<Na3DPoint> moves = {Na3DPoint(0, 0, 1)};
    std::vector<int> idx = {2 + 2 * n};
    extendSurfaceMoves(moves, idx, net);
    // Row neighbours (1, 2), (3, 2) and column neighbours (2, 1), (2, 3) follow.
    std::vector<int> want = {2 + 1 * n, 1 + 2 * n, 2 + 2 * n, 3 + 2 * n, 2 + 3 * n};
    EXPECT_EQ(idx, want);
    for (size_t k = 0; k < idx.size(); ++k) P[idx[k]] += moves[k];
    appendDiagonalMoves(moves, idx, P, net);
    // The diagonal (1, 1) completes the parallelogram of its moved neighbours (2, 1), (1, 2) and
    // the corner, so it rises with them; the diagonal moves come after the first pass's.
    ASSERT_GT(idx.size(), 5u);
    EXPECT_EQ(std::vector<int>(idx.begin(), idx.begin() + 5), want);
    EXPECT_NEAR(P[1 + 1 * n].z, 1.0, 1e-12);
    EXPECT_NEAR(P[0 + 0 * n].z, 0.0, 1e-12) << "corners of the net stay";

    // Degree-1 directions never adjust neighbours.
    net.degreeU = net.degreeV = 1;
    moves = {Na3DPoint(0, 0, 1)};
    idx = {2 + 2 * n};
    extendSurfaceMoves(moves, idx, net);
    EXPECT_EQ(idx, (std::vector<int>{2 + 2 * n}));
}
