/*
 * Checks the NURBS surface class from construction to reversal: unsound data must leave an empty
 * surface, parameters outside the range are clamped, and derivatives and normals must agree with
 * finite differences. Control nets are flat lists with u running fastest, so the point in column
 * iu and row iv sits at iv * nu + iu. Direction 1 means u and direction 2 means v. Most expected
 * values come from evaluating the surface itself rather than from stored results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NurbsTestUtil.h"
#include "nurbs/Na3DNurbsSurface.h"

using namespace nurbstest;

namespace {

std::vector<Na3DHPoint> gridNet(int nu, int nv) {
    // The u loop is the inner one to match the net order the surface expects. The height 0.1 * iu
    // * iv twists the grid so that it is not flat.
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) net.push_back(H(iu, iv, 0.1 * iu * iv));
    return net;
}

}  // namespace

TEST(Surface, ValidationEmptiesUnsoundData) {
    struct Case {
        const char* what;
        std::vector<double> ku, kv;
        int nu, nv;
        std::vector<Na3DHPoint> net;
        bool cu, cv;
    };
    const std::vector<double> k4 = {0, 0, 0, 0, 1, 1, 1, 1};
    // Each case breaks one rule and keeps the rest consistent. Degree 3 on 4 points needs 8 knots
    // when open and 4 + 2 * 3 + 1 = 11 when closed. The case without points even has the matching
    // 0 + 2 * 3 + 1 = 7 knots, so the knot count alone cannot reject it.
    const Case cases[] = {
        {"short net", k4, k4, 4, 4, gridNet(4, 3), false, false},
        {"short net with closed u", uniformKnots(11), k4, 4, 4, gridNet(4, 3), true, false},
        {"open v knot count wrong with closed u",
         uniformKnots(11),
         {0, 0, 0, 1, 1, 1},
         4,
         4,
         gridNet(4, 4),
         true,
         false},
        {"closed u without points", uniformKnots(7), k4, 0, 4, {}, true, false},
        {"zero weight", k4, k4, 4, 4,
         [] {
             // Index 5 is column 1 of row 1, inside the net. A zero weight cannot be divided out
             // when the point is projected.
             auto n = gridNet(4, 4);
             n[5] = Na3DHPoint(1, 1, 0, 0);
             return n;
         }(),
         false, false},
        {"decreasing v knots", k4, {0, 0, 0, 0, 2, 1, 1, 1, 1}, 4, 5, gridNet(4, 5), false, false},
    };
    for (const Case& c : cases) {
        Na3DNurbsSurface s(c.ku, c.kv, c.nu, c.nv, c.net, 3, 3, c.cu, c.cv);
        EXPECT_TRUE(s.isEmpty()) << c.what;
        EXPECT_TRUE(s.getHControlNet().empty()) << c.what;
        Na3DHPoint h;
        EXPECT_FALSE(s.getHControlPoint(h, 1, 1)) << c.what;
        Na3DPoint q;
        EXPECT_FALSE(s.getPoint(q, 0.5, 0.5)) << c.what;
        // t starts as a valid surface, so this shows that a failed setData also discards the old
        // data instead of keeping it.
        Na3DNurbsSurface t = wavySurface();
        EXPECT_FALSE(t.setData(c.ku, c.kv, c.nu, c.nv, c.net, 3, 3, c.cu, c.cv)) << c.what;
        EXPECT_TRUE(t.isEmpty()) << c.what;
    }
    // Closed in u with the periodic layout and a matching net is fine.
    Na3DNurbsSurface ok(uniformKnots(11), k4, 4, 4, gridNet(4, 4), 3, 3, true, false);
    EXPECT_FALSE(ok.isEmpty());
}

TEST(Surface, ClampsAndEvaluatesCorners) {
    const Na3DNurbsSurface s = wavySurface();
    Na3DPoint c00, c;
    Na3DHPoint h;
    ASSERT_TRUE(s.getHControlPoint(h, 0, 0));
    // A clamped surface passes through its corner control points, compared here after dividing by
    // the weight.
    EXPECT_LT(dist(P(s, 0, 0), Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3])), 1e-12);
    // Parameters outside the range act like the nearest end: -3 evaluates as 0 and u = 7 as 1.
    EXPECT_LT(dist(P(s, -3, -3), P(s, 0, 0)), 1e-12);
    EXPECT_LT(dist(P(s, 7, 0.3), P(s, 1, 0.3)), 1e-12);
    // Column 4 and row 3 are the last ones, and they belong to the range ends u = 1 and v = 2.
    ASSERT_TRUE(s.getHControlPoint(h, 4, 3));
    EXPECT_LT(dist(P(s, 1, 2), Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3])), 1e-12);
}

TEST(Surface, DerivativesMatchFiniteDifferences) {
    const Na3DNurbsSurface s = wavySurface();
    // One step size serves first and second differences. Second differences divide rounding errors
    // by e * e = 1e-10, so their bounds below are much looser than those for the first
    // derivatives.
    const double e = 1e-5;
    for (double u : {0.1, 0.39, 0.7}) {
        for (double v : {0.2, 0.59, 1.5}) {
            std::vector<std::vector<Na3DPoint>> T;
            ASSERT_TRUE(s.getCartesianDerivatives(T, u, v, 2));
            const Na3DPoint su = (P(s, u + e, v) - P(s, u - e, v)) * (1 / (2 * e));
            const Na3DPoint sv = (P(s, u, v + e) - P(s, u, v - e)) * (1 / (2 * e));
            const Na3DPoint suu =
                (P(s, u + e, v) - 2.0 * P(s, u, v) + P(s, u - e, v)) * (1 / (e * e));
            const Na3DPoint svv =
                (P(s, u, v + e) - 2.0 * P(s, u, v) + P(s, u, v - e)) * (1 / (e * e));
            const Na3DPoint suv = (P(s, u + e, v + e) - P(s, u + e, v - e) - P(s, u - e, v + e) +
                                   P(s, u - e, v - e)) *
                                  (1 / (4 * e * e));
            EXPECT_LT(dist(T[0][0], P(s, u, v)), 1e-12);
            // The first index of T is the order in v and the second the order in u, so T[0][1] is
            // the u tangent and T[1][0] the v tangent. The bounds grow with the length of the
            // derivative, and the added 1 keeps them usable near zero.
            EXPECT_LT(dist(T[0][1], su), 1e-5 * (1 + su.length()));
            EXPECT_LT(dist(T[1][0], sv), 1e-5 * (1 + sv.length()));
            EXPECT_LT(dist(T[0][2], suu), 1e-2 * (1 + suu.length()));
            EXPECT_LT(dist(T[2][0], svv), 1e-2 * (1 + svv.length()));
            EXPECT_LT(dist(T[1][1], suv), 1e-3 * (1 + suv.length()));
            // Homogeneous partials against the homogeneous surface.
            Na3DHPoint hu, hv, hp, hm;
            // These partials are of the four homogeneous coordinates before division by the
            // weight, so they are compared with differences of getHPoint rather than of P.
            ASSERT_TRUE(s.getPartialDerivatives(hu, hv, u, v));
            s.getHPoint(hp, u + e, v);
            s.getHPoint(hm, u - e, v);
            for (unsigned k = 0; k < 4; ++k) EXPECT_NEAR(hu[k], (hp[k] - hm[k]) / (2 * e), 1e-5);
            // The normal is the unit cross product of the tangents.
            Na3DPoint pt, nrm;
            ASSERT_TRUE(s.getPointAndNormal(pt, nrm, u, v));
            EXPECT_NEAR(nrm.length(), 1.0, 1e-12);
            // The order is u tangent times v tangent; swapping them would flip the normal and fail
            // here.
            EXPECT_LT(dist(nrm, crossProduct(T[0][1], T[1][0]).normalized()), 1e-9);
        }
    }
}

TEST(Surface, DerivativeOrdersAboveDegreeAreZero) {
    // Degrees (1, 3): the second u-derivative is zero, the second v-derivative is not.
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 2; ++iu) net.push_back(H(iu, iv, iv * iv * 0.5 + iu));
    Na3DNurbsSurface s({0, 0, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 2, 4, net, 1, 3, false, false);
    ASSERT_FALSE(s.isEmpty());
    std::vector<std::vector<Na3DPoint>> T;
    ASSERT_TRUE(s.getCartesianDerivatives(T, 0.5, 0.5, 2));
    // The entry must exist and be exactly zero although order 2 exceeds the u degree of 1. This
    // holds for the Cartesian point because the weights are equal throughout the net.
    EXPECT_EQ(T[0][2].length(), 0.0);
    EXPECT_GT(T[2][0].length(), 0.1);
}

TEST(Surface, PoleGivesZeroNormal) {
    // Row v = 0 collapses to one point.
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < 3; ++iu)
            net.push_back(iv == 0 ? H(0, 0, 1) : H(iu - 1.0, iv * 0.5, 1.0 - iv * 0.4));
    Na3DNurbsSurface s({0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 3, 3, net, 2, 2, false, false);
    Na3DPoint pt, n;
    // At v = 0 the u tangent has no length, so the cross product vanishes. The call still succeeds
    // and returns the point with a zero normal, so callers must not assume unit length.
    ASSERT_TRUE(s.getPointAndNormal(pt, n, 0.3, 0.0));
    EXPECT_LT(dist(pt, Na3DPoint(0, 0, 1)), 1e-12);
    EXPECT_EQ(n.length(), 0.0);
}

TEST(Surface, ReverseKeepsShape) {
    const Na3DNurbsSurface s = wavySurface();
    Na3DNurbsSurface r = s;
    r.reverse(1);
    // The u range is [0, 1], so the reversed surface at 1 - u must match the source at u; v runs
    // to 2 and is mirrored as 2 - v further down.
    EXPECT_LT(maxSurfaceDeviation(s, r, [](double& u, double&) { u = 1.0 - u; }), 1e-9);
    r.reverse(2);
    EXPECT_LT(maxSurfaceDeviation(s, r,
                                  [](double& u, double& v) {
                                      u = 1.0 - u;
                                      v = 2.0 - v;
                                  }),
              1e-9);
    // Reversing each direction a second time must restore the original, so no parameter mapping is
    // passed.
    r.reverse(1);
    r.reverse(2);
    EXPECT_LT(maxSurfaceDeviation(s, r), 1e-12);

    // Closed rows of 4 points: degree 3 gives P0 P3 P2 P1, degree 2 gives P2 P1 P0 P3.
    for (int p : {3, 2}) {
        std::vector<Na3DHPoint> net;
        for (int iv = 0; iv < 2; ++iv)
            for (int iu = 0; iu < 4; ++iu) net.push_back(H(iu, iv, 0));
        Na3DNurbsSurface c(uniformKnots(4 + 2 * p + 1), {0, 0, 1, 1}, 4, 2, net, p, 1, true, false);
        ASSERT_FALSE(c.isEmpty());
        c.reverse(1);
        // The x coordinate of each point is its original column, so h[0] reads directly which
        // point ended up there. For degree 3 entry i is (4 - i) mod 4, and for degree 2 it is (6 -
        // i) mod 4.
        const int want3[] = {0, 3, 2, 1};
        const int want2[] = {2, 1, 0, 3};
        for (int iu = 0; iu < 4; ++iu) {
            Na3DHPoint h;
            // Reading row 1 also shows that rows after the first are reversed within themselves.
            c.getHControlPoint(h, iu, 1);
            EXPECT_EQ(h[0], p == 3 ? want3[iu] : want2[iu]);
        }
    }
}
