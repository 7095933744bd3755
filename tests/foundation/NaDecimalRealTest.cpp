#include "foundation/NaDecimalReal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Numbers beyond the range of doubles are told apart by where their first significant digit
// stands once the exponent is applied, not by the exponent's sign alone: a long run of zeros
// before the digit is tiny, a long run of digits before a negative exponent is huge.
TEST(NaDecimalReal, BeyondTheRangeTooSmallIsZeroAndTooLargeIsHuge) {
    const std::string zeros(400, '0');
    const struct {
        std::string text;
        double value;
        size_t length;  // of the number, from the start
    } cases[] = {
        {"1e-400", 0, 6},
        {"-2e-324", -0.0, 7},
        {"4.9e-324", 4.9e-324, 8},  // the smallest there is
        {"0." + zeros + "1", 0, 403},
        {"1e400", HUGE_VAL, 5},
        {"-1E+999999999999999999999", -HUGE_VAL, 25},
        {"1" + zeros + "e-10", HUGE_VAL, 405},
        {"1e-99999999999999999999999 0", 0, 26},
        {"1.5e3x", 1500, 5},
        {"inf", HUGE_VAL, 3},
    };
    for (const auto& c : cases) {
        double v = 123;
        const auto r = naDecimalReal(c.text.data(), c.text.data() + c.text.size(), v);
        EXPECT_EQ(r.ec, std::errc()) << c.text;
        EXPECT_EQ(static_cast<size_t>(r.ptr - c.text.data()), c.length) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
    }
    // What is no number stays refused.
    for (const std::string text : {"", "x", "+1", "-", ".e5"}) {
        double v = 0;
        EXPECT_EQ(naDecimalReal(text.data(), text.data() + text.size(), v).ec,
                  std::errc::invalid_argument)
            << text;
    }
}
