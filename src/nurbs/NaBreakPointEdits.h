#pragma once
// Knot edits driven by a break-point (curve) or break-line (surface) selection: creases (a knot
// raised to full multiplicity, or lowered back to one) and the deletion of selected break points
// or lines. The figures call these on their geometry and wrap them in undo records.
//
// Selections are bit vectors with one bit per break point of the geometry as it is when the edit
// starts (see NaBreakPoints.h); a surface's bits hold the u lines first, then the v lines. Every
// edit works on the knots the selection refers to, however the earlier steps of the same edit
// renumbered the knot vector: the knots still to be handled are followed by their index, and
// their values are read from the geometry of the moment.

#include <vector>

#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace NaBreakPointEdits {

// Raises every selected break point's knot to multiplicity p (the seam of a closed curve when
// break point 0 is selected; the ends of an open curve are left). The shape is unchanged.
void addCurveCreases(Na3DNurbsCurve& curve, const std::vector<bool>& selection);
// Lowers every selected knot of multiplicity p to a single knot by forced removal.
void removeCurveCreases(Na3DNurbsCurve& curve, const std::vector<bool>& selection);

// Removes the knots of the selected break points; the end break points of an open curve cut off
// their span (or lower the degree of a curve without interior knots). Keeps at least 4 control
// points on an open curve and 3 on a closed one. False, curve unchanged, when the selection is
// empty or the curve is closed with at most 3 control points.
bool deleteCurveBreakPoints(Na3DNurbsCurve& curve, const std::vector<bool>& selection);

// The surface counterparts, u lines then v lines. The selection has cu + cv bits.
void addSurfaceCreases(Na3DNurbsSurface& surface, const std::vector<bool>& selection);
void removeSurfaceCreases(Na3DNurbsSurface& surface, const std::vector<bool>& selection);
// Deletes the selected lines, u then v; a direction that ends with too few control points (open
// 4, closed 3) stops the edit there.
void deleteSurfaceBreakLines(Na3DNurbsSurface& surface, const std::vector<bool>& selection);

}  // namespace NaBreakPointEdits
