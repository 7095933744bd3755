#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Na3DTMatrix.h"
#include "mesh/CutLineDataForOneTriangle.h"
#include "mesh/NaSolidBoolean.h"
#include "mesh/NaSolidCut.h"
#include "mesh/SolidShapes.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace boolean_test_file {

using namespace solid_shapes;
using Solid = NaTSolidBase<char>;
using Cutting = NaTSForCutting<char>;

namespace {

struct Pieces {
    std::vector<Solid*> a, b;
    ~Pieces() {
        for (Solid* s : a) delete s;
        for (Solid* s : b) delete s;
    }
    double volume() const {
        double v = 0;
        for (Solid* s : a) v += solid_shapes::volume(*s);
        for (Solid* s : b) v += solid_shapes::volume(*s);
        return v;
    }
    double volumeA() const {
        double v = 0;
        for (Solid* s : a) v += solid_shapes::volume(*s);
        return v;
    }
    double volumeB() const {
        double v = 0;
        for (Solid* s : b) v += solid_shapes::volume(*s);
        return v;
    }
    int triangles() const {
        int n = 0;
        for (Solid* s : a) n += s->getTriangleCount();
        for (Solid* s : b) n += s->getTriangleCount();
        return n;
    }
};

std::unique_ptr<Solid> make(const Tris& tris) {
    auto s = std::make_unique<Solid>();
    build(*s, tris);
    return s;
}

// Whether the pieces of both lists fit together into closed surfaces: their corners joined
// where they are equal, every side is run as often one way as the other (twice on an edge where
// two parts of the result touch). (Joined by position exactly, as the pieces share the points
// of the curve, so that the check holds for a model of any size.)
std::string checkPiecesCloseUp(const Pieces& p) {
    std::map<std::array<double, 3>, int> index;
    std::map<std::pair<int, int>, int> balance;  // lower end first: +1 upward, -1 downward
    for (const auto* list : {&p.a, &p.b})
        for (Solid* s : *list) {
            for (int i = 0; i < s->getTriangleCount(); ++i) {
                Na3DTriangle t;
                s->getTriangle(t, i);
                int c[3];
                for (int k = 0; k < 3; ++k) {
                    const Na3DPoint& x = k == 0   ? t.getPoint0()
                                         : k == 1 ? t.getPoint1()
                                                  : t.getPoint2();
                    c[k] = index.try_emplace({x.x, x.y, x.z}, static_cast<int>(index.size()))
                               .first->second;
                }
                if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
                    return "a piece has a degenerate triangle";
                for (int k = 0; k < 3; ++k) {
                    const int a = c[k], b = c[(k + 1) % 3];
                    balance[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : -1;
                }
            }
        }
    for (const auto& [side, count] : balance)
        if (count != 0)
            return "side " + std::to_string(side.first) + "-" + std::to_string(side.second) +
                   " is run " + std::to_string(count) + " times more one way than the other";
    return "";
}

TEST(CuttingSolid, VolumeOfACubeAndItsTurnedOverCopy) {
    Cutting c;
    build(c, unitCube(3, -2, 7));
    EXPECT_NEAR(c.getVolume(), 1.0, 1e-12);
    Cutting r;
    build(r, reversed(unitCube(3, -2, 7)));
    EXPECT_NEAR(r.getVolume(), -1.0, 1e-12);
    Cutting copy;
    copy.copyFrom(c);
    EXPECT_EQ(copy.checkConsistency(true), "");
    EXPECT_NEAR(copy.getVolume(), 1.0, 1e-12);
}

TEST(CutSegment, BoundaryIsSplitWhereSegmentsEnd) {
    Cutting c;
    build(c, {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}});
    struct Case {
        const char* name;
        Na3DSegment seg;
        bool result;
        size_t pieces, cuts;
    };
    const Case cases[] = {
        {"midpoint to midpoint", {{2, 0, 0}, {2, 2, 0}}, true, 5, 1},
        {"along an edge", {{1, 0, 0}, {3, 0, 0}}, true, 4, 1},
        {"from a corner", {{0, 0, 0}, {1, 1, 0}}, true, 3, 1},
        {"inside", {{1, 1, 0}, {1.5, 1, 0}}, true, 3, 1},
        {"degenerate on an edge", {{1, 0, 0}, {1, 0, 0}}, false, 4, 0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        CutLineDataForOneTriangle<char> rec(c.getTriangleTag(0));
        EXPECT_FALSE(rec.isCut());
        int idx = -1;
        EXPECT_EQ(addCutSegment(idx, rec, cs.seg, &rec, 0), cs.result);
        EXPECT_EQ(rec.boundaryPieces.size(), cs.pieces);
        EXPECT_EQ(rec.cutSegments.size(), cs.cuts);
        if (cs.result) {
            EXPECT_EQ(idx, 0);
            int again = -1;
            EXPECT_TRUE(addCutSegment(
                again, rec, Na3DSegment(cs.seg.getPoint1(), cs.seg.getPoint0()), &rec, 0));
            EXPECT_EQ(again, 0);
            EXPECT_EQ(rec.cutSegments.size(), 1u);
        }
        double len = 0;
        for (const Na3DSegment& s : rec.boundaryPieces)
            len += (s.getPoint1() - s.getPoint0()).length();
        const double perimeter = 8 + 4 * std::sqrt(2.0);
        EXPECT_NEAR(len, std::string(cs.name) == "along an edge" ? perimeter - 2 : perimeter, 1e-9);
    }
}

TEST(CutSegment, RetriangulatingFollowsTheCutSegment) {
    Cutting c;
    build(c, {{{0, 0, 0}, {4, 0, 0}, {0, 4, 1}}}, false);
    CutLineDataForOneTriangle<char> rec(c.getTriangleTag(0));
    int idx = -1;
    const Na3DPoint m01(2, 0, 0), m12(2, 2, 0.5);
    ASSERT_TRUE(addCutSegment(idx, rec, Na3DSegment(m01, m12), &rec, 0));
    Cutting out;
    EXPECT_TRUE(retriangulateCutTriangle<char>(out, rec));
    out.lock();
    EXPECT_EQ(out.checkConsistency(), "");
    EXPECT_EQ(out.getTriangleCount(), 3);
    ASSERT_NE(rec.sides[0], nullptr);
    EXPECT_NE(rec.sides[0]->secondTriangle, nullptr);
    EXPECT_TRUE((*rec.sides[0]->start == m01 && *rec.sides[0]->end == m12) ||
                (*rec.sides[0]->start == m12 && *rec.sides[0]->end == m01));
    // Same orientation and area as the cut triangle.
    Na3DPoint n;
    for (int i = 0; i < out.getTriangleCount(); ++i) {
        Na3DTriangle t;
        out.getTriangle(t, i);
        n += t.getNormal();
    }
    EXPECT_TRUE(n == crossProduct(Na3DPoint(4, 0, 0), Na3DPoint(0, 4, 1)));
}

TEST(MutualCut, SolidsApartAreCopiedUnchanged) {
    auto p = make(unitCube());
    auto q = make(unitCube(1.0002, 0, 0));
    Cutting a, b;
    EXPECT_TRUE(cutSolidsByEachOther(a, b, *p, *q));
    EXPECT_EQ(a.getTriangleCount(), 12);
    EXPECT_EQ(b.getTriangleCount(), 12);
    EXPECT_EQ(a.checkConsistency(true), "");
    for (int i = 0; i < a.getSideCount(); ++i) EXPECT_EQ(a.getSideTag(i)->addedData, nullptr);
}

TEST(MutualCut, IntersectionSidesFormClosedLoopsOnBothSolids) {
    auto p = make(unitCube());
    auto q = make(box({0.3, 0.45, 0.6}, {1.3, 1.45, 1.6}));
    Cutting a, b;
    // The pairing records stay on the sides for the caller, who deletes them.
    struct DropSideRecords {
        Cutting* solids[2];
        ~DropSideRecords() {
            for (Cutting* c : solids)
                for (int i = 0; i < c->getSideCount(); ++i) {
                    delete c->getSideTag(i)->addedData;
                    c->getSideTag(i)->addedData = nullptr;
                }
        }
    } drop{{&a, &b}};
    ASSERT_TRUE(cutSolidsByEachOther(a, b, *p, *q));
    for (Cutting* s : {&a, &b}) {
        EXPECT_EQ(s->checkConsistency(true), "");
        EXPECT_NEAR(s->getVolume(), 1.0, 1e-9);
        // Every point on the curve has an even number of intersection sides (counted by
        // position: the copies are unlocked, so one vertex may have several tags).
        std::vector<std::pair<Na3DPoint, int>> degree;
        auto count = [&](const Na3DPoint& pt) {
            for (auto& [q, d] : degree)
                if (q == pt) {
                    ++d;
                    return;
                }
            degree.emplace_back(pt, 1);
        };
        int paired = 0;
        for (int i = 0; i < s->getSideCount(); ++i) {
            auto* side = s->getSideTag(i);
            if (!side->addedData) continue;
            ++paired;
            auto* rec = static_cast<NaTSForCutting_SAddedDataForCut<char>*>(side->addedData);
            ASSERT_NE(rec->partner, nullptr);
            EXPECT_EQ(static_cast<NaTSForCutting_SAddedDataForCut<char>*>(rec->partner->addedData)
                          ->partner,
                      side);
            EXPECT_TRUE(
                (*rec->partner->start == *side->start && *rec->partner->end == *side->end) ||
                (*rec->partner->start == *side->end && *rec->partner->end == *side->start));
            count(*side->start);
            count(*side->end);
        }
        EXPECT_GT(paired, 0);
        for (const auto& [pt, d] : degree) EXPECT_EQ(d % 2, 0);
    }
}

struct Known {
    const char* name;
    Tris a, b;
    double va, vb, vIntersection;
    double tolerance;
    // Faces of both solids lie on each other: the union and the intersection keep one copy of
    // faces facing the same way and none of faces facing each other, so a's outside pieces and
    // b's inside pieces no longer bound the difference.
    bool facesInContact = false;
};

std::vector<Known> knownCases() {
    return {
        {"overlapping cubes", unitCube(), box({0.3, 0.45, 0.6}, {1.3, 1.45, 1.6}), 1.0, 1.0,
         0.7 * 0.55 * 0.4, 1e-9},
        {"large overlapping boxes", box({0, 0, 0}, {1000, 800, 600}),
         box({310, -120, 250}, {1400, 500, 900}), 1000.0 * 800 * 600, 1090.0 * 620 * 650,
         690.0 * 500 * 350, 1e-9},
        {"box through a box", box({0, 0, 0}, {4, 4, 1}), box({1.3, 1.1, -1}, {2.2, 2.7, 2}), 16,
         0.9 * 1.6 * 3, 0.9 * 1.6 * 1, 1e-9},
        {"cube inside a cube", unitCube(), box({0.25, 0.3, 0.35}, {0.75, 0.6, 0.55}), 1.0,
         0.5 * 0.3 * 0.2, 0.5 * 0.3 * 0.2, 1e-9},
        {"cubes apart", unitCube(), unitCube(3, 0, 0), 1.0, 1.0, 0.0, 1e-9},
        {"coplanar top and bottom faces", unitCube(), box({0.3, 0.45, 0}, {1.3, 1.45, 1}), 1.0, 1.0,
         0.7 * 0.55, 1e-9, true},
        {"coplanar top faces", unitCube(), box({0.3, 0.45, 0.6}, {1.3, 1.45, 1}), 1.0, 0.4,
         0.7 * 0.55 * 0.4, 1e-9, true},
        {"touching faces", unitCube(), box({1, 0.2, 0.1}, {2, 0.8, 0.9}), 1.0, 0.48, 0.0, 1e-9,
         true},
    };
}

TEST(Boolean, KnownVolumesOfBoxes) {
    for (const Known& k : knownCases()) {
        SCOPED_TRACE(k.name);
        auto p = make(k.a);
        auto q = make(k.b);
        Pieces inter, uni, split;
        if (!booleanOperationOfSolids(inter.a, inter.b, *p, *q, 1) ||
            !booleanOperationOfSolids(uni.a, uni.b, *p, *q, 2) ||
            !booleanOperationOfSolids(split.a, split.b, *p, *q, 0)) {
            ADD_FAILURE() << "the operation failed";
            continue;
        }
        const double tolI = k.tolerance * std::max(1e-300, std::max(k.va, k.vb));
        EXPECT_NEAR(inter.volume(), k.vIntersection, tolI);
        const double vu = k.va + k.vb - k.vIntersection;
        EXPECT_NEAR(uni.volume(), vu, k.tolerance * vu);
        // Difference a - b: a's outside pieces with b's inside pieces turned over.
        const double vd = k.va - k.vIntersection;
        if (!k.facesInContact) {
            EXPECT_NEAR(uni.volumeA() - inter.volumeB(), vd, k.tolerance * k.va);
        }
        EXPECT_NEAR(split.volumeA(), k.va, k.tolerance * k.va);
        EXPECT_NEAR(split.volumeB(), k.vb, k.tolerance * k.vb);
        for (const Pieces* r : {&inter, &uni, &split}) {
            for (const auto* list : {&r->a, &r->b})
                for (Solid* s : *list) {
                    EXPECT_TRUE(s->isLocked());
                    EXPECT_EQ(s->checkConsistency(), "");
                }
        }
        EXPECT_EQ(checkPiecesCloseUp(inter), "");
        EXPECT_EQ(checkPiecesCloseUp(uni), "");
        // The inputs are not touched.
        EXPECT_NEAR(volume(*p), k.va, 1e-9 * k.va);
        EXPECT_EQ(p->checkConsistency(true), "");
    }
}

TEST(Boolean, SplitKeepsEveryPieceOfOverlappingCubes) {
    auto p = make(unitCube());
    auto q = make(box({0.3, 0.45, 0.6}, {1.3, 1.45, 1.6}));
    Pieces split;
    ASSERT_TRUE(booleanOperationOfSolids(split.a, split.b, *p, *q, 0));
    EXPECT_EQ(split.a.size(), 2u);
    EXPECT_EQ(split.b.size(), 2u);
    Pieces inter;
    ASSERT_TRUE(booleanOperationOfSolids(inter.a, inter.b, *p, *q, 1));
    EXPECT_EQ(inter.a.size(), 1u);
    EXPECT_EQ(inter.b.size(), 1u);
}

TEST(Boolean, SphereAndCube) {
    // A sphere around a cube corner: the exact answer is the polyhedral one, checked by the sum
    // rules that hold whatever the tessellation.
    auto p = make(sphere({1, 1, 1}, 0.6, 24, 32));
    auto q = make(unitCube());
    const double vs = volume(*p);
    Pieces inter, uni;
    ASSERT_TRUE(booleanOperationOfSolids(inter.a, inter.b, *p, *q, 1));
    ASSERT_TRUE(booleanOperationOfSolids(uni.a, uni.b, *p, *q, 2));
    EXPECT_EQ(checkPiecesCloseUp(inter), "");
    EXPECT_EQ(checkPiecesCloseUp(uni), "");
    EXPECT_NEAR(inter.volume() + uni.volume(), vs + 1.0, 1e-9 * (vs + 1));
    // One eighth of the sphere, up to the tessellation.
    EXPECT_NEAR(inter.volume(), vs / 8, 0.02 * vs / 8);
}

TEST(Boolean, EmptyFirstOrSecondSolid) {
    auto cube = make(unitCube());
    Solid empty;
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        Pieces r1, r2;
        ASSERT_TRUE(booleanOperationOfSolids(r1.a, r1.b, empty, *cube, kind));
        ASSERT_TRUE(booleanOperationOfSolids(r2.a, r2.b, *cube, empty, kind));
        EXPECT_TRUE(r1.a.empty());
        EXPECT_TRUE(r2.b.empty());
        // With nothing to be inside of, the cube is outside: kept by split and union only.
        EXPECT_EQ(r1.b.size(), kind == 1 ? 0u : 1u);
        EXPECT_EQ(r2.a.size(), kind == 1 ? 0u : 1u);
    }
    Pieces none;
    EXPECT_TRUE(booleanOperationOfSolids(none.a, none.b, empty, empty, 1));
    EXPECT_TRUE(none.a.empty() && none.b.empty());
}

TEST(Boolean, RegionsWithoutIntersectionEdgesArePlacedByWindingNumber) {
    // Two components in the first solid: one apart from the cube, one inside it.
    auto p = make(joined(unitCube(5, 0, 0), box({0.2, 0.2, 0.2}, {0.4, 0.4, 0.4})));
    auto q = make(unitCube());
    Pieces inter, uni, split;
    ASSERT_TRUE(booleanOperationOfSolids(inter.a, inter.b, *p, *q, 1));
    ASSERT_TRUE(booleanOperationOfSolids(uni.a, uni.b, *p, *q, 2));
    ASSERT_TRUE(booleanOperationOfSolids(split.a, split.b, *p, *q, 0));
    // Regions numbered in the order of their first triangles.
    ASSERT_EQ(split.a.size(), 2u);
    EXPECT_NEAR(volume(*split.a[0]), 1.0, 1e-12);
    EXPECT_NEAR(volume(*split.a[1]), 0.008, 1e-12);
    ASSERT_EQ(inter.a.size(), 1u);
    EXPECT_NEAR(volume(*inter.a[0]), 0.008, 1e-12);
    EXPECT_TRUE(inter.b.empty());
    ASSERT_EQ(uni.a.size(), 1u);
    EXPECT_NEAR(volume(*uni.a[0]), 1.0, 1e-12);
    ASSERT_EQ(uni.b.size(), 1u);
}

TEST(Boolean, WindingNumber) {
    auto cube = make(unitCube());
    EXPECT_NEAR(windingNumber(*cube, {0.5, 0.4, 0.3}), 1.0, 1e-9);
    EXPECT_NEAR(windingNumber(*cube, {1.5, 0.4, 0.3}), 0.0, 1e-9);
}

TEST(Boolean, RejectsAnUnknownKind) {
    auto cube = make(unitCube());
    Pieces r;
    EXPECT_FALSE(booleanOperationOfSolids(r.a, r.b, *cube, *cube, 3));
    EXPECT_FALSE(booleanOperationOfSolids(r.a, r.b, *cube, *cube, -1));
    EXPECT_TRUE(r.a.empty() && r.b.empty());
}

TEST(Boolean, AwkwardInputsEndWithoutCrashing) {
    // Whatever the input, the operation ends; when it reports success its pieces are
    // consistent solids.
    auto cube = make(box({0.3, 0.45, 0.6}, {1.3, 1.45, 1.6}));
    for (const Awkward& a : awkwardInputs()) {
        SCOPED_TRACE(a.name);
        auto p = make(a.tris);
        for (int kind = 0; kind < 3; ++kind) {
            Pieces r;
            if (!booleanOperationOfSolids(r.a, r.b, *p, *cube, kind)) {
                EXPECT_TRUE(r.a.empty() && r.b.empty());
                continue;
            }
            for (const auto* list : {&r.a, &r.b})
                for (Solid* s : *list) EXPECT_EQ(s->checkConsistency(), "");
        }
    }
}

}  // namespace

namespace {

TEST(Boolean, OverlappingSpheresCloseUpAndConserveVolume) {
    // At the size the Boolean command scales models to; the second sphere off every axis of the
    // first, and one sharing its latitude planes. The finer tessellation (about 6,000 triangles
    // each) is large enough for the two solids to be worked on by two threads.
    const std::pair<int, Na3DPoint> cases[] = {
        {24, {300, 37.1, 11.3}}, {24, {250, 0, 0}}, {48, {300, 37.1, 11.3}}, {48, {250, 0, 0}}};
    for (const auto& [rings, offset] : cases) {
        SCOPED_TRACE(testing::Message() << rings << " rings, offset " << offset.x);
        auto p = make(sphere({0, 0, 0}, 500, rings, rings * 4 / 3));
        auto q = make(sphere(offset, 500, rings, rings * 4 / 3));
        if (rings == 48) {
            ASSERT_GT(p->getTriangleCount(), 4096);
        }
        const double vp = volume(*p), vq = volume(*q);
        Pieces inter, uni;
        ASSERT_TRUE(booleanOperationOfSolids(inter.a, inter.b, *p, *q, 1));
        ASSERT_TRUE(booleanOperationOfSolids(uni.a, uni.b, *p, *q, 2));
        EXPECT_EQ(inter.a.size(), 1u);
        EXPECT_EQ(uni.a.size(), 1u);
        EXPECT_EQ(checkPiecesCloseUp(inter), "");
        EXPECT_EQ(checkPiecesCloseUp(uni), "");
        EXPECT_NEAR(inter.volume() + uni.volume(), vp + vq, 1e-9 * (vp + vq));
        // The lens of two spheres of radius r at distance d: pi (4r + d)(2r - d)^2 / 12, less
        // what the tessellation cuts off.
        const double d = offset.length(), r = 500;
        const double lens = M_PI * (4 * r + d) * (2 * r - d) * (2 * r - d) / 12;
        EXPECT_NEAR(inter.volume(), lens, 0.03 * lens);
    }
}

// A ring of k points of radius r at height z0, turned by `turn` steps, and apexes at z0 +- h:
// each apex is a corner of k triangles.
Tris doubleCone(int k, double r, double h, double z0, double turn) {
    Tris t;
    auto ring = [&](int i) {
        const double a = 2 * M_PI * ((i % k) + turn) / k;
        return Na3DPoint(r * std::cos(a), r * std::sin(a), z0);
    };
    const Na3DPoint top(0, 0, z0 + h), bottom(0, 0, z0 - h);
    for (int i = 0; i < k; ++i) {
        t.emplace_back(ring(i), ring(i + 1), top);
        t.emplace_back(ring(i + 1), ring(i), bottom);
    }
    return t;
}

TEST(Boolean, DoubleConesWithBusyApexesCloseUpAndConserveVolume) {
    // Every spoke's box holds its apex, so near the apexes the boxes of the two solids all meet
    // one another while only the spokes near the circle where the cones cross touch. Raised by
    // 25 instead of 300, most spokes near both apexes run a few units beside spokes of the
    // other cone, so that the triangles around an apex part from the other cone's only in a
    // small box; raised by 0, the cones share both apexes and every spoke of one touches every
    // spoke of the other there.
    struct Case {
        int k;
        double lift;
    };
    const Case cases[] = {{7, 300}, {600, 300}, {600, 25}, {2000, 25}, {300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " points on the ring, raised by " << c.lift);
        auto p = make(doubleCone(c.k, 500, 500, 0, 0));
        auto q = make(doubleCone(c.k, 500, 500, c.lift, 0.5));
        const double vp = volume(*p), vq = volume(*q);
        Pieces inter, uni;
        ASSERT_TRUE(booleanOperationOfSolids(inter.a, inter.b, *p, *q, 1));
        ASSERT_TRUE(booleanOperationOfSolids(uni.a, uni.b, *p, *q, 2));
        if (c.lift > 0) {
            EXPECT_EQ(inter.a.size(), 1u);
            EXPECT_EQ(uni.a.size(), 1u);
        }
        EXPECT_EQ(checkPiecesCloseUp(inter), "");
        EXPECT_EQ(checkPiecesCloseUp(uni), "");
        EXPECT_NEAR(inter.volume() + uni.volume(), vp + vq, 1e-9 * (vp + vq));
        if (c.lift > 0 && c.k >= 600) {
            // The first cone's upper half lies inside the second's and the second's lower half
            // inside the first's: the common part of the round cones is the double cone over
            // the circle where they cross, of radius and half height 500 - lift / 2. The ring's
            // polygon makes it smaller by at most the share its area falls short of the
            // circle's.
            const double r = 500 - c.lift / 2;
            const double lens = 2 * M_PI * r * r * r / 3;
            EXPECT_NEAR(inter.volume(), lens, 1e-3 * lens);
        } else if (c.lift == 0) {
            // The double pyramid over the overlap of the two rings' polygons: the regular
            // polygon of 2k sides whose inner radius is that of the k-gon.
            const double inner = 500 * std::cos(M_PI / c.k);
            const double overlap = 2 * c.k * inner * inner * std::tan(M_PI / (2 * c.k));
            const double common = 2 * overlap * 500 / 3;
            EXPECT_NEAR(inter.volume(), common, 1e-9 * common);
        }
    }
}

TEST(Boolean, PiecesKeepTheValuesOfTheirTriangles) {
    // The Boolean instance whose triangles carry per-triangle texture records.
    using TSolid = NaTSolidBase<NaOpenGLFrame_TextureData*>;
    int markA = 0, markB = 0;
    auto* valueA = reinterpret_cast<NaOpenGLFrame_TextureData*>(&markA);
    auto* valueB = reinterpret_cast<NaOpenGLFrame_TextureData*>(&markB);
    TSolid p, q;
    for (const Na3DTriangle& t : unitCube()) p.addTriangle(t, valueA);
    for (const Na3DTriangle& t : box({0.3, 0.45, 0.6}, {1.3, 1.45, 1.6})) q.addTriangle(t, valueB);
    p.lock();
    q.lock();
    std::vector<TSolid*> out1, out2;
    ASSERT_TRUE(booleanOperationOfSolids(out1, out2, p, q, 2));
    ASSERT_EQ(out1.size(), 1u);
    ASSERT_EQ(out2.size(), 1u);
    for (int i = 0; i < out1[0]->getTriangleCount(); ++i)
        EXPECT_EQ(out1[0]->getTriangleTag(i)->value, valueA);
    for (int i = 0; i < out2[0]->getTriangleCount(); ++i)
        EXPECT_EQ(out2[0]->getTriangleTag(i)->value, valueB);
    for (TSolid* s : out1) delete s;
    for (TSolid* s : out2) delete s;
}

}  // namespace

namespace {

double area(const NaTSolidBase<char>& s) {
    double a = 0;
    for (int i = 0; i < s.getTriangleCount(); ++i) {
        Na3DTriangle t;
        s.getTriangle(t, i);
        a += t.getNormal().length() / 2;
    }
    return a;
}

TEST(MutualCut, ATriangleCutByTrianglesOfANearbySurfaceKeepsItsArea) {
    // One triangle of a sphere of 200k triangles and the five triangles of another such sphere
    // that reach it (centres half a radius apart): points of the curve lie closer together than
    // the tolerance here, and a cut that lost the small piece between them left a hole in the
    // intersection of the whole spheres while reporting success.
    auto p = make({{{145.92641443449492, -111.87756933970709, 464.96117154976611},
                    {149.5760751646387, -114.67565886301513, 463.11606644843982},
                    {148.11510562974914, -108.96340869923804, 464.96117154976611}}});
    auto q = make({{{153.49170907895962, -108.68410675057837, 466.58267582934866},
                    {147.37768207747189, -108.86324273838557, 464.51204732580743},
                    {150.3005759272281, -111.85946626861451, 464.51204732580743}},
                   {{147.37768207747189, -108.86324273838557, 464.51204732580743},
                    {141.21554759321063, -108.84203820200895, 462.39690661688144},
                    {144.13923157809106, -111.96039617421079, 462.39690661688144}},
                   {{147.37768207747189, -108.86324273838557, 464.51204732580743},
                    {144.13923157809106, -111.96039617421079, 462.39690661688144},
                    {150.3005759272281, -111.85946626861451, 464.51204732580743}},
                   {{150.3005759272281, -111.85946626861451, 464.51204732580743},
                    {144.13923157809106, -111.96039617421079, 462.39690661688144},
                    {147.12414549919873, -115.0201957378784, 462.39690661688144}},
                   {{150.3005759272281, -111.85946626861451, 464.51204732580743},
                    {147.12414549919873, -115.0201957378784, 462.39690661688144},
                    {153.28227922776523, -114.797171040644, 464.51204732580743}}});
    Cutting a, b;
    const bool ok = cutSolidsByEachOther(a, b, *p, *q);
    for (Cutting* c : {&a, &b})
        for (int i = 0; i < c->getSideCount(); ++i) {
            delete c->getSideTag(i)->addedData;
            c->getSideTag(i)->addedData = nullptr;
        }
    ASSERT_TRUE(ok);
    EXPECT_GT(a.getTriangleCount(), 1);
    EXPECT_NEAR(area(a), area(*p), 1e-9 * area(*p));
    EXPECT_EQ(a.checkConsistency(), "");
    EXPECT_EQ(b.checkConsistency(), "");
}

TEST(Boolean, InputWhoseCoordinatesAreNotFiniteIsRefused) {
    auto cube = make(unitCube());
    auto bad = make(unitCube(0.5, 0.5, 0.5));
    Na3DTMatrix m;
    setTranslateMatrix(m, std::numeric_limits<double>::quiet_NaN(), 0, 0);
    bad->transform(m);
    for (int kind = 0; kind < 3; ++kind) {
        Pieces r1, r2;
        EXPECT_FALSE(booleanOperationOfSolids(r1.a, r1.b, *cube, *bad, kind));
        EXPECT_FALSE(booleanOperationOfSolids(r2.a, r2.b, *bad, *cube, kind));
        EXPECT_TRUE(r1.a.empty() && r1.b.empty() && r2.a.empty() && r2.b.empty());
    }
}

TEST(Boolean, ZeroAreaTriangleClosingATJunction) {
    // A closed cube in which the edge from (0,0,0) to (1,0,0) is split at its middle on one face
    // only, the T-junction closed by a triangle of no area. A box through that edge must give
    // closed pieces of the right volumes.
    const Na3DPoint a(0, 0, 0), b(1, 0, 0), m(0.5, 0, 0);
    Tris tris;
    bool split = false;
    for (const Na3DTriangle& t : unitCube()) {
        const Na3DPoint c[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        int k = -1;
        for (int j = 0; j < 3; ++j)
            if (c[j] == a && c[(j + 1) % 3] == b) k = j;
        if (k >= 0 && !split) {
            split = true;
            tris.emplace_back(a, m, c[(k + 2) % 3]);
            tris.emplace_back(m, b, c[(k + 2) % 3]);
        } else {
            tris.push_back(t);
        }
    }
    tris.emplace_back(m, a, b);
    auto p = make(tris);
    ASSERT_TRUE(p->isClosed());
    auto q = make(box({0.3, -0.5, -0.5}, {0.7, 0.5, 0.5}));
    const double expected[3] = {1.4, 0.1, 1.3};  // split (both solids), intersection, union
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        Pieces r;
        ASSERT_TRUE(booleanOperationOfSolids(r.a, r.b, *p, *q, kind));
        EXPECT_NEAR(r.volume(), expected[kind], 1e-12);
        if (kind != 0) {
            EXPECT_EQ(checkPiecesCloseUp(r), "");
        }
        for (const auto* list : {&r.a, &r.b})
            for (Solid* s : *list) EXPECT_EQ(s->checkConsistency(), "");
    }
}

// Gathers the pieces of one list: a split solid's pieces close up into that solid again.
std::string piecesOfOneSolidCloseUp(const std::vector<Solid*>& pieces) {
    Pieces p;
    p.a = pieces;
    const std::string result = checkPiecesCloseUp(p);
    p.a.clear();
    return result;
}

double surfaceArea(const Tris& tris) {
    double a = 0;
    for (const Na3DTriangle& t : tris) a += t.getNormal().length() / 2;
    return a;
}

Na3DPoint turned(const Na3DPoint& v, Na3DPoint axis, double angle) {
    axis = axis.normalized();
    return v * std::cos(angle) + crossProduct(axis, v) * std::sin(angle) +
           axis * (dotProduct(axis, v) * (1 - std::cos(angle)));
}

Tris turnedBy(Tris tris, const Na3DPoint& axis, double angle) {
    for (Na3DTriangle& t : tris)
        t = Na3DTriangle(turned(t.getPoint0(), axis, angle), turned(t.getPoint1(), axis, angle),
                         turned(t.getPoint2(), axis, angle));
    return tris;
}

Tris movedBy(Tris tris, const Na3DPoint& d) {
    for (Na3DTriangle& t : tris)
        t = Na3DTriangle(t.getPoint0() + d, t.getPoint1() + d, t.getPoint2() + d);
    return tris;
}

// The volume of the intersection of two convex solids, computed apart from the cut: the faces of
// the first are clipped by the planes of the second's triangles one after another, each clip
// closing the hole with a cap, and the volume summed as pyramids over an inner point.
double convexIntersectionVolume(const Tris& a, const Tris& b) {
    using Polygon = std::vector<Na3DPoint>;
    std::vector<Polygon> faces;
    for (const Na3DTriangle& t : a) faces.push_back({t.getPoint0(), t.getPoint1(), t.getPoint2()});
    double size = 0;
    for (const Na3DTriangle& t : a)
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
            size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const double onPlane = 1e-12 * size;
    for (const Na3DTriangle& t : b) {
        const Na3DPoint n = t.getNormal().normalized(), o = t.getPoint0();
        std::vector<Polygon> kept;
        Polygon cap;
        bool cut = false;
        auto addToCap = [&](const Na3DPoint& x) {
            for (const Na3DPoint& y : cap)
                if ((x - y).length() <= onPlane) return;
            cap.push_back(x);
        };
        for (const Polygon& f : faces) {
            Polygon out;
            for (size_t i = 0; i < f.size(); ++i) {
                const Na3DPoint &p = f[i], &q = f[(i + 1) % f.size()];
                const double dp = dotProduct(p - o, n), dq = dotProduct(q - o, n);
                if (dp <= onPlane) out.push_back(p);
                if (dp > onPlane) cut = true;
                if (std::fabs(dp) <= onPlane) addToCap(p);
                if ((dp < -onPlane && dq > onPlane) || (dp > onPlane && dq < -onPlane)) {
                    const Na3DPoint x = p + (q - p) * (dp / (dp - dq));
                    out.push_back(x);
                    addToCap(x);
                }
            }
            if (out.size() >= 3) kept.push_back(out);
        }
        if (cut && cap.size() >= 3) {
            // The cap is convex: its points in order of angle about their mean.
            Na3DPoint c(0, 0, 0);
            for (const Na3DPoint& p : cap) c = c + p;
            c = c * (1.0 / static_cast<double>(cap.size()));
            Na3DPoint u =
                crossProduct(n, std::fabs(n.x) < 0.6 ? Na3DPoint(1, 0, 0) : Na3DPoint(0, 1, 0))
                    .normalized();
            const Na3DPoint v = crossProduct(n, u);
            std::sort(cap.begin(), cap.end(), [&](const Na3DPoint& p, const Na3DPoint& q) {
                return std::atan2(dotProduct(p - c, v), dotProduct(p - c, u)) <
                       std::atan2(dotProduct(q - c, v), dotProduct(q - c, u));
            });
            kept.push_back(cap);
        }
        faces.swap(kept);
    }
    Na3DPoint inner(0, 0, 0);
    double points = 0;
    for (const Polygon& f : faces)
        for (const Na3DPoint& p : f) inner = inner + p, points += 1;
    if (points == 0) return 0;
    inner = inner * (1.0 / points);
    double volume = 0;
    for (const Polygon& f : faces) {
        Na3DPoint area(0, 0, 0);
        for (size_t i = 1; i + 1 < f.size(); ++i)
            area = area + crossProduct(f[i] - f[0], f[i + 1] - f[0]);
        volume += std::fabs(dotProduct(area, f[0] - inner)) / 6;
    }
    return volume;
}

TEST(Boolean, NearlyCoincidentCrossingAndTouchingSolids) {
    // Copies nudged by less than the tolerance or turned by a hair are what a modeller meets
    // every day. Every operation gives the exact result or fails, never a solid of the wrong
    // shape reported as success: the first solid keeps its exact shape (its split pieces give
    // back its volume), the second moves by no more than the kernel's tolerance (2e-7 of the
    // size of both), and intersection and union have the volumes of the exact ones, computed
    // apart from the cut by clipping one convex solid with the other's planes. The cases marked
    // may fail: nearly coincident curved surfaces the cut can follow only by moving the second
    // solid further than that.
    struct Case {
        std::string name;
        Tris a, b;
        bool mayFail = false;
    };
    const Tris sphere0 = sphere({0, 0, 0}, 500, 12, 16);
    const Tris cube0 = box({-300, -300, -300}, {300, 300, 300});
    const Na3DPoint nudge = Na3DPoint(1, 0.7, 0.3).normalized();
    std::vector<Case> cases;
    for (double s : {1e-12, 1e-9, 1e-6, 1e-5, 1e-4, 1e-3})
        cases.push_back({"sphere moved by " + std::to_string(s), sphere0,
                         movedBy(sphere0, nudge * s), s >= 1e-3});
    for (double r : {1e-9, 1e-7, 1e-5, 1e-4, 1e-3, 1e-2})
        cases.push_back({"sphere turned about its pole axis by " + std::to_string(r), sphere0,
                         turnedBy(sphere0, {0, 0, 1}, r)});
    for (double r : {1e-6, 1e-4})
        cases.push_back({"sphere turned about a slanted axis by " + std::to_string(r), sphere0,
                         turnedBy(sphere0, {0.3, 0.4, 0.87}, r), r <= 1e-6});
    for (double r : {1e-3, 1e-2})
        cases.push_back({"cube and a slab crossing it at " + std::to_string(r), cube0,
                         turnedBy(box({-400, -400, -100}, {400, 400, 300}), {1, 0, 0}, r)});
    cases.push_back({"cube moved by 1e-6", cube0, movedBy(cube0, nudge * 1e-6)});
    cases.push_back({"cube turned by 1e-6", cube0, turnedBy(cube0, {0.2, 0.3, 1}, 1e-6), true});
    cases.push_back({"cube and a sphere", cube0, sphere({0, 0, 0}, 400, 12, 16)});
    cases.push_back({"cube touching a cube along an edge", cube0, movedBy(cube0, {600, 600, 0})});
    cases.push_back({"cube touching a cube at a vertex", cube0, movedBy(cube0, {600, 600, 600})});
    cases.push_back(
        {"cube on a cube, faces in one plane", cube0, box({-100, -200, -300}, {500, 400, 300})});
    cases.push_back({"identical spheres", sphere0, sphere0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = make(c.a);
        auto q = make(c.b);
        const double va = volume(*p), vb = volume(*q);
        const double common = convexIntersectionVolume(c.a, c.b);
        double size = 0;
        for (const Tris* t : {&c.a, &c.b})
            for (const Na3DTriangle& tri : *t)
                for (const Na3DPoint& v : {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()})
                    size = std::max({size, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        size *= 2;
        // How much the exact result may differ: the second solid's area times the moves the
        // tolerance allows.
        const double slack = surfaceArea(c.b) * 2e-7 * size + 1e-9 * (va + vb);
        Pieces r[3];
        bool ok[3];
        for (int kind = 0; kind < 3; ++kind) {
            ok[kind] = booleanOperationOfSolids(r[kind].a, r[kind].b, *p, *q, kind);
            if (!ok[kind]) {
                EXPECT_TRUE(c.mayFail) << kind;
                EXPECT_TRUE(r[kind].a.empty() && r[kind].b.empty()) << kind;
                continue;
            }
            for (const auto* list : {&r[kind].a, &r[kind].b})
                for (Solid* s : *list) EXPECT_EQ(s->checkConsistency(), "") << kind;
        }
        if (ok[0]) {
            EXPECT_EQ(piecesOfOneSolidCloseUp(r[0].a), "");
            EXPECT_EQ(piecesOfOneSolidCloseUp(r[0].b), "");
            EXPECT_NEAR(r[0].volumeA(), va, 1e-9 * va);
            EXPECT_NEAR(r[0].volumeB(), vb, slack);
        }
        if (ok[1]) {
            EXPECT_EQ(checkPiecesCloseUp(r[1]), "");
            EXPECT_NEAR(r[1].volume(), common, slack);
        }
        if (ok[2]) {
            EXPECT_EQ(checkPiecesCloseUp(r[2]), "");
            EXPECT_NEAR(r[2].volume(), va + vb - common, slack);
        }
    }
}

}  // namespace

namespace {

TEST(Boolean, CopiesShiftedByLittleMoreThanTheToleranceAreExactOrRefused) {
    // A copy shifted by a few times the tolerance must not be taken for the solid itself: the
    // union and the intersection have their exact volumes, or the operation fails. Never a
    // closed solid of the wrong volume reported as success.
    struct Case {
        const char* name;
        double size;      // edge of the cube
        Na3DPoint shift;  // of the copy
    };
    const Case cases[] = {
        {"100 cube, copy 1e-3 along x", 100, {1e-3, 0, 0}},
        {"1000 cube, copy 1e-3 along x", 1000, {1e-3, 0, 0}},
        {"1000 cube, copy 1e-3 along a slant", 1000, Na3DPoint(1, 0.7, 0.3).normalized() * 1e-3},
        {"unit cube, copy 1e-3 along x", 1, {1e-3, 0, 0}},
        {"1e-3 cube, copy 1e-6 along x", 1e-3, {1e-6, 0, 0}},
        {"1e-3 cube, copy 1e-4 along x and y", 1e-3, {1e-4, 1e-4, 0}},
        {"1e-3 cube, copy 5e-4 along z", 1e-3, {0, 0, 5e-4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double e = c.size;
        auto p = make(box({0, 0, 0}, {e, e, e}));
        auto q = make(box(c.shift, Na3DPoint(e, e, e) + c.shift));
        const double overlap =
            (e - std::fabs(c.shift.x)) * (e - std::fabs(c.shift.y)) * (e - std::fabs(c.shift.z));
        const double expected[3] = {2 * e * e * e, overlap, 2 * e * e * e - overlap};
        for (int kind = 1; kind <= 2; ++kind) {
            Pieces r;
            if (!booleanOperationOfSolids(r.a, r.b, *p, *q, kind)) {
                EXPECT_TRUE(r.a.empty() && r.b.empty()) << kind;
                continue;
            }
            EXPECT_EQ(checkPiecesCloseUp(r), "") << kind;
            EXPECT_NEAR(r.volume(), expected[kind], 1e-9 * expected[0]) << kind;
        }
    }
}

}  // namespace

namespace {

// A ring torus as the revolution tool makes it from a circle of n points (radius r, centre R
// from the Z axis, `lift` above the XY plane) revolved in `steps` equal steps: each step a band
// of 2 n triangles between two copies of the circle, the last band closing on the first circle.
// In 3 steps its triangles are slivers, whose two long sides meet at an angle of about
// 2 pi r / (n R sqrt 3). With `swing`, the circle's radius swings by that share, seven times
// round.
Tris revolvedTorus(int n, int steps, double R, double r, double swing = 0, double lift = 0) {
    auto at = [&](int i, int k) {
        const double a = 2 * M_PI * (i % n) / n, t = 2 * M_PI * (k % steps) / steps;
        const double radius = r * (1 + swing * std::sin(7 * a));
        const double x = R + radius * std::cos(a);
        return Na3DPoint(x * std::cos(t), x * std::sin(t), lift + radius * std::sin(a));
    };
    Tris out;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < steps; ++k) {
            const Na3DPoint a = at(i, k), b = at(i + 1, k), c = at(i, k + 1), d = at(i + 1, k + 1);
            out.emplace_back(a, d, b);
            out.emplace_back(a, c, d);
        }
    return out;
}

TEST(Boolean, BoxAcrossATorusOfSliversRevolvedInThreeSteps) {
    // The box crosses one band of the torus, and its faces cross the slivers near their sharp
    // corners: with 1,000 points on the circle the two long sides of a sliver lie within the
    // tolerance of each other up to 0.05 from the corner, far more than a point of the curve may
    // be moved into it. Intersection and union close up and have the volumes an exact kernel
    // gives for these polyhedra, at 100 points on the circle as at 1,000.
    struct Case {
        int n;
        double intersection, uni;  // of an exact kernel
    };
    const Case cases[] = {{100, 4045292.915, 51560533.77}, {1000, 4046555.640, 51590417.61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " points on the circle");
        auto p = make(revolvedTorus(c.n, 3, 375, 125));
        auto q = make(box({-125, -375, -62.5}, {125, -125, 62.5}));
        ASSERT_EQ(p->checkConsistency(true), "");
        const double vp = volume(*p), vq = volume(*q);
        ASSERT_GT(vp, 0);
        Pieces inter, uni;
        ASSERT_TRUE(booleanOperationOfSolids(inter.a, inter.b, *p, *q, 1));
        ASSERT_TRUE(booleanOperationOfSolids(uni.a, uni.b, *p, *q, 2));
        EXPECT_EQ(checkPiecesCloseUp(inter), "");
        EXPECT_EQ(checkPiecesCloseUp(uni), "");
        EXPECT_NEAR(inter.volume() + uni.volume(), vp + vq, 1e-9 * (vp + vq));
        EXPECT_NEAR(inter.volume(), c.intersection, 1e-8 * c.intersection);
        EXPECT_NEAR(uni.volume(), c.uni, 1e-8 * c.uni);
    }
}

TEST(MutualCut, WorkGrowsLikeTheTrianglesWhenTheyAreLongAndThin) {
    // A wavy ring revolved in 24 steps from n points (48 n triangles, each about 100 long and
    // 2 pi 100 / n wide), cut by a box whose two end faces each cross it along a loop through
    // every band (some n points of the curve in one face of the box), and by a second ring
    // about the same axis, whose long triangles lie along the first one's. At three times the
    // points, the pairs of triangles whose boxes are compared and the elements of a face looked
    // at beside each other grow like the triangles, not like their square.
    const struct {
        const char* name;
        Tris (*other)(int n);
    } cases[] = {
        {"box",
         [](int) {
             return box({-240, -560, -120}, {240, 0, 120});
         }},
        {"ring about the same axis", [](int n) { return revolvedTorus(n, 24, 432, 80, 0, 36); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NaSolidCutCounts counts[2];
        const int sizes[2] = {300, 900};
        for (int s = 0; s < 2; ++s) {
            Cutting a, b;
            build(a, revolvedTorus(sizes[s], 24, 400, 100, 0.06));
            build(b, c.other(sizes[s]));
            ASSERT_TRUE(cutSolidCopiesByEachOther(a, b, std::numeric_limits<double>::infinity(),
                                                  nullptr, nullptr, &counts[s]));
            EXPECT_EQ(a.checkConsistency(true), "");
            EXPECT_EQ(b.checkConsistency(true), "");
            EXPECT_GT(counts[s].trianglePairs, 0u);
        }
        EXPECT_LT(counts[1].boxTests, 4.5 * counts[0].boxTests);
        EXPECT_LT(counts[1].faceTests, 4.5 * counts[0].faceTests);
    }
}

TEST(Boolean, SmallConeStageStandingOnTheBottomOfALargeOne) {
    // Their bottom caps lie in one plane around one centre, the small one turned half a sector:
    // every triangle of one cap overlaps two of the other's. The intersection is the small
    // stage and the union the large one, each one closed piece of its exact volume; the caps'
    // overlap does not fall apart into the pieces into which the spokes of the two fans cut it.
    for (int k : {12, 60}) {
        SCOPED_TRACE(testing::Message() << k << " sectors");
        auto large = make(coneStage(k, 500, 250, -250, 500, 0));
        auto small = make(coneStage(k, 250, 125, -250, 250, 0.5));
        const struct {
            int kind;
            double volume;
        } cases[] = {{1, volume(*small)}, {2, volume(*large)}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.kind);
            Pieces r;
            ASSERT_TRUE(booleanOperationOfSolids(r.a, r.b, *large, *small, c.kind));
            EXPECT_EQ(r.a.size() + r.b.size(), 1u);
            EXPECT_EQ(checkPiecesCloseUp(r), "");
            EXPECT_NEAR(r.volume(), c.volume, 1e-9 * c.volume);
        }
    }
}

TEST(MutualCut, FannedCapsInOnePlaneMeetInFewPairsOfTriangles) {
    // Every triangle of both caps has the common centre as a corner, so every pair of them comes
    // within the tolerance of each other there; only the pairs whose triangles overlap beyond
    // it are intersected, about as many as there are sectors, not the product of the two fans.
    const int sizes[] = {200, 800};
    size_t pairs[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const int k = sizes[s];
        Cutting a, b;
        build(a, coneStage(k, 500, 250, -250, 500, 0));
        build(b, coneStage(k, 250, 125, -250, 250, 0.5));
        ASSERT_TRUE(cutSolidCopiesByEachOther(a, b, std::numeric_limits<double>::infinity(),
                                              nullptr, &pairs[s]));
        EXPECT_EQ(a.checkConsistency(true), "");
        EXPECT_EQ(b.checkConsistency(true), "");
        EXPECT_LT(pairs[s], 40u * static_cast<size_t>(k));
    }
    EXPECT_LT(pairs[1], 6 * pairs[0]);
}

}  // namespace

}  // namespace boolean_test_file
