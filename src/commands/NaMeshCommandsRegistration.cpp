/*
 * Ties the command ids of the mesh, polyline, line, element and boolean commands to handlers that
 * run them on the context's document. registerMeshCommands is the way in: it lets the three group
 * functions register theirs, then adds the mesh and boolean commands itself. Each registration
 * passes through add, which files the handler together with the rule that ruleFor builds for the
 * same id. No command runs at this point; handlers and rules are stored and take their context as
 * a parameter when called. A command with options is given a callback that opens its dialog, so
 * the window appears only when the command asks for it.
 */
#include "commands/NaMeshCommandsRegistration.h"

#include <functional>
#include <initializer_list>

#include "app/NaExtensions.h"
#include "commands/NaBooleanCommand.h"
#include "commands/NaElementCommands.h"
#include "commands/NaLineCommands.h"
#include "commands/ui/NaHarmonizeVPositionsDlg.h"
#include "commands/NaMeshCommands.h"
#include "commands/ui/NaLineDivisionDlgs.h"
#include "commands/NaPolyLineCommands.h"
#include "commands/ui/NaBSInterpolationDlg.h"
#include "commands/ui/NaMakeFaceInPLineDlg.h"
#include "commands/ui/NaPolyLine2DOffsetDlg.h"
#include "commands/ui/NaPolyLineCornerDlgs.h"
#include "commands/ui/NaBooleanOpDlg.h"
#include "commands/ui/NaMeshPartDlgs.h"
#include "commands/ui/NaMeshSmoothingDlgs.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Without a manager the parent is null, and Qt then opens the dialog as a window of its own.
QWidget* parentOf(const NaExtensionContext& c) {
    return c.manager ? c.manager->window() : nullptr;
}

// m_shownPerType is indexed by figure type; one nonzero entry among the listed types is enough,
// and an empty list gives false.
bool shownAny(const CTalvixDoc& d, std::initializer_list<int> types) {
    for (int t : types)
        if (d.m_shownPerType[t] != 0) return true;
    return false;
}

// The menu rule of a command: the document's own where it has one, else the mesh commands are
// available while a triangle mesh is shown and the merge while a triangle or mesh is.
NaExtensions::UpdateRule ruleFor(unsigned id) {
    // The rule keeps nothing but the id, by value, so it can outlive this call; the document is
    // taken from the context each time. True means state.enabled was set, false that state was
    // left untouched.
    return [id](const NaExtensionContext& c, NaCommandState& state) {
        const CTalvixDoc& d = c.document;
        // Asked first, so an id the document rules on never reaches the switch, even if it has a
        // case there.
        if (d.RulesOnCommand(id)) {
            state.enabled = d.IsCommandEnabled(id);
            return true;
        }
        // These literals must stay equal to the constants passed to add: 32862 is kMakeMesh and
        // 33135 is kSegmentsFromEdges, for instance. A new mesh command needs a case here or a
        // rule in the document, or it ends in the default branch.
        switch (id) {
            case 32862:
                state.enabled = shownAny(d, {kFigTriangle, kFigTriangleMesh});
                return true;
            case 32978:
            case 33135:
            case 33120:
            case 33153:
            case 33127:
            case 33125:
            case 32908:
            case 32976:
            case 33128:
            case 33041:
            case 33054:
            case 33568:
                state.enabled = shownAny(d, {kFigTriangleMesh});
                return true;
            default:
                return false;
        }
    };
}

// The option step of a command: the dialog runs modally over the main window; its confirmed
// values become the command's options. Options that carry the size of the figures the command
// works on (figureSize, filled in by the command) hand it to the dialog, which judges the
// smallest amounts it takes against it.
template <class Dialog, class Options>
std::function<bool(Options&)> dialog(const NaExtensionContext& c) {
    // Fetched now and captured as a plain pointer, so the callback holds no reference to c; it
    // does need the window to live as long as it may be called.
    QWidget* parent = parentOf(c);
    return [parent](Options& o) {
        // QDialog cannot be copied or moved; returning the unnamed object directly builds it in
        // place in dlg, so both branches must keep that form.
        auto make = [&]() -> Dialog {
            // Decided at compile time for each Options type, so a dialog needs only the
            // constructor its options call for. NaBevelOptions has figureSize, which makes
            // NaFilletDlg take two arguments.
            if constexpr (requires { o.figureSize; })
                return Dialog(parent, o.figureSize);
            else
                return Dialog(parent);
        };
        Dialog dlg = make();
        // Cancel returns before o is written, so the command's own values stay as they were.
        if (dlg.exec() != QDialog::Accepted) return false;
        o = dlg.options();
        return true;
    };
}

// Using one id for both keeps a handler and its rule from drifting apart.
void add(unsigned id, NaExtensions::Handler handler) {
    NaExtensions::addDocumentCommand(id, std::move(handler), ruleFor(id));
}

void registerPolyLineCommands() {
    using namespace NaPolyLineCommands;
    // Written out because this dialog also takes the manager, which the dialog template does not
    // pass. The inner callback holds c by reference and may therefore be called only while the
    // handler is running.
    add(kMeshInside, [](NaExtensionContext& c) {
        meshInside(c.document, [&c](NaFaceInPLineOptions& o) {
            NaMakeFaceInPLineDlg dlg(c.manager, parentOf(c));
            if (dlg.exec() != QDialog::Accepted) return false;
            o = dlg.options();
            return true;
        });
    });
    add(kMeshBetween, [](NaExtensionContext& c) { meshBetween(c.document); });
    add(kOffset2D, [](NaExtensionContext& c) {
        offset2D(c.document, [&c](NaOffsetOptions& o) {
            NaPolyLine2DOffsetDlg dlg(QStringLiteral("ポリラインの二次元オフセット"), parentOf(c));
            if (dlg.exec() != QDialog::Accepted) return false;
            o = dlg.options();
            return true;
        });
    });
    add(kRoundCorners, [](NaExtensionContext& c) {
        roundCorners(c.document, dialog<NaRoundCornerOfPolyLineDlg, NaRoundCornerOptions>(c));
    });
    add(kChamferCorners, [](NaExtensionContext& c) {
        chamferCorners(c.document, dialog<NaCutCornerOfPolyLineDlg, NaChamferOptions>(c));
    });
    // This is the polyline kDetachParts: the using directive ends with this function, which keeps
    // it apart from the constant and function of the same name in NaMeshCommands.
    add(kDetachParts, [](NaExtensionContext& c) { detachParts(c.document); });
    add(kAssemble, [](NaExtensionContext& c) { assemble(c.document); });
    add(kSplitByConnection, [](NaExtensionContext& c) { splitByConnection(c.document); });
    add(kBordersOfMeshes, [](NaExtensionContext& c) { bordersOfMeshes(c.document); });
    add(kReverse, [](NaExtensionContext& c) { reverse(c.document); });
    add(kInterpolate, [](NaExtensionContext& c) {
        interpolate(c.document, dialog<NaBSInterpolationDlg, NaInterpolationOptions>(c));
    });
}

void registerLineCommands() {
    using namespace NaLineCommands;
    add(kDivideLines, [](NaExtensionContext& c) {
        divideLines(c.document, dialog<NaDivideSegmentsDlg, NaDivideLinesOptions>(c));
    });
    add(kDecompose, [](NaExtensionContext& c) {
        decompose(c.document, dialog<NaDecomposeTextFigureDlg, NaDecomposeTextOptions>(c));
    });
    add(kIntersectLines, [](NaExtensionContext& c) { intersectLines(c.document); });
    add(kCutLinesByFaces, [](NaExtensionContext& c) { cutLinesByFaces(c.document); });
}

void registerElementCommands() {
    using namespace NaElementCommands;
    add(kHarmonizeVertices, [](NaExtensionContext& c) {
        harmonizeVertices(c.document, dialog<NaHarmonizeVPositionsDlg, NaHarmonizeOptions>(c));
    });
    add(kSubdivideElements, [](NaExtensionContext& c) { subdivideElements(c.document); });
    add(kSmoothHeightMaps, [](NaExtensionContext& c) { smoothHeightMaps(c.document); });
    add(kMeshesFromHeightMaps, [](NaExtensionContext& c) { meshesFromHeightMaps(c.document); });
    // The developer's ray test has no menu item; it answers its command id all the same.
    add(kRayTest, [](NaExtensionContext& c) { rayTest(c.document); });
}

}  // namespace

void registerMeshCommands() {
    registerPolyLineCommands();
    registerLineCommands();
    registerElementCommands();
    using namespace NaMeshCommands;
    add(kMakeMesh, [](NaExtensionContext& c) { makeMesh(c.document); });
    add(kDivideIntoIslands, [](NaExtensionContext& c) { divideIntoIslands(c.document); });
    add(kAlignFaces, [](NaExtensionContext& c) { alignFaces(c.document); });
    add(kRemoveVerticesOnEdges, [](NaExtensionContext& c) { removeVerticesOnEdges(c.document); });
    add(kSegmentsFromEdges, [](NaExtensionContext& c) { segmentsFromEdges(c.document); });
    add(kDivideParts, [](NaExtensionContext& c) {
        divideParts(c.document,
                    dialog<NaSetParamForPMeshAutoDivisionDlg, NaMeshDivisionOptions>(c));
    });
    add(kCutCorners, [](NaExtensionContext& c) { cutCorners(c.document); });
    add(kBevelParts, [](NaExtensionContext& c) {
        bevelParts(c.document, dialog<NaFilletDlg, NaBevelOptions>(c));
    });
    add(kDetachParts, [](NaExtensionContext& c) { detachParts(c.document); });
    // If the C library's round is visible here as well, the argument types select the mesh
    // command.
    add(kRound, [](NaExtensionContext& c) {
        round(c.document, dialog<NaRoundPolyMeshWithSubdivSurfaceDlg, NaRoundMeshOptions>(c));
    });
    add(kReduceUnevenness, [](NaExtensionContext& c) {
        reduceUnevenness(c.document,
                         dialog<NaFlattenPolyMeshWithSubdivSurfaceDlg, NaFlattenMeshOptions>(c));
    });
    // One handler serves both menu items; id is captured by value because the handler outlives the
    // loop, and it tells fillHoles which item was chosen.
    for (unsigned id : {kFillMeshHoles, kFillSurfaceHoles})
        add(id, [id](NaExtensionContext& c) { fillHoles(c.document, id); });
    add(NaBooleanCommand::kCommandId, [](NaExtensionContext& c) {
        NaBooleanCommand::run(c.document, [&c](NaBooleanOptions& o, bool restricted) {
            NaBooleanOpDlg dlg(parentOf(c));
            // Has to come before exec, which does not return until the dialog is closed.
            if (restricted) dlg.allowIntersectionOnly();
            if (dlg.exec() != QDialog::Accepted) return false;
            o = dlg.options();
            return true;
        });
    });
}
