#include "foundation/NaReadableNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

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

std::string naReadableFloat(float value) {
    char buffer[40];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // The significant digits of the shortest text that reads back as the float.
    int digits = 0;
    bool started = false;
    for (const char* c = buffer; c != end && *c != 'e'; ++c) {
        if (*c >= '1' && *c <= '9') started = true;
        if (started && *c >= '0' && *c <= '9') ++digits;
    }
    // Printed as "%g" would with that many digits, and at least six so that 100000 is not
    // "1e+05": six digits of a float never show its representation error. Never more than the
    // seven a float holds: an eighth is one the user never typed (92.903238 read back as
    // 92.903236).
    const int precision = std::min(std::max(digits, 6), 7);
    end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                        precision)
              .ptr;
    std::string text(buffer, static_cast<std::size_t>(end - buffer));
    if (text == "-0") text = "0";
    return text;
}

bool naSameAsShownInSingle(double field, double shown) {
    if (field == shown) return true;
    const std::string text = naReadableFloat(static_cast<float>(shown));
    return static_cast<float>(field) == static_cast<float>(std::strtod(text.c_str(), nullptr));
}
