#pragma once

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"

// The view and projection record of one OpenGL frame (and of a render): where the camera looks,
// how it is turned and zoomed, and the conversions between world, view and window coordinates.
//
// Spaces: view space has X to the right of the window, Y up and Z towards the viewer with the
// target at the origin; eye space is view space moved by -eyeDistance along Z (the eye of a
// perspective camera at its origin, looking along -Z). Window coordinates are pixels, x to the
// right and y downwards from the top-left corner.
//
// Angles are degrees a0 (roll about the viewing axis), a1 (elevation), a2 (azimuth). At rest the
// camera looks along world -X, with +Y to the right and +Z up.
//
// The view window (viewLeft .. zFar) is computed only by setViewport and setTarget; the other
// setters leave it stale until the next of those. The derived sizes are recomputed by
// setPerspectiveAngle, setTarget and setScaleAndShift.
class NaViewCamera {
public:
    NaViewCamera();

    void getTarget(Na3DPoint& point, double& radius, bool toWorld) const;
    void setTarget(const Na3DPoint& point, double radius, bool fromWorld);

    // The cube around the target (world) whose half edge is the radius divided by sqrt 3, in the
    // order max x, min x, max y, min y, max z, min z. A negative radius (an auto-fit camera without
    // a box yet) is used unchanged and gives an inverted box.
    void getViewBox(double* box) const;
    // Target := the box's centre, radius := half its diagonal; angles, scale and shift stay.
    // False and nothing changed when a minimum exceeds its maximum.
    bool fitToBox(const double* box);

    void getViewport(int& width, int& height) const;
    // Sizes below 1 are stored as 1; when either argument is 0 the view window is left as it was.
    void setViewport(unsigned width, unsigned height);

    // left, right, bottom, top, near, far as glOrtho / glFrustum take them.
    void getViewVolume(double& left, double& right, double& bottom, double& top, double& zn,
                       double& zf) const;

    void getAngles(double* a0, double* a1, double* a2) const;
    void setAngles(const double* a0, const double* a1, const double* a2);

    double getPerspectiveAngle() const;        // degrees
    void setPerspectiveAngle(double degrees);  // clamped to 1..80

    void setScaleAndShift(double scale, double shiftX, double shiftY);
    void getScaleAndShift(double& scale, double& shiftX, double& shiftY) const;

    // These three are 0 when the camera is orthographic.
    double getScreenDistance() const;
    double getFarDistance() const;
    double getEyeDistance() const;

    void getViewSize(double& width, double& height) const;
    void getViewSizeAt(double& width, double& height, const Na3DPoint& world) const;
    void getViewCentre(Na3DPoint& point, double& half, bool toWorld) const;

    void getWorldToViewMatrix(Na3DTMatrix& m) const;
    // Orthographic: view space to world; perspective: eye space to world.
    void getViewToWorldMatrix(Na3DTMatrix& m) const;
    // The result's z is the depth in front of the eye; in perspective it equals w and the caller
    // divides x and y by it.
    void getWorldToWindowMatrix(Na3DTMatrix& m) const;

    // The ray through a window point, its first point the one nearer the viewer.
    void screenToRay(Na3DSegment& ray, double x, double y) const;
    void screenToWorld(Na3DPoint& point, double x, double y) const;
    void worldToScreen(double& x, double& y, const Na3DPoint& world) const;

    // Perspective placement. Each returns false and leaves the camera unchanged when its
    // preconditions fail (lookFrom has switched perspective on by then).
    bool lookFrom(double& a0, double& a1, double& a2, const Na3DPoint& eye, const Na3DPoint& dir,
                  const Na3DPoint& up);
    bool setEyeAndDirection(const Na3DPoint& eye, const Na3DPoint& dir);
    bool getEye(Na3DPoint& eye, Na3DPoint& dir, Na3DPoint& up) const;
    bool getViewerPoint(Na3DPoint& point, Na3DPoint& dir, Na3DPoint& up) const;
    bool setScreenDistance(double distance);

    // Render helpers: depth gained per unit length along the corner rays (0,0), (W,0), (0,H),
    // (W,H), and the window depths of the two ends of the centre ray.
    void getCornerDepthFactors(double& f0, double& f1, double& f2, double& f3) const;
    void getCentreDepthRange(double& nearDepth, double& farDepth) const;

    // false for a singular matrix, which leaves both matrices the identity.
    bool setUserMatrix(const Na3DTMatrix& m);

    // The record's fields, public: the owning frame writes `perspective` directly.
    double viewLeft = 0, viewRight = 0, viewBottom = 0, viewTop = 0;
    double zNear = 0, zFar = 0;
    double scale = 1.0;
    double shiftX = 0, shiftY = 0;
    Na3DPoint target;
    double radius = 1.0;
    double halfSize = 0;
    double nearDistance = 0;
    double farDistance = 0;
    double eyeDistance = 0;
    double nearFactor = 0.125;
    double farFactor = 40.0;
    double angles[3] = {0, 0, 0};
    bool perspective = false;
    double perspectiveAngle;  // radians
    int viewportWidth = 1000, viewportHeight = 1000;
    Na3DTMatrix userMatrix;
    Na3DTMatrix userMatrixInverse;

private:
    void updateSizes();
    // depthByScale: the orthographic depth of setViewport (scale-dependent above 1) instead of
    // that of setTarget.
    void updateWindow(bool depthByScale);
};
