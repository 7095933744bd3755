#pragma once
// Which control points follow a control-point move so that a curve or surface keeps its tangent
// direction at its corners. Next to an interpolated control point (one the shape passes through)
// the neighbour on the far side follows the interpolated point's own move, or turns about it
// with the moved handle. The functions extend move lists (displacements with the control-point
// indexes they apply to); the figures apply the lists and record them for undo.

#include <vector>

#include "foundation/Na3DPoint.h"

namespace NaControlPointFollow {

// The move of `follower` that turns it about `corner` as the handle `far` turns when it moves by
// farMove: the rotation that takes far - corner to far + farMove - corner. False (no move) when
// the two directions are parallel.
bool turnAboutCorner(Na3DPoint& move, const Na3DPoint& corner, const Na3DPoint& far,
                     const Na3DPoint& farMove, const Na3DPoint& follower);

// A curve of n control points at `positions` with one interpolated flag each: the move list in
// curve order with the followers added (an index listed twice counts with its later move).
void extendCurveMoves(std::vector<Na3DPoint>& moves, std::vector<int>& indices,
                      const std::vector<Na3DPoint>& positions,
                      const std::vector<unsigned char>& interpolated, bool closed);

// The net of a surface: nu x nv control points, index u + v * nu; per direction the interpolated
// column (u) or row (v) flags, the degree and the closed flag.
struct SurfaceNet {
    const std::vector<Na3DPoint>* positions = nullptr;
    int nu = 0, nv = 0;
    const std::vector<unsigned char>* flagsU = nullptr;
    const std::vector<unsigned char>* flagsV = nullptr;
    int degreeU = 0, degreeV = 0;
    bool closedU = false, closedV = false;
};

// The first pass over a surface's net: the listed moves in net order (rows outer) with the
// followers along rows and columns added.
void extendSurfaceMoves(std::vector<Na3DPoint>& moves, std::vector<int>& indices,
                        const SurfaceNet& net);

// The second pass, after the first pass's moves were applied: the control point diagonal to an
// interpolated corner completes the parallelogram of its two neighbours. `positions` (in net) are
// the current positions and are updated with each move made here; the moves are appended to the
// lists in the order they are made.
void appendDiagonalMoves(std::vector<Na3DPoint>& moves, std::vector<int>& indices,
                         std::vector<Na3DPoint>& positions, const SurfaceNet& net);

}  // namespace NaControlPointFollow
