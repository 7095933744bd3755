// The linear extrusion builders: the frame's growth along the vector, the closed square in 20
// triangles with caps facing apart, a collapsing scale, points and curves, and vectors too short
// to give a direction.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "tools/generate/NaExtrusionBuilders.h"

namespace {

NaPolyLine square() {
    NaPolyLine p;
    p.setPoints({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    return p;
}

Na3DPoint normalOf(const Na3DTriangle& t) {
    return crossProduct(t.getPoint1() - t.getPoint0(), t.getPoint2() - t.getPoint0());
}

}  // namespace

TEST(ExtrusionBuilders, FrameGrowsAlongTheVector) {
    // Centre (1, 1, 0), vector 6 along +Z, a quarter turn and twice the size at the end.
    const NaExtrusionFrame frame({0, 0, 6}, {1, 1, 0}, 90, 2);
    Na3DPoint p;
    frame.at(0).transformPoint(p, Na3DPoint(2, 1, 0));
    EXPECT_NEAR((p - Na3DPoint(2, 1, 0)).length(), 0, 1e-12);
    frame.at(1).transformPoint(p, Na3DPoint(2, 1, 0));
    EXPECT_NEAR((p - Na3DPoint(1, 3, 6)).length(), 0, 1e-12);
    frame.at(0.5).transformPoint(p, Na3DPoint(2, 1, 0));
    const double h = 1.5 * std::sqrt(0.5);
    EXPECT_NEAR((p - Na3DPoint(1 + h, 1 + h, 3)).length(), 0, 1e-12);
}

TEST(ExtrusionBuilders, ClosedSquareWithBothFaces) {
    NaTPolyMesh mesh;
    extrudePolyLine(mesh, square(), NaExtrusionFrame({0, 0, 6}, {1, 1, 0}, 0, 1), 2, true, true);
    ASSERT_EQ(mesh.getTriangleCount(), 20);
    EXPECT_EQ(mesh.checkConsistency(true), "");
    // The top face lies at z = 6 and faces away from the bottom one.
    Na3DPoint up, down;
    for (int i = 0; i < mesh.getTriangleCount(); ++i) {
        Na3DTriangle t;
        mesh.getTriangle(t, i);
        const double z = (t.getPoint0().z + t.getPoint1().z + t.getPoint2().z) / 3;
        if (std::fabs(z - 6) < 1e-12) up += normalOf(t);
        if (std::fabs(z) < 1e-12) down += normalOf(t);
    }
    EXPECT_GT(up.length(), 0);
    EXPECT_LT(dotProduct(up, down), 0);

    // An open polyline gets walls only, even with both faces asked for.
    NaPolyLine open;
    open.setPoints({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    NaTPolyMesh walls;
    extrudePolyLine(walls, open, NaExtrusionFrame({0, 0, 1}, {1, 1, 0}, 0, 1), 4, true, true);
    EXPECT_EQ(walls.getTriangleCount(), 2 * 2 * 4);
}

TEST(ExtrusionBuilders, ScaleZeroCollapsesWithoutATopFace) {
    NaTPolyMesh mesh;
    extrudePolyLine(mesh, square(), NaExtrusionFrame({0, 0, 6}, {1, 1, 0}, 0, 0), 1, true, false);
    // Each wall keeps the one triangle whose corners stay apart; the collapsed ring adds no face.
    EXPECT_EQ(mesh.getTriangleCount(), 4);
    EXPECT_EQ(mesh.checkConsistency(), "");
}

TEST(ExtrusionBuilders, PointsSegmentsAndCurves) {
    const NaExtrusionFrame frame({0, 0, 3}, {0, 0, 0}, 0, 1);
    NaPolyLine line;
    extrudePoint(line, {1, 0, 0}, frame, 3);
    EXPECT_EQ(line.getSegmentCount(), 3);
    NaTPolyMesh strip;
    extrudeSegment(strip, Na3DSegment({0, 0, 0}, {1, 0, 0}), frame, 4);
    EXPECT_EQ(strip.getTriangleCount(), 8);

    Na3DNurbsCurve arc;
    ASSERT_TRUE(NaCurveSurfaceOps::makeArcCurve(arc, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, NaPi));
    ASSERT_TRUE(NaCurveSurfaceOps::elevateCurveDegree(arc, 1));
    Na3DNurbsSurface s;
    ASSERT_TRUE(buildSurfaceFromCurve(s, arc, frame, 1));
    EXPECT_EQ(s.getControlPointCount(0), 4);
    EXPECT_EQ(s.getKnots(0), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(s.getDegree(1), 3);
    EXPECT_EQ(s.getDegree(0), 3);
    Na3DPoint top;
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 0);
    s.getPoint(top, (u0 + u1) / 2, v1);
    EXPECT_NEAR(std::hypot(top.x, top.y), 1, 1e-12);
    EXPECT_NEAR(top.z, 3, 1e-12);
}

TEST(ExtrusionBuilders, VectorsWithoutADirectionAreRefused) {
    EXPECT_FALSE(NaExtrusionFrame::vectorMessage({0, 0, 0}).empty());
    EXPECT_FALSE(NaExtrusionFrame::vectorMessage({NAN, 0, 0}).empty());
    EXPECT_TRUE(NaExtrusionFrame::vectorMessage({0, 0, 1e-3}).empty());
}
