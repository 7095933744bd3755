/*
 * Ties tool mode numbers to the code that creates their handlers. registerGenerateTools hands
 * NaExtensions one setup function, and that function gives a view manager one factory per mode.
 * Nothing is created at registration: a handler comes into being when its factory is called with
 * the manager and the start arguments. Most factories just pass on args.positions or args.figures,
 * whichever the handler's constructor takes; the last one also tests the selection and may return
 * null.
 */
#include "tools/generate/NaGenerateTools.h"

#include "app/NaExtensions.h"
#include "tools/generate/NaCutHandler.h"
#include "tools/generate/NaEdgeFlipHandler.h"
#include "tools/generate/NaExtendLinesHandler.h"
#include "tools/generate/NaGiveThicknessHandler.h"
#include "tools/generate/NaLinearSweepHandler.h"
#include "tools/generate/NaLoftHandler.h"
#include "tools/generate/NaPolygonReductionHandler.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/generate/NaRevolutionHandler.h"
#include "tools/generate/NaSweepHandler.h"
#include "viewmanager/Na3DViewManager.h"

void registerGenerateTools() {
    // The flag lasts for the whole run, so a second call adds no second setup and no manager gets
    // the same factories twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The lambdas capture nothing; the manager comes in as a parameter each time, so one setup
    // serves any number of managers.
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        manager.registerToolFactory(
            NaRevolutionHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaRevolutionHandler(&m, args.positions);
            });
        manager.registerToolFactory(
            NaSweepHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaSweepHandler(&m, args.positions);
            });
        manager.registerToolFactory(
            NaLinearSweepHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaLinearSweepHandler(&m, args.positions);
            });
        manager.registerToolFactory(
            NaLoftHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaLoftHandler(&m, args.positions);
            });
        manager.registerToolFactory(
            NaGiveThicknessHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                // This handler takes args.figures, whose elements are figure pointers, rather than
                // the args.positions used by the tools above.
                return new NaGiveThicknessHandler(&m, args.figures);
            });
        manager.registerToolFactory(
            NaPushPartHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaPushPartHandler(&m, args.figures);
            });
        // One handler class serves two modes, and the constructor's last argument tells them
        // apart: false for kMode here, true for kEdgeSlitMode below. The flag and the mode number
        // have to be kept in step.
        manager.registerToolFactory(
            NaCutHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaCutHandler(&m, args.positions, false);
            });
        manager.registerToolFactory(
            NaCutHandler::kEdgeSlitMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaCutHandler(&m, args.positions, true);
            });
        manager.registerToolFactory(
            NaExtendLinesHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaExtendLinesHandler(&m, args.positions);
            });
        manager.registerToolFactory(
            NaEdgeFlipHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaEdgeFlipHandler(&m, args.positions);
            });
        manager.registerToolFactory(
            NaPolygonReductionHandler::kMode,
            [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                // Only the first figure counts: a selection of a curve followed by a mesh gives
                // null, although a mesh is in it. The empty test must come first, as front() on an
                // empty vector is undefined.
                auto* mesh = args.figures.empty()
                                 ? nullptr
                                 : dynamic_cast<Na3DViewTPolyMesh*>(args.figures.front());
                // Null means that no tool was made, so whoever calls the factory has to be ready
                // for it.
                return mesh ? new NaPolygonReductionHandler(&m, mesh) : nullptr;
            });
    });
}
