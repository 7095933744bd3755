/*
 * Words the refusal of a size that is too small, printing the limit and the largest size to six
 * significant digits.
 */
#include "mesh/NaThinSize.h"

#include <cwchar>

std::wstring naTooThinMessage(const wchar_t* what, double largest) {
    wchar_t limit[32], size[32];
    std::swprintf(limit, 32, L"%.6lg", NaSolidJoinRule::kCoincideShare * std::fabs(largest));
    std::swprintf(size, 32, L"%.6lg", std::fabs(largest));
    return std::wstring(what) + L"は、" + limit + L"（図形の最大寸法 " + size +
           L" の百万分の一）より大きな値を指定して下さい。";
}
