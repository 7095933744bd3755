#include "tools/add/NaConversionOptions.h"

#include <cmath>

#include "foundation/NaConstants.h"

std::wstring naCheckCurveFromPLine(int mode, float tolerance) {
    if (mode == 3 && tolerance < 1e-6f) return L"誤差は、0より大きな値を指定して下さい。";
    return {};
}

std::wstring naCheckFaceInPLine(int plane, const float normal[3]) {
    if (plane == 4 && std::fabs(normal[0]) < NaEpsilon && std::fabs(normal[1]) < NaEpsilon &&
        std::fabs(normal[2]) < NaEpsilon)
        return L"平面の法線方向は、長さが0でないベクトルで指定して下さい。";
    return {};
}
