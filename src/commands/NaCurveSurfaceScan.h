#pragma once

// What several commands of the curve and surface menu read from the whole figure list (hidden
// figures included, not only the selection): the curves and surfaces they take, whether a
// bone-bound one was met, and the break-point and break-line selections.

#include <functional>
#include <vector>

class NaCommandFrame;
class Na3DViewNurbsCurve;
class Na3DViewNurbsSurface;

namespace NaCurveCommands {

enum class NaScanVerdict { Skip, Take, Bone };

struct NaCurveSurfaceScan {
    std::vector<Na3DViewNurbsCurve*> curves;
    std::vector<Na3DViewNurbsSurface*> surfaces;
    bool boneMet = false;
};

// Step 1 of these commands: a part selection on curves or surfaces. False when the user
// cancelled the wait or nothing fits.
bool selectCurveOrSurfaceParts(NaCommandFrame& frame);

// Every curve and surface figure with geometry, judged in list order.
NaCurveSurfaceScan scanCurvesAndSurfaces(
    const NaCommandFrame& frame, const std::function<NaScanVerdict(Na3DViewNurbsCurve*)>& curve,
    const std::function<NaScanVerdict(Na3DViewNurbsSurface*)>& surface);

// Whether the scan refuses the command, after telling the user why: a bone-bound figure was met
// (the bone message), or nothing was taken (`nothingTaken`).
bool scanRefused(const NaCurveSurfaceScan& scan, const wchar_t* nothingTaken);

// One bit per break point of the curve.
std::vector<bool> breakPointBits(const Na3DViewNurbsCurve& figure);
// One bit per break line of direction 1 (u) or 2 (v); with 0 the u lines, then the v lines.
std::vector<bool> breakLineBits(const Na3DViewNurbsSurface& figure, int dir = 0);

}  // namespace NaCurveCommands
