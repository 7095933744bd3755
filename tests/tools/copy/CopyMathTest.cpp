// The transforms of the copy tools as plain arithmetic: the known placements of the repeated
// copy (moves, the order of move and rotation, powers of the factors, odd copies mirrored), the
// copies along a segment and along chains (the L-shaped path, a closed square, degenerate steps)
// and the copy onto a vertex by its base and direction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "tools/copy/NaCopyMath.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace copy_math_test_file {

using namespace NaCopyMath;

namespace {

Na3DPoint at(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint out;
    m.transformPoint(out, p);
    return out;
}

// The image of a direction (no translation).
Na3DPoint turned(const Na3DTMatrix& m, const Na3DPoint& v) {
    return at(m, v) - at(m, Na3DPoint(0, 0, 0));
}

double det3(const Na3DTMatrix& m) {
    return m.get(0, 0) * (m.get(1, 1) * m.get(2, 2) - m.get(1, 2) * m.get(2, 1)) -
           m.get(0, 1) * (m.get(1, 0) * m.get(2, 2) - m.get(1, 2) * m.get(2, 0)) +
           m.get(0, 2) * (m.get(1, 0) * m.get(2, 1) - m.get(1, 1) * m.get(2, 0));
}

::testing::AssertionResult near(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-9) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace

TEST(CopyMath, RepeatedCopyKnownPlacements) {
    // Each case: values, the figures' centre, and where copy i takes two probe points.
    struct Case {
        const char* name;
        ReproduceValues v;
        Na3DPoint centre;
        std::vector<Na3DPoint> origin;  // image of (0, 0, 0) for copies 1..n
        std::vector<Na3DPoint> unitX;   // image of (1, 0, 0)
    };
    std::vector<Case> cases;
    {
        Case c{"move (10,0,0)", {}, {0, 0, 0}, {}, {}};
        c.v.move = Na3DPoint(10, 0, 0);
        c.origin = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
        c.unitX = {{11, 0, 0}, {21, 0, 0}, {31, 0, 0}};
        cases.push_back(c);
    }
    {
        Case c{"move first, then 90 degrees about Z", {}, {0, 0, 0}, {}, {}};
        c.v.move = Na3DPoint(10, 0, 0);
        c.v.angles = Na3DPoint(0, 0, 90);
        c.origin = {{0, 10, 0}, {-20, 0, 0}};
        c.unitX = {{0, 11, 0}, {-21, 0, 0}};
        cases.push_back(c);
    }
    {
        Case c{"rotation first, then the move", {}, {0, 0, 0}, {}, {}};
        c.v.moveFirst = false;
        c.v.move = Na3DPoint(10, 0, 0);
        c.v.angles = Na3DPoint(0, 0, 90);
        c.origin = {{10, 0, 0}, {20, 0, 0}};
        c.unitX = {{10, 1, 0}, {19, 0, 0}};
        cases.push_back(c);
    }
    {
        // The centre travels with the row: each copy spins in place about its own centre.
        Case c{"rotation centre moved", {}, {0, 0, 0}, {}, {}};
        c.v.move = Na3DPoint(10, 0, 0);
        c.v.angles = Na3DPoint(0, 0, 90);
        c.v.moveRotationCentre = true;
        c.origin = {{10, 0, 0}, {20, 0, 0}};
        c.unitX = {{10, 1, 0}, {19, 0, 0}};
        cases.push_back(c);
    }
    {
        // Carried round the centre, keeping the source's orientation.
        Case c{"positions only", {}, {1, 0, 0}, {}, {}};
        c.v.angles = Na3DPoint(0, 0, 90);
        c.v.positionsOnly = true;
        c.origin = {{-1, 1, 0}, {-2, 0, 0}};
        c.unitX = {{0, 1, 0}, {-1, 0, 0}};
        cases.push_back(c);
    }
    {
        Case c{"factors 2 about the centre", {}, {1, 1, 1}, {}, {}};
        for (float& f : c.v.scale) f = 2.0f;
        c.origin = {{-1, -1, -1}, {-3, -3, -3}, {-7, -7, -7}};
        c.unitX = {{1, -1, -1}, {1, -3, -3}, {1, -7, -7}};
        cases.push_back(c);
    }
    {
        // Mirror plane x = 0 through the origin: odd copies reflected, even ones in place.
        Case c{"mirror (1,0,0)", {}, {5, 0, 0}, {}, {}};
        c.v.mirrorDirection = Na3DPoint(1, 0, 0);
        c.origin = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        c.unitX = {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};
        cases.push_back(c);
    }
    {
        Case c{"same scale takes the X factor", {}, {0, 0, 0}, {}, {}};
        c.v.scale[0] = 1.5f;
        c.v.scale[1] = c.v.scale[2] = 3.0f;
        c.v.sameScale = true;
        c.origin = {{0, 0, 0}};
        c.unitX = {{1.5, 0, 0}};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t k = 0; k < c.origin.size(); ++k) {
            const int i = static_cast<int>(k) + 1;
            bool mirrored = true;
            const Na3DTMatrix w = reproduceTransform(c.v, c.centre, i, mirrored);
            EXPECT_TRUE(near(at(w, Na3DPoint(0, 0, 0)), c.origin[k], 1e-6)) << "copy " << i;
            EXPECT_TRUE(near(at(w, Na3DPoint(1, 0, 0)), c.unitX[k], 1e-6)) << "copy " << i;
            const bool reflects = det3(w) < 0;
            EXPECT_EQ(mirrored, reflects) << "copy " << i;
        }
    }
    // The same-scale case turns Y and Z by the X factor too.
    bool mirrored = false;
    const Na3DTMatrix w = reproduceTransform(cases.back().v, Na3DPoint(0, 0, 0), 1, mirrored);
    EXPECT_TRUE(near(at(w, Na3DPoint(0, 1, 1)), Na3DPoint(0, 1.5, 1.5), 1e-6));
}

TEST(CopyMath, MirrorDirectionTooShortForAPlaneMirrorsNothing) {
    ReproduceValues v;
    v.mirrorDirection = Na3DPoint(0, 0, 0);  // no normal, so no plane
    bool mirrored = true;
    const Na3DTMatrix w = reproduceTransform(v, Na3DPoint(0, 0, 0), 1, mirrored);
    EXPECT_FALSE(mirrored);
    EXPECT_TRUE(near(at(w, Na3DPoint(3, 4, 5)), Na3DPoint(3, 4, 5)));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(w.get(r, c)));
}

TEST(CopyMath, FactorPowersAreTakenInSinglePrecisionBySquaring) {
    // 1.1^5 by squaring in floats: 1.1 * (1.1^2)^2 with every step rounded.
    const float f = 1.1f;
    const float sq = f * f, sq4 = sq * sq;
    EXPECT_EQ(singlePrecisionPower(f, 5), f * sq4);
    EXPECT_EQ(singlePrecisionPower(2.0f, 3), 8.0f);
    EXPECT_EQ(singlePrecisionPower(0.5f, 0), 1.0f);
    // Not the double-precision power: the factors differ in their last bits.
    EXPECT_NE(static_cast<double>(singlePrecisionPower(1.1f, 7)), std::pow(1.1, 7));
}

TEST(CopyMath, CopiesAlongASegment) {
    const Na3DPoint a(0, 0, 0), b(10, 0, 0);
    const Na3DPoint sourceCentre(0, 5, 0);
    PathCopyValues v;
    v.count = 2;

    std::vector<Na3DTMatrix> w = segmentCopies(v, a, b, sourceCentre);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_TRUE(near(at(w[0], Na3DPoint(1, 2, 3)), Na3DPoint(6, 2, 3)));
    EXPECT_TRUE(near(at(w[1], Na3DPoint(1, 2, 3)), Na3DPoint(11, 2, 3)));

    // Matching the centre: n + 1 copies with their centres on the segment.
    v.matchCentre = true;
    w = segmentCopies(v, a, b, sourceCentre);
    ASSERT_EQ(w.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(near(at(w[i], sourceCentre), Na3DPoint(5.0 * i, 0, 0))) << i;

    // Growing scale about the start: 1.5 and 2.
    v.matchCentre = false;
    v.scale = 2.0f;
    w = segmentCopies(v, a, b, sourceCentre);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_TRUE(near(at(w[0], Na3DPoint(1, 1, 0)), Na3DPoint(6.5, 1.5, 0)));
    EXPECT_TRUE(near(at(w[1], Na3DPoint(1, 1, 0)), Na3DPoint(12, 2, 0)));

    // Twist about the segment's line: 45 and 90 degrees.
    v.scale = 1.0f;
    v.twist = 90.0f;
    w = segmentCopies(v, a, b, sourceCentre);
    EXPECT_TRUE(near(at(w[0], Na3DPoint(0, 1, 0)),
                     Na3DPoint(5, std::cos(45 * kDegree), std::sin(45 * kDegree))));
    EXPECT_TRUE(near(at(w[1], Na3DPoint(0, 1, 0)),
                     Na3DPoint(10, std::cos(90 * kDegree), std::sin(90 * kDegree))));

    // A scale that comes to nothing leaves that copy out.
    v = PathCopyValues{};
    v.count = 2;
    v.matchCentre = true;
    v.scale = 0.0f;
    w = segmentCopies(v, a, b, sourceCentre);
    ASSERT_EQ(w.size(), 2u) << "t = 1 has s = 0";
    EXPECT_TRUE(near(at(w[0], sourceCentre), Na3DPoint(0, 0, 0)));
}

TEST(CopyMath, LShapedPathPlacesCopiesByArcLength) {
    const std::vector<Na3DPoint> starts = {{0, 0, 0}, {10, 0, 0}};
    const std::vector<Na3DPoint> ends = {{10, 0, 0}, {10, 10, 0}};
    const Na3DPoint centre(0.5, 0.5, 0.5);
    const std::vector<Na3DPoint> P = chainVertices(starts, ends, false, centre);
    ASSERT_EQ(P.size(), 3u);
    PathCopyValues v;
    v.count = 4;
    const std::vector<Na3DTMatrix> w = chainCopies(v, P, centre);
    ASSERT_EQ(w.size(), 4u);
    // Arc lengths 5, 10, 15, 20; on the second leg (a copy on the corner included) turned by 90
    // degrees about Z.
    const Na3DPoint expected[4] = {{5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(near(at(w[i], Na3DPoint(0, 0, 0)), expected[i])) << i;
        const Na3DPoint x = turned(w[i], Na3DPoint(1, 0, 0));
        EXPECT_TRUE(near(x, i == 0 ? Na3DPoint(1, 0, 0) : Na3DPoint(0, 1, 0))) << i;
    }
}

TEST(CopyMath, ClosedSquareStartsAtTheVertexNearestTheSources) {
    // Square (0,0) (10,0) (10,10) (0,10), sources near (10, 10).
    const std::vector<Na3DPoint> starts = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const std::vector<Na3DPoint> ends = {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const Na3DPoint centre(11, 11, 0);
    const std::vector<Na3DPoint> P = chainVertices(starts, ends, true, centre);
    ASSERT_EQ(P.size(), 5u);
    EXPECT_TRUE(near(P.front(), Na3DPoint(10, 10, 0)));
    EXPECT_TRUE(near(P.back(), Na3DPoint(10, 10, 0)));
    PathCopyValues v;
    v.count = 4;
    v.matchCentre = true;
    const std::vector<Na3DTMatrix> w = chainCopies(v, P, centre);
    ASSERT_EQ(w.size(), 5u);
    // First and last both on the start vertex: the first along the first side (-X), the last
    // along the last side (-Y), relative to the first side's direction.
    EXPECT_TRUE(near(at(w.front(), centre), Na3DPoint(10, 10, 0)));
    EXPECT_TRUE(near(at(w.back(), centre), Na3DPoint(10, 10, 0)));
    EXPECT_TRUE(near(turned(w.front(), Na3DPoint(1, 0, 0)), Na3DPoint(1, 0, 0)));
    EXPECT_TRUE(near(turned(w.back(), Na3DPoint(-1, 0, 0)), Na3DPoint(0, 1, 0)));
}

TEST(CopyMath, DegenerateStepsGiveNoUndefinedCopies) {
    // A last step shorter than NaEpsilon is merged away: the copy at the end is finite and lies on
    // the end of the chain.
    const std::vector<Na3DPoint> starts = {{0, 0, 0}, {10, 0, 0}};
    const std::vector<Na3DPoint> ends = {{10, 0, 0}, {10, 1e-6, 0}};
    const std::vector<Na3DPoint> P = chainVertices(starts, ends, false, Na3DPoint(0, 0, 0));
    ASSERT_EQ(P.size(), 2u);
    PathCopyValues v;
    v.count = 3;
    const std::vector<Na3DTMatrix> w = chainCopies(v, P, Na3DPoint(0, 0, 0));
    ASSERT_EQ(w.size(), 3u);
    for (const Na3DTMatrix& m : w)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) ASSERT_TRUE(std::isfinite(m.get(r, c)));
    EXPECT_TRUE(near(at(w[2], Na3DPoint(0, 0, 0)), Na3DPoint(10, 0, 0)));

    // A chain of no length has no copies at all.
    const std::vector<Na3DPoint> dot =
        chainVertices({{1, 1, 1}}, {{1, 1, 1}}, false, Na3DPoint(0, 0, 0));
    EXPECT_TRUE(chainCopies(v, dot, Na3DPoint(0, 0, 0)).empty());
    // No count, no copies (t = i / n is undefined).
    v.count = 0;
    EXPECT_TRUE(chainCopies(v, P, Na3DPoint(0, 0, 0)).empty());
    EXPECT_TRUE(segmentCopies(v, Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint()).empty());
}

TEST(CopyMath, VertexCopyStandsOnTheVertexByItsBase) {
    // A unit cube standing on z = 0 about the origin.
    const double box[6] = {0.5, 0.5, 1, -0.5, -0.5, 0};
    const Na3DPoint v(10, 0, 0);
    struct Case {
        int base;
        Na3DPoint direction;
        Na3DPoint bottomCentre;  // where (0, 0, 0) lands
        Na3DPoint zAxis;         // where the cube's Z axis points
    };
    const Case cases[] = {
        {0, {0, 0, 1}, {10, 0, 0}, {0, 0, 1}},
        {2, {0, 0, 1}, {10, 0, -1}, {0, 0, 1}},
        {1, {0, 0, 1}, {10, 0, -0.5}, {0, 0, 1}},
        {0, {1, 0, 0}, {10, 0, 0}, {1, 0, 0}},
        {0, {0, 0, -1}, {10, 0, 0}, {0, 0, -1}},
        {0, {0, 0, 0}, {10, 0, 0}, {0, 0, 1}},  // no direction: unturned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const Na3DTMatrix w =
            vertexCopy(vertexBaseTransform(vertexReferencePoint(box, c.base), c.direction), v);
        EXPECT_TRUE(near(at(w, Na3DPoint(0, 0, 0)), c.bottomCentre));
        EXPECT_TRUE(near(turned(w, Na3DPoint(0, 0, 1)), c.zAxis));
    }
}

}  // namespace copy_math_test_file
