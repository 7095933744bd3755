#pragma once

// The figures' and commands' own judgements carried to a model of any size; the tolerances
// themselves (naLengthTolerance and the rest) are the model scale's, in foundation.

#include <algorithm>
#include <cmath>

#include "foundation/NaModelScale.h"

// Whether a control point's move is none: every coordinate below the points' 1e-7 as it stands
// for a figure of the given size (its box's extent). A move the same drag makes of a part drawn
// in metres is kept as the one it makes of the part drawn in millimetres.
inline bool naNoMove(const Na3DPoint& move, double size) {
    return naSameWithin(move, Na3DPoint(), naLengthTolerance(1e-7, size));
}

// The largest extent of a box given as max x, y, z, min x, y, z; 0 for an empty one.
inline double naExtentOf(double maxX, double maxY, double maxZ, double minX, double minY,
                         double minZ) {
    const double e = std::max({maxX - minX, maxY - minY, maxZ - minZ});
    return e > 0 ? e : 0.0;
}
