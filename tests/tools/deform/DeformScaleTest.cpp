// The global deformations and the lattice deformation on the same model drawn at every size, from
// a part in metres to a site in millimetres: scaled back, every size moves every point where the
// model at unit size moves it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "tools/deform/NaDeformFunctions.h"
#include "tools/deform/NaFFDTransfer.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace deform_scale_test_file {

namespace D = NaGlobalDeform;
using Map = void (*)(const NaDeformFrame&, const NaDeformParameters&, Na3DPoint&);

// The sizes to try, unit size first: the other sizes are compared with it.
std::vector<double> unitFirst() {
    std::vector<double> scales = {1.0};
    for (double s : na_scale::kModelScales)
        if (s != 1.0) scales.push_back(s);
    return scales;
}

struct Model {
    const char* name;
    std::vector<Na3DPoint> points;  // at unit size
    double size;                    // the box's diagonal at unit size
};

// Every fourth triangle's corners: enough points, all over the model.
Model model(const char* name, const std::vector<Na3DTriangle>& triangles) {
    Model m{name, {}, na_scale::boundsOf(triangles).diagonal()};
    for (size_t i = 0; i < triangles.size(); i += 4)
        for (const Na3DPoint& p :
             {triangles[i].getPoint0(), triangles[i].getPoint1(), triangles[i].getPoint2()})
            m.points.push_back(p);
    return m;
}

std::vector<Na3DPoint> times(const std::vector<Na3DPoint>& points, double s) {
    std::vector<Na3DPoint> out;
    out.reserve(points.size());
    for (const Na3DPoint& p : points) out.push_back(p * s);
    return out;
}

// The largest distance between the points at a size, scaled back, and at unit size.
double largestMiss(const std::vector<Na3DPoint>& scaled, double s,
                   const std::vector<Na3DPoint>& unit) {
    double worst = 0;
    for (size_t i = 0; i < unit.size(); ++i)
        worst = std::max(worst, (scaled[i] * (1.0 / s) - unit[i]).length());
    return worst;
}

// The largest distance a map moved a point, for telling a map that acted from one that did
// nothing.
double largestMove(const std::vector<Na3DPoint>& moved, const std::vector<Na3DPoint>& from) {
    double worst = 0;
    for (size_t i = 0; i < from.size(); ++i) worst = std::max(worst, (moved[i] - from[i]).length());
    return worst;
}

TEST(DeformScale, EveryGlobalDeformationMovesTheModelAsAtUnitSize) {
    struct Case {
        const char* name;
        Map map;
        int frame;  // 0 axis, 1 centred, 2 rotated
        double amount, range;
        int profile;
    };
    const Case cases[] = {
        {"twist", D::twist, 0, 90, 1, 2},  {"taper", D::taper, 0, 0.5, 0.8, 0},
        {"wring", D::wring, 0, 0.4, 1, 3}, {"crush", D::crush, 0, 0.3, 0.6, 1},
        {"bend", D::bend, 1, 60, 0.5, 0},  {"bend slight", D::bend, 1, 0.5, 1, 0},
        {"pinch", D::pinch, 1, 0.5, 1, 2}, {"shear", D::shear, 2, 0.5, 0.7, 1},
    };
    for (const Model& m :
         {model("small part", na_scale::smallPart()), model("large site", na_scale::largeSite())}) {
        // The directions are taken from the model (two of its points), as a user picks them.
        const Na3DPoint& a = m.points.front();
        const Na3DPoint along = m.points[m.points.size() / 3] - a;
        const Na3DPoint across = m.points[m.points.size() / 2] - a;
        const Na3DPoint upward(0, 0, m.size);
        for (const Case& c : cases) {
            std::vector<Na3DPoint> unit;
            for (double s : unitFirst()) {
                SCOPED_TRACE(std::string(m.name) + ", " + c.name + ", scale " + std::to_string(s));
                const std::vector<Na3DPoint> from = times(m.points, s);
                NaDeformFrame f;
                const bool built =
                    c.frame == 0   ? D::buildAxisFrame(f, from, (upward + along * 0.3) * s)
                    : c.frame == 1 ? D::buildCentredFrame(f, from, upward * s, along * s)
                                   : D::buildRotatedFrame(f, from, upward * s, across * s);
                ASSERT_TRUE(built) << "the frame of directions taken from the model";
                NaDeformParameters p;
                p.amount = c.amount;
                p.range = c.range;
                p.profile = c.profile;
                std::vector<Na3DPoint> to = from;
                for (Na3DPoint& q : to) c.map(f, p, q);
                if (s == 1) {
                    unit = to;
                    EXPECT_GT(largestMove(to, from), 1e-3 * m.size) << "the map acts at unit size";
                    continue;
                }
                // The frames' angles come from arc cosines, good to some 1e-8 radians: a site far
                // from the origin turns by that much about it.
                EXPECT_LE(largestMiss(to, s, unit), 1e-7 * m.size);
            }
        }
    }
}

TEST(DeformScale, TheLatticeMovesTheModelAsAtUnitSize) {
    for (const Model& m :
         {model("small part", na_scale::smallPart()), model("large site", na_scale::largeSite())}) {
        NaPointBounds box = NaPointBounds::of(m.points);
        std::vector<Na3DPoint> unit;
        for (double s : unitFirst()) {
            SCOPED_TRACE(std::string(m.name) + ", scale " + std::to_string(s));
            // The lattice's box fits the points' box, a little larger, as the tool makes it.
            const Na3DPoint centre = (box.lo() + box.hi()) * (0.5 * s);
            const Na3DPoint extent = (box.hi() - box.lo()) * (1.01 * s);
            const double size[3] = {extent.x, extent.y, extent.z};
            const double angles[3] = {0, 0, 0};
            const unsigned counts[3] = {3, 3, 3};
            NaFFDTransfer lattice;
            ASSERT_TRUE(lattice.setFrame(angles, centre, size, counts));
            // The middle top vertex raised by a fifth of the model's size, another one moved
            // sideways.
            Na3DPoint top = lattice.vertices()[1 + 3 * (1 + 3 * 2)];
            ASSERT_TRUE(lattice.setFrameVertex(top + Na3DPoint(0, 0, 0.2 * m.size * s), 1, 1, 2));
            Na3DPoint side = lattice.vertices()[2 + 3 * (1 + 3 * 1)];
            ASSERT_TRUE(lattice.setFrameVertex(side + Na3DPoint(0.1 * m.size * s, 0, 0), 2, 1, 1));
            std::vector<Na3DPoint> to = times(m.points, s);
            ASSERT_TRUE(lattice.transferPoints(to)) << "every point lies in the box";
            if (s == 1) {
                unit = to;
                EXPECT_GT(largestMove(to, m.points), 1e-2 * m.size);
                continue;
            }
            EXPECT_LE(largestMiss(to, s, unit), 1e-9 * m.size);
        }
    }
}

}  // namespace deform_scale_test_file
