#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

// The arithmetic of the transform and measure tools, free of windows and OpenGL: the falloff
// profiles, the repeat rules of the panels' Apply buttons, the centres of a set of boxes, the
// composition of a drag rotation with the rotation already applied and the measured lengths.
namespace NaTransformMath {

// The smooth step 1 - 10 s^3 + 15 s^4 - 6 s^5 of the spline profile, 0 beyond s = 1.
double splineProfile(double s);

// An angle brought into -pi..pi by whole turns.
double wrapAngle(double a);

// The angles (radians, each in -pi..pi) of Rz Ry Rx of `dragDegrees` applied after Rz Ry Rx of
// `start` (radians): a rotation drag continues from the rotation in place when it began.
void composeDragRotation(double out[3], const double dragDegrees[3], const double start[3]);

// A box as max x, y, z then min x, y, z.
struct Box {
    double max[3] = {-9999999999.0, -9999999999.0, -9999999999.0};
    double min[3] = {9999999999.0, 9999999999.0, 9999999999.0};
    void add(const Na3DPoint& p);
};

// The mean of the boxes' centres (what the move/rotate tool rotates about); (0, 0, 0) for none.
Na3DPoint meanOfBoxCentres(const std::vector<Box>& boxes);
// The centre of the union of the boxes (what the scale tool scales about).
Na3DPoint unionBoxCentre(const std::vector<Box>& boxes);

// The Apply rule of the move/rotate panel: values typed since the last Apply (by more than
// NaEpsilon) become the last applied values and the step; otherwise the step is added again.
struct MoveApplyRepeat {
    std::array<double, 6> last{};  // move x, y, z, rotation x, y, z (radians)
    std::array<double, 6> step{};
    const std::array<double, 6>& next(const std::array<double, 6>& fields);
};

// The Apply rule of the scale panel: typed factors become the last applied factors and the step;
// otherwise step - 1 is added, so 2 repeated gives 3, then 4.
struct ScaleApplyRepeat {
    std::array<double, 3> last{1, 1, 1};
    std::array<double, 3> step{1, 1, 1};
    const std::array<double, 3>& next(const std::array<double, 3>& fields);
};

// A scale factor kept away from 0: below NaEpsilon in magnitude it becomes NaEpsilon with its
// sign (+NaEpsilon for 0), so that scaling never flattens a figure beyond recovery.
double clampScaleFactor(double f);

// The distances between two points: per axis, the length and the plane distances in XY, YZ and
// ZX (plane 0, 1, 2). Values below 1e-8 are 0.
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

// The clipboard lines of the measure tools.
std::wstring positionClipboardText(const std::wstring& name, const Na3DPoint& p);
std::wstring lengthClipboardText(const std::wstring& name, const Na3DPoint& a, const Na3DPoint& b,
                                 double length);
std::wstring angleClipboardText(const std::wstring& name, double degrees, double radians);

}  // namespace NaTransformMath
