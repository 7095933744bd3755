// The seven global deformations as maps of one point: known answers in the local frame, the
// identity at amount 0 in real frames, the profiles, the frames built from control points, the
// degenerate inputs that must leave points alone, and the moves that undo bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/NaConstants.h"
#include "tools/deform/NaDeformFunctions.h"
#include "tools/deform/NaExactMoves.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace deform_functions_test_file {

namespace D = NaGlobalDeform;

namespace {

using Map = void (*)(const NaDeformFrame&, const NaDeformParameters&, Na3DPoint&);

::testing::AssertionResult near(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-12) {
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// A frame whose local coordinates are world coordinates, with the given extents.
NaDeformFrame localFrame(double length, double minX, double maxX, double heightY) {
    NaDeformFrame f;
    f.length = length;
    f.minX = minX;
    f.maxX = maxX;
    f.heightY = heightY;
    return f;
}

Na3DPoint mapped(Map map, const NaDeformFrame& f, double amount, Na3DPoint p, double range = 1,
                 int profile = 0) {
    NaDeformParameters a;
    a.amount = amount;
    a.range = range;
    a.profile = profile;
    map(f, a, p);
    return p;
}

}  // namespace

TEST(DeformFunctions, KnownAnswersInTheLocalFrame) {
    const double H = 8, W = 5, h = 3, L = 4;
    const double s = std::sqrt(0.5);
    const double r = 2 * L / M_PI;
    struct Case {
        const char* what;
        Map map;
        NaDeformFrame frame;
        double amount;
        Na3DPoint in, out;
    };
    const Case cases[] = {
        {"twist end", D::twist, localFrame(H, 0, 0, 0), 90, {1, 0, H}, {0, 1, H}},
        {"twist middle", D::twist, localFrame(H, 0, 0, 0), 90, {1, 0, H / 2}, {s, s, H / 2}},
        {"twist bottom", D::twist, localFrame(H, 0, 0, 0), 90, {1, 0, 0}, {1, 0, 0}},
        {"taper end", D::taper, localFrame(H, 0, 0, 0), 0.5, {2, 0, H}, {1, 0, H}},
        {"wring middle", D::wring, localFrame(H, 0, 0, 0), 0.5, {1, 0, H / 2}, {0.5, 0, H / 2}},
        {"wring bottom", D::wring, localFrame(H, 0, 0, 0), 0.5, {1, 0, 0}, {1, 0, 0}},
        {"wring top", D::wring, localFrame(H, 0, 0, 0), 0.5, {1, 0, H}, {1, 0, H}},
        {"crush", D::crush, localFrame(H, 0, 0, 0), 0.5, {1, 2, 6}, {1, 2, 3}},
        {"pinch end", D::pinch, localFrame(0, 0, W, 0), 0.5, {W, 2, 0}, {W, 1, 0}},
        {"shear end", D::shear, localFrame(0, 0, W, h), 1, {W, 1, 2}, {W, 1 + h, 2}},
        {"shear start", D::shear, localFrame(0, 0, W, h), 1, {0, 1, 2}, {0, 1, 2}},
        {"bend range end", D::bend, localFrame(0, 0, L, 0), 90, {L, 0, 0}, {r, r, 0}},
        {"bend beyond", D::bend, localFrame(0, 0, L, 0), 90, {2 * L, 0, 0}, {r, r + L, 0}},
        {"bend start", D::bend, localFrame(0, 0, L, 0), 90, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(mapped(c.map, c.frame, c.amount, c.in), c.out, 1e-12)) << c.what;
}

TEST(DeformFunctions, AmountZeroIsTheIdentityInBuiltFrames) {
    // Control points of a tilted box, and frames built from them along skew directions.
    std::vector<Na3DPoint> pts;
    for (int i = 0; i < 27; ++i)
        pts.emplace_back(3 + (i % 3) * 1.7, -2 + (i / 3 % 3) * 2.3, 5 + (i / 9) * 4.1);
    NaDeformFrame axis, centred, rotated;
    ASSERT_TRUE(D::buildAxisFrame(axis, pts, Na3DPoint(0.3, -0.5, 1)));
    ASSERT_TRUE(D::buildCentredFrame(centred, pts, Na3DPoint(0.2, 1, 0.1), Na3DPoint(1, 0, 0.4)));
    ASSERT_TRUE(D::buildRotatedFrame(rotated, pts, Na3DPoint(0.2, 1, 0.1), Na3DPoint(1, 0, 0.4)));
    const struct {
        Map map;
        const NaDeformFrame* frame;
        int profiles;
    } maps[] = {{D::twist, &axis, 3},    {D::taper, &axis, 4},    {D::wring, &axis, 4},
                {D::crush, &axis, 3},    {D::bend, &centred, 1},  {D::pinch, &centred, 4},
                {D::shear, &rotated, 3}};
    for (const auto& m : maps)
        for (int profile = 0; profile < m.profiles; ++profile)
            for (double range : {1.0, 0.5, 0.0})
                for (const Na3DPoint& p : pts)
                    EXPECT_TRUE(near(mapped(m.map, *m.frame, 0, p, range, profile), p, 1e-12));
}

TEST(DeformFunctions, ProfilesRunFromZeroToOne) {
    const double spline = 1 - (std::cos(M_PI * 0.25) + 1) * 0.5;
    const double three[3] = {0.25, 0.0625, spline};
    const double four[4] = {0.25, 0.0625, 0.4375, spline};
    for (int p = 0; p < 3; ++p) {
        EXPECT_DOUBLE_EQ(D::profileOfThree(p, 0), 0) << p;
        EXPECT_DOUBLE_EQ(D::profileOfThree(p, 1), 1) << p;
        EXPECT_DOUBLE_EQ(D::profileOfThree(p, 0.25), three[p]) << p;
    }
    for (int p = 0; p < 4; ++p) {
        EXPECT_DOUBLE_EQ(D::profileOfFour(p, 0), 0) << p;
        EXPECT_DOUBLE_EQ(D::profileOfFour(p, 1), 1) << p;
        EXPECT_DOUBLE_EQ(D::profileOfFour(p, 0.25), four[p]) << p;
    }
    // Every crush profile moves a point by -amount × Lr × g(t), and the part above the range
    // moves down by amount × Lr as a whole.
    const NaDeformFrame f = localFrame(10, 0, 0, 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_NEAR(mapped(D::crush, f, 0.5, {0, 0, 2.5}, 0.5, p).z,
                    2.5 - 0.5 * 5 * D::profileOfThree(p, 0.5), 1e-12);
        EXPECT_NEAR(mapped(D::crush, f, 0.5, {0, 0, 8}, 0.5, p).z, 8 - 2.5, 1e-12);
    }
}

TEST(DeformFunctions, FramesPlaceTheControlPoints) {
    const std::vector<Na3DPoint> pts = {{1, 2, 3}, {5, 2, 3}, {1, 6, 3}, {1, 2, 11}, {5, 6, 11}};
    NaDeformFrame f;
    // Along -X: local z runs from the largest x (0) to the smallest (length 4), x = y = 0 through
    // the middle of the cross-section.
    ASSERT_TRUE(D::buildAxisFrame(f, pts, Na3DPoint(-2, 0, 0)));
    EXPECT_NEAR(f.length, 4, 1e-12);
    Na3DPoint q;
    f.toLocal.transformPoint(q, Na3DPoint(5, 4, 7));
    EXPECT_TRUE(near(q, Na3DPoint(q.x, q.y, 0), 1e-12));
    EXPECT_NEAR(std::hypot(q.x, q.y), 0, 1e-12);
    f.toLocal.transformPoint(q, Na3DPoint(1, 4, 7));
    EXPECT_NEAR(q.z, 4, 1e-12);
    Na3DPoint back;
    f.toWorld.transformPoint(back, q);
    EXPECT_TRUE(near(back, Na3DPoint(1, 4, 7), 1e-12));

    // Centred: reference +Z, centre axis +X; local x from the lowest z, y and z about the middle.
    ASSERT_TRUE(D::buildCentredFrame(f, pts, Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 1)));
    EXPECT_NEAR(f.minX, 3, 1e-12);
    EXPECT_NEAR(f.maxX, 11, 1e-12);
    f.toLocal.transformPoint(q, Na3DPoint(3, 4, 3));
    EXPECT_TRUE(near(q, Na3DPoint(0, 0, 0), 1e-12));
    // Rotated: the same axes without the shift, with the extent across.
    ASSERT_TRUE(D::buildRotatedFrame(f, pts, Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 1)));
    EXPECT_NEAR(f.heightY, 4, 1e-12);
    f.toLocal.transformPoint(q, Na3DPoint(3, 4, 3));
    EXPECT_NEAR(q.x, 3, 1e-12);

    // Points in one plane across the axis: the length never falls below NaEpsilon.
    const std::vector<Na3DPoint> flat = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    ASSERT_TRUE(D::buildAxisFrame(f, flat, Na3DPoint(0, 0, 1)));
    EXPECT_EQ(f.length, NaEpsilon);
}

TEST(DeformFunctions, FramesRefuseWhatSpansNoFrame) {
    const std::vector<Na3DPoint> pts = {{0, 0, 0}, {1, 1, 1}};
    NaDeformFrame f;
    f.length = 7;
    EXPECT_FALSE(D::buildAxisFrame(f, pts, Na3DPoint(0, 0, 0)));
    EXPECT_FALSE(D::buildAxisFrame(f, {}, Na3DPoint(0, 0, 1)));
    EXPECT_FALSE(D::buildCentredFrame(f, pts, Na3DPoint(0, 0, 2), Na3DPoint(0, 0, -1)));
    EXPECT_FALSE(D::buildRotatedFrame(f, pts, Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 0)));
    EXPECT_EQ(f.length, 7) << "a refused frame is left as it was";
}

TEST(DeformFunctions, DegenerateInputsLeaveThePointAlone) {
    // Range 0 acts as NaEpsilon: everything above the start carries the full amount.
    const NaDeformFrame axis = localFrame(10, 0, 0, 0);
    EXPECT_TRUE(near(mapped(D::twist, axis, 90, {1, 0, 0.01}, 0), Na3DPoint(0, 1, 0.01)));
    EXPECT_TRUE(near(mapped(D::taper, axis, 1, {3, 4, 10}, 1), Na3DPoint(0, 0, 10)));
    // Shear of points that all lie at one x does nothing, whatever the amount.
    const NaDeformFrame thin = localFrame(0, 2, 2 + 1e-5, 4);
    EXPECT_TRUE(near(mapped(D::shear, thin, 3, {2, 1, 1}), Na3DPoint(2, 1, 1), 0));
    // A bend whose angle is below 5e-05 radians leaves a long object unchanged.
    const NaDeformFrame longBar = localFrame(0, 0, 10000, 0);
    const Na3DPoint far(9000, 0.5, 0);
    EXPECT_TRUE(near(mapped(D::bend, longBar, 0.002, far), far, 0));
    // Points at or behind the start of the bend are not moved.
    EXPECT_TRUE(near(mapped(D::bend, localFrame(0, 0, 4, 0), 90, {-1, 2, 3}), {-1, 2, 3}, 0));
    // A bend of 90 degrees turns the far end of the range to point along +y.
    const NaDeformFrame bar = localFrame(0, 0, 10, 0);
    const Na3DPoint a = mapped(D::bend, bar, 90, {10, 0, 0});
    const Na3DPoint b = mapped(D::bend, bar, 90, {12, 0, 0});
    EXPECT_TRUE(near(b - a, Na3DPoint(0, 2, 0), 1e-12));
}

TEST(ExactMoves, UndoReturnsBitForBitAndTargetsAreKept) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Na3DPoint> starts, targets;
    // Awkward pairs first: a near-zero coordinate moved far, sums that round, huge and tiny.
    starts.emplace_back(6.123233995736766e-17, 0.1, 1e15);
    targets.emplace_back(3.2, 0.30000000000000004, -7.5e14);
    starts.emplace_back(-1e-300, 12345.678, 0);
    targets.emplace_back(1e-3, -0.000123, 1e-20);
    for (int i = 0; i < 2000; ++i) {
        const double scale = std::pow(10.0, static_cast<int>(u(rng) * 8));
        starts.emplace_back(u(rng) * scale, u(rng) * scale, u(rng));
        targets.emplace_back(u(rng) * scale * 3, u(rng), u(rng) * 1e4);
    }
    std::vector<Na3DPoint> offsets, snaps;
    std::vector<size_t> snapAt;
    NaExactMoves::offsets(starts, targets, offsets, snaps, snapAt);
    ASSERT_EQ(offsets.size(), starts.size());
    EXPECT_FALSE(snaps.empty()) << "the awkward pairs need the grid";
    std::vector<Na3DPoint> moved = starts;
    for (size_t k = 0; k < snapAt.size(); ++k) moved[snapAt[k]] += snaps[k];
    for (size_t i = 0; i < moved.size(); ++i) moved[i] += offsets[i];
    std::vector<Na3DPoint> back = moved;
    for (size_t i = 0; i < back.size(); ++i) back[i] -= offsets[i];
    for (size_t k = snapAt.size(); k-- > 0;) back[snapAt[k]] -= snaps[k];
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(back[i].x, starts[i].x) << i;
        EXPECT_EQ(back[i].y, starts[i].y) << i;
        EXPECT_EQ(back[i].z, starts[i].z) << i;
        const double m[3] = {std::max(std::abs(starts[i].x), std::abs(targets[i].x)),
                             std::max(std::abs(starts[i].y), std::abs(targets[i].y)),
                             std::max(std::abs(starts[i].z), std::abs(targets[i].z))};
        EXPECT_LE(std::abs(moved[i].x - targets[i].x), 5e-16 * m[0]) << i;
        EXPECT_LE(std::abs(moved[i].y - targets[i].y), 5e-16 * m[1]) << i;
        EXPECT_LE(std::abs(moved[i].z - targets[i].z), 5e-16 * m[2]) << i;
    }
    // A target that is not finite leaves its point where it was.
    NaExactMoves::offsets({Na3DPoint(1, 2, 3)}, {Na3DPoint(NAN, 2, INFINITY)}, offsets, snaps,
                          snapAt);
    EXPECT_EQ(offsets[0].x, 0);
    EXPECT_EQ(offsets[0].z, 0);
    EXPECT_TRUE(snaps.empty());
}

}  // namespace deform_functions_test_file
