#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

// The arithmetic of the transform and measure tools, free of windows and OpenGL: the falloff
// profiles, the repeat rules of the panels' Apply buttons, the centres of a set of boxes, the
// composition of a drag rotation with the rotation already applied and the measured lengths.
namespace NaTransformMath {

// The smooth step 1 - 10 s^3 + 15 s^4 - 6 s^5 of the spline profile, 0 beyond s = 1.
inline double splineProfile(double s) {
    if (s > 1.0) return 0.0;
    return s * s * s * (s * (15.0 - 6.0 * s) - 10.0) + 1.0;
}

// An angle brought into -pi..pi by whole turns.
double wrapAngle(double a);

// The angles (radians, each in -pi..pi) of Rz Ry Rx of `dragDegrees` applied after Rz Ry Rx of
// `start` (radians): a rotation drag continues from the rotation in place when it began.
void composeDragRotation(double out[3], const double dragDegrees[3], const double start[3]);

// A box as max x, y, z then min x, y, z; empty (each max below its min, beyond every coordinate
// a model can have) until a point is added.
struct Box {
    double max[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double min[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    void add(const Na3DPoint& p);
    bool empty() const { return !(max[0] >= min[0] && max[1] >= min[1] && max[2] >= min[2]); }
};

// The mean of the boxes' centres (what the move/rotate tool rotates about), an empty box counting
// with the centre (0, 0, 0); (0, 0, 0) for none.
Na3DPoint meanOfBoxCentres(const std::vector<Box>& boxes);
// The centre of the union of the boxes (what the scale tool scales about); (0, 0, 0) for none
// or only empty ones.
Na3DPoint unionBoxCentre(const std::vector<Box>& boxes);

// The Apply rule of the move/rotate panel: values typed since the last Apply (any difference from
// the last applied values but rounding) become the last applied values and the step; otherwise
// the step is added again.
struct MoveApplyRepeat {
    std::array<double, 6> last{};  // move x, y, z, rotation x, y, z (radians)
    std::array<double, 6> step{};
    const std::array<double, 6>& next(const std::array<double, 6>& fields);
};

// The Apply rule of the scale panel: typed factors (any difference from the last applied ones but
// rounding) become the last applied factors and the step; otherwise step - 1 is added, so 2
// repeated gives 3, then 4.
struct ScaleApplyRepeat {
    std::array<double, 3> last{1, 1, 1};
    std::array<double, 3> step{1, 1, 1};
    const std::array<double, 3>& next(const std::array<double, 3>& fields);
};

// A scale factor kept away from 0: below NaEpsilon in magnitude it becomes NaEpsilon with its
// sign (+NaEpsilon for 0), so that scaling never flattens a figure beyond recovery.
double clampScaleFactor(double f);

// The distances between two points: per axis, the length and the plane distances in XY, YZ and
// ZX (plane 0, 1, 2). Values below 1e-8 are 0, below that share of the points' coordinates where
// those are smaller than 1 (a part drawn in metres keeps its distances).
struct Lengths {
    double dx = 0, dy = 0, dz = 0, length = 0;
    double plane[3] = {0, 0, 0};
};
Lengths measureLengths(const Na3DPoint& a, const Na3DPoint& b);

// The angle at `vertex` between the directions to `a` and `b`, in radians (0..pi); 0 when either
// direction is the zero vector.
double angleAt(const Na3DPoint& vertex, const Na3DPoint& a, const Na3DPoint& b);

// The automatic line fit of the arrange-on-a-line step: a direction from least-squares
// regressions of one coordinate on another, through the mean of the points; `first` and `second`
// are the outermost feet of the points on that line. False (outputs untouched) when no regression
// exists (fewer than two distinct points).
bool fitLine(const std::vector<Na3DPoint>& points, Na3DPoint& first, Na3DPoint& second);
// The offsets that move each point to the foot of its perpendicular on the line through a and b;
// all zero when a and b coincide.
std::vector<Na3DPoint> offsetsOntoLine(const std::vector<Na3DPoint>& points, const Na3DPoint& a,
                                       const Na3DPoint& b);

// The line of the arrange-on-a-line step parallel to coordinate axis `axis` (0 X, 1 Y, 2 Z)
// through the mean of the points, from the smallest to the largest coordinate of `bounds` on
// that axis (user system).
void lineAlongAxis(int axis, const Box& bounds, const Na3DPoint& mean, Na3DPoint& first,
                   Na3DPoint& second);
// The segment the preview of a line shows: 1.2 times as long as a b, about the same midpoint.
void enlargedSegment(const Na3DPoint& a, const Na3DPoint& b, Na3DPoint& outA, Na3DPoint& outB);

// The automatic plane fit of the arrange-on-a-plane step, on points in the user system: the
// best of the regressions z on (x, y), x on (y, z) and y on (z, x), each solved from its normal
// equations by LU decomposition; the three points of a right-angled triangle in that plane, legs
// 4 times the largest reach of `bounds` beyond the mean, centred on the mean's foot. False
// (outputs untouched) when no regression exists (fewer than three points off one line).
bool fitPlane(const std::vector<Na3DPoint>& points, const Box& bounds, Na3DPoint out[3]);
// The plane of the arrange-on-a-plane step across coordinate axis `axis` at the coordinate `v`,
// spanning the middle of `bounds` by the largest half range on either side (user system).
void planeAcrossAxis(int axis, double v, const Box& bounds, Na3DPoint out[3]);
// The triangle the preview of a plane shows: each corner 1.2 times as far from the centroid.
void enlargedTriangle(const Na3DPoint in[3], Na3DPoint out[3]);
// The offsets that move each point to its orthogonal projection on the plane through the three
// points. False (offsets untouched) when the three points do not span a plane.
bool offsetsOntoPlane(const std::vector<Na3DPoint>& points, const Na3DPoint& p1,
                      const Na3DPoint& p2, const Na3DPoint& p3, std::vector<Na3DPoint>& offsets);

// Scaling control points: the offset of a point at `p` scaled by the factors about `centre`
// (all in the user system; the factors as given, clamp them first).
Na3DPoint scaleOffset(const Na3DPoint& p, const Na3DPoint& centre, const std::array<double, 3>& f);
// The factors a scale drag gives: a drag `d` (user system) across half the extent of the
// selection's box on an axis adds 1 to that axis's factor at the drag's start; a flat axis keeps
// its start factor. With one ratio the three take the one farthest from the start factor of X
// (X when strictly farthest, else Y when strictly farther than Z, else Z).
std::array<double, 3> scaleDragFactors(const std::array<double, 3>& start, const Na3DPoint& d,
                                       const Box& selection, bool sameRatio);
// The one factor "同じ拡大率" keeps when switched on: the one strictly farthest from 1 of X and
// then of Y, else Z.
double farthestFromOne(const std::array<double, 3>& f);

// The falloff cylinder sized by a drag of (dx, dy) pixels in a view of `clientWidth` x
// `clientHeight` pixels showing `viewWidth` x `viewHeight` world units: the axis length from
// the horizontal, the radius from half the vertical extent.
void falloffSizeFromDrag(int dx, int dy, int clientWidth, int clientHeight, double viewWidth,
                         double viewHeight, double& axisLength, double& radius);

// The move fields of the control-point tool's panel (user system): the selection's move and the
// first selected point's position, with the rule of Apply. Values that differ from the last
// applied ones (by more than NaEpsilon) are applied as they stand; unchanged values repeat the
// step of the last Apply. In the move display the fields are the selection's whole move (typed
// 5 three times gives 5, 10, 15). In the coordinate display they are where the first selected
// point goes, and a repeat moves it on by the last step rather than to a multiple of its
// coordinates.
struct ControlPointTyping {
    Na3DPoint position{0, 0, 0};
    Na3DPoint move{0, 0, 0};
    Na3DPoint lastTyped{0, 0, 0};
    Na3DPoint repeatStep{0, 0, 0};

    // The move and position the tool reached (after a drag or a new selection); a repeat then
    // steps by that move again.
    void show(const Na3DPoint& move, const Na3DPoint& position);
    // Apply with these field values; returns what the fields show afterwards. `move` is then
    // the selection's whole move to hand to the tool.
    Na3DPoint apply(const Na3DPoint& fields, bool coordinates);
    // "0": the selection back where it was; returns what the fields show.
    Na3DPoint reset(bool coordinates);
    Na3DPoint shown(bool coordinates) const { return coordinates ? position : move; }
    // Some component of the move exceeds 0.1 x NaEpsilon in magnitude.
    bool hasMove() const;
};

// The rotation (angles for setRotateXYZMatrix) that lays a surface with normal `base` face to
// face onto a surface with normal `target`: `base` turns into -`target`. Normals that are already
// opposite give no rotation. Equal normals need half a turn, about an axis perpendicular to
// `base`, when both came from picks; a typed point's normal is only the default (0, 0, 1), so
// with one typed no rotation is made. All zero when either normal has no length.
std::array<double, 3> alignNormalsAngles(const Na3DPoint& base, const Na3DPoint& target,
                                         bool bothPicked);

// Whether the second fields of the two-point move name a real move: a target other than the base
// (display 0) or a move other than zero (display 1), compared exactly as typed.
bool twoPointsDiffer(const double base[3], const double second[3], int display);

// The rotation given by three points: about the normal of the arms p1 - p0 and p2 - p0 (unit),
// by the angle between them in degrees (0..180). A zero axis and angle 0 when the arms are
// parallel or one has no length.
void threePointRotation(const Na3DPoint& p0, const Na3DPoint& p1, const Na3DPoint& p2,
                        Na3DPoint& axis, double& degrees);

// The clipboard lines of the measure tools.
std::wstring positionClipboardText(const std::wstring& name, const Na3DPoint& p);
std::wstring lengthClipboardText(const std::wstring& name, const Na3DPoint& a, const Na3DPoint& b,
                                 double length);
std::wstring angleClipboardText(const std::wstring& name, double degrees, double radians);

}  // namespace NaTransformMath
