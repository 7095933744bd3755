#pragma once

// The values a property dialog edits for several figures of one kind at once. A value on which
// the figures disagree (their spread exceeds NaEpsilon; materials by identity) is mixed: its
// field starts empty and is applied only after the user types into it. A length or a coordinate
// is judged with NaEpsilon as it stands for figures of their size (naFiguresSize): a value that
// is not mixed is applied to every figure on OK, so points a part drawn in metres holds apart
// must not count as one.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "figures/NaModelTolerance.h"
#include "foundation/NaConstants.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewMaterial;

struct NaPropertyNumber {
    double value = 0;
    bool mixed = false;
    double low = NaHugeValue;
    double high = -NaHugeValue;

    // Widens the running range by one figure's value.
    void take(double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Shows `first` (the first figure's value) and decides whether the field is mixed: a number
    // without a unit of length (an angle, a weight, a count).
    void settle(double first) {
        value = first;
        mixed = high - low > NaEpsilon;
    }
    // The same for a length or a coordinate of figures whose box's extent is `size`.
    void settle(double first, double size) {
        value = first;
        mixed = high - low > naLengthTolerance(NaEpsilon, size);
    }
    bool applies() const { return !mixed; }
};

struct NaPropertyMaterial {
    uint32_t colour = 0x00FFFFFF;
    Na3DViewMaterial* material = nullptr;
    bool mixed = false;
};

// The first figure's material and its diffuse colour; mixed when another figure's material is a
// different object.
NaPropertyMaterial naGatherMaterial(const std::vector<Na3DViewFigureBase*>& figures);

// The largest extent of the figures' boxes together; 0 when none has a box.
double naFiguresSize(const std::vector<Na3DViewFigureBase*>& figures);

// Whether any of the figures belongs to a bone group: their coordinates cannot be edited then.
bool naAnyBoundToBone(const std::vector<Na3DViewFigureBase*>& figures);
