#pragma once

#include <string>

// A computed real as a person reads it: at most eight significant digits, and a value that is
// only rounding noise next to `size` (the magnitude of the figure or quantity it belongs to),
// smaller than size × 1e-12, as 0. Never "-0". The C locale's decimal point.
std::string naReadableReal(double value, double size = 0);
std::wstring naReadableRealW(double value, double size = 0);

// A value held in single precision (a float, or a double that holds one): the seven significant
// digits a float holds, fewer where fewer read back as the same float. 0.8f shows as "0.8", where
// more digits of it as a double would show its representation error, and a typed 92.903238 as
// 92.90324, not with an eighth digit the float does not hold (92.903236).
std::string naReadableFloat(float value);

// Whether a field that shows `shown` as a single-precision value (naReadableFloat) and is read
// back in single precision still holds what it shows: `field` is the float that text reads back
// as. Any other difference was typed, however small.
bool naSameAsShownInSingle(double field, double shown);
