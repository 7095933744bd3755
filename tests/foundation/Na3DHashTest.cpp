/*
 * Checks the hash from integer triples to values against hand-picked colliding keys and against a
 * std::map reference. A bucket index packs the low bits of x, y and z, so distant keys can share a
 * bucket and lookups must compare the whole key. Equal keys may be stored repeatedly, and find
 * then reports the first one inserted.
 */
#include "foundation/Na3DHash.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

TEST(Na3DHashTest, NewHashIsEmpty) {
    Na3DHash<int*> h(5);
    // Five bits for each of three axes give 2^15 = 32768 buckets.
    EXPECT_EQ(h.bucketCount(), 32768);
    EXPECT_EQ(h.entryCount(), 0);
    for (int i = 0; i < h.bucketCount(); ++i) ASSERT_EQ(h.bucket(i), nullptr);
    int dummy = 0;
    // Pointing at a real object reveals whether a failed find writes to its output.
    int* out = &dummy;
    EXPECT_FALSE(h.find(out, 0, 0, 0));
    EXPECT_EQ(out, &dummy);
}

TEST(Na3DHashTest, SharedBucketsAreToldApartByTheFullKey) {
    Na3DHash<int> h(5);
    struct Case {
        // Each pair differs by 32 on one axis, so the low five bits agree, negatives included: -1
        // and 31 both give 31.
        int a[3], b[3];
    } cases[] = {
        {{1, 2, 3}, {33, 2, 3}},
        {{-1, 0, 0}, {31, 0, 0}},
        {{0, -32, 7}, {0, 0, 7}},
        {{4, 5, -6}, {4, 5, 26}},
    };
    for (const Case& c : cases) {
        h.clear();
        ASSERT_EQ(h.bucketOf(c.a[0], c.a[1], c.a[2]), h.bucketOf(c.b[0], c.b[1], c.b[2]));
        h.insert(c.a[0], c.a[1], c.a[2], 100);
        int v = 0;
        EXPECT_FALSE(h.find(v, c.b[0], c.b[1], c.b[2]));  // only under its own key
        h.insert(c.b[0], c.b[1], c.b[2], 200);
        EXPECT_TRUE(h.find(v, c.a[0], c.a[1], c.a[2]));
        EXPECT_EQ(v, 100);
        EXPECT_TRUE(h.find(v, c.b[0], c.b[1], c.b[2]));
        EXPECT_EQ(v, 200);
    }
    // x takes the highest bits.
    EXPECT_EQ(h.bucketOf(1, 0, 0), 1 << 10);
    EXPECT_EQ(h.bucketOf(0, 1, 0), 1 << 5);
    EXPECT_EQ(h.bucketOf(0, 0, 1), 1);
}

TEST(Na3DHashTest, DuplicateKeysCountAndFindTheEarliest) {
    Na3DHash<int> h(5);
    // The result counts entries with this exact key, not the bucket's length.
    EXPECT_EQ(h.insert(3, 3, 3, 1), 1);
    EXPECT_EQ(h.insert(35, 3, 3, 9), 1);  // same bucket, other key
    EXPECT_EQ(h.insert(3, 3, 3, 2), 2);
    EXPECT_EQ(h.insert(3, 3, 3, 3), 3);
    int v = 0;
    EXPECT_TRUE(h.find(v, 3, 3, 3));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(h.entryCount(), 4);
    h.clear();
    EXPECT_EQ(h.entryCount(), 0);
    EXPECT_FALSE(h.find(v, 3, 3, 3));
    EXPECT_FALSE(h.find(v, 35, 3, 3));
}

TEST(Na3DHashTest, AgreesWithAMapOnManyKeys) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> c(-200, 200);
    // One bit leaves 8 buckets for 3000 entries, forcing long shared buckets.
    for (int bits : {1, 3, 5, 7}) {
        Na3DHash<int> h(bits);
        std::map<std::tuple<int, int, int>, std::pair<int, int>> ref;  // first value, count
        for (int i = 0; i < 3000; ++i) {
            const int x = c(rng), y = c(rng), z = c(rng) / 10;
            auto& r = ref[{x, y, z}];
            // A count of zero means operator[] just created the pair, so later duplicates keep the
            // first value.
            if (r.second == 0) r.first = i;
            ++r.second;
            EXPECT_EQ(h.insert(x, y, z, i), r.second);
        }
        for (auto& [k, r] : ref) {
            int v = -1;
            ASSERT_TRUE(h.find(v, std::get<0>(k), std::get<1>(k), std::get<2>(k)));
            EXPECT_EQ(v, r.first);
        }
        EXPECT_EQ(h.entryCount(), 3000);
    }
}
