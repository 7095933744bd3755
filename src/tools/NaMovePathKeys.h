#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"

class Na3DViewFigureBase;
class NaChangeMoveCPointJointPathCommand;

// The animated forms of the control-point tools record every move of a joint member's control
// points in the points' move paths as well: the paths as they were go into the undo record, and
// the move becomes a key at the joint's present path time. Playing the animation back through
// that time then puts the points where the tool left them.
namespace NaMovePathKeys {

// After `figure` moved control points `indices` by `offsets` (world): saves those points' paths
// into `record` and writes the offsets as keys of their paths. A figure without a group is left
// alone.
void record(NaChangeMoveCPointJointPathCommand& record, Na3DViewFigureBase* figure,
            const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices);

// Whether control point `index` of the figure has a move path in its group's record.
bool hasPath(Na3DViewFigureBase* figure, int index);

}  // namespace NaMovePathKeys
