#pragma once

// Program-wide tolerances and constants of the geometry kernel.
//
// All tolerances are absolute. Most geometric tests compare unnormalised quantities with
// NaEpsilon or a fixed fraction of it, so the distance a test tolerates depends on the size of
// the operands; each function documents which multiple it uses.

// General geometric tolerance: zero lengths, coincidence, parallelism, box overlap.
inline constexpr double NaEpsilon = 5e-05;
// Angle tolerance of the full-circle test and the box of arcs.
inline constexpr double NaAngleEpsilon = 1e-05;
// Start value of running maxima (negated) and minima: the empty bounding box.
inline constexpr double NaHugeValue = 9999999999.0;

// The kernel's pi is this decimal literal, not the nearest double to pi. Full-circle and clamp
// tests compare against exactly these values, so they must not be replaced by M_PI.
inline constexpr double NaPi = 3.14159265358979;
inline constexpr double NaTwoPi = 6.28318530717959;
inline constexpr double NaHalfPi = 1.570796326794895;

// Length below which a vector is not normalised or rescaled.
inline constexpr double NaNormalizeLimit = 1e-9;
// Per-coordinate tolerance of point equality (strictly less than).
inline constexpr double NaPointEqualLimit = 1e-7;
