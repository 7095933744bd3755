// Coincident points found with the solid's joining tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesh/NaPointWeld.h"

TEST(PointWeld, GroupsCoincidentPointsAndRefusesUncleanOnes) {
    std::vector<int> rep;
    // Exact and sub-1e-7 repeats join the first of their group, across cell borders too.
    const double border = 1e-5;  // a multiple of the cell size
    ASSERT_TRUE(weldCoincidentPoints(rep, {{0, 0, 0},
                                           {1, 2, 3},
                                           {0, 0, 0},
                                           {1, 2, 3 + 5e-8},
                                           {border - 1e-8, 0, 0},
                                           {border + 1e-8, 0, 0},
                                           {4, 4, 4}}));
    EXPECT_EQ(rep, (std::vector<int>{0, 1, 0, 1, 4, 4, 6}));
    // In a list a unit across: within the joining tolerance but apart by more than 1e-7, not
    // clean.
    EXPECT_FALSE(weldCoincidentPoints(rep, {{0, 0, 0}, {3e-6, 0, 0}, {1, 1, 1}}));
    // Just beyond the tolerance: two points.
    ASSERT_TRUE(weldCoincidentPoints(rep, {{0, 0, 0}, {6e-6, 0, 0}, {1, 1, 1}}));
    EXPECT_EQ(rep, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(
        weldCoincidentPoints(rep, {{0, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 0}}));
    // A lone point far out is itself.
    ASSERT_TRUE(weldCoincidentPoints(rep, {{1e300, 0, 0}}));
    EXPECT_EQ(rep, (std::vector<int>{0}));
    ASSERT_TRUE(weldCoincidentPoints(rep, {}));
    EXPECT_TRUE(rep.empty());
}
