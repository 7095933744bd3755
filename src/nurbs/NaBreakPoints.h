#pragma once
// Break points of a curve, or break lines of one surface direction: the knot occurrences from
// index p on that a user selects as parts. One direction is described by its knot vector, its
// degree p, its closed flag and its control-point count n; the functions below are shared by the
// curve and the surface figures.
//
// Terms. The break-point count is #K - 2p - (1 when closed); break point i stands for the knot
// occurrence K[p + i]. A corner is a break point whose knot run reaches p members (the shape
// passes through a control point there), and both ends of an open direction. The interpolated
// control points are the ones the shape passes through at the corners.
//
// Pure functions, no state; tolerances are NaEpsilon (knot equality) as the figures use them.

#include <vector>

namespace NaBreakPoints {

// #K - 2p - (1 when closed), never negative.
int count(int knotCount, int degree, bool closed);

// Recomputes the corner bits of one direction: resizes them to the break-point count and sets
// the corners. False, bits untouched, when the direction has no break point.
bool computeCornerBits(std::vector<bool>& bits, const std::vector<double>& knots, int degree,
                       bool closed);

// Sets or clears break point i together with every other occurrence of its knot value (across
// the seam of a closed direction). The bits must already have the break-point count.
void setRunSelected(std::vector<bool>& bits, int i, bool select, const std::vector<double>& knots,
                    int degree, bool closed);

// One flag per control point (n of them), 1 where the shape passes through that control point:
// walks the corner bits. With lastToo an open direction also flags its last index.
void interpolatedFlags(std::vector<unsigned char>& flags, const std::vector<bool>& cornerBits,
                       int controlCount, int degree, bool closed, bool lastToo);

// The control-point indexes that stand for break point i, in order (not reduced). With curveRule
// the last break point of an open direction lists its own index before n - 2 and n - 1 (the
// curve's rule, which repeats n - 2); otherwise it lists n - 2 and n - 1 only (the surface's).
void markerIndices(std::vector<int>& out, int i, int breakCount, int controlCount, int degree,
                   bool closed, bool curveRule);

// i mod n, mathematical (never negative).
inline int wrapIndex(int i, int n) {
    const int r = i % n;
    return r < 0 ? r + n : r;
}

}  // namespace NaBreakPoints
