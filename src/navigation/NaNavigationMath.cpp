/*
 * Does the arithmetic behind the viewpoint tools and panels: wrapping angles, turning mouse
 * distances into scales, moving a camera record and projecting the axes of the angle pictures. The
 * functions keep no state, so a caller passes in the values it saved at the press along with the
 * current point. Camera moves go through the view box, whose centre serves as the target: the box
 * is read, shifted and fitted again. Functions that can fail return false before they write their
 * results, so the caller's values survive a failed step.
 */
#include "navigation/NaNavigationMath.h"

#include <algorithm>
#include <cmath>

#include "figures/NaModelTolerance.h"
#include "document/NaViewCamera.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"

namespace NaNavMath {

namespace {

constexpr double kDegree = NaPi / 180.0;

Na3DPoint column(const Na3DTMatrix& m, int c) {
    return Na3DPoint(m.get(0, c), m.get(1, c), m.get(2, c));
}

Na3DPoint applyPoint(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint out;
    m.transformPoint(out, p);
    return out;
}

Na3DPoint applyDirection(const Na3DTMatrix& m, const Na3DPoint& d) {
    Na3DHVector in, out;
    in.set(d);
    m.transformVector(out, in);
    return Na3DPoint(out.x, out.y, out.z);
}

}  // namespace

// ---- angle ranges ----

double wrapAngle(double v) {
    // 190 gives fmod(370, 360) - 180 = -170, and -190 gives 170. Both ends, -180 and 180, are
    // returned as they are.
    if (v < -180.0) return std::fmod(v - 180.0, -360.0) + 180.0;
    if (v > 180.0) return std::fmod(v + 180.0, 360.0) - 180.0;
    return v;
}

double wrapByTurns(double v) {
    // An infinite value would never leave the loops, and a NaN would fall through both and be
    // returned, so either becomes 0.
    if (!std::isfinite(v)) return 0.0;
    while (v > 180.0) v -= 360.0;
    while (v < -180.0) v += 360.0;
    return v;
}

double reduceTypedAngle(double v) {
    if (v < -180.0) return std::fmod(v, -360.0) + 360.0;
    if (v > 180.0) return std::fmod(v, 360.0) - 360.0;
    return v;
}

double wrapDragAngle(double v) {
    // Unlike wrapAngle this also changes the ends: 180 becomes -180, and -180 becomes 180. Values
    // strictly between them keep their size apart from rounding.
    return v >= 0 ? std::fmod(v + 180.0, 360.0) - 180.0 : std::fmod(v - 180.0, -360.0) + 180.0;
}

bool scrollPosition(int& p, NaScrollCode code, int track) {
    switch (code) {
        case NaScrollCode::LineUp:
            // The equality tests expect p to be within -180..180 already. A line up from -180
            // gives 180, whereas a page up from -175 stops at -180.
            p = p == -180 ? 180 : p - 1;
            return true;
        case NaScrollCode::LineDown:
            p = p == 180 ? -180 : p + 1;
            return true;
        case NaScrollCode::PageUp:
            p = std::max(p - 10, -180);
            return true;
        case NaScrollCode::PageDown:
            p = std::min(p + 10, 180);
            return true;
        case NaScrollCode::ThumbTrack:
            p = track;
            return true;
        case NaScrollCode::Other:
            break;
    }
    return false;
}

// ---- zoom ----

NaZoomFactor zoomFactor(int pressX, int pressY, int releaseX, int releaseY, double width,
                        double height) {
    NaZoomFactor z;
    const int dx = std::abs(pressX - releaseX), dy = std::abs(pressY - releaseY);
    // This also keeps the divisions below away from zero. Otherwise the smaller ratio wins so that
    // the whole rectangle fits: 100 by 50 pixels in a view of 800 by 600 gives min(8, 12) = 8.
    if (dx < 2 || dy < 2) return z;
    z.click = false;
    z.factor = std::min(width / dx, height / dy);
    return z;
}

double dragZoomScale(double s0, int pressY, int y, double height) {
    // Written as a negation so that a NaN height is refused too.
    if (!(height > 0)) return s0;
    // Dragging up shrinks: from scale 1, 100 pixels up in a height of 400 gives 1 - 0.375 = 0.625.
    // Beyond two thirds of the height the product turns negative and the clamp holds it at 0.01.
    const double e = s0 * (1.0 + (pressY - y) / height * -1.5);
    return std::clamp(e, 0.01, 100.0);
}

double linearZoomScale(double s0, int pressY, int y, double height) {
    if (!(height > 0)) return s0;
    // There is no upper limit here, unlike in dragZoomScale. The same 100 pixels up in 400 give
    // 0.75.
    return std::max(s0 * (1.0 - (pressY - y) / height), 0.01);
}

double wheelZoomScale(double scale, int delta) {
    const double d = delta / 1000.0;
    // Dividing on the way back makes the two directions inverse: a delta of 120 multiplies by 1.12
    // and -120 divides by 1.12, so the scale returns unless a limit was hit.
    const double s = delta >= 0 ? scale * (1.0 + d) : scale / (1.0 - d);
    return std::clamp(s, 0.01, 100.0);
}

// ---- camera moves ----

void moveBox(double* box, const Na3DPoint& v) {
    box[0] += v.x;
    box[1] += v.x;
    box[2] += v.y;
    box[3] += v.y;
    box[4] += v.z;
    box[5] += v.z;
}

void moveTarget(NaViewCamera& camera, const Na3DPoint& v) {
    double box[6];
    camera.getViewBox(box);
    moveBox(box, v);
    camera.fitToBox(box);
}

Na3DPoint displacementToCentre(const NaViewCamera& camera, double x, double y, double width,
                               double height) {
    Na3DPoint p, c;
    camera.screenToWorld(p, x, y);
    camera.screenToWorld(c, width / 2, height / 2);
    return p - c;
}

bool reaimPerspective(NaViewCamera& camera, double x, double y, double& a1, double& a2) {
    if (!camera.perspective) return false;
    double box[6];
    camera.getViewBox(box);
    const Na3DPoint target((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
    // The eye itself: aiming from it keeps the eye distance, so the eye stays where it is.
    Na3DPoint eye, dir, up;
    if (!camera.getEye(eye, dir, up)) return false;
    const double distance = (target - eye).length();
    Na3DSegment ray;
    camera.screenToRay(ray, x, y);
    const Na3DPoint d = naDirection(ray.getVector(), 0.0);
    // A unit direction has length 1, so a length below 0.5 means that the ray gave no usable
    // direction.
    if (d.length() < 0.5) return false;
    const Na3DPoint newTarget = eye + d * distance;
    // The double product is the part of world Z that is perpendicular to d, which keeps the view
    // free of roll. For d = (1, 0, 0) the inner product is (0, -1, 0) and the result (0, 0, 1).
    // For d along Z it vanishes.
    const Na3DPoint newUp = crossProduct(crossProduct(d, Na3DPoint(0, 0, 1)), d).normalized();
    // The aim is tried on a copy, so a failing lookFrom leaves the caller's camera untouched.
    NaViewCamera aimed = camera;
    double b0 = 0, b1 = 0, b2 = 0;
    if (!aimed.lookFrom(b0, b1, b2, eye, newTarget - eye, newUp)) return false;
    camera = aimed;
    // The box was read before the aim; shifting it by the target's displacement puts its centre on
    // the new target.
    moveBox(box, newTarget - target);
    camera.fitToBox(box);
    a1 = b1;
    a2 = b2;
    return true;
}

Na3DPoint panOffset(const NaViewCamera& camera, double px, double py, double x, double y,
                    double width, double height, double factor) {
    if (!(width > 0) || !(height > 0)) return Na3DPoint(0, 0, 0);
    if (camera.perspective) {
        double l, r, b, t, n, f;
        camera.getViewVolume(l, r, b, t, n, f);
        // The share of the window that was crossed, times the extent of the view volume: 80 of 800
        // pixels is a tenth of r - l. Using b - t below makes up for window y running downwards.
        const double u = (x - px) / width * (r - l);
        const double v = (y - py) / height * (b - t);
        Na3DPoint eye, dir, up;
        if (!camera.getEye(eye, dir, up)) return Na3DPoint(0, 0, 0);
        // The eye's directions, whatever the size of the scene.
        dir = naDirection(dir, 0.0);
        up = naDirection(up, 0.0);
        const Na3DPoint right = crossProduct(dir, up);
        // The minus signs move the target against the drag, so the scene follows the mouse.
        return right * (u * -factor) + up * (v * -factor);
    }
    Na3DPoint a, c;
    camera.screenToWorld(a, px, py);
    camera.screenToWorld(c, x, y);
    // Press minus current point keeps the pressed point under the mouse. The factor plays no part
    // in this branch.
    return a - c;
}

Na3DPoint zoomAnchor(const NaViewCamera& camera, double px, double py, double width, double height,
                     double s0) {
    if (!camera.perspective) return displacementToCentre(camera, px, py, width, height) * s0;
    double box[6];
    camera.getViewBox(box);
    const Na3DPoint target((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
    Na3DSegment centre, ray;
    camera.screenToRay(centre, width / 2, height / 2);
    camera.screenToRay(ray, px, py);
    Na3DPoint hit;
    // The plane passes through the target, perpendicular to the ray through the window's centre.
    // If the pressed ray does not meet it, the anchor is zero.
    if (!intersectLinePlane(hit, ray, centre.getVector(), target)) return Na3DPoint(0, 0, 0);
    return (hit - target) * s0;
}

bool trackballStep(const Na3DTMatrix& viewToWorld, const Na3DTMatrix* toUcs, int dx, int dy,
                   double side, const double angles[3], double out[3]) {
    if (!(side > 0)) return false;
    // Subtracting the image of the origin removes the matrix's translation and leaves the view's
    // axes as world vectors.
    const Na3DPoint o = applyPoint(viewToWorld, Na3DPoint(0, 0, 0));
    const Na3DPoint xv = applyPoint(viewToWorld, Na3DPoint(1, 0, 0)) - o;
    const Na3DPoint yv = applyPoint(viewToWorld, Na3DPoint(0, 1, 0)) - o;
    const Na3DPoint zv = applyPoint(viewToWorld, Na3DPoint(0, 0, 1)) - o;
    // This is the mouse movement in world terms with both signs reversed, given that window y runs
    // downwards. The minus sign in the angle below cancels the reversal of the axis.
    const Na3DPoint drag = yv * static_cast<double>(dy) + xv * static_cast<double>(-dx);
    // The axis across the drag, judged against the lengths it is made of.
    Na3DPoint axis = naDirection(crossProduct(drag, zv), drag.length() * zv.length());
    if (axis == Na3DPoint(0, 0, 0)) return false;
    if (toUcs) axis = applyDirection(*toUcs, axis);
    // With unit axes and a side of 400, a drag of 100 pixels turns by a quarter of pi, that is 45
    // degrees.
    const double angle = -NaPi * drag.length() / side;
    Na3DTMatrix turn, view;
    if (!setRotateAxisMatrix(turn, angle, axis)) return false;
    setRotateXYZMatrix(view, angles[0] * kDegree, angles[1] * kDegree, angles[2] * kDegree);
    // With the turn on the left, the columns of the product are the view's axes after turning.
    // Columns 0 and 2 are enough to recover the angles, as the third axis follows from them.
    const Na3DTMatrix n = turn * view;
    double ax = 0, ay = 0, az = 0;
    if (!getRotateAnglesFromAxes(ax, ay, az, column(n, 0), column(n, 2))) return false;
    // The input angles were last read above, so out may be the same array as angles.
    out[0] = ax / kDegree;
    out[1] = ay / kDegree;
    out[2] = az / kDegree;
    return true;
}

// ---- the perspective tool ----

double perspectiveDragFactor(int dx, int dy, double width, double height) {
    if (!(width > 0) || !(height > 0)) return 1.0;
    // In 800 by 600 pixels, 100 to the right and 60 up give 1 + 0.25 + 0.2 = 1.45. A long drag
    // left or down can make the factor zero or negative; the limits in the two functions below
    // absorb that.
    return 1.0 + 2.0 * dx / width - 2.0 * dy / height;
}

double dragScreenDistance(double d0, double factor) {
    const double d = d0 * factor;
    return d <= 0.00005 ? 0.00005 : d;
}

double dragPerspectiveAngle(double a0, double factor) {
    // The upper limit stays just short of 90, while a typed value may be exactly 90.
    return std::clamp(a0 * factor, 0.00005, 90.0 - 0.00005);
}

void clampPerspectiveInput(double& angle, double& distance) {
    if (angle <= 0) angle = 0.00005;
    if (angle >= 90) angle = 90;
    if (distance < 0.00005) distance = 0.00005;
}

std::wstring checkPerspectiveInput(double angle, double distance) {
    // The angle is tested first, so its message is the one shown when both values are bad.
    if (angle < 0.00005 || angle > 90)
        return L"パース角度は、０度から９０度の間の角度を指定してください。";
    if (distance < 0.00005) return L"画面までの距離は、０より大きな値を指定して下さい。";
    return std::wstring();
}

// ---- pictures ----

NaTripodAxis tripodAxis(const double angles[3], int axis, double length) {
    double v[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
    const double r1 = -angles[0] * kDegree, r2 = -angles[1] * kDegree, r3 = -angles[2] * kDegree;
    // About Z, then about Y, then about X (right-handed).
    double x = v[0] * std::cos(r3) - v[1] * std::sin(r3);
    double y = v[0] * std::sin(r3) + v[1] * std::cos(r3);
    double z = v[2];
    // Both new values need the old x and z, hence the temporaries.
    const double x2 = x * std::cos(r2) + z * std::sin(r2);
    const double z2 = -x * std::sin(r2) + z * std::cos(r2);
    x = x2;
    z = z2;
    const double y3 = y * std::cos(r1) - z * std::sin(r1);
    const double z3 = y * std::sin(r1) + z * std::cos(r1);
    y = y3;
    z = z3;
    NaTripodAxis a;
    // After the turns x points to the viewer, y to the right and z up. With angles (0, 0, -90) and
    // length 30 the X axis ends at (30, 0), to the right of the centre.
    a.dx = static_cast<int>(length * y);
    a.dy = -static_cast<int>(length * z);
    // The small margin keeps an axis that lies in the picture plane from counting as turned away
    // through rounding.
    a.away = x < -0.00001;
    return a;
}

// Put through tripodAxis, the front view has X right, Z up and Y away from the viewer; the side
// view Y right, Z up and X towards the viewer; the top view X right, Y up and Z towards the
// viewer.
const double kFrontView[3] = {0, 0, -90};
const double kSideView[3] = {0, 0, 0};
const double kTopView[3] = {0, -90, -90};

// Entries 1497, 1493 and 1495 hold the same angles as the front, side and top views above.
const NaAnglePreset kAnglePresets[14] = {
    {1493, 0, 0},      {1496, 0, 180},   {1494, 0, 90},    {1497, 0, -90},   {1495, -90, -90},
    {1498, 90, 90},    {1500, -45, 45},  {1501, -45, -45}, {1504, -45, 135}, {1506, -45, -135},
    {1509, 135, -135}, {1511, 135, 135}, {1513, 135, -45}, {1515, 135, 45},
};

std::wstring proposedEyePositionName(size_t count) {
    return L"視点" + std::to_wstring(count + 1);
}

}  // namespace NaNavMath
