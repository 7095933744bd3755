#pragma once

#include <string>
#include <vector>

class Na2DNurbsCurve;
class Na3DNurbsCurve;

// The animation curves' breaks and the edits of the key-frame window's curve buttons, without
// windows. A curve of degree p with knots k[0..m] has the breaks k[p] .. k[m - p], numbered
// 0..B-1 (B = m + 1 - 2p): the start, the interior knots and the end; a value of multiplicity r
// gives r equal breaks. A crease is a break whose next p - 1 knots equal it (within 1e-6): the
// curve passes through a control point there and may turn a corner. For degree 1 every break is
// a crease.
//
// Knots are inserted and removed, and control points moved, on a copy in the plane z = 0
// (Na3DNurbsCurve), whose result becomes a new curve: knots and degree kept, open, the minimum
// spacing not enforced.
namespace NaAnimationCurveEdits {

int breakCount(const Na2DNurbsCurve& curve);
// The knot value of break j.
double breakValue(const Na2DNurbsCurve& curve, int j);
bool isCrease(const Na2DNurbsCurve& curve, int knotIndex);

Na3DNurbsCurve toPlaneCurve(const Na2DNurbsCurve& curve);
Na2DNurbsCurve fromPlaneCurve(const Na3DNurbsCurve& curve);

// The values of the set flags of a break selection, in increasing break order (a flag vector
// of another length selects nothing).
std::vector<double> selectedValues(const Na2DNurbsCurve& curve, const std::vector<bool>& flags);

// The edits, each on the selected values of one curve; the result is a new curve.
Na2DNurbsCurve deleteBreaks(const Na2DNurbsCurve& curve, const std::vector<double>& values);
Na2DNurbsCurve crease(const Na2DNurbsCurve& curve, const std::vector<double>& values);
Na2DNurbsCurve uncrease(const Na2DNurbsCurve& curve, const std::vector<double>& values);
// The part between the first and the last value becomes the straight segment between the
// points the curve passes at them (both made creases first); fewer than two values: unchanged.
Na2DNurbsCurve flatten(const Na2DNurbsCurve& curve, const std::vector<double>& values);
// At each selected crease the two neighbouring control points are put on one line through the
// crease point, parallel to the chord between them, keeping their distances in time: the curve
// becomes tangent-continuous there. A chord without time extent is left as it is.
Na2DNurbsCurve smooth(const Na2DNurbsCurve& curve, const std::vector<double>& values);

// Which of the five break buttons a selection enables: 1884 delete, 1867 crease, 1868 uncrease,
// 1871 smooth, 1870 flatten.
struct Enabling {
    bool deleteBreaks = false, crease = false, uncrease = false, smooth = false, flatten = false;
};
// Adds one curve's selection to `e`.
void addEnabling(Enabling& e, const Na2DNurbsCurve& curve, const std::vector<bool>& flags);

// The shape of a new curve from the add-curve dialog: 0 horizontal (every point at s),
// 1 slanted (s to e linearly), 2 smooth (s over the first half, e over the second; an odd middle
// point keeps its value). Control point j goes to time j / (n - 1).
void shapeCurve(Na2DNurbsCurve& curve, int shape, double s, double e);

}  // namespace NaAnimationCurveEdits
