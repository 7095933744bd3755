// Camera math without OpenGL: view window, orientation of the standard views, conversions
// between window and world, perspective placement, and the saved-viewpoint records.
#include <gtest/gtest.h>

#include <cmath>

#include "document/Na3DViewCameraSource.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaViewCamera.h"
#include "foundation/NaConstants.h"

namespace {

// Compares by component, so the tolerance applies to each coordinate and not to the distance
// between the points.
void expectNear(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A camera aimed at the origin. The last argument of setTarget tells whether the point is in world
// coordinates (true) or in the camera's user frame (false); without a user matrix the two are the
// same.
NaViewCamera makeCamera(unsigned w, unsigned h, double radius = 1.0) {
    NaViewCamera c;
    c.setViewport(w, h);
    c.setTarget(Na3DPoint(0, 0, 0), radius, false);
    return c;
}

// The camera takes the angles, in degrees, by address; this lets the tests pass plain numbers.
void setAngles(NaViewCamera& c, double a0, double a1, double a2) {
    c.setAngles(&a0, &a1, &a2);
}

// The matrix is given row by row and multiplies column vectors, so the shift stands in the last
// column.
Na3DTMatrix translate(double x, double y, double z) {
    return Na3DTMatrix(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

}  // namespace

TEST(CameraTest, ViewWindowFollowsViewportAndTarget) {
    struct Case {
        unsigned w, h;
        double l, r, b, t;
    };
    // The shorter side shows the radius with a margin of one percent, 1 * 1.01, and the longer one
    // grows with the aspect ratio: for 800 x 400 the half width is 1.01 * 800 / 400 = 2.02.
    const Case cases[] = {
        {1000, 1000, -1.01, 1.01, -1.01, 1.01},
        {800, 400, -2.02, 2.02, -1.01, 1.01},
        {400, 800, -1.01, 1.01, -2.02, 2.02},
    };
    for (const auto& c : cases) {
        NaViewCamera cam = makeCamera(c.w, c.h);
        double l, r, b, t, n, f;
        cam.getViewVolume(l, r, b, t, n, f);
        EXPECT_NEAR(l, c.l, 1e-12) << c.w << "x" << c.h;
        EXPECT_NEAR(r, c.r, 1e-12);
        EXPECT_NEAR(b, c.b, 1e-12);
        EXPECT_NEAR(t, c.t, 1e-12);
        // The orthographic depth range is symmetric about the target, five times the half window
        // each way: 5 * 1.01 = 5.05. The near value is therefore negative.
        EXPECT_NEAR(n, -5.05, 1e-12);
        EXPECT_NEAR(f, 5.05, 1e-12);
    }

    // A zero side stores 1 but leaves the window as it was.
    NaViewCamera cam = makeCamera(1000, 1000);
    cam.setViewport(0, 500);
    int w, h;
    cam.getViewport(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 500);
    // A 1 x 500 viewport would otherwise have stretched the window's height; both sides still have
    // the values of the square viewport.
    EXPECT_NEAR(cam.viewRight, 1.01, 1e-12);
    EXPECT_NEAR(cam.viewTop, 1.01, 1e-12);
}

TEST(CameraTest, OrthographicDepthDiffersBetweenViewportAndTarget) {
    struct Case {
        double scale, viewportDepth, targetDepth;
    };
    // setViewport divides the depth by the scale when that is below 1: 5.05 / 0.5 = 10.1. At scale
    // 2 it stays 5.05 instead of shrinking to 2.525. setTarget ignores the scale, so the depth
    // depends on which of the two was called last.
    const Case cases[] = {{2.0, 5.05, 5.05}, {0.5, 10.1, 5.05}, {1.0, 5.05, 5.05}};
    for (const auto& c : cases) {
        NaViewCamera cam = makeCamera(1000, 1000);
        cam.setScaleAndShift(c.scale, 0, 0);
        cam.setViewport(1000, 1000);
        EXPECT_NEAR(cam.zFar, c.viewportDepth, 1e-12) << c.scale;
        EXPECT_NEAR(cam.zNear, -c.viewportDepth, 1e-12);
        cam.setTarget(Na3DPoint(0, 0, 0), 1.0, false);
        EXPECT_NEAR(cam.zFar, c.targetDepth, 1e-12) << c.scale;
    }
}

TEST(CameraTest, PerspectiveAngleIsClamped) {
    // The limits are 1 and 80 degrees, and both belong to the range. Values outside it, negative
    // ones too, move to the nearer limit.
    const double cases[][2] = {{90, 80}, {80.5, 80}, {0.5, 1}, {-3, 1}, {45, 45}, {1, 1}};
    for (const auto& c : cases) {
        NaViewCamera cam;
        cam.setPerspectiveAngle(c[0]);
        EXPECT_NEAR(cam.getPerspectiveAngle(), c[1], 1e-9) << c[0];
        EXPECT_FALSE(cam.perspective);  // the flag belongs to the owner
    }
}

// Each standard view: where world axes land on the window and where the centre ray points.
TEST(CameraTest, StandardViewsOrientTheWorldAxes) {
    struct Case {
        const char* name;
        double a0, a1, a2;
        Na3DPoint right, up, look;
    };
    // The third angle carries the viewer around world Z, starting on +X: -90 puts it on -Y. The
    // second tilts it, -90 to straight above and 90 to straight below. The first rolls the
    // picture: at 90, world Z, which pointed up, points right.
    const Case cases[] = {
        {"side +X (kinds 0/1)", 0, 0, 0, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {"side -X", 0, 0, 180, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"front -Y (kinds 2/3)", 0, 0, -90, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"back +Y", 0, 0, 90, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"top +Z (kinds 4/5)", 0, -90, -90, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"bottom -Z", 0, 90, -90, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {"rolled side", 90, 0, 0, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        NaViewCamera cam = makeCamera(1000, 1000);
        setAngles(cam, c.a0, c.a1, c.a2);
        cam.setViewport(1000, 1000);
        double x, y;
        cam.worldToScreen(x, y, c.right * 0.5);
        // The window's half width of 1.01 covers 500 pixels, so half a unit to the right lands at
        // about 747.5. Window Y grows downwards, so half a unit up lands at about 252.5, hence the
        // minus sign below.
        EXPECT_NEAR(x, 500 + 0.5 / 1.01 * 500, 1e-6) << c.name;
        EXPECT_NEAR(y, 500, 1e-6) << c.name;
        cam.worldToScreen(x, y, c.up * 0.5);
        EXPECT_NEAR(x, 500, 1e-6) << c.name;
        EXPECT_NEAR(y, 500 - 0.5 / 1.01 * 500, 1e-6) << c.name;
        Na3DSegment ray;
        cam.screenToRay(ray, 500, 500);
        Na3DPoint d = ray.getPoint1() - ray.getPoint0();
        // The length of the ray depends on the depth range, so only its direction is compared.
        d.normalize();
        expectNear(d, c.look, 1e-9);
    }
}

// The free view (kind 6) at the view's start angles looks from the +X, -Y, +Z octant.
TEST(CameraTest, FreeViewStartAnglesLookFromTheUpperFrontRight) {
    NaViewCamera cam = makeCamera(1000, 1000);
    setAngles(cam, 0, -45, -45);
    cam.perspective = true;
    // The perspective flag is a plain field, and setting it works nothing out. The target is set
    // again so that the distances are computed for perspective.
    cam.setTarget(Na3DPoint(0, 0, 0), 1.0, false);
    Na3DPoint eye, dir, up;
    ASSERT_TRUE(cam.getEye(eye, dir, up));
    EXPECT_GT(eye.x, 0);
    EXPECT_LT(eye.y, 0);
    EXPECT_GT(eye.z, 0);
    // The direction from getEye is not a unit vector: it reaches from the eye to the target.
    expectNear(eye + dir, Na3DPoint(0, 0, 0), 1e-9);
}

TEST(CameraTest, WindowPointRoundTripsThroughTheWorld) {
    struct Case {
        bool perspective;
        double a0, a1, a2, scale, sx, sy;
        unsigned w, h;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 1, 0, 0, 640, 480},
        {false, 10, -30, 125, 2.5, 0.3, -0.2, 300, 700},
        {true, 0, -45, -45, 1, 0, 0, 640, 480},
        {true, -20, 60, 170, 0.7, 0.1, 0.05, 500, 333},
    };
    // A shifted user frame makes a mix-up between world and own coordinates show; with the
    // identity it would go unnoticed.
    Na3DTMatrix user = translate(3, -2, 5);
    for (const auto& c : cases) {
        NaViewCamera cam;
        cam.setUserMatrix(user);
        cam.perspective = c.perspective;
        setAngles(cam, c.a0, c.a1, c.a2);
        cam.setScaleAndShift(c.scale, c.sx, c.sy);
        // The target is given in world coordinates here, unlike in makeCamera.
        cam.setTarget(Na3DPoint(1, 2, 3), 10.0, true);
        cam.setViewport(c.w, c.h);
        Na3DTMatrix toWindow;
        cam.getWorldToWindowMatrix(toWindow);
        // Columns and rows at the edges, off the centre and at the centre, so that a wrong sign or
        // offset cannot cancel out.
        for (double px : {0.0, 17.0, c.w * 0.5, c.w - 3.0}) {
            for (double py : {0.0, 44.0, c.h * 0.5, c.h - 1.0}) {
                Na3DSegment ray;
                cam.screenToRay(ray, px, py);
                // Every point of the ray lands on the same window point.
                for (double t : {0.0, 0.3, 1.0}) {
                    const Na3DPoint p = ray.getPoint0() + t * (ray.getPoint1() - ray.getPoint0());
                    double x, y;
                    cam.worldToScreen(x, y, p);
                    EXPECT_NEAR(x, px, 1e-6) << "persp " << c.perspective << " t " << t;
                    EXPECT_NEAR(y, py, 1e-6);
                    // The matrix agrees with the direct conversion.
                    Na3DHVector v;
                    v.set(p);
                    const Na3DHVector q = toWindow * v;
                    // In perspective the matrix gives homogeneous coordinates that must be divided
                    // by w. Without perspective the result is used as it is.
                    const double wq = c.perspective ? q.w : 1.0;
                    EXPECT_NEAR(q.x / wq, px, 1e-6);
                    EXPECT_NEAR(q.y / wq, py, 1e-6);
                }
                // The first point is the one nearer the viewer.
                double nearDepth, farDepth;
                Na3DHVector v0, v1;
                v0.set(ray.getPoint0());
                v1.set(ray.getPoint1());
                // The depths are compared before any division by w, in both projections; z grows
                // with the distance from the viewer.
                nearDepth = (toWindow * v0).z;
                farDepth = (toWindow * v1).z;
                EXPECT_LT(nearDepth, farDepth);
            }
        }
    }
}

TEST(CameraTest, PointAtTheEyeDepthProjectsToTheCentre) {
    NaViewCamera cam = makeCamera(800, 600);
    cam.perspective = true;
    cam.setTarget(Na3DPoint(0, 0, 0), 1.0, false);
    Na3DPoint eye, dir, up;
    ASSERT_TRUE(cam.getEye(eye, dir, up));
    double x, y;
    // With all angles 0 the camera looks along -X, so an offset in Y and Z leaves the depth at
    // zero. A perspective division by that depth is impossible; the camera answers with the
    // viewport's centre, 800 / 2 and 600 / 2.
    cam.worldToScreen(x, y, eye + Na3DPoint(0, 0.3, 0.2));  // beside the eye, same depth
    EXPECT_DOUBLE_EQ(x, 400);
    EXPECT_DOUBLE_EQ(y, 300);
}

TEST(CameraTest, LookFromPlacesTheEyeExactly) {
    NaViewCamera cam = makeCamera(640, 480, 5.0);
    double a0, a1, a2;
    const Na3DPoint eye(10, -4, 3), dir(-8, 5, -2), up(0, 0, 1);
    ASSERT_TRUE(cam.lookFrom(a0, a1, a2, eye, dir, up));
    EXPECT_TRUE(cam.perspective);
    Na3DPoint e, d, u;
    ASSERT_TRUE(cam.getEye(e, d, u));
    expectNear(e, eye, 1e-9);
    // The direction comes back with its length, not normalized. The up vector does change: it is
    // made perpendicular to the direction.
    expectNear(d, dir, 1e-9);
    EXPECT_NEAR(dotProduct(u, dir), 0.0, 1e-9);
    EXPECT_GT(u.z, 0);
    // dir x up is (5, 8, 0), the normal of the plane that holds both; the returned up has no part
    // along it, so the view is not rolled.
    EXPECT_NEAR(dotProduct(crossProduct(dir, up), u), 0.0, 1e-9);  // in the plane of dir and up

    // Degenerate input fails after switching perspective on, and leaves the rest alone.
    NaViewCamera flat = makeCamera(640, 480);
    // The direction is parallel to up, so no sideways axis can be formed. Callers must check the
    // result, since perspective is on even after a failure.
    EXPECT_FALSE(flat.lookFrom(a0, a1, a2, eye, Na3DPoint(0, 0, 2), Na3DPoint(0, 0, 1)));
    EXPECT_TRUE(flat.perspective);
    EXPECT_DOUBLE_EQ(flat.angles[1], 0.0);
}

TEST(CameraTest, ScreenDistanceScalesAboutTheViewerPoint) {
    NaViewCamera cam = makeCamera(640, 480, 2.0);
    setAngles(cam, 0, -20, 30);
    cam.perspective = true;
    cam.setTarget(Na3DPoint(1, 1, 1), 2.0, false);
    Na3DPoint before, d0, u0;
    ASSERT_TRUE(cam.getViewerPoint(before, d0, u0));
    const double near0 = cam.nearDistance;
    // Doubling the distance doubles the radius as well, 2 to 4, so the view grows about a fixed
    // viewer point and keeps its proportions.
    ASSERT_TRUE(cam.setScreenDistance(2 * near0));
    EXPECT_NEAR(cam.radius, 4.0, 1e-9);
    EXPECT_NEAR(cam.nearDistance, 2 * near0, 1e-9);
    Na3DPoint after, d1, u1;
    ASSERT_TRUE(cam.getViewerPoint(after, d1, u1));
    expectNear(after, before, 1e-9);
    // A distance this small is refused, and without perspective any screen distance is, as the
    // last check shows for 1.0.
    EXPECT_FALSE(cam.setScreenDistance(1e-6));
    cam.perspective = false;
    EXPECT_FALSE(cam.setScreenDistance(1.0));
}

TEST(CameraTest, DepthHelpers) {
    NaViewCamera ortho = makeCamera(400, 300);
    double f[4];
    ortho.getCornerDepthFactors(f[0], f[1], f[2], f[3]);
    // Orthographic rays are all parallel to the axis, so the corners need no correction.
    for (double v : f) EXPECT_NEAR(v, 1.0, 1e-9);
    double n, fa;
    ortho.getCentreDepthRange(n, fa);
    // The centre range has the opposite sign to zNear and zFar, so the two also change places:
    // near is -zFar and far is -zNear.
    EXPECT_NEAR(n, -ortho.zFar, 1e-9);
    EXPECT_NEAR(fa, -ortho.zNear, 1e-9);

    // The viewport is square so that one tangent serves for both half sides in the formula below.
    NaViewCamera persp = makeCamera(400, 400);
    persp.perspective = true;
    persp.setTarget(Na3DPoint(0, 0, 0), 1.0, false);
    persp.getCornerDepthFactors(f[0], f[1], f[2], f[3]);
    // Corner rays of a square view make equal angles with the axis.
    const double half = std::tan(persp.perspectiveAngle);
    // At distance 1 along the axis the corner lies half to the side and half up, so its ray is
    // sqrt(1 + 2 * half * half) long. The factor is the cosine of its angle to the axis; a tangent
    // of 1 would give 1 / sqrt(3), about 0.577.
    const double expected = 1.0 / std::sqrt(1 + 2 * half * half);
    for (double v : f) EXPECT_NEAR(v, expected, 1e-9);
    persp.getCentreDepthRange(n, fa);
    EXPECT_NEAR(n, persp.nearDistance, 1e-9);
    EXPECT_NEAR(fa, persp.farDistance, 1e-9);
}

TEST(CameraTest, SingularUserMatrixFallsBackToIdentity) {
    NaViewCamera cam;
    EXPECT_TRUE(cam.setUserMatrix(translate(1, 2, 3)));
    Na3DPoint t;
    double r;
    // World point (1, 2, 3) is the origin of the user frame, so the target reads (0, 0, 0) in own
    // coordinates.
    cam.setTarget(Na3DPoint(1, 2, 3), 1.0, true);
    cam.getTarget(t, r, false);
    expectNear(t, Na3DPoint(0, 0, 0));
    // A default matrix is all zeros and has no inverse.
    const Na3DTMatrix zero;
    EXPECT_FALSE(cam.setUserMatrix(zero));
    // The target keeps its own coordinates, (0, 0, 0). Under the old matrix this world reading
    // would be (1, 2, 3); the zeros show that the identity has replaced it.
    cam.getTarget(t, r, true);
    expectNear(t, Na3DPoint(0, 0, 0));  // identity again
}

TEST(CameraTest, ViewCentreFollowsTheShiftInOwnCoordinates) {
    NaViewCamera cam;
    // A user frame turned 90 degrees about Z: own X is world Y.
    cam.setUserMatrix(Na3DTMatrix(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    cam.setScaleAndShift(1.0, 0.5, 0.25);
    cam.setTarget(Na3DPoint(0, 0, 0), 1.0, false);
    cam.setViewport(1000, 1000);
    Na3DPoint c;
    double half;
    // The centre is requested in world coordinates, as worldToScreen needs them. Despite the shift
    // and the turned frame it must land in the middle of the viewport.
    cam.getViewCentre(c, half, true);
    double x, y;
    cam.worldToScreen(x, y, c);
    EXPECT_NEAR(x, 500, 1e-6);
    EXPECT_NEAR(y, 500, 1e-6);
    EXPECT_NEAR(half, 1.01, 1e-12);
}

TEST(EyePositionTest, NewEyePositionAppliesTheDefaultCube) {
    Na3DViewEyePosition eye(L"既定");
    NaViewCamera cam;
    // Scale and shift start away from their defaults, so the checks below show that applying the
    // viewpoint overwrites them.
    cam.setScaleAndShift(3, 1, 1);
    eye.applyToCamera(cam);
    Na3DPoint t;
    double r;
    cam.getTarget(t, r, true);
    expectNear(t, Na3DPoint(0, 0, 0));
    // The radius reaches a corner of a cube that extends 10 each way from the origin: sqrt(100 +
    // 100 + 100).
    EXPECT_NEAR(r, std::sqrt(300.0), 1e-9);
    EXPECT_DOUBLE_EQ(cam.scale, 1.0);
    EXPECT_DOUBLE_EQ(cam.shiftX, 0.0);
    EXPECT_DOUBLE_EQ(cam.shiftY, 0.0);
}

TEST(EyePositionTest, CameraStateRoundTrips) {
    for (bool persp : {false, true}) {
        NaViewCamera a;
        a.setUserMatrix(translate(5, 0, -1));
        a.perspective = persp;
        a.setPerspectiveAngle(33);
        setAngles(a, 5, -30, 120);
        a.setScaleAndShift(2.5, 0.4, 0.1);
        a.setTarget(Na3DPoint(1, 2, 3), 7.0, true);
        Na3DViewEyePosition eye(L"v");
        eye.setFromCamera(a);
        // An orthographic camera is stored with angle 0. Applying that record leaves the receiving
        // camera's own angle alone, which is why 50 remains below.
        EXPECT_DOUBLE_EQ(eye.perspectiveAngle, persp ? 33.0 : 0.0);

        NaViewCamera b;
        b.setPerspectiveAngle(50);
        b.setScaleAndShift(1, 9, 9);
        eye.applyToCamera(b);
        Na3DPoint t;
        double r;
        b.getTarget(t, r, true);
        expectNear(t, Na3DPoint(1, 2, 3), 1e-9);
        EXPECT_NEAR(r, 7.0, 1e-9);
        EXPECT_EQ(b.perspective, persp);
        EXPECT_NEAR(b.getPerspectiveAngle(), persp ? 33.0 : 50.0, 1e-9);
        EXPECT_DOUBLE_EQ(b.angles[0], 5);
        EXPECT_DOUBLE_EQ(b.angles[1], -30);
        EXPECT_DOUBLE_EQ(b.angles[2], 120);
        EXPECT_DOUBLE_EQ(b.scale, 2.5);
        // The shift is not restored: neither the 0.4 of the first camera nor the 9 of the second
        // survives.
        EXPECT_DOUBLE_EQ(b.shiftX, 0.0);
    }
}

TEST(EyePositionTest, AssignmentKeepsTheTargetsCoordinateSystem) {
    Na3DViewEyePosition a(L"a"), b(L"b");
    a.coordSystemIndex = 3;
    a.scale = 4;
    b = a;
    // Name and scale are copied, but the index stays with the object assigned to: it is still 0,
    // not 3.
    EXPECT_EQ(b.coordSystemIndex, 0);
    EXPECT_EQ(b.name, L"a");
    EXPECT_DOUBLE_EQ(b.scale, 4);
}

namespace {
// Counts how often the camera is requested. The counter is mutable because the overridden method
// is const.
struct CountingCameraSource : Na3DViewCameraSource {
    NaViewCamera camera;
    mutable int calls = 0;
    const NaViewCamera* getMainViewCamera() const override {
        ++calls;
        return &camera;
    }
};
}  // namespace

TEST(UserCoordSystemTest, PlaneMatricesAndViewpointCapture) {
    // Declared before the coordinate system, which is given its address, so that it is destroyed
    // after it.
    CountingCameraSource source;
    source.camera.setScaleAndShift(6, 0, 0);
    Na3DViewUserCoordSystemData ucs(L"作業", translate(1, 2, 3), &source);
    // The plane's corners are the system's origin, the origin plus its X axis and the origin plus
    // its Y axis.
    expectNear(ucs.drawingPlane.getPoint0(), Na3DPoint(1, 2, 3));
    expectNear(ucs.drawingPlane.getPoint1(), Na3DPoint(2, 2, 3));
    expectNear(ucs.drawingPlane.getPoint2(), Na3DPoint(1, 3, 3));
    EXPECT_DOUBLE_EQ(ucs.worldToUCS.get(0, 3), -1);

    // Construction does not capture a viewpoint; the first getEyePosition does, and later calls
    // return the same one although the camera has moved on.
    EXPECT_FALSE(ucs.eyePositionSet);
    EXPECT_DOUBLE_EQ(ucs.getEyePosition().scale, 6);
    source.camera.setScaleAndShift(9, 0, 0);
    EXPECT_DOUBLE_EQ(ucs.getEyePosition().scale, 6);  // captured once
    EXPECT_EQ(source.calls, 1);

    // A matrix without an inverse is replaced by the identity in both directions, so the pair
    // stays consistent. The null source does no harm here because no viewpoint is requested.
    Na3DViewUserCoordSystemData singular(L"s", Na3DTMatrix(), nullptr);
    EXPECT_DOUBLE_EQ(singular.ucsToWorld.get(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(singular.worldToUCS.get(2, 2), 1.0);
}
