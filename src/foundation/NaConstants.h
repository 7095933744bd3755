#pragma once

// Program-wide tolerances and constants of the geometry kernel.
//
// The values are those the kernel's tests were written with for drawings of a few to a thousand
// units. A test that judges geometry takes them against what it judges (NaTolerance.h): the
// operands' lengths, box or area, an angle, or the power of two that brings the model into that
// range; each function documents how. They stay absolute where nothing else gives a size: a bare
// vector's normalisation and the point equality of operator==, angles, parameters and weights.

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
