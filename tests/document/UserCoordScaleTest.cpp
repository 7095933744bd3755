// The conversions between world and a user coordinate system for the same model drawn at every
// size, from a part in metres to a site in millimetres: only what rounding leaves is taken as 0,
// so that scaled back every size gives what unit size gives, and a small coordinate a part
// really has is kept.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "foundation/Na3DTMatrix.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace user_coord_scale_test_file {

TEST(UserCoordScale, ConversionsKeepEveryCoordinateAModelHasAtAnySize) {
    for (const auto& triangles : {na_scale::smallPart(), na_scale::largeSite()}) {
        const NaPointBounds box = na_scale::boundsOf(triangles);
        const double size = box.diagonal();
        const Na3DPoint origin = triangles[11].getPoint0();
        // Points of the model, and points a millionth of its size off the system's axes.
        std::vector<Na3DPoint> points;
        for (size_t i = 0; i < triangles.size(); i += 37)
            points.push_back(triangles[i].getPoint2());
        Na3DTMatrix turn, move;
        setRotateXYZMatrix(turn, 0.35, 0, 0.5);
        const Na3DPoint xAxis(turn.get(0, 0), turn.get(1, 0), turn.get(2, 0));
        const Na3DPoint yAxis(turn.get(0, 1), turn.get(1, 1), turn.get(2, 1));
        points.push_back(origin + xAxis * (0.2 * size) + yAxis * (1e-6 * size));
        std::vector<Na3DPoint> unit;
        std::vector<double> scales = {1.0};
        for (double s : na_scale::kModelScales)
            if (s != 1.0) scales.push_back(s);
        for (double s : scales) {
            SCOPED_TRACE("size " + std::to_string(size) + ", scale " + std::to_string(s));
            CTalvixDoc doc;
            setTranslateMatrix(move, origin.x * s, origin.y * s, origin.z * s);
            doc.m_userCoordSystems.push_back(
                new Na3DViewUserCoordSystemData(L"turned", move * turn, nullptr));
            ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, false));
            std::vector<Na3DPoint> got;
            for (const Na3DPoint& p : points) {
                Na3DPoint q = p * s;
                doc.PointWorldToUCS(q);
                got.push_back(q * (1.0 / s));
                Na3DPoint back = q;
                doc.PointUCSToWorld(back);
                EXPECT_LE((back - p * s).length(), 1e-12 * (size + box.largestMagnitude()) * s)
                    << "there and back";
                Na3DPoint v = (p - origin) * s;
                doc.VectorWorldToUCS(v);
                EXPECT_LE((v - q).length(), 1e-12 * (size + box.largestMagnitude()) * s)
                    << "a vector from the origin turns as the point does";
            }
            // The point off the X axis keeps its small Y, whatever the size.
            EXPECT_NEAR(got.back().y, 1e-6 * size, 1e-9 * size);
            if (s == 1) {
                unit = got;
                continue;
            }
            for (size_t i = 0; i < unit.size(); ++i)
                EXPECT_LE((got[i] - unit[i]).length(), 1e-12 * (size + box.largestMagnitude()))
                    << "point " << i;
        }
    }
}

}  // namespace user_coord_scale_test_file
