/*
 * Checks the lattice counts and keeps the arithmetic of the move panel, where an unedited apply
 * repeats the last step.
 */
#include "tools/deform/NaFFDInput.h"

#include <cmath>
#include <string>

#include "foundation/NaReadableNumber.h"
#include "tools/deform/NaFFDTransfer.h"

namespace NaFFDInput {

std::wstring checkCounts(const long long counts[3]) {
    for (int a = 0; a < 3; ++a)
        if (counts[a] <= 1) return L"制御点数は、1より大きな値を入れてください。";
    for (int a = 0; a < 3; ++a)
        if (counts[a] > static_cast<long long>(NaFFDTransfer::kMaxCount))
            return L"制御点数は、" + std::to_wstring(NaFFDTransfer::kMaxCount) +
                   L"以下の値を入れてください。";
    // Both range checks have passed here, so no negative count reaches the unsigned casts.
    const unsigned long long product = static_cast<unsigned long long>(counts[0]) *
                                       static_cast<unsigned long long>(counts[1]) *
                                       static_cast<unsigned long long>(counts[2]);
    if (product > NaFFDTransfer::kMaxVertices)
        return L"制御点の総数（Ｘ×Ｙ×Ｚ）は、" + std::to_wstring(NaFFDTransfer::kMaxVertices) +
               L"以下にしてください。";
    return {};
}

// Total and step take the rounded single-precision value, so that an untouched field does not look
// edited in apply.
void MoveValues::show(const Na3DPoint& ucs) {
    const double v[3] = {ucs.x, ucs.y, ucs.z};
    for (int a = 0; a < 3; ++a) {
        fields[a] = static_cast<float>(v[a]);
        total[a] = step[a] = fields[a];
    }
}

// One edited field restarts all three axes. After show(0), typing 2 in X gives a total of 2, and
// applying again without an edit gives 4, then 6.
Na3DPoint MoveValues::apply() {
    bool typed = false;
    // The fields show the total; a move typed over it counts however small it is (a lattice of
    // a part drawn in metres moves by thousandths).
    for (int a = 0; a < 3; ++a) typed = typed || !naSameAsShownInSingle(fields[a], total[a]);
    for (int a = 0; a < 3; ++a) {
        if (typed)
            total[a] = step[a] = fields[a];
        else
            total[a] += step[a];
        fields[a] = static_cast<float>(total[a]);
    }
    return Na3DPoint(total[0], total[1], total[2]);
}

}  // namespace NaFFDInput
