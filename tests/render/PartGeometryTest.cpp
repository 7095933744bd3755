// The crossings of the sphere, cylinder, triangle and tube-piece parts: the geometric tests and
// the normals they report.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/NaConstants.h"
#include "render/Na3DVRTCylinder.h"
#include "render/Na3DVRTGCylinderPart.h"
#include "render/Na3DVRTSphere.h"
#include "render/Na3DVRTTriangle.h"
#include "render/NaRTMaterial.h"

namespace {

struct Hit {
    bool hit = false;
    double t = 0;
    Na3DPoint sn, gn;
};

Hit cast(const NaRTObject& part, const Na3DPoint& o, const Na3DPoint& d) {
    Hit h;
    NaRTMaterial m;
    NaRTExtraData* extra = nullptr;
    h.hit = part.intersect(h.t, h.sn, h.gn, m, extra, o, d);
    EXPECT_EQ(extra, nullptr);
    return h;
}

Hit shadow(const NaRTObject& part, const Na3DPoint& o, const Na3DPoint& seg, double from = 0) {
    Hit h;
    double color[3] = {1, 1, 1}, n = 0;
    h.t = from;
    h.hit = part.intersectShadowRay(color, h.t, h.sn, h.gn, n, o, seg, seg.normalized(), nullptr, 0,
                                    0, nullptr);
    return h;
}

void expectNear(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(SpherePart, CrossingsNormalsAndTheRayFromInside) {
    Na3DViewPoint figure(Na3DPoint(0, 0, 0), nullptr);
    figure.setRadius(2);
    const Na3DVRTSphere sphere(&figure);
    EXPECT_TRUE(sphere.isSolid());
    // Straight through the centre: the near root, normal out of the sphere toward the ray.
    Hit h = cast(sphere, Na3DPoint(-5, 0, 0), Na3DPoint(1, 0, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.t, 3, 1e-12);
    expectNear(h.gn, Na3DPoint(-1, 0, 0));
    expectNear(h.sn, h.gn);
    // A ray passing at exactly the radius touches the sphere once.
    h = cast(sphere, Na3DPoint(-5, 2, 0), Na3DPoint(1, 0, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.t, 5, 1e-9);
    EXPECT_FALSE(cast(sphere, Na3DPoint(-5, 2.001, 0), Na3DPoint(1, 0, 0)).hit);
    // From inside: the far crossing, the normal pointing along the ray.
    h = cast(sphere, Na3DPoint(0.5, 0, 0), Na3DPoint(1, 0, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.t, 1.5, 1e-12);
    expectNear(h.gn, Na3DPoint(1, 0, 0));
    // Behind the origin: nothing.
    EXPECT_FALSE(cast(sphere, Na3DPoint(5, 0, 0), Na3DPoint(1, 0, 0)).hit);
    // The shadow segment from inside finds the far crossing; asked again just beyond, nothing.
    h = shadow(sphere, Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 10));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.t, 0.2, 1e-12);
    EXPECT_FALSE(shadow(sphere, Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 10), h.t + 0.00005).hit);
    // Its box and no triangle.
    double b[6];
    sphere.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_DOUBLE_EQ(b[0], 2);
    EXPECT_DOUBLE_EQ(b[5], -2);
    double corners[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7}, plane[4] = {7, 7, 7, 7};
    EXPECT_FALSE(sphere.getTriangle(corners, plane));
    EXPECT_EQ(corners[0], 7);
    EXPECT_EQ(plane[3], 7);
}

TEST(CylinderPart, CapsSideAndDegenerateRays) {
    Na3DViewSegment figure(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0)), nullptr);
    figure.setRadius(1);
    const Na3DVRTCylinder cyl(&figure);
    // Along the axis only the caps are met: the entering cap at A, normal -axis.
    Hit h = cast(cyl, Na3DPoint(-5, 0.2, 0), Na3DPoint(1, 0, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.t, 5, 1e-9);
    expectNear(h.gn, Na3DPoint(-1, 0, 0));
    // Parallel to the axis outside the radius: nothing.
    EXPECT_FALSE(cast(cyl, Na3DPoint(-5, 1.5, 0), Na3DPoint(1, 0, 0)).hit);
    // A cap point at exactly the radius is no cap hit.
    EXPECT_FALSE(cast(cyl, Na3DPoint(-5, 1, 0), Na3DPoint(1, 0, 0)).hit);
    // Through the axis across the side: -u entering, +u leaving (from inside).
    h = cast(cyl, Na3DPoint(5, -4, 0), Na3DPoint(0, 1, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.t, 3, 1e-9);
    expectNear(h.gn, Na3DPoint(0, -1, 0));
    h = cast(cyl, Na3DPoint(5, 0, 0), Na3DPoint(0, 1, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.t, 1, 1e-9);
    expectNear(h.gn, Na3DPoint(0, 1, 0));
    // Oblique side hit: the normal is radial and of unit length.
    h = cast(cyl, Na3DPoint(3, -4, 0.5), Na3DPoint(0.2, 1, 0).normalized());
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.gn.length(), 1, 1e-12);
    EXPECT_NEAR(h.gn.x, 0, 1e-9);
    // Perpendicular to the axis beside the cylinder beyond an end: no hit, although the
    // infinite cylinder would be met.
    EXPECT_FALSE(cast(cyl, Na3DPoint(12, -4, 0), Na3DPoint(0, 1, 0)).hit);
    // A segment whose ends coincide is never met.
    Na3DViewSegment point(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 0)), nullptr);
    point.setRadius(1);
    EXPECT_FALSE(cast(Na3DVRTCylinder(&point), Na3DPoint(0, -4, 0), Na3DPoint(0, 1, 0)).hit);
}

TEST(TrianglePart, BarycentricToleranceAndBothSides) {
    Na3DViewTriangle figure(
        Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)), nullptr);
    const Na3DVRTTriangle tri(&figure);
    EXPECT_TRUE(tri.isTriangle());
    // Point (x, y) of the triangle has the weights b0 = 1 - x - y of p0 and b1 = x of p1: each
    // may leave 0..1 by NaEpsilon, their sum may not exceed 1 (y below 0) at all.
    struct Case {
        double x, y;
        bool hit;
    };
    const Case cases[] = {
        {0.25, 0.25, true},     {-0.00004, 0.5, true},  // b1 just below 0
        {-0.0001, 0.5, false},                          // b1 beyond the tolerance
        {0.5, 0.50004, true},                           // b0 just below 0
        {-0.00003, 1e-9, true},                         // b0 = 1.00003 with b1 = -0.00003
        {0.5, -0.00001, false},                         // b0 + b1 above 1
    };
    for (const Case& c : cases) {
        const Hit h = cast(tri, Na3DPoint(c.x, c.y, 1), Na3DPoint(0, 0, -1));
        EXPECT_EQ(h.hit, c.hit) << c.x << " " << c.y;
    }
    // From both sides the same normal.
    const Hit above = cast(tri, Na3DPoint(0.2, 0.2, 1), Na3DPoint(0, 0, -1));
    const Hit below = cast(tri, Na3DPoint(0.2, 0.2, -1), Na3DPoint(0, 0, 1));
    ASSERT_TRUE(above.hit && below.hit);
    expectNear(above.gn, Na3DPoint(0, 0, 1));
    expectNear(below.gn, Na3DPoint(0, 0, 1));
    // In the triangle's plane (parallel): no hit; the plane of getTriangle.
    EXPECT_FALSE(cast(tri, Na3DPoint(-1, 0.2, 0), Na3DPoint(1, 0, 0)).hit);
    double corners[9], plane[4];
    ASSERT_TRUE(tri.getTriangle(corners, plane));
    EXPECT_DOUBLE_EQ(corners[3], 1);
    EXPECT_DOUBLE_EQ(plane[2], 1);  // (p2 - p1) x (p0 - p2)
    EXPECT_DOUBLE_EQ(plane[3], 0);
}

TEST(TrianglePart, DegenerateTrianglesAreNeverHitAndGiveNoNaN) {
    const Na3DTriangle shapes[] = {
        Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(2, 0, 0)),  // collinear
        Na3DTriangle(Na3DPoint(1, 1, 1), Na3DPoint(1, 1, 1), Na3DPoint(1, 1, 1)),  // a point
    };
    for (const Na3DTriangle& shape : shapes) {
        Na3DViewTriangle figure(shape, nullptr);
        const Na3DVRTTriangle tri(&figure);
        for (const Na3DPoint& d : {Na3DPoint(0, 0, -1), Na3DPoint(0, 1, 0), Na3DPoint(1, 1, 1)}) {
            const Hit h = cast(tri, Na3DPoint(1, 0.5, 0.5) - d, d);
            EXPECT_FALSE(h.hit);
            EXPECT_FALSE(shadow(tri, Na3DPoint(1, 0.5, 0.5) - d, d * 2).hit);
        }
    }
}

TEST(TubePiece, CapsJointsBlendingAndBox) {
    Na3DViewSegment figure(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0)), nullptr);
    const Na3DSegment axis(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0));
    // Without caps a ray along the axis meets only end planes: never a hit.
    const Na3DVRTGCylinderPart open(1, false, false, Na3DPoint(-1, 0, 0), Na3DPoint(1, 0, 0), 0,
                                    &figure, axis);
    EXPECT_FALSE(cast(open, Na3DPoint(-5, 0.3, 0), Na3DPoint(1, 0, 0)).hit);
    EXPECT_FALSE(cast(open, Na3DPoint(15, 0.3, 0.2), Na3DPoint(-1, 0, 0)).hit);
    // Perpendicular end planes with caps: exactly the disc of the radius.
    const Na3DVRTGCylinderPart capped(1, true, true, Na3DPoint(-1, 0, 0), Na3DPoint(1, 0, 0), 0,
                                      &figure, axis);
    Hit h = cast(capped, Na3DPoint(-5, 0.99, 0), Na3DPoint(1, 0, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.t, 5, 1e-9);
    expectNear(h.gn, Na3DPoint(-1, 0, 0));
    EXPECT_FALSE(cast(capped, Na3DPoint(-5, 1.01, 0), Na3DPoint(1, 0, 0)).hit);
    // The shadow test takes the cap at B by endCap, whichever way the ray runs.
    EXPECT_TRUE(shadow(capped, Na3DPoint(15, 0.5, 0), Na3DPoint(-10, 0, 0)).hit);
    const Na3DVRTGCylinderPart noEndCap(1, true, false, Na3DPoint(-1, 0, 0), Na3DPoint(1, 0, 0), 0,
                                        &figure, axis);
    const Hit through = shadow(noEndCap, Na3DPoint(15, 0.5, 0), Na3DPoint(-20, 0, 0));
    ASSERT_TRUE(through.hit);
    EXPECT_NEAR(through.t, 0.75, 1e-9);  // the cap at A, from inside
    // A perpendicular ray beside the piece beyond an end plane misses.
    EXPECT_FALSE(cast(capped, Na3DPoint(11, -5, 0), Na3DPoint(0, 1, 0)).hit);
    // Both end planes tilted by 45 degrees: the box reaches one radius further along the axis.
    const double s = std::sqrt(0.5);
    const Na3DVRTGCylinderPart tilted(1, false, false, Na3DPoint(-s, s, 0), Na3DPoint(s, s, 0), 0,
                                      &figure, axis);
    double b[6];
    tilted.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_NEAR(b[0], 12, 1e-6);
    EXPECT_NEAR(b[3], -2, 1e-6);
    EXPECT_NEAR(b[1], 1, 1e-6);
    EXPECT_NEAR(b[5], -1, 1e-6);
    // Joint kind 3: two pieces meeting at a joint plane shade a point of it alike; joint kind 0
    // keeps each piece's radial normal.
    const Na3DPoint joint(10, 0, 0);
    const Na3DPoint bend = Na3DPoint(1, 0, 0) + Na3DPoint(1, 1, 0).normalized();
    const Na3DPoint plane = bend.normalized();  // end vector of the first piece
    const Na3DVRTGCylinderPart first(1, false, false, Na3DPoint(-1, 0, 0), plane, 3, &figure, axis);
    const Na3DPoint dir2 = Na3DPoint(1, 1, 0).normalized();
    const Na3DVRTGCylinderPart second(1, false, false, -plane, Na3DPoint(1, 1, 0).normalized(), 3,
                                      &figure, Na3DSegment(joint, joint + dir2 * 10));
    // A point of the common plane on the tube's surface above the joint.
    const Na3DPoint onPlane = joint + Na3DPoint(0, 0, 1);
    const Na3DPoint n1 = first.blendJointNormal(Na3DPoint(0, 0, 1), onPlane);
    const Na3DPoint n2 = second.blendJointNormal(Na3DPoint(0, 0, 1), onPlane);
    expectNear(n1, n2, 1e-9);
    const Na3DVRTGCylinderPart hard(1, false, false, Na3DPoint(-1, 0, 0), plane, 0, &figure, axis);
    expectNear(hard.blendJointNormal(Na3DPoint(0, 1, 0), Na3DPoint(5, 1, 0)), Na3DPoint(0, 1, 0));
}
