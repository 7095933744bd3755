/*
 * Carries render settings into the sheet's editable copy and back, and works out the state of its
 * controls. Opening turns the stored eye position name into a list index, and closing turns the
 * index back into a name, correcting out-of-range values on the way.
 */
#include "render/ui/NaRenderSheetData.h"

#include <algorithm>
#include <cmath>

NaRenderSheetData openRenderSheet(const NaRenderSettings& s, int miniViewCount,
                                  const std::vector<std::wstring>& eyeNames) {
    NaRenderSheetData d;
    d.values = s;
    d.miniViewCount = miniViewCount;
    d.miniViewIndex = s.viewpointMiniViewIndex >= 0 && s.viewpointMiniViewIndex < miniViewCount
                          ? s.viewpointMiniViewIndex
                          : -1;
    d.eyeNames = eyeNames;
    // The list's size stands for "none chosen" and stays when no name matches; with duplicate
    // names the first one wins.
    d.eyePositionIndex = int(eyeNames.size());
    for (size_t i = 0; i < eyeNames.size(); ++i)
        if (eyeNames[i] == s.viewpointEyePositionName) {
            d.eyePositionIndex = int(i);
            break;
        }
    return d;
}

NaRenderSettings closeRenderSheet(const NaRenderSheetData& d) {
    NaRenderSettings s = d.values;
    s.antialiasingThreshold = std::clamp(s.antialiasingThreshold, 0.0, 1.0);
    if (s.threadNum <= 0) s.threadNum = 1;
    s.irradianceCacheSize = std::max(s.irradianceCacheSize, 1000);
    s.photonBundleNumber = std::max(s.photonBundleNumber, 10);
    s.photonNumber = std::max(s.photonNumber, 100);
    s.viewpointMiniViewIndex = d.miniViewIndex;
    s.viewpointEyePositionName =
        d.eyePositionIndex >= 0 && d.eyePositionIndex < int(d.eyeNames.size())
            ? d.eyeNames[size_t(d.eyePositionIndex)]
            : std::wstring();
    return s;
}

NaGIPageEnables giPageEnables(bool gi, bool one, bool simple, bool caus) {
    NaGIPageEnables e;
    e.oneLevelCausticsAmbient = gi;
    // With gi on, photonNumber is off only for one level without caustics.
    e.photonNumber = gi && (!one || caus);
    e.bundleAndSimple = gi && !one;
    e.normalDirect = gi && !one && simple;
    e.indirectPrecision = gi && (one || !simple);
    e.indirectPower = gi && !simple;
    e.causticPrecision = gi && (!simple || caus);
    return e;
}

int scrollPositionFor(double value, double scale, int maximum) {
    const double p = std::trunc(value * scale);
    // Written as a negated test so that NaN also ends at 0, before the conversion to int.
    if (!(p > 0)) return 0;
    // Limited while still a double, so a huge value cannot overflow the int: 0.756 at scale 100
    // gives 75, or 50 with a maximum of 50.
    return int(std::min(p, double(maximum)));
}
