#pragma once

#include "foundation/Na3DPoint.h"

class Na3DViewFigureGroup;
class NaJointVDrawObject;

// Cyclic coordinate descent over a joint chain: each sweep walks from the chain's end joint up
// to the root and turns, slides, scales or moves along its path every joint that is not locked,
// so that the dragged marker comes nearer the target. Joint values change through `solveStep`,
// which moves the frames of the joints below; member figures are not moved here.
class NaInverseKinematicsSolver {
public:
    static constexpr int kMaxSweeps = 50;
    // The distances below are those of a chain of 1 to 1024 units; the solve takes them as they
    // stand for the size of the chain it moves (naLengthTolerance), so that a rig drawn in metres
    // is solved as closely as the same rig drawn in millimetres.
    static constexpr double kTolerance = 0.0001;
    // A sweep that brings the marker no nearer than this ends the solve (the target is out of
    // reach). It is far below kTolerance: a reachable target, which CCD approaches slowly near
    // the end, is still solved to kTolerance.
    static constexpr double kStall = 1e-9;

    // Solves towards `target` for the marker (whose position follows the joints). `end` is the
    // joint the marker's chain ends at; null does nothing. Returns the number of sweeps begun.
    static int solve(Na3DViewFigureGroup* end, const NaJointVDrawObject& marker,
                     const Na3DPoint& target);

    // One joint's step of a sweep: the marker at `current`, the target, and `reference` (the
    // point last passed on the way up). Degenerate geometry skips the joint (false); it is judged
    // for a chain of the given size (0: as for one of 1 to 1024 units).
    static bool step(Na3DViewFigureGroup& node, const Na3DPoint& current, const Na3DPoint& target,
                     const Na3DPoint& reference, bool isEnd, double size = 0);
};
