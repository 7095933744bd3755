#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/NaViewCamera.h"
#include "render/NaRenderSettings.h"

class CTalvixDoc;

// What the pages of the render settings sheet edit: a copy of the settings (doubles held as the
// pages' single-precision values), the chosen mini view and eye position, and the lists they
// are chosen from. Cancel drops the copy; OK turns it back into settings with the sheet's
// corrections.
struct NaRenderSheetData {
    NaRenderSettings values;
    int miniViewIndex = -1;     // -1: none chosen
    int eyePositionIndex = -1;  // eyeNames.size() or -1: none chosen
    int miniViewCount = 0;
    std::vector<std::wstring> eyeNames;
    uint32_t viewBackgroundColor = 0;  // the edit view's, for "編集画面に合わせる"

    // What the environment page's preview looks from: the document (its sky image and scene
    // box), the render's image size and the camera of a viewpoint choice (kind, mini view index,
    // eye position name; the edit view's camera for anything that does not exist). Without a
    // camera the page shows no preview.
    const CTalvixDoc* document = nullptr;
    int imageWidth = 320, imageHeight = 240;
    std::function<NaViewCamera(int kind, int miniView, const std::wstring& eyeName)> camera;
};

NaRenderSheetData openRenderSheet(const NaRenderSettings& settings, int miniViewCount,
                                  const std::vector<std::wstring>& eyeNames);
// The settings after OK: thresholds into 0..1, at least one thread, the photon and cache
// minimums, the chosen mini view and eye position (a mini view that does not exist is kept as
// -1, which renders from the edit view; no eye position chosen is an empty name).
NaRenderSettings closeRenderSheet(const NaRenderSheetData& data);

// Which controls of the global-illumination page are available.
struct NaGIPageEnables {
    bool oneLevelCausticsAmbient;  // 2140, 1760, 1761
    bool photonNumber;             // 2146, 1833, 1753
    bool bundleAndSimple;          // 1834, 1755, 1757
    bool normalDirect;             // 1766
    bool indirectPrecision;        // 2148, 1758, 1756, 2129
    bool indirectPower;            // 2147, 2145, 2144
    bool causticPrecision;         // 1823, 1824, 2130
};
NaGIPageEnables giPageEnables(bool gi, bool oneLevel, bool simple, bool caustics);

// A scroll position for a value shown at `scale` positions per unit, within 0..maximum.
int scrollPositionFor(double value, double scale, int maximum);
