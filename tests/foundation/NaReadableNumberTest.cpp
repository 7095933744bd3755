#include "foundation/NaReadableNumber.h"

#include <gtest/gtest.h>

#include <string>

TEST(NaReadableNumber, EightDigitsAtMostAndNoiseAsZero) {
    struct Case {
        double value, size;
        const char* text;
    } cases[] = {
        {0.30000000000000004, 0, "0.3"},
        {37.113248654051873, 0, "37.113249"},
        {123456789.0, 0, "1.2345679e+08"},
        {-4.0824829046386304, 0, "-4.0824829"},
        {1e-5, 0, "1e-05"},
        {0, 0, "0"},
        {-0.0, 0, "0"},
        // Rounding noise next to the figure's size is 0; a small value of a small figure stays.
        {-1.75997e-16, 40, "0"},
        {3e-15, 1, "0"},
        {1e-14, 1e-3, "1e-14"},
        {2e-11, 1, "2e-11"},
        {-1e-13, 1, "0"},
        {-5e-12, 1, "-5e-12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(naReadableReal(c.value, c.size), c.text) << c.value << " of " << c.size;
        const std::string t = c.text;
        EXPECT_EQ(naReadableRealW(c.value, c.size), std::wstring(t.begin(), t.end()));
    }
}

TEST(NaReadableNumber, SinglePrecisionShowsAsTyped) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.8f, "0.8"},           {0.3f, "0.3"},     {1.0f / 3.0f, "0.3333333"},
        {0.45f, "0.45"},         {-0.0f, "0"},      {1e-5f, "1e-05"},
        {100000.0f, "100000"},   {123456.789f, "123456.8"},
        {3.14159265f, "3.141593"},
        // Seven digits, the ones a float holds: not the eighth that reading back adds.
        {92.903238f, "92.90324"}, {-42.903238f, "-42.90324"}, {-0.12345678f, "-0.1234568"},
        // Pi held in single precision, shown in degrees.
        {static_cast<float>(static_cast<float>(3.14159265358979) * 57.29577951308232), "180"},
    };
    for (const Case& c : cases) EXPECT_EQ(naReadableFloat(c.value), c.text) << c.value;
}
