// The 3D cursor set from two points picked on a model drawn at every size users draw at
// (na_scale::kModelScales): its axis runs from one point to the other however close they lie.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/NaScaleFixtures.h"
#include "navigation/NaCursorMath.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace cursor_at_every_scale_test_file {

TEST(CursorAtEveryScale, TwoPointsTenMicrometresApartGiveTheirAxis) {
    using namespace NaCursorMath;
    const Na3DPoint first(0.0213, -0.0117, 0.0045);
    const Na3DPoint step = Na3DPoint(3, 0, 4) * 2e-6;
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(std::to_string(s));
        Na3DPoint centre;
        double angles[3] = {0, 0, 0}, height = 0;
        ASSERT_TRUE(frameFromTwoPoints(first * s, (first + step) * s, centre, angles, height));
        EXPECT_NEAR(height / s, step.length(), 1e-9 * step.length());
        EXPECT_LT((zAxisOf(angles) - Na3DPoint(0.6, 0, 0.8)).length(), 1e-9);
        EXPECT_LT((centre * (1 / s) - (first + step * 0.5)).length(), 1e-9 * step.length());
    }
}

}  // namespace cursor_at_every_scale_test_file
