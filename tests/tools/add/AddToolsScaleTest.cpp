// The picking add tools at every model scale: the arc tool through three points of a circle the
// size of a hole in a sensor housing drawn in metres (radius 0.5 mm, away from the origin), and
// the same at 1/1000 to 10^6 times that, gives the same arc scaled; three points on a line, or a
// point picked twice, are refused at every scale alike.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/NaScaleFixtures.h"
#include "document/CTalvixDoc.h"
#include "tools/add/NaArcTool.h"

namespace add_tools_scale_test_file {

namespace {

TEST(AddToolsScale, TheArcToolTakesAPartsPointsAlikeAtEveryScale) {
    CTalvixDoc doc;
    for (double scale : na_scale::kModelScales) {
        SCOPED_TRACE(scale);
        const Na3DPoint centre = Na3DPoint(0.0213, -0.0117, 0.0045) * scale;
        const double r = 0.5e-3 * scale;
        auto on = [&](double degrees) {
            const double a = degrees * M_PI / 180;
            return centre + Na3DPoint(r * std::cos(a), r * std::sin(a), 0);
        };
        // Three points on the circle: the arc from the first to the third through the second.
        NaArcToolState s;
        EXPECT_TRUE(s.addPoint(on(0), doc));
        EXPECT_TRUE(s.addPoint(on(60), doc));
        EXPECT_TRUE(s.addPoint(on(150), doc));
        EXPECT_TRUE(s.accepted);
        EXPECT_NEAR(s.radius / scale, 0.5e-3, 1e-6 * 0.5e-3);
        EXPECT_NEAR(s.centre[0] / scale, 0.0213, 1e-6 * 0.0213);
        EXPECT_NEAR(s.normal.z, 1, 1e-9);
        EXPECT_NEAR(s.endAngle, 150, 1e-3);
        EXPECT_EQ(s.check(), L"");

        // Three points on a line.
        NaArcToolState line;
        line.addPoint(on(0), doc);
        line.addPoint(on(0) + Na3DPoint(r, r, 0), doc);
        EXPECT_FALSE(line.addPoint(on(0) + Na3DPoint(2 * r, 2 * r, 0), doc));
        EXPECT_FALSE(line.accepted);

        // About the centre: the radius point picked on the centre again.
        NaArcToolState twice;
        twice.mode = 1;
        twice.addPoint(centre, doc);
        EXPECT_FALSE(twice.addPoint(centre, doc));
        EXPECT_EQ(twice.pointCount, 0);
    }
}

}  // namespace

}  // namespace add_tools_scale_test_file
