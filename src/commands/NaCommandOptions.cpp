/*
 * Checks option values before a command uses them, returning the message for the first rule broken
 * or an empty string when all hold. Lengths are tested as not greater than 0, which also refuses
 * NaN.
 */
#include "commands/NaCommandOptions.h"

#include <cmath>

#include "foundation/NaConstants.h"
#include "mesh/NaThinSize.h"

std::wstring checkFaceInPLineOptions(const NaFaceInPLineOptions& o) {
    // In single precision, as the dialog holds the values: exactly NaEpsilon passes.
    const float eps = static_cast<float>(NaEpsilon);
    // The normal matters only for plane 4, and one component of sufficient size is enough to
    // accept it.
    if (o.plane == 4 && std::fabs(o.normal[0]) < eps && std::fabs(o.normal[1]) < eps &&
        std::fabs(o.normal[2]) < eps)
        return L"平面の法線方向は、長さが0でないベクトルで指定して下さい。";
    return {};
}

std::wstring checkRoundCornerOptions(const NaRoundCornerOptions& o) {
    if (o.divisions == 0) return L"コーナーの分割数は、０より大きな値を指定してください。";
    if (!(o.radius > 0)) return L"コーナーの半径は、０より大きな値を指定してください。";
    if (naTooThinBeside(o.radius, o.figureSize))
        return naTooThinMessage(L"コーナーの半径", o.figureSize);
    return {};
}

std::wstring checkInterpolationOptions(const NaInterpolationOptions& o) {
    // Any mode but 1 passes whatever the length holds, even 0.
    if (o.mode != 1) return {};
    if (!(o.length > 0)) return L"分割パラメータは、０より大きな値を指定して下さい。";
    if (naTooThinBeside(o.length, o.figureSize))
        return naTooThinMessage(L"分割パラメータ", o.figureSize);
    return {};
}

std::wstring checkBevelOptions(const NaBevelOptions& o) {
    // One usable amount is enough: inward 0 with upward 2 passes this test.
    if (!(std::fabs(o.inward) > 0) && !(std::fabs(o.upward) > 0))
        return L"内側への移動量か上側への移動量のどちらかは0ではない値を指定して下さい。";
    if (naTooThinBeside(o.inward, o.figureSize) && naTooThinBeside(o.upward, o.figureSize))
        return naTooThinMessage(L"内側への移動量か上側への移動量のどちらか", o.figureSize);
    return {};
}
