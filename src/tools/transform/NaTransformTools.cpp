/*
 * Ties tool numbers to the handlers that carry them out. A setup function, handed once to
 * NaExtensions, receives a view manager and registers one factory per number with it, plus a hook
 * that shows a coordinate range. A factory creates a new handler on the manager it is called with.
 * Handlers that work on figures take the start positions through setFigures or their constructor,
 * while the measuring tools and the mouse rotation ignore the start arguments.
 */
#include "tools/transform/NaTransformTools.h"

#include "app/NaExtensions.h"
#include "tools/transform/NaMeasureHandlers.h"
#include "tools/transform/NaMoveCPointHandler.h"
#include "tools/transform/NaMoveObjectsByTwoPointsHandler.h"
#include "tools/transform/NaObjectExRdHandler.h"
#include "tools/transform/NaObjectMoveHandler.h"
#include "tools/transform/NaRotObjectsBy3PointsHandler.h"
#include "tools/transform/NaRotateByMouseIndicateHandler.h"
#include "viewmanager/Na3DViewManager.h"

void registerTransformTools() {
    static bool registered = false;
    // The static flag lasts for the whole process, so a second call cannot add the setup again and
    // register the same numbers twice.
    if (registered) return;
    registered = true;
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        manager.registerToolFactory(11, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            auto* h = new NaObjectMoveHandler(&m);
            h->setFigures(args.positions);
            // The cast fixes the lambda's deduced return type as the base pointer; otherwise it
            // would be the concrete handler's own type.
            return static_cast<Na3DViewHandler*>(h);
        });
        manager.registerToolFactory(17, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            auto* h = new NaObjectExRdHandler(&m);
            h->setFigures(args.positions);
            return static_cast<Na3DViewHandler*>(h);
        });
        manager.registerToolFactory(15, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            auto* h = new NaMoveObjectsByTwoPointsHandler(&m);
            h->setFigures(args.positions);
            return static_cast<Na3DViewHandler*>(h);
        });
        manager.registerToolFactory(16, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            auto* h = new NaRotObjectsBy3PointsHandler(&m);
            h->setFigures(args.positions);
            return static_cast<Na3DViewHandler*>(h);
        });
        manager.registerToolFactory(27, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            return static_cast<Na3DViewHandler*>(new NaMoveCPointHandler(&m, args.positions));
        });
        // The animated form: moves of joint members' points are written into their move paths.
        manager.registerToolFactory(74, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            return static_cast<Na3DViewHandler*>(new NaMoveCPointHandler(&m, args.positions, true));
        });
        manager.registerToolFactory(59, [](Na3DViewManager& m, const NaToolStartArgs&) {
            return static_cast<Na3DViewHandler*>(new NaMeasurePositionHandler(&m));
        });
        manager.registerToolFactory(60, [](Na3DViewManager& m, const NaToolStartArgs&) {
            return static_cast<Na3DViewHandler*>(new NaMeasureLengthHandler(&m));
        });
        manager.registerToolFactory(61, [](Na3DViewManager& m, const NaToolStartArgs&) {
            return static_cast<Na3DViewHandler*>(new NaMeasureAngleHandler(&m));
        });
        manager.registerToolFactory(56, [](Na3DViewManager& m, const NaToolStartArgs&) {
            return static_cast<Na3DViewHandler*>(new NaRotateByMouseIndicateHandler(&m));
        });
        Na3DViewManager* host = &manager;
        // The hook is stored in the manager it points to, so the captured pointer serves for as
        // long as that manager lives.
        manager.coordRangeHook = [host](const double min[3], const double max[3]) {
            NaMeasureCoordRangeDlg dialog(host->window());
            dialog.setRange(min, max);
            // exec() blocks until the dialog is closed, so the range has to be set before it and
            // the dialog can live on the stack.
            dialog.exec();
        };
    });
}
