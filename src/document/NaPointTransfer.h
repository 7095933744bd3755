#pragma once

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
};
