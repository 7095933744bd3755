/*
 * Resets preferences by overwriting whole groups with fresh defaults and then putting back the
 * values that must survive; the range helpers below are plain clamps.
 */
#include "app/NaAppSettings.h"

#include <algorithm>

void NaAppSettings::resetToDefaults(int processorCount) {
    const int viewMode = display.viewMode;
    const bool doubleBuffer = app.doubleBuffer;
    // Copied before the group is overwritten; a render field survives the reset only if it is also
    // restored below.
    const NaRenderPrefs keptRender = render;

    display = NaDisplaySettings{};
    display.viewMode = viewMode;
    edit = NaViewEditSettings{};
    app = NaApplicationPrefs{};
    app.doubleBuffer = doubleBuffer;
    document = NaDocumentPrefs{};
    render = NaRenderPrefs{};
    // A count of 0 gives 1 thread, 300 gives 256.
    render.threadNum = std::clamp(processorCount, 1, NaSettingsRange::ThreadNumMax);
    render.normalDirectIllumination = keptRender.normalDirectIllumination;
    render.skyImageInReflections = keptRender.skyImageInReflections;
    render.depthOfFieldDepth = keptRender.depthOfFieldDepth;
    render.viewpointKind = keptRender.viewpointKind;
    render.viewpointMiniViewIndex = keptRender.viewpointMiniViewIndex;
    render.viewpointEyePositionName = keptRender.viewpointEyePositionName;
    render.backgroundEffects = keptRender.backgroundEffects;
}

int NaSettingsRange::clampInt(int v, int lo, int hi) {
    // Needs lo <= hi; std::clamp is undefined otherwise.
    return std::clamp(v, lo, hi);
}

int NaSettingsRange::clampArcAngle(int v) {
    return std::clamp(v, 1, 180);
}
