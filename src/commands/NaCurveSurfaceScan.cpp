/*
 * Gathers the curve and surface figures a command works on, decides whether the command must stop,
 * and flattens break selections into bit lists. A command supplies two judging functions, the scan
 * applies them to the figure list, and the refusal check reads the result before the collected
 * figures are used. The result holds plain pointers to the frame's figures and does not own them.
 */
#include "commands/NaCurveSurfaceScan.h"

#include "commands/NaCommandFrame.h"
#include "document/Na3DViewFigureBase.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"

namespace NaCurveCommands {

bool selectCurveOrSurfaceParts(NaCommandFrame& frame) {
    std::vector<int> indices;
    // The indices are dropped; the scan reads the figure list itself.
    return frame.selectParts({kFigNurbsCurve, kFigNurbsSurface}, indices);
}

NaCurveSurfaceScan scanCurvesAndSurfaces(
    const NaCommandFrame& frame, const std::function<NaScanVerdict(Na3DViewNurbsCurve*)>& curve,
    const std::function<NaScanVerdict(Na3DViewNurbsSurface*)>& surface) {
    NaCurveSurfaceScan scan;
    for (int i = 0; i < frame.figureCount(); ++i) {
        Na3DViewFigureBase* f = frame.figure(i);
        NaScanVerdict verdict = NaScanVerdict::Skip;
        if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f)) {
            // Skipping figures without geometry first lets the judging function dereference
            // curve() without a test.
            if (!c->curve()) continue;
            verdict = curve(c);
            if (verdict == NaScanVerdict::Take) scan.curves.push_back(c);
        } else if (auto* s = dynamic_cast<Na3DViewNurbsSurface*>(f)) {
            if (!s->surface()) continue;
            verdict = surface(s);
            if (verdict == NaScanVerdict::Take) scan.surfaces.push_back(s);
        }
        // One such verdict marks the whole scan, but the walk continues and later figures are
        // still collected.
        if (verdict == NaScanVerdict::Bone) scan.boneMet = true;
    }
    return scan;
}

bool scanRefused(const NaCurveSurfaceScan& scan, const wchar_t* nothingTaken) {
    // This comes before the empty test, so even a scan that took figures is refused.
    if (scan.boneMet) {
        NaCommandFrame::message(kNaBoneVertexMessage);
        return true;
    }
    if (scan.curves.empty() && scan.surfaces.empty()) {
        NaCommandFrame::message(nothingTaken);
        return true;
    }
    return false;
}

std::vector<bool> breakPointBits(const Na3DViewNurbsCurve& figure) {
    std::vector<bool> bits(static_cast<size_t>(figure.getBreakPointCount()));
    for (size_t b = 0; b < bits.size(); ++b)
        bits[b] = figure.isBreakPointSelected(static_cast<int>(b));
    return bits;
}

std::vector<bool> breakLineBits(const Na3DViewNurbsSurface& figure, int dir) {
    const int uCount = figure.getBreakLineCount(1);
    // Lines are numbered with u first. With 5 u lines and 4 v lines, direction 2 reads 5 to 8 and
    // direction 0 reads 0 to 8.
    const int from = dir == 2 ? uCount : 0;
    const int count = dir == 1 ? uCount : dir == 2 ? figure.getBreakLineCount(2)
                                                   : uCount + figure.getBreakLineCount(2);
    std::vector<bool> bits(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b) bits[static_cast<size_t>(b)] = figure.isBreakLineSelected(from + b);
    return bits;
}

}  // namespace NaCurveCommands
