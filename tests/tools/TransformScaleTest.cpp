// The transform and measure tools' arithmetic on the same model drawn at every size, from a part
// in metres to a site in millimetres, and the typed values of their panels: a value the user
// typed is never "the same" as another by a distance in model units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "tools/transform/NaMoveCPointParam.h"
#include "tools/transform/NaTransformMath.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace transform_scale_test_file {

using namespace NaTransformMath;

// The sizes to try, unit size first: the other sizes are compared with it.
std::vector<double> unitFirst() {
    std::vector<double> scales = {1.0};
    for (double s : na_scale::kModelScales)
        if (s != 1.0) scales.push_back(s);
    return scales;
}

TEST(TypedValues, AnyTypedDifferenceIsAppliedAndOnlyWhatIsShownRepeats) {
    // Moves in metres: 50 micrometres from nothing, 2.04 mm after 2 mm; then the same at every
    // size of the model.
    struct Case {
        std::string what;
        double first, second, expected;
    };
    std::vector<Case> cases = {{"a typed 0.00005 from rest", 0.0, 0.00005, 0.00005},
                               {"0.00204 typed after 0.002", 0.002, 0.00204, 0.00204},
                               {"0.002 again repeats the step", 0.002, 0.002, 0.004}};
    for (double s : na_scale::kModelScales)
        cases.push_back({"2.04 after 2 at scale " + std::to_string(s), 2 * s, 2.04 * s, 2.04 * s});
    for (const Case& c : cases) {
        MoveApplyRepeat move;
        move.next({c.first, 0, 0, 0, 0, 0});
        EXPECT_EQ(move.next({c.second, 0, 0, 0, 0, 0})[0], c.expected) << c.what;
        // The scale panel's factors by the same rule: typed anew, or step - 1 added again.
        ScaleApplyRepeat scale;
        scale.next({1 + c.first, 1, 1});
        const double factor = c.first == c.second ? 1 + 2 * c.first : 1 + c.second;
        EXPECT_DOUBLE_EQ(scale.next({1 + c.second, 1, 1})[0], factor) << c.what;
    }
    // A rotation shown in degrees and read back unchanged is the one applied: the step repeats.
    MoveApplyRepeat turn;
    const double a = 37.3 * M_PI / 180;
    turn.next({0, 0, 0, a, 0, 0});
    const double shown = turn.last[3] * (180 / M_PI) * (M_PI / 180);
    EXPECT_DOUBLE_EQ(turn.next({0, 0, 0, shown, 0, 0})[3], 2 * a);
}

// The falloff of a control-point move: every point of the model receives the share it receives
// at unit size, whatever the size the cylinder and the model are drawn at. (The falloff takes a
// point's distance along the move as 0 within a fixed share of the cylinder's scale, which sizes
// that are not a power of two apart hold only within a factor of two: points that near the picked
// point's plane across the move are left out of the comparison.)
TEST(TransformScale, TheFalloffSharesTheMoveAsAtUnitSize) {
    for (const auto& triangles : {na_scale::smallPart(), na_scale::largeSite()}) {
        const NaPointBounds box = na_scale::boundsOf(triangles);
        const double size = box.diagonal();
        const Na3DPoint picked = triangles[100].getPoint0();
        const Na3DPoint move = Na3DPoint(0.1, -0.05, 0.2) * size;
        for (int radial = 0; radial < 4; ++radial)
            for (int axial = 0; axial < 4; ++axial) {
                std::vector<double> unit;
                for (double s : unitFirst()) {
                    SCOPED_TRACE("size " + std::to_string(size) + ", profiles " +
                                 std::to_string(radial) + std::to_string(axial) + ", scale " +
                                 std::to_string(s));
                    const NaMoveCPointParam p(0.3 * size * s, 0.25 * size * s, radial, axial);
                    EXPECT_TRUE(p.hasRadius());
                    std::vector<double> shares;
                    for (size_t i = 0; i < triangles.size(); i += 7) {
                        const Na3DPoint q = triangles[i].getPoint1();
                        const double t = dotProduct(q - picked, move) / move.length();
                        if (std::fabs(t) < 0.02 * 0.25 * size) continue;
                        shares.push_back(p.weight(q * s, move * s, picked * s));
                    }
                    EXPECT_DOUBLE_EQ(p.weight(picked * s, move * s, picked * s), 1)
                        << "the picked point takes the whole move";
                    if (s == 1) {
                        unit = shares;
                        continue;
                    }
                    ASSERT_EQ(shares.size(), unit.size());
                    for (size_t i = 0; i < unit.size(); ++i)
                        ASSERT_NEAR(shares[i], unit[i], 1e-9) << "point " << i;
                }
            }
    }
}

// The fits and measures of the arrange and measure tools, scaled back.
TEST(TransformScale, FitsAndMeasuresAsAtUnitSize) {
    for (const auto& triangles : {na_scale::smallPart(), na_scale::largeSite()}) {
        const double size = na_scale::boundsOf(triangles).diagonal();
        // A few of the model's points, and points near a line and near a plane through it.
        const Na3DPoint a = triangles[3].getPoint0(), b = triangles[2000].getPoint2(),
                        c = triangles[5000 % triangles.size()].getPoint1();
        // Points on a line and on a plane through the model (the fits find them again whichever
        // regression they take), and points off them (moved onto them).
        std::vector<Na3DPoint> onLine, nearLine, onPlane, nearPlane;
        for (int k = 0; k < 12; ++k) {
            const double t = k / 11.0, wobble = (k % 3 - 1) * 1e-2 * size;
            onLine.push_back(a + (b - a) * t);
            nearLine.push_back(onLine.back() + Na3DPoint(wobble, -wobble, wobble));
            onPlane.push_back(a + (b - a) * t + (c - a) * ((k % 4) / 3.0));
            nearPlane.push_back(onPlane.back() +
                                crossProduct(b - a, c - a) * (wobble / (size * size)));
        }
        std::vector<double> unit;
        for (double s : unitFirst()) {
            SCOPED_TRACE("size " + std::to_string(size) + ", scale " + std::to_string(s));
            std::vector<double> got;  // every result as lengths at unit size, or angles
            const auto scaled = [s](std::vector<Na3DPoint> points) {
                for (Na3DPoint& p : points) p = p * s;
                return points;
            };
            // The fitted line's ends, in the order of their x (which end comes first follows the
            // direction the fit found, and either serves).
            Na3DPoint first, second;
            ASSERT_TRUE(fitLine(scaled(onLine), first, second)) << "the fitted line";
            if (second.x < first.x) std::swap(first, second);
            for (const Na3DPoint& p : {first, second})
                for (double v : {p.x, p.y, p.z}) got.push_back(v / s);
            Box bounds;
            for (const Na3DPoint& p : scaled(onPlane)) bounds.add(p);
            Na3DPoint plane[3];
            ASSERT_TRUE(fitPlane(scaled(onPlane), bounds, plane)) << "the fitted plane";
            for (const Na3DPoint& p : plane)
                for (double v : {p.x, p.y, p.z}) got.push_back(v / s);
            std::vector<Na3DPoint> offsets;
            ASSERT_TRUE(offsetsOntoPlane(scaled(nearPlane), a * s, b * s, c * s, offsets));
            for (const Na3DPoint& o : offsets) got.push_back(o.length() / s);
            for (const Na3DPoint& o : offsetsOntoLine(scaled(nearLine), a * s, b * s))
                got.push_back(o.length() / s);
            const Lengths l = measureLengths(a * s, triangles[4].getPoint2() * s);
            for (double v : {l.dx, l.dy, l.dz, l.length}) got.push_back(v / s);
            got.push_back(
                angleAt(a * s, triangles[3].getPoint1() * s, triangles[3].getPoint2() * s));
            Na3DPoint axis;
            double degrees = 0;
            threePointRotation(a * s, triangles[3].getPoint1() * s, triangles[3].getPoint2() * s,
                               axis, degrees);
            got.push_back(degrees);
            got.push_back(axis.length());
            Box box;
            box.add(triangles[0].getPoint0() * s);
            box.add(triangles[1].getPoint1() * s);
            const Na3DPoint centre = meanOfBoxCentres({box});
            for (double v : {centre.x, centre.y, centre.z}) got.push_back(v / s);
            if (s == 1) {
                unit = got;
                continue;
            }
            ASSERT_EQ(got.size(), unit.size());
            for (size_t i = 0; i < unit.size(); ++i)
                EXPECT_NEAR(got[i], unit[i], 1e-9 * std::max(size, std::fabs(unit[i])))
                    << "result " << i;
        }
    }
}

}  // namespace transform_scale_test_file
