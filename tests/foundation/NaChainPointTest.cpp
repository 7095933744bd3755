/*
 * Checks that scattered points are joined into ordered runs of point indices, and tests a
 * nearest-element search and a segment graph separately. The chain helper runs makeChains and then
 * getChains, copies the results and frees them, so the chain tests can compare plain vectors.
 * Distance limits are strict throughout: something at exactly the limit does not count. Small
 * cases pin exact order and direction, while the random ones check rules that must hold for any
 * input or compare with a brute-force search.
 */
#include "foundation/NaChainPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

#include "foundation/NaLoopsStructBase.h"
#include "foundation/NaNearestLengthTree.h"

namespace {

// Entry k of closed belongs to entry k of chains, whose numbers are indices into the input points.
struct Result {
    std::vector<std::vector<int>> chains;
    std::vector<bool> closed;
};

Result chain(const std::vector<Na3DPoint>& pts, double link) {
    NaChainPoint cp;
    cp.makeChains(pts, link);
    // getChains hands over vectors that the caller must delete, so their contents are copied out
    // first.
    std::vector<std::vector<int>*> raw;
    Result r;
    cp.getChains(raw, r.closed);
    for (auto* v : raw) {
        r.chains.push_back(*v);
        delete v;
    }
    return r;
}

double d2(const Na3DPoint& a, const Na3DPoint& b) {
    return (a - b).squaredLength();
}

}  // namespace

TEST(NaChainPointTest, SmallCases) {
    // A link length of 0 asks makeChains to choose one itself. In the three-point row the ends are
    // 2 apart, so a link of 1.5 leaves the chain open while the automatic one closes it.
    const double autoLength = 0;
    struct Case {
        const char* what;
        std::vector<Na3DPoint> pts;
        double link;
        std::vector<std::vector<int>> chains;
        std::vector<bool> closed;
    } cases[] = {
        {"no points", {}, autoLength, {}, {}},
        {"one point", {{1, 2, 3}}, autoLength, {}, {}},
        {"two points link from the larger coordinate",
         {{0, 0, 0}, {1, 0, 0}},
         autoLength,
         {{1, 0}},
         {false}},
        {"three in a row, short link",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         1.5,
         {{0, 1, 2}},
         {false}},
        {"three in a row, automatic link closes the ends",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         autoLength,
         {{0, 1, 2}},
         {true}},
        {"too far apart", {{0, 0, 0}, {5, 0, 0}}, 1.0, {}, {}},
        {"at exactly the link length", {{0, 0, 0}, {2, 0, 0}}, 2.0, {}, {}},
    };
    for (const Case& c : cases) {
        const Result r = chain(c.pts, c.link);
        EXPECT_EQ(r.chains, c.chains) << c.what;
        EXPECT_EQ(r.closed, c.closed) << c.what;
    }
}

TEST(NaChainPointTest, AutomaticLengthIsKeptNotWrittenBack) {
    NaChainPoint cp;
    const double link = 0;
    // The automatic length here matches the x extent of 2, the largest of the three axes, plus
    // NaEpsilon.
    cp.makeChains({{0, 0, 0}, {1, 0, 0}, {2, 0.5, 0}}, link);
    EXPECT_DOUBLE_EQ(cp.linkLength(), 2 + NaEpsilon);
    EXPECT_EQ(link, 0);
    // Reusing the object shows that a given length replaces the automatic one from the run before.
    cp.makeChains({{0, 0, 0}, {1, 0, 0}}, 0.75);
    EXPECT_DOUBLE_EQ(cp.linkLength(), 0.75);
}

TEST(NaChainPointTest, GroupsFartherThanTheLinkNeverShareAChain) {
    std::vector<Na3DPoint> pts;
    for (int i = 0; i < 5; ++i) pts.push_back({double(i), 0.1 * i, 0});  // group A: 0..4
    for (int i = 0; i < 4; ++i) pts.push_back({20.0 + i, 3, 0.2 * i});   // group B: 5..8
    // Neighbours within a group are about 1.0 apart and the groups about 16, so 1.5 joins the
    // former and never bridges the gap.
    const Result r = chain(pts, 1.5);
    ASSERT_EQ(r.chains.size(), 2u);
    for (const auto& c : r.chains) {
        // The first index decides which group the chain belongs to, and the rest must agree with
        // it.
        const bool inA = c.front() < 5;
        for (int i : c) EXPECT_EQ(i < 5, inA);
    }
}

TEST(NaChainPointTest, ShuffledSectionsComeOutInOrder) {
    // Centres of loft sections along a slanted line, given in random order.
    std::vector<int> perm(12);
    for (int i = 0; i < 12; ++i) perm[i] = i;
    // A fixed seed keeps the generated order repeatable for a given standard library.
    std::mt19937 rng(4);
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<Na3DPoint> pts(12);
    for (int k = 0; k < 12; ++k) {
        // perm[k] is the place of point k along the line; odd places are shifted by 0.05 in y so
        // that the points are not exactly collinear.
        const double t = perm[k];
        pts[k] = Na3DPoint(t, 0.8 * t + 0.05 * (perm[k] % 2), 0.6 * t);
    }
    const Result r = chain(pts, 0);
    ASSERT_EQ(r.chains.size(), 1u);
    EXPECT_FALSE(r.closed[0]);
    ASSERT_EQ(r.chains[0].size(), 12u);
    std::vector<int> along;
    // Chain entries are indices into the shuffled points, so they are turned back into places
    // along the line before checking.
    for (int k : r.chains[0]) along.push_back(perm[k]);
    // Either direction is a valid answer, so a descending run is reversed.
    if (along.front() > along.back()) std::reverse(along.begin(), along.end());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(along[i], i);
}

TEST(NaChainPointTest, SwapOfNeighboursShortensTheChain) {
    // The greedy pass runs 1, 0, 3, 2 (each step to the nearest free point); putting 3 before 0
    // lowers the sum of squared lengths from 1.61 to 1.50.
    const std::vector<Na3DPoint> pts = {{-1, 0, 0}, {0, 0, 0}, {-1, -0.35, 0}, {-1.05, 0.3, 0}};
    // From point 0 the squared distance is 0.0925 to point 3 and 0.1225 to point 2, which is why
    // the greedy pass takes 3 first.
    Result r = chain(pts, 0);
    ASSERT_EQ(r.chains.size(), 1u);
    EXPECT_FALSE(r.closed[0]);
    auto order = r.chains[0];
    if (order.front() != 1) std::reverse(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2}));
}

TEST(NaChainPointTest, RandomSetsGiveValidChains) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> c(0.0, 10.0);
    for (int round = 0; round < 40; ++round) {
        std::vector<Na3DPoint> pts;
        const int n = 5 + round * 3;
        // Every third round is flat in z, which covers planar sets as well as spatial ones.
        for (int i = 0; i < n; ++i) pts.push_back({c(rng), c(rng), round % 3 == 0 ? 0.0 : c(rng)});
        if (round % 5 == 0) pts.push_back(pts[0]);  // a duplicate point
        // Odd rounds use the automatic length, even ones 2.5.
        const double link = round % 2 ? 0.0 : 2.5;
        const Result r = chain(pts, link);
        ASSERT_EQ(r.chains.size(), r.closed.size());
        // One set serves all chains of a round, so it catches a point shared by two chains as well
        // as one repeated within a chain. Points left out of every chain are allowed.
        std::set<int> used;
        for (size_t k = 0; k < r.chains.size(); ++k) {
            ASSERT_GE(r.chains[k].size(), r.closed[k] ? 3u : 2u);
            for (int i : r.chains[k]) {
                EXPECT_GE(i, 0);
                EXPECT_LT(i, int(pts.size()));
                EXPECT_TRUE(used.insert(i).second) << "point " << i << " twice";
            }
        }
    }
}

TEST(NaNearestLengthTreeTest, NearestIsStrictAndAgreesWithBruteForce) {
    // The tree leaves exact distances to its elements, and they must be squared to match the bound
    // used below.
    struct PointElement : NaNearestLengthTree_Element {
        Na3DPoint p;
        double squaredDistance(const double& x, const double& y, const double& z) const override {
            return d2(p, Na3DPoint(x, y, z));
        }
    };
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> c(0.0, 10.0);
    // The vector gets its full size up front because the tree is given element addresses, which a
    // later reallocation would invalidate.
    std::vector<PointElement> elems(600);
    NaNearestLengthTree tree(10, 10, 10, 0, 0, 0);
    for (auto& e : elems) {
        e.p = Na3DPoint(c(rng), c(rng), c(rng));
        tree.insert(&e, e.p.x, e.p.y, e.p.z, e.p.x, e.p.y, e.p.z);
    }
    for (int k = 0; k < 300; ++k) {
        const Na3DPoint q(c(rng), c(rng), c(rng));
        // The limit grows from 0.2 to 3.19, giving both misses and hits.
        double limit = 0.2 + 0.01 * k;
        const PointElement* best = nullptr;
        // Starting at the squared limit with a strict comparison makes the brute-force search
        // follow the same rule as the tree.
        double bestD = limit * limit;
        for (const auto& e : elems)
            if (d2(e.p, q) < bestD) {
                bestD = d2(e.p, q);
                best = &e;
            }
        NaNearestLengthTree_Element* out = nullptr;
        // nearest takes the limit by reference and lowers it to the found distance on a hit, so
        // the old value is kept to check that a miss leaves it alone.
        const double before = limit;
        const bool found = tree.nearest(limit, out, q.x, q.y, q.z);
        ASSERT_EQ(found, best != nullptr) << k;
        if (found) {
            // Distances are compared rather than pointers, so equally near elements would both be
            // accepted.
            EXPECT_DOUBLE_EQ(d2(static_cast<PointElement*>(out)->p, q), bestD);
            EXPECT_DOUBLE_EQ(limit, std::sqrt(bestD));
        } else {
            EXPECT_EQ(limit, before);
            EXPECT_EQ(out, nullptr);
        }
    }
    // A maximum of 0 (or less) finds nothing; an element at exactly the maximum is not found.
    NaNearestLengthTree_Element* out = nullptr;
    double zero = 0, negative = -1;
    EXPECT_FALSE(tree.nearest(zero, out, 5, 5, 5));
    EXPECT_FALSE(tree.nearest(negative, out, 5, 5, 5));
    NaNearestLengthTree small(4, 4, 4, 0, 0, 0);
    PointElement one;
    one.p = Na3DPoint(1, 1, 1);
    small.insert(&one, 1, 1, 1, 1, 1, 1);
    // The query (2, 1, 1) lies exactly 1 from the element, so a limit of 1 misses and one slightly
    // larger finds it.
    double exact = 1.0;
    EXPECT_FALSE(small.nearest(exact, out, 2, 1, 1));
    double more = 1.0 + 1e-9;
    EXPECT_TRUE(small.nearest(more, out, 2, 1, 1));
    EXPECT_EQ(out, &one);
}

TEST(NaLoopsStructBaseTest, ConnectAndChains) {
    NaLoopsStructBase g;
    std::vector<NaLoopsStructBase_Vertex*> v;
    for (int i = 0; i < 7; ++i) {
        v.push_back(g.newVertex());
        g.addVertex(v.back());
    }
    auto link = [&](int a, int b) {
        NaLoopsStructBase_Segment* s = g.newSegment();
        // A segment joins the graph only after connect accepts it; a refused one was never added
        // and has to be deleted here.
        if (g.connect(s, v[a], v[b])) {
            g.addSegment(s);
            return s;
        }
        delete s;
        return static_cast<NaLoopsStructBase_Segment*>(nullptr);
    };
    // A chain 2-0-1-3 whose first vertex in creation order (0) sits in its middle, a loop
    // 4-5-6, and refusals.
    auto* s01 = link(0, 1);
    auto* s02 = link(0, 2);
    auto* s13 = link(1, 3);
    EXPECT_EQ(s01->ends[0], v[0]);
    EXPECT_EQ(s01->ends[1], v[1]);
    EXPECT_EQ(link(0, 3), nullptr);  // 0 has two segments already
    EXPECT_EQ(link(3, 3), nullptr);  // no segment from a vertex to itself
    // The refused link(0, 3) must not leave its deleted segment in vertex 3, which so far has just
    // s13.
    EXPECT_EQ(v[3]->segments[1], nullptr);
    auto* s45 = link(4, 5);
    auto* s56 = link(5, 6);
    auto* s64 = link(6, 4);
    EXPECT_EQ(g.segmentCount(), 6);

    std::vector<std::vector<NaLoopsStructBase_Segment*>*> out;
    g.getSegmentChains(out);
    ASSERT_EQ(out.size(), 2u);
    // The walk starts at an end of the open chain, not at vertex 0, so s02 comes first. A loop has
    // no end, and the next one starts from vertex 4.
    EXPECT_EQ(*out[0], (std::vector<NaLoopsStructBase_Segment*>{s02, s01, s13}));
    EXPECT_EQ(*out[1], (std::vector<NaLoopsStructBase_Segment*>{s45, s56, s64}));
    // The caller owns the vectors but not the segments listed in them.
    for (auto* c : out) delete c;

    g.clear();
    EXPECT_EQ(g.vertexCount(), 0);
    EXPECT_EQ(g.segmentCount(), 0);
    // These pointers were deleted above; dropping them lets the final check see just what the
    // second call returns.
    out.clear();
    g.getSegmentChains(out);
    EXPECT_TRUE(out.empty());
}
