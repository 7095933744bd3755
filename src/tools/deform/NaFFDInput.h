#pragma once

#include <string>

#include "foundation/Na3DPoint.h"

// What the lattice tool's dialogs take from the user, without widgets.
namespace NaFFDInput {

// The vertex counts of the counts dialog: the message that refuses them, or empty. Each count
// runs from 2 to NaFFDTransfer::kMaxCount and their product (taken in 64 bits) is at most
// NaFFDTransfer::kMaxVertices.
std::wstring checkCounts(const long long counts[3]);

// The move dialog's fields and its repeated apply: "適用" without an edit moves on by the last
// step once more; a field differing from the total by more than showing it can change starts
// again from the typed values. All in the current user coordinate system; the fields are single
// precision.
struct MoveValues {
    float fields[3] = {0, 0, 0};
    double total[3] = {0, 0, 0};
    double step[3] = {0, 0, 0};

    // A total shown by the tool (a drag's running total, or 0): fields, total and step.
    void show(const Na3DPoint& ucs);
    // "適用" after the fields were read: the total to move the selection to.
    Na3DPoint apply();
};

}  // namespace NaFFDInput
