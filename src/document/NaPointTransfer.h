#pragma once

#include <cstddef>

class Na3DPoint;

// The move rule of a soft control-point move: the displacement of a figure point caused by the
// move of one control point.
class NaPointTransfer {
public:
    virtual ~NaPointTransfer() = default;
    // out: the displacement at `point` caused by `move` of the control point that stood at
    // `origin` before the move.
    virtual void transferPoint(Na3DPoint& out, const Na3DPoint& point, const Na3DPoint& move,
                               const Na3DPoint& origin) = 0;
    // sum: the displacements at `point` caused by `count` picked points together (moves[k] of
    // the point that stood at origins[k]), as the sum of `transferPoint` over them. A figure
    // that drags all its points along asks this once per point on every mouse move; a rule may
    // answer it without one call per picked point.
    virtual void transferPointSum(Na3DPoint& sum, const Na3DPoint& point, const Na3DPoint* moves,
                                  const Na3DPoint* origins, std::size_t count);
};
