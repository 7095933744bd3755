#pragma once

#include <vector>

class Na3DNurbsCurve;
class Na3DNurbsSurface;

// Why a loft could not be made.
enum class NaLoftResult {
    Made,
    // Fewer than two sections, or fewer than three for a surface closed across them.
    TooFewCurves,
    // The curves cannot be brought to one knot structure (closed curves of different structure),
    // or the interpolation across them has no solution (a section repeated in place).
    Incompatible,
};

// Skins one surface through the curves in order: they are made compatible (opened when not all
// are closed, raised to the largest degree, given one knot vector) and every row of
// corresponding control points is interpolated by a cubic across the sections, spaced by the
// mean distance between neighbouring sections. u runs along the curves, v across them. `curves`
// are working copies and are changed. `out` is set only when the result is Made.
NaLoftResult naLoftSurface(Na3DNurbsSurface& out, std::vector<Na3DNurbsCurve>& curves, bool closed);
