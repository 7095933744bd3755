#pragma once

// The joint settings the new-group dialog, the group property dialog and the detail dialogs
// exchange, and the rules for their default ranges (no widgets).
struct NaJointSettings {
    bool useLimits = false;
    float min1 = 0, max1 = 0;
    float min2 = 0, max2 = 0;
    bool bone = false;
    float originWeight = 0, tipWeight = 0;
    bool followPath = true;
};

// When the ranges take the defaults of a kind (0 translation, 1 rotation, 2 scale, 3 free
// rotation, 4 move along a path).
enum class NaRangeOccasion {
    Construction,       // a new dialog, by the remembered kind (a path joint also drops "bone")
    KindChanged,        // the kind combo changed
    DetailsWithoutLimits  // the details open while "可動範囲を指定" is off
};

void naApplyDefaultRanges(NaJointSettings& s, int kindIndex, NaRangeOccasion occasion);
// After the detail dialog's field checks: a range whose minimum exceeds its maximum is swapped.
void naOrderRanges(NaJointSettings& s);

// What the new-group dialog remembers for the rest of the run (set on OK).
struct NaRememberedGroupChoice {
    int kindIndex = 0;
    int choice = 0;  // 0 group, 1 joint
    bool bone = false;
    bool followPath = true;
    float originWeight = 0, tipWeight = 0;
};
NaRememberedGroupChoice& naRememberedGroupChoice();
