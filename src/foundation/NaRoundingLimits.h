#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/NaDirection.h"
#include "foundation/NaModelScale.h"
#include "foundation/NaReadableNumber.h"
#include "foundation/NaTolerance.h"

// Names that callers still use while they move to the tolerance vocabulary (NaTolerance.h).

inline double naModelLimit(double limit, double size, double magnitude) {
    return naLengthTolerance(limit, size, magnitude);
}
