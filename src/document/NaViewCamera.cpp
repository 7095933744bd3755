/*
 * Keeps the state of a viewing camera and maps points between world, view space and window, in
 * parallel or perspective projection. The target is stored in the camera's own coordinates, which
 * userMatrix carries to the world. updateSizes derives the distances from radius, scale and angle,
 * and updateWindow derives the window edges from those, so they must run in that order; setTarget
 * does both. The matrices are built from this state at each call, and the picking, projection,
 * size and depth queries rest on them.
 */
#include "document/NaViewCamera.h"

#include <cmath>

#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kEpsilon = 5e-05;

// kEpsilon for lengths of a scene of `size`: as it stands from a size of 1 up, that share of the
// size below, so that a camera on a part drawn in metres judges as it does at unit size.
double limitFor(double size) {
    const double s = std::fabs(size);
    // A size of zero gets the full kEpsilon, so the limit does not shrink to nothing and
    // comparisons against it still catch zero lengths.
    return s > 0 && s < 1 ? kEpsilon * s : kEpsilon;
}

double toRadians(double deg) {
    return deg * kPi / 180.0;
}
double toDegrees(double rad) {
    return rad * 180.0 / kPi;
}

Na3DTMatrix rotX(double deg) {
    const double c = std::cos(toRadians(deg)), s = std::sin(toRadians(deg));
    return Na3DTMatrix(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}
Na3DTMatrix rotY(double deg) {
    const double c = std::cos(toRadians(deg)), s = std::sin(toRadians(deg));
    return Na3DTMatrix(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}
Na3DTMatrix rotZ(double deg) {
    const double c = std::cos(toRadians(deg)), s = std::sin(toRadians(deg));
    return Na3DTMatrix(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}
Na3DTMatrix translation(double x, double y, double z) {
    return Na3DTMatrix(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}
Na3DTMatrix identity() {
    return translation(0, 0, 0);
}

Na3DPoint applyPoint(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint r(p);
    r.transform(m);
    return r;
}

// Affine image of a direction: the image of the vector minus the image of the origin.
Na3DPoint applyDirection(const Na3DTMatrix& m, const Na3DPoint& v) {
    return applyPoint(m, v) - applyPoint(m, Na3DPoint());
}

// z row of the full product (w taken as 1): the window depth of a point.
double windowDepth(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DHVector v;
    v.set(p);
    return (m * v).z;
}

}  // namespace

NaViewCamera::NaViewCamera()
    : perspectiveAngle(toRadians(20.0)), userMatrix(identity()), userMatrixInverse(identity()) {
    updateSizes();
}

void NaViewCamera::updateSizes() {
    // The target sphere gets a margin of one per cent, and scale must not be 0. A larger scale
    // shrinks halfSize and so magnifies the picture.
    halfSize = radius * 1.01 / scale;
    nearDistance = halfSize * nearFactor;
    // Multiplying by scale cancels the division in halfSize, so zooming leaves the far distance
    // alone.
    farDistance = halfSize * farFactor * scale;
    // perspectiveAngle is half the opening angle. At this distance a sphere of halfSize around the
    // target just touches the view cone: with radius 1, scale 1 and 20 degrees, 1.01 / 0.342 is
    // about 2.95.
    eyeDistance = halfSize / std::sin(perspectiveAngle);
}

void NaViewCamera::updateWindow(bool depthByScale) {
    const double w = static_cast<unsigned>(viewportWidth);
    const double h = static_cast<unsigned>(viewportHeight);
    // Half the extent of the shorter window side, taken on the near plane in perspective. The
    // longer side is widened by the aspect ratio so that pixels stay square: 800 x 400 with half 1
    // and no shift spans -2..2 by -1..1.
    const double half = perspective ? std::tan(perspectiveAngle) * nearDistance : halfSize;
    if (w < h) {
        viewLeft = shiftX - half;
        viewRight = shiftX + half;
        viewBottom = shiftY - half * h / w;
        viewTop = shiftY + half * h / w;
    } else {
        viewLeft = shiftX - half * w / h;
        viewRight = shiftX + half * w / h;
        viewBottom = shiftY - half;
        viewTop = shiftY + half;
    }
    if (perspective) {
        zNear = nearDistance;
        zFar = farDistance;
    } else {
        // The two callers keep different depth ranges on purpose: a zoomed-in window keeps its
        // depth span when set from the viewport.
        double e;
        // The two rules differ only below scale 1: with scale 0.5 and halfSize 2 this one gives e
        // = 2 and a range of -10..10, the other e = 1 and -5..5.
        if (depthByScale)
            e = scale > 1.0 ? scale * halfSize : halfSize;
        else
            e = halfSize * scale;
        zNear = -5.0 * e;
        zFar = 5.0 * e;
    }
}

void NaViewCamera::getTarget(Na3DPoint& point, double& r, bool toWorld) const {
    point = toWorld ? applyPoint(userMatrix, target) : target;
    r = radius;
}

void NaViewCamera::setTarget(const Na3DPoint& point, double r, bool fromWorld) {
    radius = r;
    target = fromWorld ? applyPoint(userMatrixInverse, point) : point;
    updateSizes();
    // Before the first viewport is known there is no aspect ratio to work with; setViewport then
    // sets the window.
    if (viewportWidth > 0 && viewportHeight > 0) updateWindow(false);
}

void NaViewCamera::getViewBox(double* box) const {
    Na3DPoint t;
    double r;
    getTarget(t, r, true);
    // Half the edge of the cube inscribed in the target sphere, so that fitToBox, which takes half
    // the diagonal, finds the same radius again. A negative radius gives a box with maximum below
    // minimum, which fitToBox refuses.
    const double h = r >= 0 ? r / std::sqrt(3.0) : r;
    box[0] = t.x + h;
    box[1] = t.x - h;
    box[2] = t.y + h;
    box[3] = t.y - h;
    box[4] = t.z + h;
    box[5] = t.z - h;
}

bool NaViewCamera::fitToBox(const double* box) {
    // The box holds maximum then minimum for x, y and z. A flat box passes; a reversed one changes
    // nothing.
    if (box[0] < box[1] || box[2] < box[3] || box[4] < box[5]) return false;
    const Na3DPoint hi(box[0], box[2], box[4]), lo(box[1], box[3], box[5]);
    setTarget(0.5 * (hi + lo), 0.5 * (hi - lo).length(), true);
    return true;
}

void NaViewCamera::getViewport(int& width, int& height) const {
    width = viewportWidth;
    height = viewportHeight;
}

void NaViewCamera::setViewport(unsigned width, unsigned height) {
    viewportWidth = width > 1 ? static_cast<int>(width) : 1;
    viewportHeight = height > 1 ? static_cast<int>(height) : 1;
    // The stored size is at least 1, which keeps later divisions by it valid, but an empty window
    // leaves the edges and depth range as they were.
    if (width == 0 || height == 0) return;
    updateWindow(true);
}

void NaViewCamera::getViewVolume(double& left, double& right, double& bottom, double& top,
                                 double& zn, double& zf) const {
    left = viewLeft;
    right = viewRight;
    bottom = viewBottom;
    top = viewTop;
    zn = zNear;
    zf = zFar;
}

void NaViewCamera::getAngles(double* a0, double* a1, double* a2) const {
    *a0 = angles[0];
    *a1 = angles[1];
    *a2 = angles[2];
}

void NaViewCamera::setAngles(const double* a0, const double* a1, const double* a2) {
    angles[0] = *a0;
    angles[1] = *a1;
    angles[2] = *a2;
}

double NaViewCamera::getPerspectiveAngle() const {
    return toDegrees(perspectiveAngle);
}

void NaViewCamera::setPerspectiveAngle(double degrees) {
    // The limits keep the sine in updateSizes away from 0 and the tangent in updateWindow away
    // from its pole at 90 degrees.
    if (degrees > 80.0) degrees = 80.0;
    if (degrees < 1.0) degrees = 1.0;
    perspectiveAngle = toRadians(degrees);
    updateSizes();
}

void NaViewCamera::setScaleAndShift(double s, double sx, double sy) {
    scale = s;
    shiftX = sx;
    shiftY = sy;
    // Refreshes the distances only. The window edges keep the old scale and shift until setTarget
    // or setViewport runs.
    updateSizes();
}

void NaViewCamera::getScaleAndShift(double& s, double& sx, double& sy) const {
    s = scale;
    sx = shiftX;
    sy = shiftY;
}

double NaViewCamera::getScreenDistance() const {
    return perspective ? nearDistance : 0.0;
}
double NaViewCamera::getFarDistance() const {
    return perspective ? farDistance : 0.0;
}
double NaViewCamera::getEyeDistance() const {
    return perspective ? eyeDistance : 0.0;
}

void NaViewCamera::getWorldToViewMatrix(Na3DTMatrix& m) const {
    // The rightmost factor acts first: world to own coordinates, target to the origin, then the
    // axes and angles. With all angles 0 the camera looks from the +x side of the target, with +y
    // to the right and +z up. The origin of the result is the target, in perspective too.
    m = rotZ(-angles[0]) * rotX(-angles[1]) * rotY(-angles[2]) * rotZ(-90.0) * rotY(-90.0) *
        translation(-target.x, -target.y, -target.z) * userMatrixInverse;
}

void NaViewCamera::getViewToWorldMatrix(Na3DTMatrix& m) const {
    m = userMatrix * translation(target.x, target.y, target.z) * rotY(90.0) * rotZ(90.0) *
        rotY(angles[2]) * rotX(angles[1]) * rotZ(angles[0]);
    // In perspective the input's origin is the eye, whereas getWorldToViewMatrix gives coordinates
    // about the target. The two are therefore inverse only in parallel projection; code that
    // combines them must account for eyeDistance.
    if (perspective) m = m * translation(0, 0, eyeDistance);
}

void NaViewCamera::getWorldToWindowMatrix(Na3DTMatrix& m) const {
    const double l = viewLeft, r = viewRight, b = viewBottom, t = viewTop, n = zNear;
    const double w = static_cast<unsigned>(viewportWidth);
    const double h = static_cast<unsigned>(viewportHeight);
    Na3DTMatrix proj;
    if (perspective) {
        // The last row puts the distance in front of the eye into w, for the division of x and y.
        // The z row holds the same distance undivided, so depth must be read before dividing by w,
        // which would turn it into 1.
        proj = Na3DTMatrix(2 * n / (r - l), 0, (r + l) / (r - l), 0,  //
                           0, 2 * n / (t - b), (t + b) / (t - b), 0,  //
                           0, 0, -1, 0,                               //
                           0, 0, -1, 0);
    } else {
        proj = Na3DTMatrix(2 / (r - l), 0, 0, -(r + l) / (r - l),  //
                           0, 2 / (t - b), 0, -(t + b) / (t - b),  //
                           0, 0, -1, 0,                            //
                           0, 0, 0, 1);
    }
    // The negative y scale turns the upward view axis into window rows that count down from the
    // top.
    const Na3DTMatrix viewport(w / 2, 0, 0, w / 2, 0, -h / 2, 0, h / 2, 0, 0, 1, 0, 0, 0, 0, 1);
    Na3DTMatrix worldToView;
    getWorldToViewMatrix(worldToView);
    m = viewport * proj;
    if (perspective) m = m * translation(0, 0, -eyeDistance);
    m = m * worldToView;
}

void NaViewCamera::screenToRay(Na3DSegment& ray, double x, double y) const {
    const double w = static_cast<unsigned>(viewportWidth);
    const double h = static_cast<unsigned>(viewportHeight);
    const double vx = viewLeft + (viewRight - viewLeft) * x / w;
    const double vy = viewBottom + (viewTop - viewBottom) * (h - y) / h;
    Na3DPoint p0, p1;
    if (perspective) {
        const double k = farDistance / nearDistance;
        // Relative to the eye, as getViewToWorldMatrix expects. Scaling x and y by far / near
        // keeps both points on one line through the eye.
        p0 = Na3DPoint(vx, vy, -nearDistance);
        p1 = Na3DPoint(k * vx, k * vy, -farDistance);
    } else {
        // The view looks along -z, so the larger zFar lies towards the viewer. Thus point 0 is the
        // nearer end in both projections, which screenToWorld relies on.
        p0 = Na3DPoint(vx, vy, zFar);
        p1 = Na3DPoint(vx, vy, zNear);
    }
    Na3DTMatrix toWorld;
    getViewToWorldMatrix(toWorld);
    ray.setPoints(applyPoint(toWorld, p0), applyPoint(toWorld, p1));
}

void NaViewCamera::screenToWorld(Na3DPoint& point, double x, double y) const {
    Na3DSegment ray;
    screenToRay(ray, x, y);
    point = ray.getPoint0();
}

void NaViewCamera::worldToScreen(double& x, double& y, const Na3DPoint& world) const {
    const double w = static_cast<unsigned>(viewportWidth);
    const double h = static_cast<unsigned>(viewportHeight);
    Na3DTMatrix toView;
    getWorldToViewMatrix(toView);
    const Na3DPoint v = applyPoint(toView, world);
    if (!perspective) {
        x = (v.x - viewLeft) * w / (viewRight - viewLeft);
        y = (viewTop - v.y) * h / (viewTop - viewBottom);
        return;
    }
    // How much wider the view is at the point's depth than on the near plane: 3 when the point is
    // three near distances ahead of the eye.
    const double s = (eyeDistance - v.z) / zNear;
    const double wx = (viewRight - viewLeft) * s;
    const double wy = (viewTop - viewBottom) * s;
    // In the plane of the eye the view has no width to divide by, so the window centre is
    // returned.
    if (std::fabs(wx) < limitFor(radius) || std::fabs(wy) < limitFor(radius)) {
        x = w / 2;
        y = h / 2;
        return;
    }
    x = (v.x - viewLeft * s) * w / wx;
    y = (viewTop * s - v.y) * h / wy;
}

bool NaViewCamera::lookFrom(double& a0, double& a1, double& a2, const Na3DPoint& eye,
                            const Na3DPoint& dir, const Na3DPoint& up) {
    perspective = true;
    const Na3DPoint side = crossProduct(dir, up);
    // Any length but none is a direction (the eye of a scene drawn in metres looks a short way);
    // parallel by the sine of the angle between them below a unit size, by the cross product as
    // it stands from there up.
    const double ld = dir.length(), lu = up.length();
    // For example, dir of length 1e-5 at right angles to a unit up gives a side of 1e-5: below the
    // plain 5e-05, but well above the scaled 5e-10, so it is accepted. The negated tests also
    // refuse a NaN length.
    if (!(ld > 0) || !(lu > 0) || side.length() < limitFor(ld) * (lu < 1 ? lu : 1.0)) return false;
    // This is the part of up perpendicular to dir, times the square of dir's length; only its
    // direction matters below.
    const Na3DPoint upOrtho = crossProduct(side, dir);
    const Na3DPoint ownDir = applyDirection(userMatrixInverse, dir);
    const Na3DPoint ownUp = applyDirection(userMatrixInverse, upOrtho);
    double ax = 0, ay = 0, az = 0;
    // The own x axis points from the target back to the eye, hence the minus sign.
    if (!getRotateAnglesFromAxes(ax, ay, az, naScaledDirection(-ownDir), naScaledDirection(ownUp)))
        return false;
    angles[0] = a0 = toDegrees(ax);
    angles[1] = a1 = toDegrees(ay);
    angles[2] = a2 = toDegrees(az);
    // eyeDistance goes as 1 / scale, so this makes it equal to the length of dir: from 6 with a
    // dir of length 3, the scale doubles and the distance becomes 3. It must precede setTarget,
    // which then updates the window as well.
    setScaleAndShift(scale * eyeDistance / dir.length(), 0, 0);
    setTarget(eye + dir, radius, true);
    return true;
}

bool NaViewCamera::setEyeAndDirection(const Na3DPoint& eye, const Na3DPoint& dir) {
    if (!perspective || !(dir.length() > 0)) return false;
    double ay = 0, az = 0;
    if (!getRotateAnglesXToDirection(ay, az, naScaledDirection(-dir))) return false;
    // Angle 0 turns the picture about the viewing axis; with no up vector given it is cleared.
    angles[0] = 0;
    angles[1] = toDegrees(ay);
    angles[2] = toDegrees(az);
    setScaleAndShift(scale * eyeDistance / dir.length(), 0, 0);
    setTarget(eye + dir, radius, true);
    return true;
}

bool NaViewCamera::getEye(Na3DPoint& eye, Na3DPoint& dir, Na3DPoint& up) const {
    if (!perspective) return false;
    Na3DTMatrix toWorld;
    getViewToWorldMatrix(toWorld);
    eye = applyPoint(toWorld, Na3DPoint(0, 0, 0));
    dir = applyPoint(toWorld, Na3DPoint(0, 0, -1)) - eye;
    // With a userMatrix that keeps lengths, eye + dir is the target, so the results suit lookFrom.
    dir.setLength(eyeDistance);
    up = applyPoint(toWorld, Na3DPoint(0, 1, 0)) - eye;
    up.normalize();
    return true;
}

bool NaViewCamera::getViewerPoint(Na3DPoint& point, Na3DPoint& dir, Na3DPoint& up) const {
    if (!perspective) return false;
    Na3DTMatrix toWorld;
    getViewToWorldMatrix(toWorld);
    const Na3DPoint eye = applyPoint(toWorld, Na3DPoint(0, 0, 0));
    // Positive z lies behind the eye, so this point is nearDistance back from it;
    // setScreenDistance holds this same point still.
    point = applyPoint(toWorld, Na3DPoint(0, 0, nearDistance));
    dir = applyPoint(toWorld, Na3DPoint(0, 0, -1)) - eye;
    dir.normalize();
    up = applyPoint(toWorld, Na3DPoint(0, 1, 0)) - eye;
    up.normalize();
    return true;
}

bool NaViewCamera::setScreenDistance(double distance) {
    if (!perspective || distance < limitFor(radius)) return false;
    Na3DPoint eye, dir, up;
    getEye(eye, dir, up);
    dir.normalize();
    const double k = distance / nearDistance;
    const Na3DPoint viewer = eye - nearDistance * dir;
    // Scaling the radius by k scales the near and eye distances too. From near 2 and eye distance
    // 6, a distance of 4 gives k = 2: the target goes 16 ahead of the viewer and the eye 12 short
    // of it, so the new near distance of 4 leads back to the same viewer point.
    setTarget(viewer + dir * (k * (eyeDistance + nearDistance)), radius * k, true);
    return true;
}

void NaViewCamera::getViewSize(double& width, double& height) const {
    width = viewRight - viewLeft;
    height = viewTop - viewBottom;
    if (perspective) {
        // The edges are measured on the near plane; similar triangles carry them to the plane of
        // the target.
        width *= eyeDistance / nearDistance;
        height *= eyeDistance / nearDistance;
    }
}

void NaViewCamera::getViewSizeAt(double& width, double& height, const Na3DPoint& world) const {
    if (!perspective) {
        width = viewRight - viewLeft;
        height = viewTop - viewBottom;
        return;
    }
    Na3DTMatrix toWorld;
    getViewToWorldMatrix(toWorld);
    const Na3DPoint eye = applyPoint(toWorld, Na3DPoint(0, 0, 0));
    double sx, sy;
    worldToScreen(sx, sy, world);
    Na3DPoint q;
    screenToWorld(q, sx, sy);
    // Distance from the eye to the near-plane point on the same ray. If it is 2 and the world
    // point is 10 away, the view there is 5 times as large. Too small a distance returns with
    // width and height untouched, so callers should preset them.
    const double c = (q - eye).length();
    if (c < limitFor(radius)) return;
    const double f = (world - eye).length() / c;
    width = (viewRight - viewLeft) * f;
    height = (viewTop - viewBottom) * f;
}

void NaViewCamera::getViewCentre(Na3DPoint& point, double& half, bool toWorld) const {
    const double cx = static_cast<unsigned>(viewportWidth) / 2.0;
    const double cy = static_cast<unsigned>(viewportHeight) / 2.0;
    Na3DPoint c, r, d;
    screenToWorld(c, cx, cy);
    // The 10-pixel steps only give directions, as their lengths are normalised away.
    screenToWorld(r, cx + 10, cy);
    screenToWorld(d, cx, cy + 10);
    // The window directions are found in world; the target lives in the camera's own
    // coordinates, so bring them there before the shift is applied.
    Na3DPoint right = applyDirection(userMatrixInverse, r - c);
    Na3DPoint down = applyDirection(userMatrixInverse, d - c);
    right.normalize();
    down.normalize();
    point = target + shiftX * right - shiftY * down;
    half = 1.01 * radius / scale;
    if (toWorld) point = applyPoint(userMatrix, point);
}

void NaViewCamera::getCornerDepthFactors(double& f0, double& f1, double& f2, double& f3) const {
    const double w = static_cast<unsigned>(viewportWidth);
    const double h = static_cast<unsigned>(viewportHeight);
    Na3DTMatrix m;
    getWorldToWindowMatrix(m);
    // Corners in the order top left, top right, bottom left, bottom right. Each factor is the
    // depth gained per unit of length along that corner's ray: with lengths kept by userMatrix, 1
    // in parallel projection, and 0.8 for a perspective ray that goes 3 sideways for every 4
    // ahead.
    const double xs[4] = {0, w, 0, w};
    const double ys[4] = {0, 0, h, h};
    double* out[4] = {&f0, &f1, &f2, &f3};
    for (int i = 0; i < 4; ++i) {
        Na3DSegment ray;
        screenToRay(ray, xs[i], ys[i]);
        const Na3DPoint p = ray.getPoint0();
        Na3DPoint u = ray.getPoint1() - p;
        u.normalize();
        *out[i] = windowDepth(m, p + u) - windowDepth(m, p);
    }
}

void NaViewCamera::getCentreDepthRange(double& nearDepth, double& farDepth) const {
    Na3DTMatrix m;
    getWorldToWindowMatrix(m);
    Na3DSegment ray;
    screenToRay(ray, static_cast<unsigned>(viewportWidth) / 2.0,
                static_cast<unsigned>(viewportHeight) / 2.0);
    // In perspective these are the near and far distances; in parallel projection they are -zFar
    // and -zNear, since depth grows away from the viewer.
    nearDepth = windowDepth(m, ray.getPoint0());
    farDepth = windowDepth(m, ray.getPoint1());
}

bool NaViewCamera::setUserMatrix(const Na3DTMatrix& m) {
    Na3DTMatrix inv;
    if (!m.getInverse(inv)) {
        // A matrix without an inverse resets both members, so that they remain each other's
        // inverse. The target keeps its own coordinates in either case, and so moves in the world
        // with the matrix.
        userMatrix = identity();
        userMatrixInverse = identity();
        return false;
    }
    userMatrix = m;
    userMatrixInverse = inv;
    return true;
}
