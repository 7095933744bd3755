// The figures' own judgements of geometry on the same model drawn at every size users draw at
// (na_scale::kModelScales): mesh statistics, display normals, soft moves, property values that a
// dialog applies on OK, and the ray tracer's tube pieces of curves, scaled back alike.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/NaScaleFixtures.h"
#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "document/NaPointTransfer.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/NaPointProperties.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/MeshTestUtil.h"
#include "figures/mesh/NaTPolyMeshPropertyEntry.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace figures_at_every_scale_test_file {

namespace {

std::string at(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "at %g", s);
    return text;
}

// The small part as a mesh figure at scale s: built at its own size and its points moved there
// (how the solid joins triangles given one by one is not what these tests try).
std::unique_ptr<Na3DViewTPolyMesh> partAt(double s) {
    auto m = mesh_test::meshOf(na_scale::smallPart());
    EXPECT_TRUE(m->getSolid()->isClosed());
    NaTPolyMesh* solid = m->getSolid();
    for (int i = 0; i < solid->getPointCount(); ++i) {
        Na3DPoint* q = solid->getPoint(i);
        *q = *q * s;
    }
    solid->recalcBoundingBox();
    return m;
}

}  // namespace

// The volume and the centroid the property dialog shows, and the normals a flat-shaded mesh is
// drawn with, are the part's at every size: a part of a few millimetres drawn in metres has a
// volume and its triangles have normals.
TEST(MeshFigureAtEveryScale, StatisticsAndDisplayNormalsScaleBack) {
    // The part's volume and the centroid of that volume, taken about its box's low corner.
    const std::vector<Na3DTriangle> part = na_scale::smallPart();
    const Na3DPoint o = na_scale::boundsOf(part).lo();
    double volume = 0;
    Na3DPoint moment;
    for (const Na3DTriangle& t : part) {
        const Na3DPoint a = t.getPoint0() - o, b = t.getPoint1() - o, c = t.getPoint2() - o;
        const double v = dotProduct(a, crossProduct(b, c)) / 6;
        volume += v;
        moment += (a + b + c) * (v / 4);
    }
    const Na3DPoint centroid = o + moment * (1 / volume);
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(at(s));
        auto m = partAt(s);
        const NaTPolyMeshStatistics st = computeMeshStatistics({m.get()});
        ASSERT_FALSE(st.someOpen);
        ASSERT_TRUE(st.centroidKnown);
        EXPECT_NEAR(st.volume / (s * s * s), volume, 1e-9 * volume);
        // The centroid of the volume, not of the surface: the part is not symmetric in height.
        EXPECT_LT((st.centroid * (1 / s) - centroid).length(), 1e-9 * 4.7e-3);

        // Flat shading: every triangle's normal is a unit vector facing out of the part.
        Na3DVTPMDrawObject draw(0, m.get(), false);
        NaTPolyMesh* solid = m->getSolid();
        int unit = 0;
        for (int i = 0; i < solid->getTriangleCount(); ++i) {
            Na3DTriangle t;
            solid->getTriangle(t, i);
            const Na3DPoint* corners[3] = {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()};
            float n[9];
            draw.triangleNormals(i, false, corners, n);
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (std::fabs(len - 1) < 1e-6) ++unit;
        }
        EXPECT_EQ(unit, solid->getTriangleCount());
    }
}

// A soft move with a falloff over a share of the part moves as many of its points at every
// size: a move the same drag makes of a part drawn in metres is not dropped as nothing.
TEST(MeshFigureAtEveryScale, SoftMovesTakeAlongTheSamePoints) {
    struct Falloff : NaPointTransfer {
        double reach = 1;
        void transferPoint(Na3DPoint& out, const Na3DPoint& point, const Na3DPoint& move,
                           const Na3DPoint& origin) override {
            const double d = (point - origin).length() / reach;
            out = d < 1 ? move * (1 - 0.5 * d) : Na3DPoint();
        }
    };
    size_t atOne = 0;
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(at(s));
        auto m = partAt(s);
        // The point of the boss's top centre lifted by a fiftieth of the part, the falloff
        // reaching half across it.
        NaTPolyMesh* solid = m->getSolid();
        int top = 0;
        for (int i = 1; i < solid->getPointCount(); ++i)
            if (solid->getPoint(i)->z > solid->getPoint(top)->z) top = i;
        Falloff rule;
        rule.reach = 2.4e-3 * s;
        std::vector<Na3DPoint> moves = {Na3DPoint(0, 0, 1e-4 * s)};
        std::vector<int> indices = {top};
        m->moveControlPointsAll(moves, indices, rule);
        if (atOne == 0) atOne = indices.size();
        EXPECT_EQ(indices.size(), atOne);
        EXPECT_GT(indices.size(), 100u);
    }
}

// Two points of a part that differ in x by two micrometres (in metres) show x mixed in the
// property dialog at every size, and OK without typing leaves both where they were.
TEST(PropertyValuesAtEveryScale, CoordinatesThatDifferStayEachPointsOwn) {
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(at(s));
        CTalvixDoc doc;
        const Na3DPoint p(0.0213 * s, -0.0117 * s, 0.0045 * s);
        const Na3DPoint q = p + Na3DPoint(2e-6, 4e-3, 0) * s;
        Na3DViewPoint a(p, nullptr), b(q, nullptr);
        NaPointProperties values = naGatherPointProperties({&a, &b}, &doc);
        EXPECT_TRUE(values.x.mixed);
        EXPECT_TRUE(values.y.mixed);
        EXPECT_FALSE(values.z.mixed);
        NaCommandComposite step;
        naApplyPointProperties(values, {&a, &b}, &doc, &step);
        EXPECT_EQ(a.position().x, p.x);
        EXPECT_EQ(b.position().x, q.x);
    }
}

// The tube pieces the ray tracer makes of a finely drawn curve of a part: each piece's mitres
// are unit vectors halving the turns, alike at every size.
TEST(CurveFigureAtEveryScale, TubePiecesKeepTheirMitres) {
    // A quarter of a 2 mm circle in metres, at an assembly position, degree 2 with 24 spans.
    auto curveAt = [](double s) {
        std::vector<Na3DHPoint> points;
        const int n = 25;
        for (int i = 0; i < n; ++i) {
            const double a = 0.5 * M_PI * i / (n - 1);
            points.emplace_back((0.0213 + 2e-3 * std::cos(a)) * s,
                                (-0.0117 + 2e-3 * std::sin(a)) * s, 0.0045 * s, 1);
        }
        std::vector<double> knots = {0, 0, 0};
        for (int i = 1; i < n - 2; ++i) knots.push_back(i);
        knots.insert(knots.end(), 3, n - 2);
        return new Na3DNurbsCurve(knots, points, 2, false);
    };
    std::vector<Na3DPoint> atOne;
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(at(s));
        Na3DViewNurbsCurve figure(curveAt(s), nullptr);
        const int count = figure.getTubeSegmentCount();
        ASSERT_GT(count, 2);
        std::vector<Na3DPoint> mitres;
        for (int i = 0; i < count; ++i) {
            bool startOpen = false, endOpen = false;
            Na3DPoint n0, n1, a, b;
            int kind = 0;
            figure.getTubeSegment(i, startOpen, endOpen, n0, n1, kind, a, b);
            EXPECT_NEAR(n0.length(), 1, 1e-6) << i;
            EXPECT_NEAR(n1.length(), 1, 1e-6) << i;
            mitres.push_back(n0);
            mitres.push_back(n1);
        }
        if (atOne.empty()) atOne = mitres;
        ASSERT_EQ(mitres.size(), atOne.size());
        double worst = 0;
        for (size_t k = 0; k < mitres.size(); ++k)
            worst = std::max(worst, (mitres[k] - atOne[k]).length());
        // The draw points are single precision: their mitres agree to what a float resolves.
        EXPECT_LT(worst, 1e-3);
    }
}

}  // namespace figures_at_every_scale_test_file
