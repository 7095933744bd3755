#pragma once

#include "foundation/Na3DPoint.h"

// The rotation (degrees, the angles of setRotateXYZMatrix) a text placed by a click gets in the
// kind of view clicked: its plane is the view's drawing plane, facing the viewer. The fixed views
// 0 and 1 look along X, 2 and 3 along Y, 4 and 5 along Z; a free view (6) keeps `current`.
void naTextRotationForView(int viewKind, const double current[3], double out[3]);
// The world angles (ax, 0, az), radians, for which Rz(az)·Rx(ax) turns +Z into `normal`.
void naTextAnglesToNormal(const Na3DPoint& normal, double& ax, double& az);
