// Hidden-line drawings of one model drawn at the sizes users draw at: a part of a few millimetres
// in metres, the same part in millimetres, a site of kilometres in millimetres. Each model is
// framed alike at every size, so the window drawing must not depend on the size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/hiddenline/HiddenLineFrames.h"
#include "fileio/hiddenline/NaHiddenLineRemoval.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/SolidShapes.h"

namespace hidden_line_scale_test_file {

using Tris = std::vector<Na3DTriangle>;

// A mesh figure of the triangles, corners that are the same double joined by index, so that the
// solid has the same sides at every size whatever the joining of loose triangles does.
std::unique_ptr<Na3DViewTPolyMesh> indexedMesh(const Tris& tris, bool smooth) {
    std::map<std::tuple<double, double, double>, int> index;
    std::vector<Na3DPoint> points;
    std::vector<int> corner[3];
    for (const Na3DTriangle& t : tris) {
        const Na3DPoint p[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            const auto key = std::make_tuple(p[k].x, p[k].y, p[k].z);
            auto [it, added] = index.emplace(key, static_cast<int>(points.size()));
            if (added) points.push_back(p[k]);
            corner[k].push_back(it->second);
        }
    }
    auto* solid = new NaTPolyMesh;
    std::vector<bool> accepted;
    EXPECT_TRUE(solid->setIndexedTriangles(accepted, points, corner[0], corner[1], corner[2]));
    EXPECT_EQ(std::count(accepted.begin(), accepted.end(), true), static_cast<long>(tris.size()));
    auto mesh = std::make_unique<Na3DViewTPolyMesh>();
    mesh->setGeometry(solid);
    mesh->m_smoothingAngle = 30;
    mesh->setSmoothDrawing(smooth);
    return mesh;
}

// A view of 600 x 450 pixels looking at the box's middle from above, in front and to the side,
// in perspective, with the box filling most of it: the world-to-window matrix and the corner
// rays built here rather than by a camera, so that only the drawing's own judgements meet the
// model's size.
void frameBox(NaHiddenLineRemoval& run, const NaPointBounds& box) {
    const int W = 600, H = 450;
    const Na3DPoint c = (box.lo() + box.hi()) * 0.5;
    const double R = box.diagonal() / 2;
    // u to the right, v up, w towards the viewer.
    const Na3DPoint w = Na3DPoint(0.45, -0.62, 0.64) * (1 / Na3DPoint(0.45, -0.62, 0.64).length());
    const Na3DPoint u =
        crossProduct(Na3DPoint(0, 0, 1), w) * (1 / crossProduct(Na3DPoint(0, 0, 1), w).length());
    const Na3DPoint v = crossProduct(w, u);
    const Na3DPoint eye = c + w * (4 * R);
    const double f = 0.9 * H * 4 / 2;  // the model's half size at distance 4 R fills 0.9 H / 2
    const Na3DPoint rx = u * f - w * (W / 2.0), ry = v * (-f) - w * (H / 2.0), rw = w * -1.0;
    const double m[16] = {
        rx.x, rx.y, rx.z, -dotProduct(rx, eye), ry.x, ry.y, ry.z, -dotProduct(ry, eye), 0, 0, 0, 0,
        rw.x, rw.y, rw.z, -dotProduct(rw, eye)};
    run.setWorldToWindowMatrix(m);
    Na3DSegment rays[4];
    const double xs[4] = {0, double(W), 0, double(W)}, ys[4] = {0, 0, double(H), double(H)};
    for (int i = 0; i < 4; ++i) {
        // Along the direction through the window point, its depth (against w) grows by 1.
        const Na3DPoint d = u * ((xs[i] - W / 2.0) / f) - v * ((ys[i] - H / 2.0) / f) - w;
        rays[i] = Na3DSegment(eye + d * (2 * R), eye + d * (6 * R));
    }
    run.setupHiddenLineFrame(rays, 0, 0, W, H);
}

struct Drawing {
    size_t runs = 0;
    double runLength = 0, pieceLength = 0;
    std::vector<NaHiddenLineStroke> lines;
};

Drawing draw(const std::vector<Tris>& parts, bool smooth) {
    hidden_line_test::Figures figures;
    NaPointBounds box;
    for (const Tris& t : parts) {
        figures.add(indexedMesh(t, smooth).release());
        box.add(na_scale::boundsOf(t));
    }
    NaHiddenLineRemoval run;
    frameBox(run, box);
    NaHiddenLineDrawing drawing;
    run.run(figures.list, drawing);
    Drawing out;
    out.runs = drawing.runs.size();
    for (const NaHiddenLineStroke& s : drawing.runs)
        out.runLength += std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    for (const NaHiddenLineStroke& s : drawing.pieces)
        out.pieceLength += std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    out.lines = drawing.runs;
    return out;
}

// The farthest a line end of `a` lies from the nearest line end of `b`, in pixels.
double farthestEnd(const Drawing& a, const Drawing& b) {
    std::vector<Na3DPoint> pa, pb;
    for (const NaHiddenLineStroke& s : a.lines) {
        pa.emplace_back(s.x0, s.y0, 0);
        pa.emplace_back(s.x1, s.y1, 0);
    }
    for (const NaHiddenLineStroke& s : b.lines) {
        pb.emplace_back(s.x0, s.y0, 0);
        pb.emplace_back(s.x1, s.y1, 0);
    }
    return std::max(na_scale::largestDistance(pa, pb), na_scale::largestDistance(pb, pa));
}

// A pin of radius 0.3 mm and 24 sectors standing in a disc of radius 4 mm, in metres: the pin
// passes through the disc's top, so that the two meet in a line.
std::vector<Tris> pinOnDisc() {
    return {solid_shapes::coneStage(64, 0.004, 0.004, 0, 0.001, 0),
            solid_shapes::coneStage(24, 0.0003, 0.0003, 0.0006, 0.0024, 0.5)};
}

std::vector<Tris> scaledParts(const std::vector<Tris>& parts, double s) {
    std::vector<Tris> out;
    for (const Tris& t : parts) out.push_back(na_scale::scaled(t, s));
    return out;
}

}  // namespace hidden_line_scale_test_file

using namespace hidden_line_scale_test_file;

TEST(HiddenLineScale, EachModelDrawsTheSameLinesAtEverySize) {
    // Each model is compared with its drawing at a size of a few to a thousand units: the parts
    // in millimetres, the site in metres.
    struct Case {
        const char* name;
        std::vector<Tris> parts;
        bool smooth;
        double ordinary;
    };
    const Case cases[] = {
        {"sensor housing, smooth", {na_scale::smallPart()}, true, 1e3},
        {"sensor housing, flat", {na_scale::smallPart()}, false, 1e3},
        {"pin on a disc", pinOnDisc(), true, 1e3},
        {"site", {na_scale::largeSite()}, true, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing unit = draw(scaledParts(c.parts, c.ordinary), c.smooth);
        ASSERT_GT(unit.runs, 0u);
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(testing::Message() << "scale " << s);
            const Drawing d = draw(scaledParts(c.parts, s), c.smooth);
            EXPECT_EQ(d.runs, unit.runs);
            EXPECT_NEAR(d.runLength, unit.runLength, 1e-6 * unit.runLength);
            EXPECT_NEAR(d.pieceLength, unit.pieceLength, 1e-6 * unit.pieceLength);
            EXPECT_LT(farthestEnd(d, unit), 1e-6);
        }
    }
}

TEST(HiddenLineScale, ASmallPartDrawsTheSameLinesAtEveryPlace) {
    // Parts of a few millimetres drawn in metres, at the origin and moved to a building's
    // height, to a site's coordinates and thousands of kilometres out, each framed alike: the
    // drawing must not depend on where the part lies.
    struct Case {
        const char* name;
        std::vector<Tris> parts;
        bool smooth;
    };
    const Case cases[] = {
        {"sensor housing, smooth", {na_scale::smallPart()}, true},
        {"pin on a disc", pinOnDisc(), true},
        {"ball of 1 mm", {solid_shapes::sphere(Na3DPoint(0.0213, -0.0117, 0.0045), 0.5e-3, 24, 48)},
         true},
        {"cube of 1 mm",
         {solid_shapes::box(Na3DPoint(0.0213, -0.0117, 0.0045), Na3DPoint(0.0223, -0.0107, 0.0055))},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing home = draw(c.parts, c.smooth);
        ASSERT_GT(home.runs, 0u);
        for (const na_scale::ModelPlace& place : na_scale::kModelPlaces) {
            SCOPED_TRACE(place.name);
            std::vector<Tris> parts;
            for (const Tris& t : c.parts) parts.push_back(na_scale::movedBy(t, place.offset));
            const Drawing d = draw(parts, c.smooth);
            EXPECT_EQ(d.runs, home.runs);
            EXPECT_NEAR(d.runLength, home.runLength, 1e-4 * home.runLength);
            EXPECT_NEAR(d.pieceLength, home.pieceLength, 1e-4 * home.pieceLength);
            EXPECT_LT(farthestEnd(d, home), 0.01);
        }
    }
}
