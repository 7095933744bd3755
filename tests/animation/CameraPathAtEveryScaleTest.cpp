// Camera paths made along polylines drawn at every size users draw at (na_scale::kModelScales):
// a path along a small part looks along it as the same path along a site does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/NaMakeCPathFromPLineHandler.h"
#include "common/NaScaleFixtures.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace camera_path_at_every_scale_test_file {

// A chain of three steps of 0.1 mm (in metres) running diagonally across a part at an assembly
// position: in every look mode, every key looks the same way at every size, at the same share
// of its step.
TEST(CameraPathAtEveryScale, KeysLookAlongAChainOfAnySize) {
    const Na3DPoint start(0.0213, -0.0117, 0.0045);
    const Na3DPoint step = Na3DPoint(1, 1, 0.5) * 1e-4;
    // The keys' look-at and up vectors at scale s, scaled back.
    auto keys = [&](int mode, double s, std::vector<Na3DPoint>& looks,
                    std::vector<Na3DPoint>& ups) {
        std::vector<Na3DSegment> chain;
        for (int k = 0; k < 3; ++k)
            chain.emplace_back((start + step * k) * s, (start + step * (k + 1)) * s);
        NaCameraPathLook look;
        look.mode = mode;
        look.look = mode == 1 ? Na3DPoint(0, 1, 0) : (start + Na3DPoint(0, 1e-3, 0)) * s;
        std::vector<Na3DPoint> e, t, u;
        naCameraKeysFromChain(chain, look, e, t, u);
        ASSERT_EQ(e.size(), 4u);
        for (size_t k = 0; k < e.size(); ++k) {
            looks.push_back((t[k] - e[k]) * (1 / s));
            ups.push_back((u[k] - e[k]) * (1 / s));
        }
    };
    for (int mode : {0, 1, 2}) {
        std::vector<Na3DPoint> lookAtOne, upAtOne;
        keys(mode, 1, lookAtOne, upAtOne);
        ASSERT_EQ(lookAtOne.size(), 4u);
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " at " + std::to_string(s));
            std::vector<Na3DPoint> looks, ups;
            keys(mode, s, looks, ups);
            ASSERT_EQ(looks.size(), lookAtOne.size());
            for (size_t k = 0; k < looks.size(); ++k) {
                EXPECT_LT((looks[k] - lookAtOne[k]).length(), 1e-9 * step.length()) << k;
                EXPECT_LT((ups[k] - upAtOne[k]).length(), 1e-9 * step.length()) << k;
            }
        }
        // Along the chain, the keys look the chain's way.
        if (mode == 0) {
            for (const Na3DPoint& l : lookAtOne)
                EXPECT_NEAR(dotProduct(l, step) / (l.length() * step.length()), 1, 1e-9);
        }
    }
}

}  // namespace camera_path_at_every_scale_test_file
