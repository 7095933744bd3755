#pragma once

#include <vector>

class Na3DNurbsCurve;
class Na3DNurbsSurface;

// Why a loft could not be made.
enum class NaLoftResult {
    Made,
    // Fewer than two sections with points, or fewer than three for a surface closed across them.
    TooFewCurves,
    // The data holds values no surface can be made of (coordinates or weights that are not
    // finite); curves of any knot structure and repeated sections still give a surface.
    Failed,
};

// Skins one surface through the curves in order: they are made compatible (opened when not all
// are closed, raised to the largest degree, given one knot vector; closed ones of different knot
// structures are joined within their period, or opened at their seams where that cannot be
// done) and every row of corresponding control points is interpolated by a cubic across the
// sections, spaced by the mean distance between neighbouring sections; a section equal to the
// one before it is passed over. u runs along the curves, v across them. `curves` are working
// copies and are changed. `out` is set only when the result is Made.
NaLoftResult naLoftSurface(Na3DNurbsSurface& out, std::vector<Na3DNurbsCurve>& curves, bool closed);
