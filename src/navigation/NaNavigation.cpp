#include "navigation/NaNavigation.h"

#include "app/NaExtensions.h"
#include "navigation/NaExRdWithDragHandler.h"
#include "navigation/NaExpandBySphereHandler.h"
#include "navigation/NaExRd3DCursorHandler.h"
#include "navigation/NaMove3DCursorHandler.h"
#include "navigation/NaSet3DCursorOnDrawingPlaneHandler.h"
#include "navigation/NaSet3DCursorPositionByTwoPointsHandler.h"
#include "navigation/NaSet3DCursorPositionHandler.h"
#include "navigation/NaSetPerspectiveHandler.h"
#include "navigation/NaSetViewpointPosHandler.h"
#include "navigation/NaSetViewpointWithPosAndVHandler.h"
#include "navigation/NaViewpointExRdHandler.h"
#include "navigation/NaViewpointMoveHandler.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

template <class Handler>
NaToolFactory factory() {
    return [](Na3DViewManager& m, const NaToolStartArgs&) -> Na3DViewHandler* {
        return new Handler(&m);
    };
}

}  // namespace

void setUpNavigation(Na3DViewManager& manager) {
    manager.registerToolFactory(1, factory<NaViewpointExRdHandler>());
    manager.registerToolFactory(2, factory<NaExRdWithDragHandler>());
    manager.registerToolFactory(3, factory<NaExpandBySphereHandler>());
    manager.registerToolFactory(5, factory<NaViewpointMoveHandler>());
    manager.registerToolFactory(10, factory<NaSetPerspectiveHandler>());
    manager.registerToolFactory(14, factory<NaSetViewpointWithPosAndVHandler>());
    manager.registerToolFactory(28, factory<NaSetViewpointPosHandler>());
    manager.registerToolFactory(41, factory<NaMove3DCursorHandler>());
    manager.registerToolFactory(42, factory<NaExRd3DCursorHandler>());
    manager.registerToolFactory(43, factory<NaSet3DCursorPositionHandler>());
    manager.registerToolFactory(44, factory<NaSet3DCursorPositionByTwoPointsHandler>());
    manager.registerToolFactory(45, factory<NaSet3DCursorOnDrawingPlaneHandler>());
}

void registerNavigation() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) { setUpNavigation(manager); });
}
