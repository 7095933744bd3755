#include "foundation/NaDecimalReal.h"

#include <algorithm>
#include <cmath>

namespace {

bool decimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Of the text of a number that lies beyond the range of doubles: whether it is too small rather
// than too large, that is whether its first significant digit stands below the units once the
// exponent is applied. The text is what from_chars matched: [-] digits [. digits] [e [sign]
// digits], with at least one digit that is not 0.
bool decimalBelowOne(const char* p, const char* last) {
    if (p != last && *p == '-') ++p;
    long long integerDigits = 0;  // those from the first significant one on
    for (; p != last && decimalDigit(*p); ++p)
        if (integerDigits > 0 || *p != '0') ++integerDigits;
    long long leadingZeros = 0;  // of the fraction, before its first significant digit
    if (p != last && *p == '.') {
        ++p;
        bool significant = integerDigits > 0;
        for (; p != last && decimalDigit(*p); ++p) {
            if (*p != '0') significant = true;
            if (!significant) ++leadingZeros;
        }
    }
    // The power of ten of the first significant digit, before the exponent.
    const long long place = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
    long long exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+')) ++p;
        // Held far beyond any double's range, and far from overflowing with `place`.
        for (; p != last && decimalDigit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000000000000LL);
        if (negative) exponent = -exponent;
    }
    return place + exponent < 0;
}

}  // namespace

std::from_chars_result naDecimalReal(const char* first, const char* last, double& value) {
    std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec != std::errc::result_out_of_range) return r;
    const bool negative = first != last && *first == '-';
    value = decimalBelowOne(first, r.ptr) ? 0.0 : HUGE_VAL;
    if (negative) value = -value;
    r.ec = std::errc();
    return r;
}
