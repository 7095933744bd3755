/*
 * Binds each curve and surface command id to a lambda that runs the matching NaCurveCommands
 * function on the context's document. Commands that need options also get a callback, which opens
 * a modal dialog, copies the entered values into the options on acceptance and returns false on
 * cancel. Where the callback fills several dialog fields first, the dialog starts from the values
 * the command has worked out. Every id passes through add(), which pairs the handler with an
 * enabling rule, so an id also needs an entry in the table that curveCommandEnabled() searches.
 */
#include "commands/NaCurveCommandsRegistration.h"

#include <QDialog>

#include "app/NaExtensions.h"
#include "commands/NaCurveCommands.h"
#include "commands/ui/NaCurveAndSurfaceUniformDlg.h"
#include "commands/ui/NaCurveCornerDlgs.h"
#include "commands/ui/NaPolyLine2DOffsetDlg.h"
#include "document/CTalvixDoc.h"
#include "tools/add/ui/NaConversionOptionDlgs.h"
#include "tools/generate/ui/NaSweepSurfaceEdgeDlg.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

using namespace NaCurveCommands;

// The id is captured by value because the rule outlives this call. It reads the document's counts
// afresh on each query. For an id that curveCommandEnabled() does not know it returns false and
// leaves state.enabled as it was.
NaExtensions::UpdateRule ruleFor(unsigned id) {
    return [id](const NaExtensionContext& c, NaCommandState& state) {
        bool enabled = false;
        if (!curveCommandEnabled(id, c.document.m_shownPerType, enabled)) return false;
        state.enabled = enabled;
        return true;
    };
}

void add(unsigned id, NaExtensions::Handler handler) {
    NaExtensions::addDocumentCommand(id, std::move(handler), ruleFor(id));
}

// A context may come without a view manager; the dialog then opens with no parent window.
QWidget* parentOf(NaExtensionContext& c) {
    return c.manager ? c.manager->window() : nullptr;
}

// The rounding and chamfer dialogs both ask for one distance.
template <class Dialog>
Ask<NaCornerOptions> askCorner(NaExtensionContext& c) {
    // The context is captured by reference, so the callback is valid only while the handler that
    // received it is running. The rounding and chamfer commands call it before they return and do
    // not keep it.
    return [&c](NaCornerOptions& o) {
        Dialog dlg(parentOf(c));
        if (dlg.exec() != QDialog::Accepted) return false;
        o = dlg.options();
        return true;
    };
}

}  // namespace

void registerCurveCommands() {
    add(kCurveFromPolyLine, [](NaExtensionContext& c) {
        curveFromPolyLines(c.document, [&c](NaCurveFromPLineOptions& o) {
            NaMakeCurveFromPLineDlg dlg(c.document, c.manager);
            // The dialog works in float and the command in double, so the tolerance is narrowed
            // here and widened again after acceptance. The incoming value is the one
            // curveFromPolyLines() derives from the size of the selected polylines.
            dlg.tolerance = static_cast<float>(o.tolerance);
            if (dlg.exec() != QDialog::Accepted) return false;
            // Options are written only after acceptance, so a cancelled dialog leaves the
            // command's values untouched.
            o.mode = dlg.mode;
            o.tolerance = static_cast<double>(dlg.tolerance);
            return true;
        });
    });
    add(kPolyLineFromCurve, [](NaExtensionContext& c) {
        polyLinesFromCurves(c.document, [&c](NaCurveDivisionOptions& o) {
            NaMakePolyLineFromNurbsCurveDlg dlg(c.document, c.manager);
            // Starts from the division count of the first selected curve, which
            // polyLinesFromCurves() has put in the options.
            dlg.divisions = o.divisions;
            if (dlg.exec() != QDialog::Accepted) return false;
            o.divisions = dlg.divisions;
            return true;
        });
    });
    add(kAddCrease, [](NaExtensionContext& c) { addCreases(c.document); });
    add(kRemoveCrease, [](NaExtensionContext& c) { removeCreases(c.document); });
    add(kJoinCurves, [](NaExtensionContext& c) { joinCurveFigures(c.document); });
    add(kSurfaceBetweenCurves, [](NaExtensionContext& c) { surfaceBetweenTwoCurves(c.document); });
    add(kSurfaceInsideCurves, [](NaExtensionContext& c) { surfaceInsideFourCurves(c.document); });
    add(kFlipSurfaceV, [](NaExtensionContext& c) { flipSurfacesV(c.document); });
    add(kFlipSurfaceH, [](NaExtensionContext& c) { flipSurfacesH(c.document); });
    add(kSwapSurfaceUV, [](NaExtensionContext& c) { swapSurfacesUV(c.document); });
    add(kMakeUniform, [](NaExtensionContext& c) {
        makeUniform(c.document, [&c](NaUniformOptions& o) {
            NaCurveAndSurfaceUniformDlg dlg(c.manager ? c.manager->window() : nullptr);
            if (dlg.exec() != QDialog::Accepted) return false;
            o = dlg.options();
            return true;
        });
    });
    add(kBoundaryCurves, [](NaExtensionContext& c) { makeBoundaryCurves(c.document); });
    add(kDetach, [](NaExtensionContext& c) { detachPieces(c.document); });
    add(kSmoothCreases, [](NaExtensionContext& c) { smoothCreases(c.document); });
    add(kOffsetCurves2D, [](NaExtensionContext& c) {
        offsetCurves2D(c.document, [&c](NaCurveOffsetOptions& o) {
            NaPolyLine2DOffsetDlg dlg(QStringLiteral("曲線の制御点オフセット"),
                                      c.manager ? c.manager->window() : nullptr);
            if (dlg.exec() != QDialog::Accepted) return false;
            o.distance = static_cast<double>(dlg.options().distance);
            return true;
        });
    });
    add(kMeshFromSurface, [](NaExtensionContext& c) {
        meshesFromSurfaces(c.document, [&c](NaSurfaceDivisionOptions& o) {
            NaMakePolyMeshFromNurbsSurfaceDlg dlg(c.document, c.manager);
            // Both directions start from the same number, the first selected surface's
            // m_divisions, and can then be set apart.
            dlg.divisionsU = o.divisionsU;
            dlg.divisionsV = o.divisionsV;
            if (dlg.exec() != QDialog::Accepted) return false;
            o.divisionsU = dlg.divisionsU;
            o.divisionsV = dlg.divisionsV;
            return true;
        });
    });
    add(kOffsetSurfaces, [](NaExtensionContext& c) {
        offsetSurfaces(c.document, [&c](NaCurveOffsetOptions& o) {
            // The same offset dialog serves curves and surfaces; only the title tells the user
            // which control points will move.
            NaPolyLine2DOffsetDlg dlg(QStringLiteral("曲面の制御点オフセット"), parentOf(c));
            if (dlg.exec() != QDialog::Accepted) return false;
            o.distance = static_cast<double>(dlg.options().distance);
            return true;
        });
    });
    add(kJoinSurfaces, [](NaExtensionContext& c) { joinSurfaceFigures(c.document); });
    add(kExtrudeSurfaceEdges, [](NaExtensionContext& c) {
        extrudeSurfaceEdgeFigures(c.document, [&c](NaEdgeExtrusionOptions& o) {
            NaSweepSurfaceEdgeDlg dlg(parentOf(c));
            if (dlg.exec() != QDialog::Accepted) return false;
            o.inward = static_cast<double>(dlg.inward());
            o.upward = static_cast<double>(dlg.upward());
            return true;
        });
    });
    add(kCollapse, [](NaExtensionContext& c) { collapseToPoint(c.document); });
    add(kFlatten, [](NaExtensionContext& c) { flattenCurvesAndSurfaces(c.document); });
    add(kRoundCorners, [](NaExtensionContext& c) {
        // askCorner() is given the dialog type explicitly, since it cannot be deduced from the
        // context argument.
        roundCurvesAndSurfaces(c.document, askCorner<NaRoundCurveAndSurfaceDlg>(c));
    });
    add(kCutCorners, [](NaExtensionContext& c) {
        chamferCurvesAndSurfaces(c.document, askCorner<NaCutCornerOfCurveAndSurfaceDlg>(c));
    });
}
