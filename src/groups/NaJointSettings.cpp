/*
 * Holds the rules for joint ranges and the choice that outlives a dialog. The defaults depend on
 * the kind and on the occasion, and ordering is a separate step for ranges entered by hand.
 */
#include "groups/NaJointSettings.h"

#include <utility>

void naApplyDefaultRanges(NaJointSettings& s, int kindIndex, NaRangeOccasion occasion) {
    const float pi = 3.1415927f;
    // A path joint's range is reset only at construction and when the kind changes.
    if (kindIndex == 4 && occasion == NaRangeOccasion::DetailsWithoutLimits) return;
    // The second range is cleared for every kind, and just kind 3 fills it again. An index outside
    // 0 to 4 leaves the first range as it was.
    s.min2 = s.max2 = 0;
    switch (kindIndex) {
        case 0:
            s.min1 = 0;
            s.max1 = occasion == NaRangeOccasion::Construction ? 1.0f : 10.0f;
            break;
        case 1:
            s.min1 = -pi, s.max1 = pi;
            break;
        case 2:
            s.min1 = 1, s.max1 = 10;
            break;
        case 3:
            s.min1 = 0, s.max1 = pi, s.min2 = -pi, s.max2 = pi;
            break;
        case 4:
            s.min1 = 0, s.max1 = 1;
            if (occasion == NaRangeOccasion::Construction) s.bone = false;
            break;
        default:
            break;
    }
}

void naOrderRanges(NaJointSettings& s) {
    // A range of 5 to 2 becomes 2 to 5, and equal bounds stay as they are.
    if (s.min1 > s.max1) std::swap(s.min1, s.max1);
    if (s.min2 > s.max2) std::swap(s.min2, s.max2);
}

NaRememberedGroupChoice& naRememberedGroupChoice() {
    // Created at the first call and returned by reference, so what a caller writes is what the
    // next caller reads.
    static NaRememberedGroupChoice remembered;
    return remembered;
}
