#include "foundation/NaReadableNumber.h"

#include <charconv>
#include <cmath>

std::string naReadableReal(double value, double size) {
    if (std::fabs(value) < std::fabs(size) * 1e-12) value = 0;
    char buffer[40];
    // Independent of the locale the program runs in.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 8).ptr;
    std::string text(buffer, end);
    // A negative value that rounds to zero digits.
    if (text == "-0") text = "0";
    return text;
}

std::wstring naReadableRealW(double value, double size) {
    const std::string text = naReadableReal(value, size);
    return std::wstring(text.begin(), text.end());
}
