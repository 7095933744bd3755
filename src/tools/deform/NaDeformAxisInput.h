#pragma once

#include <string>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

// The checks and the quick fills of the deformation axis dialogs, without widgets. Vectors are
// in the current user coordinate system; only the zero vector is refused (a direction's length
// does not matter), and two directions are parallel by the angle between them.
namespace NaDeformAxisInput {

// One deformation direction: the message that refuses it, or empty.
std::wstring checkDirection(const Na3DPoint& direction);
// A centre axis and a reference direction: the message that refuses them, or empty. Parallel
// directions are refused too, since they span no frame.
std::wstring checkFrame(const Na3DPoint& centreAxis, const Na3DPoint& reference);

// The 3D cursor's X and Z axes (world) for its three angles in degrees.
void cursorAxes(const double anglesDeg[3], Na3DPoint& xAxis, Na3DPoint& zAxis);
// The screen's up direction and the direction into the screen (world) of a view whose
// view-to-world matrix is given.
void viewAxes(const Na3DTMatrix& viewToWorld, Na3DPoint& up, Na3DPoint& forward);

}  // namespace NaDeformAxisInput
