#pragma once

#include <cstddef>

// The sum the rounded factor kinds (box, pyramid, cone) take their field from: 1 minus the
// cube of every plane term that is not negative. `counted` tells whether any term was.
template <std::size_t N>
double naRoundedTermSum(const double (&terms)[N], bool& counted) {
    double s = 1.0;
    counted = false;
    for (double v : terms)
        if (v >= 0) {
            s -= v * v * v;
            counted = true;
        }
    return s;
}
