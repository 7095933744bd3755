#pragma once

#include <cmath>
#include <string>

#include "mesh/NaTSolidBase.h"

// Whether `size` is too small beside `largest` (the largest size of the same figure, or the size
// of the figures a value is for) to make anything of them: at most a millionth of it, where the
// triangle solid takes the corners of a triangle for one point (NaSolidJoinRule::kCoincideShare),
// so that triangles along that size would be refused or be slivers of rounding; also a size that
// is no number. Dialogs refuse such a size as they refuse 0, so that the smallest value they take
// follows the size of what it is for: a part drawn in metres gets the small sizes it needs, and
// beside nothing (a largest size of 0) only 0 is too small.
inline bool naTooThinBeside(double size, double largest) {
    return !(std::fabs(size) > NaSolidJoinRule::kCoincideShare * std::fabs(largest));
}

// The refusal of a size that naTooThinBeside finds too thin: `what` (the field's name, "半径",
// "高さ" …) must be more than a millionth of `largest`, and the message gives that limit and the
// largest size it comes from. A size of 0 or less keeps its own message ("…０より大きな値…").
std::wstring naTooThinMessage(const wchar_t* what, double largest);
