// Known values of the exact integers behind the planar predicates: carries across 2^30 (where a
// limb of a base-2^30 layout would overflow), results of sign 0, mixed signs, and a product that
// needs more than 64 bits. The debug build stops on a result that leaves the 256-bit range.
#include <gtest/gtest.h>

#include <cstdint>

#include "mesh/NaExactInteger.h"

namespace {

using X = NaExactInteger;

// Whether x holds exactly v (through the sign of the difference).
bool holds(const X& x, int64_t v) {
    return (x - X(v)).sign() == 0;
}

X pow2(int n) {
    X r(1);
    for (int i = 0; i < n; ++i) r = r + r;
    return r;
}

}  // namespace

TEST(ExactInteger, KnownValues) {
    struct Case {
        const char* what;
        X value;
        int64_t expected;
        int sign;
    } cases[] = {
        {"5 + -5", X(5) + X(-5), 0, 0},
        {"(2^30 - 1) + 1", X((1 << 30) - 1) + X(1), int64_t(1) << 30, 1},
        {"2^29 + 2^29", X(1 << 29) + X(1 << 29), int64_t(1) << 30, 1},
        {"-7 - 5", X(-7) - X(5), -12, -1},
        {"5 - 7", X(5) - X(7), -2, -1},
        {"(-3) * 4", X(-3) * X(4), -12, -1},
        {"0 * -123456789", X(0) * X(-123456789), 0, 0},
        {"2^30 * 2^30", X(1 << 30) * X(1 << 30), int64_t(1) << 60, 1},
        {"-2^40 + 2^40", X(-(int64_t(1) << 40)) + X(int64_t(1) << 40), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(holds(c.value, c.expected)) << c.what;
        EXPECT_EQ(c.value.sign(), c.sign) << c.what;
    }
}

TEST(ExactInteger, WideProductsKeepTheirSign) {
    // 2^62 * 2^62 = 2^124 lies far beyond 64 bits; minus 1 it is still positive, and the
    // difference of two such products that differ by one is exactly 1.
    const X big = X(int64_t(1) << 62) * X(int64_t(1) << 62);
    EXPECT_EQ(big.sign(), 1);
    EXPECT_EQ((big - X(1)).sign(), 1);
    EXPECT_EQ((X(0) - big).sign(), -1);
    const X a = X((int64_t(1) << 62) + 1) * X(int64_t(1) << 62);
    EXPECT_TRUE(holds(a - big, int64_t(1) << 62));
    // 2^254 is representable, and its sum with its negation is zero.
    const X top = pow2(254);
    EXPECT_EQ(top.sign(), 1);
    EXPECT_EQ((top + (X(0) - top)).sign(), 0);
}

TEST(ExactIntegerDeathTest, OverflowStopsDebugBuilds) {
    const X top = pow2(254);
    // In a release build the statements run and wrap; a debug build stops on the check.
    EXPECT_DEBUG_DEATH((void)(top + top), "sum outside");
    EXPECT_DEBUG_DEATH((void)(pow2(200) * pow2(100)), "product outside");
    EXPECT_TRUE(X::sumOverflows(top, top, X::wrappingSum(top, top)));
    EXPECT_TRUE(X::productOverflows(pow2(200), pow2(100)));
    EXPECT_FALSE(X::productOverflows(pow2(120), pow2(120)));
}
