#pragma once

// The figures' and commands' own judgements carried to a model of any size; the tolerances
// themselves (naLengthTolerance and the rest) are the tolerance vocabulary's, in foundation.

#include "foundation/Na3DPoint.h"
#include "foundation/NaTolerance.h"

// Whether a control point's move is none: every coordinate below the points' 1e-7 as it stands
// for a figure of the given size (its box's extent). A move the same drag makes of a part drawn
// in metres is kept as the one it makes of the part drawn in millimetres.
inline bool naNoMove(const Na3DPoint& move, double size) {
    return naSameWithin(move, Na3DPoint(), naLengthTolerance(1e-7, size));
}
