#pragma once

#include <string>

// The checks of the conversion option dialogs, which the commands converting selected figures
// run before they convert. Empty when the options are accepted.

// Curves from polylines: "指定誤差内で作成" (mode 3) needs a tolerance of at least 1e-6.
std::wstring naCheckCurveFromPLine(int mode, float tolerance);
