/*
 * Refuses a mode 3 tolerance below 1e-6, leaving other modes unchecked.
 */
#include "tools/add/NaConversionOptions.h"
std::wstring naCheckCurveFromPLine(int mode, float tolerance) {
    if (mode == 3 && tolerance < 1e-6f) return L"誤差は、0より大きな値を指定して下さい。";
    return {};
}
