#pragma once

// The values a property dialog edits for several figures of one kind at once. A value on which
// the figures disagree (their spread exceeds NaEpsilon; materials by identity) is mixed: its
// field starts empty and is applied only after the user types into it.

#include <algorithm>
#include <cstdint>
#include <vector>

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
    // Shows `first` (the first figure's value) and decides whether the field is mixed.
    void settle(double first) {
        value = first;
        mixed = high - low > NaEpsilon;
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

// Whether any of the figures belongs to a bone group: their coordinates cannot be edited then.
bool naAnyBoundToBone(const std::vector<Na3DViewFigureBase*>& figures);
