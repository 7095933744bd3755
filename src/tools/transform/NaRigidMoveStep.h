#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;

// Turns the figures by `angles` (setRotateXYZMatrix order, radians) about `centre`, then moves
// them by `move` (world), and files it as one composite step named `name`: figures with a part
// selection move their selected control points, the others turn and move whole. Nothing is done
// or filed when the rotation and the move are both zero; false then.
bool naApplyRigidMoveStep(CTalvixDoc* doc, const std::vector<int>& figures,
                          const std::array<double, 3>& angles, const Na3DPoint& centre,
                          const Na3DPoint& move, const std::wstring& name);
