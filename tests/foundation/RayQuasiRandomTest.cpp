/*
 * Checks the quasi-random streams against fixed first values, under four threads, and against the
 * recurrence worked out separately in the test; the ray intersections and the four-value maximum
 * and minimum get small exact cases. The shared streams keep their position between calls, so each
 * test expecting exact values from them resets them first. The threaded test draws from its own
 * object and checks only distinctness and range, because the order across threads is not fixed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "foundation/NaQuasiRandom.h"
#include "foundation/NaRayIntersect.h"

TEST(QuasiRandom, FirstDrawsOfEachStreamAndIndependence) {
    NaQuasiRandom::resetAllForTesting();
    const float one[] = {0.5f, 0.25f, 0.75f, 0.375f, 0.875f, 0.125f};
    const float two[][2] = {{0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.375f, 0.625f}};
    const float three[][3] = {
        {0.5f, 0.5f, 0.5f}, {0.25f, 0.75f, 0.25f}, {0.75f, 0.25f, 0.75f}, {0.375f, 0.625f, 0.125f}};
    // Interleaved: a draw of one stream leaves the others where they are.
    for (int i = 0; i < 4; ++i) {
        float v[3];
        NaQuasiRandom::stream2().next(v);
        EXPECT_EQ(v[0], two[i][0]);
        EXPECT_EQ(v[1], two[i][1]);
        EXPECT_EQ(NaQuasiRandom::stream1().next1(), one[i]);
        NaQuasiRandom::stream3().next(v);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], three[i][k]) << i << " " << k;
    }
    EXPECT_EQ(NaQuasiRandom::stream1().next1(), one[4]);
    EXPECT_EQ(NaQuasiRandom::stream1().next1(), one[5]);
}

TEST(QuasiRandom, ConcurrentDrawsAreDistinctAndInRange) {
    NaQuasiRandom s(1);
    std::vector<std::vector<float>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&s, &got, t] {
            // Each thread appends only to its own vector, and the outer one is sized beforehand,
            // so the collecting needs no lock.
            for (int i = 0; i < 2000; ++i) got[t].push_back(s.next1());
        });
    for (auto& th : threads) th.join();
    std::vector<float> all;
    for (auto& g : got) all.insert(all.end(), g.begin(), g.end());
    std::sort(all.begin(), all.end());
    // Once sorted, a value drawn twice would sit next to itself.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_GE(all.front(), 0.0f);
    EXPECT_LT(all.back(), 1.0f);
}

TEST(RayIntersect, TriangleAndPlaneCases) {
    const Na3DPoint p0(1, 0, 0), p1(0, 1, 0), p2(0, 0, 0);
    struct Case {
        const char* name;
        Na3DPoint origin, direction;
        // A hit means the triangle's plane is met at t >= 0; u and v weigh p0 and p1, so callers
        // wanting the triangle itself must check their range. With direction (0, 0, -2) from z =
        // 1, t is 0.5: it counts direction lengths, not distance.
        bool hit;
        double t, u, v;
    } cases[] = {
        {"straight down", {0.2, 0.3, 1}, {0, 0, -1}, true, 1, 0.2, 0.3},
        {"half-length direction", {0.2, 0.3, 1}, {0, 0, -2}, true, 0.5, 0.2, 0.3},
        {"outside the triangle still solves", {2, 2, 1}, {0, 0, -1}, true, 1, 2, 2},
        {"origin on the triangle", {0.1, 0.1, 0}, {0, 0, 1}, true, 0, 0.1, 0.1},
        {"behind the origin", {0.2, 0.3, 1}, {0, 0, 1}, false, 0, 0, 0},
        {"parallel in the plane", {-1, 0.2, 0}, {1, 0, 0}, false, 0, 0, 0},
        {"NaN direction", {0.2, 0.3, 1}, {0, 0, std::nan("")}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No hit expects -7, so finding it afterwards shows that a miss left the output alone.
        double t = -7, u = -7, v = -7;
        EXPECT_EQ(intersectRayTriangle(t, u, v, c.origin, c.direction, p0, p1, p2), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-12);
            EXPECT_NEAR(u, c.u, 1e-12);
            EXPECT_NEAR(v, c.v, 1e-12);
        } else {
            EXPECT_EQ(t, -7);
            EXPECT_EQ(u, -7);
        }
    }
    double t = -7;
    EXPECT_TRUE(intersectRayPlane(t, {0, 0, 5}, {0, 0, -1}, 0, 0, 1, -2));  // z = 2
    EXPECT_DOUBLE_EQ(t, 3);
    EXPECT_TRUE(intersectRayPlane(t, {0, 0, 2}, {0, 0, -1}, 0, 0, 1, -2));
    EXPECT_DOUBLE_EQ(t, 0);
    t = -7;
    EXPECT_FALSE(intersectRayPlane(t, {0, 0, 1}, {0, 0, -1}, 0, 0, 1, -2));  // plane behind
    EXPECT_FALSE(intersectRayPlane(t, {0, 0, 5}, {1, 0, 0}, 0, 0, 1, -2));   // parallel
    EXPECT_EQ(t, -7);
    double mx, mn;
    maxMin4(mx, mn, 3, -1, 2, 7);
    EXPECT_EQ(mx, 7);
    EXPECT_EQ(mn, -1);
}

TEST(QuasiRandom, OneThreadDrawsTheStreamInOrder) {
    // The stream as its recurrence defines it: draw c flips the direction number of the lowest
    // zero bit of c. Several thousand draws of the 3-D stream, across many reserved runs.
    NaQuasiRandom::resetAllForTesting();
    uint32_t v[31][3] = {};
    const uint32_t seeds[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 3, 7}};
    const int degree[3] = {1, 2, 3};
    const uint32_t poly[3] = {0, 1, 1};
    for (int k = 0; k < 3; ++k) {
        // Numbers are 30-bit fractions: seed 1 at j = 1 becomes 1 << 29, or 0.5. Row 0 stays
        // unused.
        for (int j = 1; j <= degree[k]; ++j) v[j][k] = seeds[k][j - 1] << (30 - j);
        for (int j = degree[k] + 1; j <= 30; ++j) {
            uint32_t p = poly[k], i = v[j - degree[k]][k];
            i ^= i >> degree[k];
            for (int l = degree[k] - 1; l >= 1; --l) {
                if (p & 1u) i ^= v[j - l][k];
                p >>= 1;
            }
            v[j][k] = i;
        }
    }
    uint32_t state[3] = {0, 0, 0};
    for (uint32_t c = 0; c < 5000; ++c) {
        // For c = 3, binary 11, the lowest zero bit is 2, so row 3 is used and the first component
        // goes from 0.75 to 0.375.
        int j = 0;
        while ((c >> j) & 1u) ++j;
        float got[3];
        NaQuasiRandom::stream3().next(got);
        for (int k = 0; k < 3; ++k) {
            state[k] ^= v[j + 1][k];
            // Exact comparison holds: below 5000 draws only rows 1 to 13 are used, so the state
            // has at most 13 significant bits and fits a float.
            ASSERT_EQ(got[k], float(state[k]) / float(1u << 30)) << c << " " << k;
        }
    }
}
