// The irradiance cache's index of record boxes: a point query finds exactly the boxes that
// hold the point, whatever their size and wherever they lie, also while boxes are being added.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "render/NaIrradianceCacheIndex.h"

namespace {

struct Box {
    float hi[3], lo[3];
    bool holds(const float* p) const {
        return hi[0] >= p[0] && hi[1] >= p[1] && hi[2] >= p[2] && lo[0] <= p[0] && lo[1] <= p[1] &&
               lo[2] <= p[2];
    }
};

// Cubes about points of [-1, 3]^3 (half of them outside the indexed region [0, 2]^3), with
// half sides from a ten-thousandth of the region to several times its size.
std::vector<Box> randomBoxes(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> at(-1.0f, 3.0f), exponent(-4.0f, 0.8f);
    std::vector<Box> boxes(static_cast<size_t>(n));
    for (Box& b : boxes) {
        const float r = 2.0f * std::pow(10.0f, exponent(rng));
        for (int k = 0; k < 3; ++k) {
            const float c = at(rng);
            b.hi[k] = c + r;
            b.lo[k] = c - r;
        }
    }
    return boxes;
}

std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(IrradianceCacheIndex, FindsExactlyTheBoxesThatHoldAPoint) {
    const float regionHi[3] = {2, 2, 2}, regionLo[3] = {0, 0, 0};
    std::mt19937 rng(7);
    // A table sized for far fewer boxes than it gets: the boxes past its room are still found.
    for (size_t expected : {size_t(3000), size_t(10)}) {
        NaIrradianceCacheIndex index(regionHi, regionLo, expected);
        const std::vector<Box> boxes = randomBoxes(rng, 3000);
        for (size_t i = 0; i < boxes.size(); ++i)
            ASSERT_TRUE(index.insert(boxes[i].hi, boxes[i].lo, int(i)));
        std::uniform_real_distribution<float> at(-1.2f, 3.2f);
        std::vector<std::array<float, 3>> points(4000);
        for (auto& p : points)
            for (float& v : p) v = at(rng);
        // Box corners and faces, where a point is inside by a hair.
        for (size_t i = 0; i < 400; ++i) {
            const Box& b = boxes[i];
            for (int k = 0; k < 3; ++k) points[i][k] = (i % 2) ? b.hi[k] : b.lo[k];
        }
        for (const auto& p : points) {
            std::vector<int> want;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].holds(p.data())) want.push_back(int(i));
            std::vector<int> got;
            index.query(p.data(), got);
            ASSERT_EQ(sorted(got), want) << "expected " << expected << " at " << p[0] << ", "
                                         << p[1] << ", " << p[2];
        }
    }
}

TEST(IrradianceCacheIndex, RefusesBoxesThatAreNotBoxes) {
    const float regionHi[3] = {1, 1, 1}, regionLo[3] = {0, 0, 0};
    NaIrradianceCacheIndex index(regionHi, regionLo, 16);
    const float nan = std::nanf("");
    const float inverted[2][3] = {{0.4f, 0.6f, 0.6f}, {0.5f, 0.4f, 0.4f}};
    const float notFinite[2][3] = {{nan, 0.6f, 0.6f}, {0.4f, 0.4f, 0.4f}};
    EXPECT_FALSE(index.insert(inverted[0], inverted[1], 1));
    EXPECT_FALSE(index.insert(notFinite[0], notFinite[1], 2));
    // A box of no extent holds its one point.
    const float point[3] = {0.5f, 0.5f, 0.5f};
    EXPECT_TRUE(index.insert(point, point, 3));
    std::vector<int> got;
    index.query(point, got);
    EXPECT_EQ(got, std::vector<int>{3});
    got.clear();
    const float nanPoint[3] = {nan, 0.5f, 0.5f};
    index.query(nanPoint, got);
    EXPECT_TRUE(got.empty());
}

// A crowded cell: thousands of boxes about nearly one point in an index that expected a handful.
// Each is found at its own centre, among only boxes that hold that centre; the cell's run grows
// by doubling, so the entries written (copies included) stay within a small multiple of those
// kept.
TEST(IrradianceCacheIndex, BoxesReadAtTheirPlaceInACrowdedCell) {
    const float regionHi[3] = {1, 1, 1}, regionLo[3] = {0, 0, 0};
    NaIrradianceCacheIndex index(regionHi, regionLo, 4);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> jitter(0.0f, 1e-4f);
    std::vector<Box> boxes(5000);
    std::vector<std::array<float, 3>> centres(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            centres[i][size_t(k)] = 0.5f + jitter(rng);
            boxes[i].hi[k] = centres[i][size_t(k)] + 1e-3f;
            boxes[i].lo[k] = centres[i][size_t(k)] - 1e-3f;
        }
        ASSERT_TRUE(index.insert(boxes[i].hi, boxes[i].lo, int(i)));
    }
    std::vector<int> got;
    for (size_t i = 0; i < boxes.size(); ++i) {
        got.clear();
        index.query(centres[i].data(), got);
        ASSERT_NE(std::find(got.begin(), got.end(), int(i)), got.end()) << "box " << i;
        for (int id : got) ASSERT_TRUE(boxes[size_t(id)].holds(centres[i].data()));
    }
    const NaIrradianceCacheIndex::Usage u = index.usage();
    EXPECT_EQ(u.sharedBoxes, 0u);
    EXPECT_GE(u.entries, boxes.size());
    EXPECT_LE(u.entriesWritten, 3 * u.entries);
}

// Far more boxes than expected, spread over the region: the table grows instead of sending the
// boxes past its room to the run that every query reads, stays at most half full, and every
// query still finds exactly the boxes that hold its point.
TEST(IrradianceCacheIndex, TableGrowsPastTheExpectedBoxes) {
    const float regionHi[3] = {1, 1, 1}, regionLo[3] = {0, 0, 0};
    NaIrradianceCacheIndex index(regionHi, regionLo, 10);
    const size_t slotsAtFirst = index.usage().tableSize;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> at(0.02f, 0.98f), half(0.001f, 0.012f);
    std::vector<Box> boxes(20000);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const float r = half(rng);
        for (int k = 0; k < 3; ++k) {
            const float c = at(rng);
            boxes[i].hi[k] = c + r;
            boxes[i].lo[k] = c - r;
        }
        ASSERT_TRUE(index.insert(boxes[i].hi, boxes[i].lo, int(i)));
    }
    const NaIrradianceCacheIndex::Usage u = index.usage();
    EXPECT_GT(u.tableSize, slotsAtFirst);
    EXPECT_LE(2 * u.tableUsed, u.tableSize);
    EXPECT_EQ(u.sharedBoxes, 0u);
    EXPECT_LE(u.entriesWritten, 3 * u.entries);
    std::uniform_real_distribution<float> anywhere(0.0f, 1.0f);
    for (int q = 0; q < 1000; ++q) {
        const float p[3] = {anywhere(rng), anywhere(rng), anywhere(rng)};
        std::vector<int> want;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].holds(p)) want.push_back(int(i));
        std::vector<int> got;
        index.query(p, got);
        ASSERT_EQ(sorted(got), want) << p[0] << ", " << p[1] << ", " << p[2];
    }
}

// Readers query while one writer adds boxes, as render threads do with the cache: a reader
// never sees a box that does not hold its point, and finds every box added before its query
// began.
TEST(IrradianceCacheIndex, ReadersQueryWhileBoxesArrive) {
    const float regionHi[3] = {2, 2, 2}, regionLo[3] = {0, 0, 0};
    std::mt19937 rng(11);
    const std::vector<Box> boxes = randomBoxes(rng, 6000);
    // Sized for the boxes, and sized for a few so that its table grows under the readers.
    for (size_t expected : {boxes.size(), size_t(8)}) {
        NaIrradianceCacheIndex index(regionHi, regionLo, expected);
        std::atomic<int> added{0};
        std::atomic<bool> wrong{false};
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t)
            readers.emplace_back([&, t] {
                std::mt19937 local(100 + unsigned(t));
                std::uniform_real_distribution<float> at(-1.0f, 3.0f);
                std::vector<int> got;
                while (added.load(std::memory_order_acquire) < int(boxes.size())) {
                    const float p[3] = {at(local), at(local), at(local)};
                    const int before = added.load(std::memory_order_acquire);
                    got.clear();
                    index.query(p, got);
                    std::sort(got.begin(), got.end());
                    for (int id : got)
                        if (id < 0 || id >= int(boxes.size()) || !boxes[size_t(id)].holds(p))
                            wrong = true;
                    for (int i = 0; i < before; ++i)
                        if (boxes[size_t(i)].holds(p) &&
                            !std::binary_search(got.begin(), got.end(), i))
                            wrong = true;
                }
            });
        for (size_t i = 0; i < boxes.size(); ++i) {
            index.insert(boxes[i].hi, boxes[i].lo, int(i));
            added.store(int(i) + 1, std::memory_order_release);
        }
        for (std::thread& r : readers) r.join();
        EXPECT_FALSE(wrong.load()) << "expected " << expected;
    }
}

// Render threads ask for an insert's memory before they take the cache's lock, while another
// thread inserts: asking reads only, whatever the box (not finite, inverted, larger than every
// level, a point), also while the table and the runs grow under it. The index then holds
// exactly what one that was never asked holds.
TEST(IrradianceCacheIndex, AskingForAnInsertsMemoryChangesNothing) {
    const float regionHi[3] = {2, 2, 2}, regionLo[3] = {0, 0, 0};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Box> odd = {
        {{nan, 1, 1}, {0, 0, 0}},
        {{inf, 1, 1}, {0, 0, 0}},
        {{1, 1, 1}, {-inf, 0, 0}},
        {{0, 0, 0}, {1, 1, 1}},
        {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}},
        {{1, 1, 1}, {1, 1, 1}},
        {{2.5f, 2.5f, 2.5f}, {1.5f, 1.5f, 1.5f}},
    };
    std::mt19937 rng(23);
    const std::vector<Box> boxes = randomBoxes(rng, 4000);
    NaIrradianceCacheIndex plain(regionHi, regionLo, 8), asked(regionHi, regionLo, 8);
    for (const Box& b : odd) asked.prefetchInsert(b.hi, b.lo);
    std::atomic<bool> done{false};
    std::vector<std::thread> askers;
    for (int t = 0; t < 3; ++t)
        askers.emplace_back([&, t] {
            std::mt19937 local(200 + unsigned(t));
            const std::vector<Box> mine = randomBoxes(local, 500);
            for (size_t i = 0; !done.load(std::memory_order_acquire); ++i) {
                const Box& b = i % 8 == 0 ? odd[(i / 8) % odd.size()] : mine[i % mine.size()];
                asked.prefetchInsert(b.hi, b.lo);
            }
        });
    for (size_t i = 0; i < boxes.size(); ++i) {
        ASSERT_TRUE(plain.insert(boxes[i].hi, boxes[i].lo, int(i)));
        ASSERT_TRUE(asked.insert(boxes[i].hi, boxes[i].lo, int(i)));
    }
    done.store(true, std::memory_order_release);
    for (std::thread& a : askers) a.join();
    const NaIrradianceCacheIndex::Usage u = plain.usage(), v = asked.usage();
    EXPECT_EQ(v.tableSize, u.tableSize);
    EXPECT_EQ(v.tableUsed, u.tableUsed);
    EXPECT_EQ(v.sharedBoxes, u.sharedBoxes);
    EXPECT_EQ(v.entries, u.entries);
    EXPECT_EQ(v.entriesWritten, u.entriesWritten);
    std::uniform_real_distribution<float> at(-1.0f, 3.0f);
    std::vector<int> a, b;
    for (int q = 0; q < 2000; ++q) {
        const float p[3] = {at(rng), at(rng), at(rng)};
        a.clear();
        b.clear();
        plain.query(p, a);
        asked.query(p, b);
        ASSERT_EQ(sorted(a), sorted(b)) << p[0] << ", " << p[1] << ", " << p[2];
    }
}

}  // namespace
