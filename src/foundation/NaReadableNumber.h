#pragma once

#include <string>

// A computed real as a person reads it: at most eight significant digits, and a value that is
// only rounding noise next to `size` (the magnitude of the figure or quantity it belongs to),
// smaller than size × 1e-12, as 0. Never "-0". The C locale's decimal point.
std::string naReadableReal(double value, double size = 0);
std::wstring naReadableRealW(double value, double size = 0);

// A value held in single precision (a float, or a double that holds one): the shortest text that
// reads back as the same float, at most eight significant digits. 0.8f shows as "0.8", where
// eight digits of it as a double would show its representation error.
std::string naReadableFloat(float value);
