// lock on soups of near-coincident triangles: corners moved by a few steps of doubles or by
// tiny shares of a side, triangles given twice or turned over, fans that meet at a point twice,
// distinct points brought within the join's tolerance of each other. Whatever addTriangle joins,
// lock never runs off a fan, and what it leaves is a consistent solid whose every point has one
// fan; a soup whose copies of each vertex differ by rounding alone locks as the clean shape does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mesh/NaTPolyMesh.h"
#include "mesh/SolidShapes.h"

namespace {

using solid_shapes::Tris;

// A number in [0, 1) from the generator, the same on every platform.
double unit(std::mt19937& rng) {
    return (rng() & 0xFFFFFF) / 16777216.0;
}

Na3DPoint corner(const Na3DTriangle& t, int k) {
    return k == 0 ? t.getPoint0() : k == 1 ? t.getPoint1() : t.getPoint2();
}

// Every copy of a vertex in the soup moved on its own by up to `ulps` steps of doubles on each
// axis, and by up to `share` of the triangle's longest side.
Tris jittered(const Tris& tris, std::mt19937& rng, int ulps, double share) {
    Tris out;
    for (const Na3DTriangle& t : tris) {
        const double side = std::max({(t.getPoint1() - t.getPoint0()).length(),
                                      (t.getPoint2() - t.getPoint1()).length(),
                                      (t.getPoint0() - t.getPoint2()).length()});
        Na3DPoint c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = corner(t, k);
            for (double* v : {&c[k].x, &c[k].y, &c[k].z}) {
                const int steps = ulps ? static_cast<int>(rng() % (2 * ulps + 1)) - ulps : 0;
                for (int s = 0; s < std::abs(steps); ++s)
                    *v = std::nextafter(*v, steps > 0 ? HUGE_VAL : -HUGE_VAL);
                *v += (unit(rng) - 0.5) * 2 * share * side;
            }
        }
        out.emplace_back(c[0], c[1], c[2]);
    }
    return out;
}

// Vertices brought near others: every copy of a vertex moved to within `share` (times a random
// factor down to a millionth) of a side's length from the vertex at the other end of the side.
Tris pulledTogether(Tris tris, std::mt19937& rng, int moves, double share) {
    for (int m = 0; m < moves; ++m) {
        const Na3DTriangle& t = tris[rng() % tris.size()];
        const Na3DPoint a = t.getPoint0(), b = t.getPoint1();
        const double d = (a - b).length() * share * std::pow(10.0, -6 * unit(rng));
        const Na3DPoint to =
            a + Na3DPoint(unit(rng) - 0.5, unit(rng) - 0.5, unit(rng) - 0.5) * (2 * d);
        for (Na3DTriangle& x : tris) {
            Na3DPoint c[3] = {x.getPoint0(), x.getPoint1(), x.getPoint2()};
            bool moved = false;
            for (Na3DPoint& p : c)
                if (p.x == b.x && p.y == b.y && p.z == b.z) {
                    p = to;
                    moved = true;
                }
            if (moved) x = Na3DTriangle(c[0], c[1], c[2]);
        }
    }
    return tris;
}

// Some triangles twice, some turned over, in a shuffled order.
Tris repeatedAndTurned(const Tris& tris, std::mt19937& rng) {
    Tris out;
    for (const Na3DTriangle& t : tris) {
        out.push_back(t);
        if (rng() % 12 == 0) out.push_back(t);
        if (rng() % 12 == 0) out.emplace_back(t.getPoint0(), t.getPoint2(), t.getPoint1());
    }
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}

// The shapes the soups start from, at a size from 1e-6 to 1e6.
Tris shape(std::mt19937& rng) {
    const double size = std::pow(10.0, static_cast<int>(rng() % 13) - 6);
    const Na3DPoint at = Na3DPoint(0.3, -0.2, 0.1) * (size * (rng() % 100));
    switch (rng() % 3) {
        case 0:
            return solid_shapes::sphere(at, size, 3 + static_cast<int>(rng() % 6),
                                        4 + static_cast<int>(rng() % 8));
        case 1: {
            // Two cubes meeting at a vertex: a point with two fans.
            Tris two =
                solid_shapes::joined(solid_shapes::unitCube(), solid_shapes::unitCube(1, 1, 1));
            for (Na3DTriangle& t : two)
                t = Na3DTriangle(at + t.getPoint0() * size, at + t.getPoint1() * size,
                                 at + t.getPoint2() * size);
            return two;
        }
        default:
            return solid_shapes::coneStage(5 + static_cast<int>(rng() % 20), size, size / 3, 0,
                                           size, 0.5);
    }
}

struct Locked {
    int added = 0, sidesBefore = 0;
    NaTPolyMesh solid;
};

void addAndLock(Locked& out, const Tris& tris) {
    for (const Na3DTriangle& t : tris) out.added += out.solid.addTriangle(t, 0) ? 1 : 0;
    out.sidesBefore = out.solid.getSideCount();
    out.solid.lock();
}

TEST(SolidSoup, RoundingAloneLocksAsTheCleanShape) {
    // Copies of one vertex a few steps of doubles apart (two computations of one point): one
    // point, at every size.
    for (int seed = 0; seed < 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(static_cast<unsigned>(seed));
        const Tris clean = shape(rng);
        Locked want, got;
        addAndLock(want, clean);
        addAndLock(got, jittered(clean, rng, 4, 0));
        EXPECT_EQ(got.solid.checkConsistency(false, true), "");
        EXPECT_EQ(got.added, want.added);
        EXPECT_EQ(got.solid.getPointCount(), want.solid.getPointCount());
        EXPECT_EQ(got.solid.getSideCount(), want.solid.getSideCount());
        EXPECT_EQ(got.solid.isClosed(), want.solid.isClosed());
    }
}

TEST(SolidSoup, LockLeavesAConsistentSolidWhateverTheSoup) {
    struct Kind {
        const char* name;
        Tris (*make)(const Tris&, std::mt19937&);
    };
    const Kind kinds[] = {
        {"corners moved by shares of a side around the join's tolerance",
         [](const Tris& t, std::mt19937& rng) {
             return jittered(t, rng, 2, std::pow(10.0, -3 - 4 * unit(rng)));
         }},
        {"triangles twice and turned over",
         [](const Tris& t, std::mt19937& rng) { return repeatedAndTurned(t, rng); }},
        {"distinct points pulled within the join's tolerance",
         [](const Tris& t, std::mt19937& rng) {
             return pulledTogether(t, rng, 1 + static_cast<int>(rng() % 6), 0.1);
         }},
        {"all at once",
         [](const Tris& t, std::mt19937& rng) {
             return repeatedAndTurned(jittered(pulledTogether(t, rng, 3, 1e-3), rng, 3, 1e-7), rng);
         }},
    };
    int splits = 0;
    for (const Kind& kind : kinds) {
        for (int seed = 0; seed < 150; ++seed) {
            SCOPED_TRACE(std::string(kind.name) + ", seed " + std::to_string(seed));
            std::mt19937 rng(static_cast<unsigned>(seed));
            const Tris soup = kind.make(shape(rng), rng);
            Locked l;
            addAndLock(l, soup);
            ASSERT_EQ(l.solid.checkConsistency(false, true), "");
            // lock keeps every triangle; it only ever adds sides (splitting a twisted fan).
            EXPECT_EQ(l.solid.getTriangleCount(), l.added);
            EXPECT_GE(l.solid.getSideCount(), l.sidesBefore);
            splits += l.solid.getSideCount() > l.sidesBefore ? 1 : 0;
            // Locking again changes nothing.
            const int points = l.solid.getPointCount(), sides = l.solid.getSideCount();
            l.solid.lock();
            EXPECT_EQ(l.solid.getPointCount(), points);
            EXPECT_EQ(l.solid.getSideCount(), sides);
            EXPECT_EQ(l.solid.checkConsistency(false, true), "");
        }
    }
    // The soups do meet twisted fans (else the test would not try the split).
    EXPECT_GT(splits, 10);
}

}  // namespace
