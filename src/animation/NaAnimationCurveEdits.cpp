/*
 * Edits time-value curves through their knots and control points. The break edits work on a copy
 * in the plane z = 0, change it with NaCurveSurfaceOps or setControlPoint and convert it back, so
 * the input curve stays as it was; shapeCurve instead writes into the curve it is given. A
 * selection arrives as one flag per break and is turned into knot values, which still name the
 * same places after an earlier step has shifted the knot indices. A crease that is selected whole
 * gives several equal values, so the loops have to cope with repeats.
 */
#include "animation/NaAnimationCurveEdits.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na2DHPoint.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaAnimationCurveEdits {

namespace {

constexpr double kSame = 1e-6;

// The first knot index of a value (-1 when none is that close).
int firstKnotIndex(const std::vector<double>& k, double v) {
    for (size_t i = 0; i < k.size(); ++i)
        if (std::fabs(k[i] - v) < kSame) return static_cast<int>(i);
    return -1;
}

bool cartesian(const Na3DNurbsCurve& c, int i, Na3DPoint& p) {
    return c.getControlPoint(p, i);
}

}  // namespace

// The p knots before the start break and the p after the end break are not counted. Degree 3 with
// 4 control points has 8 knots, hence 8 - 6 = 2 breaks, the start and the end. A knot vector too
// short for the degree gives 0 instead of a negative count.
int breakCount(const Na2DNurbsCurve& curve) {
    const int b = curve.getKnotCount() - 2 * curve.getDegree();
    return b > 0 ? b : 0;
}

// The index is not checked: j must lie in 0 .. breakCount - 1.
double breakValue(const Na2DNurbsCurve& curve, int j) {
    return curve.getKnots()[static_cast<size_t>(curve.getDegree() + j)];
}

// Takes a knot index, not a break number; break j sits at knot p + j. For degree 3 the two knots
// after k must equal K[k]. A run that would leave the knot vector is no crease.
bool isCrease(const Na2DNurbsCurve& curve, int k) {
    const int p = curve.getDegree();
    const std::vector<double>& K = curve.getKnots();
    if (p <= 1) return true;
    for (int q = 1; q <= p - 1; ++q) {
        if (k + q >= static_cast<int>(K.size())) return false;
        if (std::fabs(K[k + q] - K[k]) >= kSame) return false;
    }
    return true;
}

Na3DNurbsCurve toPlaneCurve(const Na2DNurbsCurve& curve) {
    std::vector<Na3DHPoint> points;
    points.reserve(curve.getControlPointCount());
    // The weight moves from the third homogeneous coordinate to the fourth, as z takes its place;
    // fromPlaneCurve reads h[3] back for the same reason.
    for (const Na2DHPoint& h : curve.getHControlPoints())
        points.emplace_back(h[0], h[1], 0.0, h[2]);
    Na3DNurbsCurve c;
    c.setData(curve.getKnots(), points, curve.getDegree(), false, false, 0.1);
    return c;
}

Na2DNurbsCurve fromPlaneCurve(const Na3DNurbsCurve& curve) {
    std::vector<Na2DHPoint> points;
    points.reserve(curve.getControlPointCount());
    for (const Na3DHPoint& h : curve.getHControlPoints()) points.emplace_back(h[0], h[1], h[3]);
    return Na2DNurbsCurve(curve.getKnots(), points, curve.getDegree(), false, false, 0.1);
}

// Equal breaks are not merged: a degree 3 crease with its three flags set gives its value three
// times.
std::vector<double> selectedValues(const Na2DNurbsCurve& curve, const std::vector<bool>& flags) {
    std::vector<double> out;
    if (static_cast<int>(flags.size()) != breakCount(curve)) return out;
    for (size_t j = 0; j < flags.size(); ++j)
        if (flags[j]) out.push_back(breakValue(curve, static_cast<int>(j)));
    return out;
}

Na2DNurbsCurve deleteBreaks(const Na2DNurbsCurve& curve, const std::vector<double>& values) {
    Na3DNurbsCurve c = toPlaneCurve(curve);
    for (double v : values) {
        // The multiplicity is read anew for every value, so the repeats of a crease find nothing
        // left to remove once the first pass has taken its knots out.
        int r = c.getKnotMultiplicity(v);
        // The ends of the clamped curve are no interior knots: the removal leaves them.
        if (r > 0) NaCurveSurfaceOps::removeCurveKnot(c, v, r, true);
    }
    return fromPlaneCurve(c);
}

Na2DNurbsCurve crease(const Na2DNurbsCurve& curve, const std::vector<double>& values) {
    Na3DNurbsCurve c = toPlaneCurve(curve);
    const int p = curve.getDegree();
    for (double v : values) {
        // A simple knot of a degree 3 curve gets two more. A repeated value then finds the
        // multiplicity at p, and a clamped end, with p + 1 equal knots, gives -1; neither inserts
        // anything.
        const int more = p - c.getKnotMultiplicity(v);
        if (more > 0) NaCurveSurfaceOps::insertCurveKnot(c, v, more);
    }
    return fromPlaneCurve(c);
}

Na2DNurbsCurve uncrease(const Na2DNurbsCurve& curve, const std::vector<double>& values) {
    Na3DNurbsCurve c = toPlaneCurve(curve);
    for (double v : values) {
        const int r = c.getKnotMultiplicity(v);
        if (r <= 1) continue;
        // One knot stays, so the break survives as a simple one; a repeat of the value then stops
        // at the test above.
        int count = r - 1;
        NaCurveSurfaceOps::removeCurveKnot(c, v, count, true);
    }
    return fromPlaneCurve(c);
}

Na2DNurbsCurve flatten(const Na2DNurbsCurve& curve, const std::vector<double>& values) {
    if (values.size() < 2) return curve;
    // The values must be in increasing order, as selectedValues delivers them, because the first
    // and last are taken as the ends of the part.
    const double a = values.front(), b = values.back();
    const int p = curve.getDegree();
    Na3DNurbsCurve c = toPlaneCurve(curve);
    for (double v : {a, b}) {
        const int more = p - c.getKnotMultiplicity(v);
        if (more > 0) NaCurveSurfaceOps::insertCurveKnot(c, v, more);
    }
    const std::vector<double>& K = c.getKnots();
    const int ia = firstKnotIndex(K, a), ib = firstKnotIndex(K, b);
    if (ia < 0 || ib < 0) return fromPlaneCurve(c);
    // With multiplicity p, the control point on the curve is the one before the first equal knot.
    // For degree 3 and knots 0 0 0 0 .5 .5 .5 1 1 1 1, value .5 starts at index 4 and belongs to
    // point 3. The start value has index 0, so the maximum keeps it at point 0.
    const int ka = std::max(ia - 1, 0), kb = std::max(ib - 1, 0);
    Na3DPoint C, E;
    // Two equal values, such as two breaks of one crease, give kb == ka: there is no part to
    // straighten, and the curve returns with just the knots inserted above.
    if (kb <= ka || !cartesian(c, ka, C) || !cartesian(c, kb, E)) return fromPlaneCurve(c);
    // The points between are spread evenly from C to E: with ka = 0 and kb = 3, points 1 and 2 go
    // to one third and two thirds of the way.
    for (int j = ka + 1; j < kb; ++j)
        c.setControlPoint(C + (E - C) * (double(j - ka) / double(kb - ka)), j);
    return fromPlaneCurve(c);
}

Na2DNurbsCurve smooth(const Na2DNurbsCurve& curve, const std::vector<double>& values) {
    Na3DNurbsCurve c = toPlaneCurve(curve);
    const int p = curve.getDegree();
    // A neighbour lies on the crease point when no time lies between them and no value, as
    // NaEpsilon stands for a curve whose values span what this one's span (the position of a
    // part drawn in metres moves by fractions of a unit).
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    for (const Na2DHPoint& h : curve.getHControlPoints()) {
        // A point of weight 0 has no Cartesian value to divide out.
        if (h[2] == 0) continue;
        lowest = std::min(lowest, h[1] / h[2]);
        highest = std::max(highest, h[1] / h[2]);
    }
    // Without a usable point, lowest stays above highest and the span counts as 0.
    const double sameValue = naLengthTolerance(NaEpsilon, highest > lowest ? highest - lowest : 0);
    for (size_t s = 0; s < values.size(); ++s) {
        const double v = values[s];
        // Exactly p equal knots are needed, so the clamped ends with p + 1 are passed over, as are
        // breaks that are not creases.
        if (c.getKnotMultiplicity(v) != p) continue;
        const int i = firstKnotIndex(c.getKnots(), v);
        const int J = i - 1;
        Na3DPoint Q, A, B;
        if (J < 1 || !cartesian(c, J, Q) || !cartesian(c, J - 1, A) || !cartesian(c, J + 1, B))
            continue;
        const Na3DPoint d1 = Q - A, d2 = B - Q;
        auto tiny = [sameValue](const Na3DPoint& d) {
            return std::fabs(d.x) < NaEpsilon && std::fabs(d.y) < sameValue &&
                   std::fabs(d.z) < NaEpsilon;
        };
        if (tiny(d1) || tiny(d2)) continue;
        const Na3DPoint chord = B - A;
        // Both neighbours at the crease's time: no slope to take from them.
        if (std::fabs(chord.x) < 1e-12) continue;
        // Scaling the chord by each side's share of its time extent keeps both neighbours at their
        // times. With A = (0.2, 0), Q = (0.4, 1) and B = (0.8, 0.6) the chord is (0.6, 0.6), so A
        // goes to (0.2, 0.8) and B to (0.8, 1.4), on one line through Q.
        c.setControlPoint(Q - chord * (d1.x / chord.x), J - 1);
        c.setControlPoint(Q + chord * (d2.x / chord.x), J + 1);
        // The crease stands p times in the list when its equal breaks are all selected; this step
        // and the loop's own increment pass over its repeats.
        s += static_cast<size_t>(p - 1);
    }
    return fromPlaneCurve(c);
}

// Flags are set here but never cleared, so calls for several curves add up in the same `e`.
// Flattening needs two distinct values within one curve; values from different curves do not
// combine.
void addEnabling(Enabling& e, const Na2DNurbsCurve& curve, const std::vector<bool>& flags) {
    const int B = breakCount(curve);
    if (static_cast<int>(flags.size()) != B) return;
    const int p = curve.getDegree();
    const std::vector<double>& K = curve.getKnots();
    // Lies far below the knot values, so that the first selected break counts as a new value.
    double previous = -1e9;
    int distinct = 0;
    for (int j = 0; j < B; ++j) {
        if (!flags[j]) continue;
        const double v = K[p + j];
        const bool interior = j != 0 && j != B - 1;
        if (interior) e.deleteBreaks = true;
        if (std::fabs(v - previous) > 1e-9) {
            ++distinct;
            // The next knot differs from this one, so the break can still take more knots. At the
            // clamped end the next knot is equal, which keeps the end from enabling the crease
            // button.
            if (j != 0 && static_cast<size_t>(p + j + 1) < K.size() &&
                std::fabs(K[p + j + 1] - v) > 1e-9)
                e.crease = true;
        } else if (interior) {
            e.uncrease = e.smooth = true;
        }
        previous = v;
    }
    if (distinct >= 2) e.flatten = true;
}

void shapeCurve(Na2DNurbsCurve& curve, int shape, double s, double e) {
    const int n = curve.getControlPointCount();
    // A single point would make the divisor n - 1 zero.
    if (n < 2) return;
    std::vector<Na2DHPoint> points = curve.getHControlPoints();
    for (int j = 0; j < n; ++j) {
        double y = points[j][1] / points[j][2];
        switch (shape) {
            case 0: y = s; break;
            case 1: y = s + (e - s) * j / (n - 1); break;
            default:
                // Four points split into 0, 1 at s and 2, 3 at e. With five, 0 and 1 get s, 3 and
                // 4 get e, and point 2 falls through both tests and keeps its y.
                if (j < n / 2)
                    y = s;
                else if (j >= (n + 1) / 2)
                    y = e;
                break;
        }
        const double w = points[j][2];
        // Points are stored multiplied by their weight, so time and value are multiplied again
        // after the division above.
        points[j] = Na2DHPoint(double(j) / (n - 1) * w, y * w, w);
    }
    curve.setData(curve.getKnots(), points, curve.getDegree(), curve.isClosed(), false, 0.1);
}

}  // namespace NaAnimationCurveEdits
