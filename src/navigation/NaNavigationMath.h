#pragma once

#include <string>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

class NaViewCamera;

// The arithmetic of the viewpoint tools, the navigation pad, the rotate-view panel and the mini
// views, without windows or OpenGL: angle ranges, zoom factors and limits, the trackball step,
// the camera moves of the zoom and pan drags on a camera record, and the tripod of the angle
// pictures. Angles are degrees unless a name says otherwise; window points are pixels with y
// downwards.
namespace NaNavMath {

// ---- angle ranges ----

// An angle whose magnitude exceeds 180 brought into -180..180 by the remainder of whole turns
// (v < -180: fmod(v - 180, -360) + 180; v > 180: fmod(v + 180, 360) - 180).
double wrapAngle(double v);
// Whole turns added or taken away until the angle lies in -180..180.
double wrapByTurns(double v);
// A typed angle of the rotate-view panel: v < -180 becomes fmod(v, -360) + 360, v > 180 becomes
// fmod(v, 360) - 360 (200 shows as -160, 540 as -180).
double reduceTypedAngle(double v);
// The left drag of the rotate-view panel: v >= 0 becomes fmod(v + 180, 360) - 180, a negative v
// fmod(v - 180, -360) + 180.
double wrapDragAngle(double v);

// The scroll-bar steps of the rotate-view panel on positions -180..180.
enum class NaScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, Other };
// The new position of a bar at `position` (line steps wrap round, page steps stop at the ends,
// the thumb takes `track`). False for the codes that change nothing.
bool scrollPosition(int& position, NaScrollCode code, int track);

// ---- zoom ----

// A release of the zoom rectangle: a click (factor 1.5) when the rectangle is less than 2 pixels
// wide or high, otherwise min(W / |dx|, H / |dy|) for a view of W x H pixels.
struct NaZoomFactor {
    bool click = true;
    double factor = 1.5;
};
NaZoomFactor zoomFactor(int pressX, int pressY, int releaseX, int releaseY, double width,
                        double height);
// The drag-zoom tool: s0 (1 + (pressY - y) / H x -1.5), kept within 0.01..100.
double dragZoomScale(double s0, int pressY, int y, double height);
// The pad's and the mini view's vertical zoom drag: s0 (1 - (pressY - y) / H), at least 0.01.
double linearZoomScale(double s0, int pressY, int y, double height);
// A mouse wheel delta d (120 a notch) on a mini view: s (1 + d / 1000) forwards, s / (1 - d /
// 1000) backwards, kept within 0.01..100.
double wheelZoomScale(double scale, int delta);

// ---- camera moves on a camera record (GL-free; the callers hold the frame's scene lock) ----

// Adds v to both corners of a box (max x, min x, max y, min y, max z, min z).
void moveBox(double* box, const Na3DPoint& v);
// The camera's target moves by v; the eye distance stays.
void moveTarget(NaViewCamera& camera, const Na3DPoint& v);
// The world displacement that brings window point (x, y) to the view's centre (W/2, H/2) in a
// parallel projection: screenToWorld(x, y) - screenToWorld(W/2, H/2).
Na3DPoint displacementToCentre(const NaViewCamera& camera, double x, double y, double width,
                               double height);
// Re-aims a perspective camera at window point (x, y): the eye stays, the new target lies at the
// old distance towards the point and the view keeps its up direction without roll about the
// world Z axis. Gives the second and third view angles the aim produced; false (camera
// unchanged) when the camera is not in perspective or the aim is degenerate.
bool reaimPerspective(NaViewCamera& camera, double x, double y, double& a1, double& a2);
// The offset that a pan drag from (px, py) to (x, y) moves the target by: in perspective
// (D x U)(u k) + U (v k) with the view volume's near-plane extents scaled by the drag and
// k = -factor; in parallel projection screenToWorld(press) - screenToWorld(point).
Na3DPoint panOffset(const NaViewCamera& camera, double px, double py, double x, double y,
                    double width, double height, double factor);
// The anchor of the drag-zoom tool: the pressed point's offset from the target on the plane
// through the target facing the viewer, times the scale s0.
Na3DPoint zoomAnchor(const NaViewCamera& camera, double px, double py, double width, double height,
                     double s0);

// One step of the trackball turn: the mouse moved by (dx, dy); the view's axes come from the
// view-to-world matrix; `toUcs` (may be null) turns world directions into the angles' system;
// `side` is the shorter side of the area the drag turns against (that length turns by half a
// turn). Writes the new angles; false when the turn axis is zero (nothing changes).
bool trackballStep(const Na3DTMatrix& viewToWorld, const Na3DTMatrix* toUcs, int dx, int dy,
                   double side, const double angles[3], double out[3]);

// ---- the perspective tool ----

// The drag factor 1 + 2 dx / W - 2 dy / H (right or up enlarges).
double perspectiveDragFactor(int dx, int dy, double width, double height);
double dragScreenDistance(double d0, double factor);    // at least 0.00005
double dragPerspectiveAngle(double a0, double factor);  // 0.00005 .. 90 - 0.00005
// What Apply does with typed values: angle <= 0 becomes 0.00005, >= 90 becomes 90; a distance
// below 0.00005 becomes 0.00005.
void clampPerspectiveInput(double& angle, double& distance);
// The check of OK: the message of the first failing value, empty when both are valid.
std::wstring checkPerspectiveInput(double angle, double distance);

// ---- pictures ----

// Where the unit axis k (0 X, 1 Y, 2 Z) of a view with angles (a0, a1, a2) is drawn from a
// picture's centre for an axis length L: (trunc(L y'), -trunc(L z')) of the axis turned about Z
// by -a2, about Y by -a1 and about X by -a0; dotted when it points away from the viewer.
struct NaTripodAxis {
    int dx = 0, dy = 0;
    bool away = false;
};
NaTripodAxis tripodAxis(const double angles[3], int axis, double length);

// ---- standard views of the mini view: front, side and top ----
extern const double kFrontView[3];
extern const double kSideView[3];
extern const double kTopView[3];

// The fourteen presets of the rotate-view panel: button id, second and third angle (the first
// is always 0).
struct NaAnglePreset {
    int button;
    double y;
    double z;
};
extern const NaAnglePreset kAnglePresets[14];

// The name proposed for a new saved eye position when `count` exist: "視点" and count + 1.
std::wstring proposedEyePositionName(size_t count);

}  // namespace NaNavMath
