// The camera moves of the zoom, pan and aim steps on a camera record, without OpenGL.
#include <gtest/gtest.h>

#include <cmath>

#include "document/NaViewCamera.h"
#include "foundation/Na3DSegment.h"
#include "navigation/NaNavigationMath.h"

using namespace NaNavMath;

namespace {

NaViewCamera camera(bool perspective, double a1 = -30, double a2 = -40) {
    NaViewCamera c;
    c.setViewport(400, 300);
    const double box[6] = {10, -10, 10, -10, 10, -10};
    c.fitToBox(box);
    const double a0 = 0;
    c.setAngles(&a0, &a1, &a2);
    c.perspective = perspective;
    c.setTarget(Na3DPoint(0, 0, 0), c.radius, true);
    return c;
}

Na3DPoint shown(const NaViewCamera& c, double x, double y) {
    Na3DPoint p;
    c.screenToWorld(p, x, y);
    return p;
}

void expectAt(const NaViewCamera& c, const Na3DPoint& p, double x, double y) {
    double sx = 0, sy = 0;
    c.worldToScreen(sx, sy, p);
    EXPECT_NEAR(sx, x, 1e-6);
    EXPECT_NEAR(sy, y, 1e-6);
}

}  // namespace

TEST(CameraMoves, ViewBoxIsTheCubeAroundTheTarget) {
    NaViewCamera c = camera(false);
    double box[6];
    c.getViewBox(box);
    const double h = c.radius / std::sqrt(3.0);
    EXPECT_NEAR(box[0], h, 1e-12);
    EXPECT_NEAR(box[1], -h, 1e-12);
    // An inverted box is refused and changes nothing.
    const double inverted[6] = {-1, 1, 1, -1, 1, -1};
    EXPECT_FALSE(c.fitToBox(inverted));
    double again[6];
    c.getViewBox(again);
    EXPECT_EQ(again[0], box[0]);
}

TEST(CameraMoves, ParallelClickBringsThePointToTheCentre) {
    NaViewCamera c = camera(false);
    const Na3DPoint p = shown(c, 320, 60);
    moveTarget(c, displacementToCentre(c, 320, 60, 400, 300));
    expectAt(c, p, 200, 150);
}

TEST(CameraMoves, PerspectiveAimKeepsTheEyeAndTurnsTowardsThePoint) {
    NaViewCamera c = camera(true);
    Na3DPoint eyeBefore, dir, up;
    ASSERT_TRUE(c.getEye(eyeBefore, dir, up));
    Na3DSegment ray;
    c.screenToRay(ray, 300, 80);
    double a1 = 0, a2 = 0;
    ASSERT_TRUE(reaimPerspective(c, 300, 80, a1, a2));
    Na3DPoint eyeAfter;
    ASSERT_TRUE(c.getEye(eyeAfter, dir, up));
    EXPECT_NEAR((eyeAfter - eyeBefore).length(), 0, 1e-6);
    // The clicked direction now runs through the view's centre.
    Na3DSegment centre;
    c.screenToRay(centre, 200, 150);
    EXPECT_NEAR(dotProduct(centre.getVector().normalized(), ray.getVector().normalized()), 1, 1e-9);
    // The camera does not roll about the world's Z axis: its up vector stays in the vertical
    // plane through the viewing direction.
    EXPECT_NEAR(dotProduct(up, crossProduct(dir, Na3DPoint(0, 0, 1)).normalized()), 0, 1e-9);
    // A parallel camera is not aimed.
    NaViewCamera flat = camera(false);
    EXPECT_FALSE(reaimPerspective(flat, 300, 80, a1, a2));
}

TEST(CameraMoves, DragZoomKeepsTheAnchoredPointInPlace) {
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        NaViewCamera c = camera(perspective);
        const double s0 = c.scale;
        double b0[6];
        c.getViewBox(b0);
        const Na3DPoint anchor = zoomAnchor(c, 310, 90, 400, 300, s0);
        // The point under the press on the plane through the target that faces the viewer.
        Na3DSegment ray, middle;
        c.screenToRay(ray, 310, 90);
        c.screenToRay(middle, 200, 150);
        const Na3DPoint target = c.target;
        Na3DPoint onPlane;
        {
            const Na3DPoint d = ray.getVector(), n = middle.getVector();
            const double t = dotProduct(target - ray.getPoint0(), n) / dotProduct(d, n);
            onPlane = ray.getPoint0() + d * t;
        }
        const double e = dragZoomScale(s0, 90, 190, 300);
        const double t = (e - s0) / (e * s0);
        double box[6];
        std::copy(b0, b0 + 6, box);
        moveBox(box, anchor * t);
        c.fitToBox(box);
        c.setScaleAndShift(e, 0, 0);
        c.setViewport(400, 300);  // as the frame's next pass does
        expectAt(c, onPlane, 310, 90);
    }
}

TEST(CameraMoves, PansFollowTheMouse) {
    // Parallel: the point under the press comes under the mouse.
    NaViewCamera c = camera(false);
    const Na3DPoint p = shown(c, 100, 100);
    moveTarget(c, panOffset(c, 100, 100, 160, 130, 400, 300, 10));
    expectAt(c, p, 160, 130);
    // Perspective: a drag across the whole width moves the target against the camera's right
    // vector by factor x the near plane's width.
    NaViewCamera q = camera(true);
    double l, r, b, t, n, f;
    q.getViewVolume(l, r, b, t, n, f);
    Na3DPoint eye, dir, up;
    ASSERT_TRUE(q.getEye(eye, dir, up));
    const Na3DPoint right = crossProduct(dir.normalized(), up.normalized());
    const Na3DPoint v10 = panOffset(q, 0, 0, 400, 0, 400, 300, 10);
    const Na3DPoint v20 = panOffset(q, 0, 0, 400, 0, 400, 300, 20);
    EXPECT_NEAR(v10.length(), 10 * (r - l), 1e-9);
    EXPECT_NEAR(dotProduct(v10.normalized(), right), -1, 1e-9);
    EXPECT_NEAR(v20.length(), 2 * v10.length(), 1e-9);
}
