// The triangle solid built at the sizes users draw at: a small part drawn in metres and a large
// site drawn in millimetres, at every scale from 1/1000 to 10^6, through each way a solid is
// built (triangle by triangle, the indexed rebuild, the merged build of doubles and of floats,
// the weld), lock closed with the counts, volume and points they have at unit size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "mesh/NaPointWeld.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "mesh/SolidShapes.h"

namespace {

using solid_shapes::Tris;

// The soup's corners merged on equal coordinates, as an indexed file holds them.
struct Indexed {
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
};

Indexed indexedOf(const Tris& tris) {
    Indexed out;
    std::map<std::tuple<double, double, double>, int> ids;
    auto id = [&](const Na3DPoint& p) {
        const auto [it, made] =
            ids.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(out.points.size()));
        if (made) out.points.push_back(p);
        return it->second;
    };
    for (const Na3DTriangle& t : tris) {
        out.i0.push_back(id(t.getPoint0()));
        out.i1.push_back(id(t.getPoint1()));
        out.i2.push_back(id(t.getPoint2()));
    }
    return out;
}

std::vector<double> coordinatesOf(const Tris& tris) {
    std::vector<double> xyz;
    for (const Na3DTriangle& t : tris)
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
            xyz.insert(xyz.end(), {p.x, p.y, p.z});
    return xyz;
}

enum class Way { OneByOne, Indexed, MergedDoubles, MergedFloats, Welded };

const char* nameOf(Way w) {
    switch (w) {
        case Way::OneByOne:
            return "triangle by triangle";
        case Way::Indexed:
            return "indexed rebuild";
        case Way::MergedDoubles:
            return "merged build of doubles";
        case Way::MergedFloats:
            return "merged build of floats";
        case Way::Welded:
            return "weld and indexed rebuild";
    }
    return "";
}

// Builds the soup into `out` the given way; false when that way refused it.
bool buildBy(Way way, NaTPolyMesh& out, const Tris& tris) {
    switch (way) {
        case Way::OneByOne:
            solid_shapes::build(out, tris);
            return true;
        case Way::Indexed: {
            const Indexed in = indexedOf(tris);
            std::vector<bool> accepted;
            return out.setIndexedTriangles(accepted, in.points, in.i0, in.i1, in.i2);
        }
        case Way::MergedDoubles: {
            const std::vector<double> xyz = coordinatesOf(tris);
            out.setMergedTriangles(xyz.data(), xyz.size() / 9);
            return true;
        }
        case Way::MergedFloats: {
            const std::vector<double> xyz = coordinatesOf(tris);
            const std::vector<float> floats(xyz.begin(), xyz.end());
            out.setMergedTriangles(floats.data(), floats.size() / 9);
            return true;
        }
        case Way::Welded: {
            // Every corner a point of its own, as a sampled grid repeats its seams and poles.
            std::vector<Na3DPoint> corners;
            for (const Na3DTriangle& t : tris)
                corners.insert(corners.end(), {t.getPoint0(), t.getPoint1(), t.getPoint2()});
            std::vector<int> representative, i0, i1, i2;
            if (!weldCoincidentPoints(representative, corners)) return false;
            for (size_t t = 0; t < tris.size(); ++t) {
                i0.push_back(representative[3 * t]);
                i1.push_back(representative[3 * t + 1]);
                i2.push_back(representative[3 * t + 2]);
            }
            std::vector<bool> accepted;
            return out.setIndexedTriangles(accepted, corners, i0, i1, i2);
        }
    }
    return false;
}

std::vector<Na3DPoint> pointsOf(const NaTPolyMesh& s, double scaleBack) {
    std::vector<Na3DPoint> out;
    for (int i = 0; i < s.getPointCount(); ++i) out.push_back(*s.getPoint(i) * scaleBack);
    return out;
}

Tris trianglesOf(const NaTPolyMesh& s) {
    Tris out(static_cast<size_t>(s.getTriangleCount()));
    for (int i = 0; i < s.getTriangleCount(); ++i) s.getTriangle(out[static_cast<size_t>(i)], i);
    return out;
}

int openSides(const NaTPolyMesh& s) {
    int open = 0;
    for (int i = 0; i < s.getSideCount(); ++i) open += s.isSideOpen(i) ? 1 : 0;
    return open;
}

TEST(SolidScale, APartAndASiteBuildAsAtUnitSizeEveryWayAtEveryScale) {
    struct Model {
        const char* name;
        Tris tris;
        int points;  // at unit size, closed
    };
    const Model models[] = {{"small part in metres", na_scale::smallPart(), 3650},
                            {"large site in millimetres", na_scale::largeSite(), 2594}};
    const Way ways[] = {Way::OneByOne, Way::Indexed, Way::MergedDoubles, Way::MergedFloats,
                        Way::Welded};
    for (const Model& m : models) {
        SCOPED_TRACE(m.name);
        NaTPolyMesh unit;
        solid_shapes::build(unit, m.tris);
        ASSERT_TRUE(unit.isClosed());
        ASSERT_EQ(unit.getPointCount(), m.points);
        ASSERT_EQ(unit.getTriangleCount(), static_cast<int>(m.tris.size()));
        const double unitVolume = na_scale::volumeOf(trianglesOf(unit));
        const std::vector<Na3DPoint> unitPoints = pointsOf(unit, 1);
        const double size = na_scale::boundsOf(m.tris).diagonal();
        for (double scale : na_scale::kModelScales) {
            const Tris tris = na_scale::scaled(m.tris, scale);
            for (Way way : ways) {
                SCOPED_TRACE(std::string(nameOf(way)) + " at " + std::to_string(scale));
                NaTPolyMesh s;
                ASSERT_TRUE(buildBy(way, s, tris));
                EXPECT_EQ(s.checkConsistency(true, true), "");
                EXPECT_EQ(s.getTriangleCount(), unit.getTriangleCount());
                EXPECT_EQ(s.getPointCount(), unit.getPointCount());
                EXPECT_EQ(s.getSideCount(), unit.getSideCount());
                EXPECT_EQ(openSides(s), 0);
                // Floats keep 24 bits of each coordinate.
                const double volume = na_scale::volumeOf(trianglesOf(s)) / (scale * scale * scale);
                EXPECT_NEAR(volume, unitVolume,
                            (way == Way::MergedFloats ? 1e-5 : 1e-9) * unitVolume);
                if (way == Way::OneByOne) {
                    EXPECT_LE(na_scale::largestDistance(pointsOf(s, 1 / scale), unitPoints),
                              1e-12 * size);
                }
            }
        }
    }
}

TEST(SolidScale, APartReducesClosedAsTheReductionCommandRunsIt) {
    // The command builds the record over the whole mesh, goes to the step the user asks for,
    // copies the survivors into a new solid and locks it. (At 1/1000 of its size the part's
    // sides are shorter than the 1e-7 within which the reduction takes corners for one point
    // before it hands the survivors to the solid, and it comes back with holes.)
    std::vector<int> counts;
    for (double scale : {1e-2, 1.0, 1e2, 1e4, 1e6}) {
        SCOPED_TRACE(scale);
        NaTPolyMesh part;
        solid_shapes::build(part, na_scale::scaled(na_scale::smallPart(), scale));
        NaTPolyMesh_ReductionRecord record;
        part.buildReductionRecord(record, std::vector<bool>(7296, true), nullptr);
        ASSERT_GT(record.offsets.size(), 1000u);
        part.setReductionStep(record, static_cast<int>(record.offsets.size()) / 2);
        NaTPolyMesh reduced;
        part.applyReduction(reduced);
        reduced.lock();
        part.setReductionStep(record, 0);
        part.deleteReductionVertexData();
        EXPECT_EQ(reduced.checkConsistency(true, true), "");
        EXPECT_TRUE(reduced.isClosed());
        EXPECT_LT(reduced.getTriangleCount(), 7296);
        counts.push_back(reduced.getTriangleCount());
    }
    // The same collapses at every size.
    for (int count : counts) EXPECT_EQ(count, counts[1]);
}

TEST(SolidScale, CornerNormalsOfAPartAreTheSameAtEveryScale) {
    // The smoothed normals of the part at 30 degrees: every side has its direction and every
    // triangle its plane at 1/1000 of the size as at unit size, and at 1/10000, where the
    // finest sides are shorter than 1e-9.
    auto normals = [](double scale) {
        // Built from indices, so that only the normals are judged here.
        NaTPolyMesh part;
        EXPECT_TRUE(buildBy(Way::Indexed, part, na_scale::scaled(na_scale::smallPart(), scale)));
        std::vector<float> n;
        part.calcNVectors(n, 30);
        return n;
    };
    const std::vector<float> unit = normals(1);
    std::vector<double> scales(std::begin(na_scale::kModelScales),
                               std::end(na_scale::kModelScales));
    scales.push_back(1e-4);
    for (double scale : scales) {
        SCOPED_TRACE(scale);
        const std::vector<float> n = normals(scale);
        ASSERT_EQ(n.size(), unit.size());
        double worst = 0;
        for (size_t i = 0; i < n.size(); ++i)
            worst = std::max(worst, std::fabs(double(n[i]) - unit[i]));
        EXPECT_LT(worst, 1e-4);
        // Each corner's normal is a unit vector.
        for (size_t i = 0; i < n.size(); i += 3)
            EXPECT_NEAR(std::sqrt(double(n[i]) * n[i] + double(n[i + 1]) * n[i + 1] +
                                  double(n[i + 2]) * n[i + 2]),
                        1.0, 1e-5);
    }
}

TEST(SolidScale, FineSpheresBuiltTriangleByTriangleLockClosedWithEveryTriangle) {
    // 48 x 96 sectors: 9,024 triangles on 4,514 points, the ring sides near the poles 1/1000 of
    // the radius long.
    for (double radius : {1e-5, 1e-4, 1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(radius);
        NaTPolyMesh s;
        const Tris tris = solid_shapes::sphere({0, 0, 0}, radius, 48, 96);
        EXPECT_EQ(solid_shapes::build(s, tris), 9024);
        EXPECT_EQ(s.checkConsistency(true, true), "");
        EXPECT_EQ(s.getTriangleCount(), 9024);
        EXPECT_EQ(s.getPointCount(), 4514);
        EXPECT_TRUE(s.isClosed());
    }
}

TEST(SolidScale, SideEndsJoinAlikeAtEveryScale) {
    // Two triangles on a side of unit length (scaled): the second one's end at the shared side
    // moved by a few steps of doubles (rounding, one point) or by a thousandth of the side (a
    // point of its own). Only the first joins, whatever the units.
    struct Case {
        const char* name;
        double moveBy;  // a share of the side, or 0 for ulps
        int ulps;
        bool joins;
    };
    const Case cases[] = {{"the same point", 0, 0, true},
                          {"three steps of doubles apart", 0, 3, true},
                          {"a thousandth of the side apart", 1e-3, 0, false},
                          {"a hundredth of the side apart", 1e-2, 0, false}};
    for (double scale : na_scale::kModelScales) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            // Away from the origin, as parts in an assembly are.
            const Na3DPoint o(3.7 * scale, -1.3 * scale, 0.4 * scale);
            const Na3DPoint a = o, b = o + Na3DPoint(scale, 0, 0), up = o + Na3DPoint(0, scale, 0),
                            down = o + Na3DPoint(0.3 * scale, -scale, 0);
            Na3DPoint moved = b + Na3DPoint(0, c.moveBy * scale, 0);
            for (int k = 0; k < c.ulps; ++k) moved.x = std::nextafter(moved.x, HUGE_VAL);
            NaTPolyMesh s;
            ASSERT_TRUE(s.addTriangle(Na3DTriangle(a, b, up), 0));
            ASSERT_TRUE(s.addTriangle(Na3DTriangle(moved, a, down), 0));
            s.lock();
            EXPECT_EQ(s.checkConsistency(false, true), "");
            EXPECT_EQ(s.getSideCount(), c.joins ? 5 : 6);
            EXPECT_EQ(s.getPointCount(), c.joins ? 4 : 6);
        }
    }
}

TEST(SolidScale, SliversKeepTheirTrianglesAndTrulyCoincidentCornersMakeNone) {
    // A triangle's corners are one point when they lie closer than a millionth of its longest
    // side, and never when farther apart than the 1e-7 of point equality that models of
    // ordinary size have always had: a sliver 1e-8 wide on a side of 1e-3 is a triangle, one
    // 1e-10 wide is not.
    struct Case {
        double side, gap;
        bool kept;
    };
    const Case cases[] = {{1e-3, 1e-8, true},  {1e-3, 1e-10, false}, {1, 1e-5, true},
                          {1, 5e-8, false},    {1e3, 1e-5, true},    {1e3, 1e-8, false},
                          {1e-6, 1e-11, true}, {1e-6, 1e-13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.gap));
        NaTPolyMesh s;
        const Na3DPoint a(0.25 * c.side, 0, 0), b(c.side, 0, 0), near(0.25 * c.side + c.gap, 0, 0);
        EXPECT_EQ(s.addTriangle(Na3DTriangle(a, near, b + Na3DPoint(0, c.side, 0)), 0), c.kept);
        EXPECT_EQ(s.getTriangleCount(), c.kept ? 1 : 0);
    }
}

}  // namespace

TEST(SolidScale, BoxesHoldEveryPointAtEveryPlace) {
    // A solid's box and a polyline's, built point by point, are the box of the model's points
    // wherever it lies: a part of ten units at a building's height, a site's coordinates and
    // thousands of kilometres out, and the site of ten kilometres past 1e10 (where a box that
    // starts at +-1e10 keeps that as a corner). Built triangle by triangle, each joins closed
    // with every point it has at home: no tolerance taken from its box is inflated.
    struct Case {
        std::string name;
        Tris tris;
    };
    std::vector<Case> cases;
    const Tris part = na_scale::scaled(na_scale::smallPart(), 2e3);
    for (const na_scale::ModelPlace& place : na_scale::kModelPlaces)
        cases.push_back({std::string("part at ") + place.name, na_scale::movedBy(part, place.offset)});
    for (const Na3DPoint& far : na_scale::kBeyondBoxSeeds)
        cases.push_back({"site beyond 1e10", na_scale::movedBy(na_scale::largeSite(), far)});
    NaTPolyMesh partHome, siteHome;
    solid_shapes::build(partHome, part);
    solid_shapes::build(siteHome, na_scale::largeSite());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NaPointBounds expected = na_scale::boundsOf(c.tris);
        NaTPolyMesh solid;
        solid_shapes::build(solid, c.tris);
        const NaTPolyMesh& home = c.tris.size() == part.size() ? partHome : siteHome;
        EXPECT_EQ(solid.getTriangleCount(), home.getTriangleCount());
        EXPECT_EQ(solid.getPointCount(), home.getPointCount());
        EXPECT_EQ(openSides(solid), 0);
        // The polyline of the triangles' sides from corner 0 to corner 1, wherever they run.
        NaPolyLine line;
        NaPointBounds lineBox;
        for (const Na3DTriangle& t : c.tris)
            if (line.addSegment(Na3DSegment(t.getPoint0(), t.getPoint1()), 0)) {
                lineBox.add(t.getPoint0());
                lineBox.add(t.getPoint1());
            }
        ASSERT_GT(line.getSegmentCount(), 0);
        const std::pair<const Na3DFigure*, NaPointBounds> figures[] = {{&solid, expected},
                                                                      {&line, lineBox}};
        for (const auto& [figure, box] : figures) {
            double b[6];
            figure->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            for (size_t a = 0; a < 3; ++a) {
                EXPECT_EQ(b[a], box.hi(a)) << "max " << a;
                EXPECT_EQ(b[a + 3], box.lo(a)) << "min " << a;
            }
        }
        solid.recalcBoundingBox();
        double b[6];
        solid.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_EQ(b[3], expected.lo(0));
        EXPECT_EQ(b[0], expected.hi(0));
    }
}
