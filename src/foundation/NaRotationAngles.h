#pragma once

#include "foundation/Na3DPoint.h"

// Rotation angles (radians) that turn a unit axis onto a direction, or that reproduce a frame,
// in terms of the elementary rotations Rx, Ry, Rz of Na3DTMatrix.h. Outputs come first, the
// direction or frame last. None of these throws; degenerate input gives false.

// Ry(ay) * Rx(ax) turns +Z into d. False (outputs untouched) when |d| < NaEpsilon.
bool getRotateAnglesZToDirection(double& ax, double& ay, const Na3DPoint& d);
// Rz(az) * Ry(ay) turns +Z into d (along Z when its part across Z is below NaEpsilon of its
// length, whatever the length). Always true.
bool getRotateAnglesZToDirectionByYZ(double& ay, double& az, const Na3DPoint& d);
// Rz(az) * Rx(ax) turns +Z into d (along Z as above). Always true.
bool getRotateAnglesZToDirectionByXZ(double& ax, double& az, const Na3DPoint& d);
// Rz(az) * Ry(ay) turns +X into d. False (outputs untouched) when |d| < NaEpsilon.
bool getRotateAnglesXToDirection(double& ay, double& az, const Na3DPoint& d);
// Angles for setRotateXYZMatrix whose X axis is xDir and whose Z axis is zDir made orthogonal
// to it. False with all three outputs 0 when either input is shorter than 1e-6; false with the
// outputs untouched when the two are parallel.
bool getRotateAnglesFromAxes(double& ax, double& ay, double& az, const Na3DPoint& xDir,
                             const Na3DPoint& zDir);
// Angles for setRotateXYZMatrix of the rotation by angle about axis. False when the axis is
// shorter than NaEpsilon.
bool getRotateAnglesAboutAxis(double& ax, double& ay, double& az, double angle,
                              const Na3DPoint& axis);
