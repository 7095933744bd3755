#pragma once
// Knot spans, B-spline basis values and their derivatives, binomial coefficients and plain
// knot-vector utilities. Pure functions on a knot vector and a degree; no state.
//
// Part of the NaCurveSurfaceOps library (see NaCurveSurfaceOps.h, which includes this header).

#include <vector>

namespace NaCurveSurfaceOps {

// Tolerance for knot equality inside the kernel and the library.
inline constexpr double kKnotEqualTol = 1e-9;

// The span index i (knot[i] <= t <= knot[i + 1]) of t for degree p, never below p.
// A parameter equal to an interior knot (within 1e-9) belongs to the span that ends at it;
// at the range start the first non-empty span is used, at the range end the last non-empty one.
// A parameter above the range gives N - p - 1, one past the last span. Returns -1 when the knot
// vector holds no span (fewer than 2p + 2 knots, or p < 0).
int findKnotSpan(double t, const std::vector<double>& knots, int p);

// The p + 1 non-vanishing basis values N[0..p] at t in span i (p >= 0). Zero-length spans
// contribute nothing instead of dividing by zero.
void computeBasisFunctions(double* N, double t, int i, const std::vector<double>& knots, int p);

// The basis values and their derivatives up to order n at t in span i. `ders` is a row-major
// table of (n + 1) rows of (p + 1) values; row k holds the k-th derivatives. Rows above p are 0.
void computeBasisDerivatives(double* ders, double t, int i, int n, const std::vector<double>& knots,
                             int p);

// C(n, k) for 0 <= k <= n; 0 outside that range.
int binomialCoefficient(int n, int k);

// Stretches the knot vector about its first knot so that no interval wider than 1e-9 is shorter
// than minSpacing. False (knots untouched) when minSpacing < 1e-9; otherwise true.
bool enforceMinKnotSpacing(std::vector<double>& knots, const double& minSpacing);

// Lists the knots each of two knot vectors of degree p must receive so that both have the same
// interior knots on their normalised ranges. Outputs are in each vector's own parameter scale,
// ascending. False (outputs untouched) when a vector has fewer than 2p + 2 knots or a range
// shorter than 1e-9.
bool collectKnotsToUnify(std::vector<double>& outA, std::vector<double>& outB,
                         const std::vector<double>& knotsA, const std::vector<double>& knotsB,
                         int p);

// True when every consecutive pair of knots is non-decreasing (within 1e-12) and all are finite.
bool isKnotVectorNonDecreasing(const std::vector<double>& knots);

}  // namespace NaCurveSurfaceOps
