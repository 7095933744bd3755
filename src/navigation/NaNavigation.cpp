#include "navigation/NaNavigation.h"

#include "app/NaExtensions.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DView.h"
#include "navigation/ui/NaDrawingPlaneGridSetupDlg.h"
#include "navigation/NaExRdWithDragHandler.h"
#include "navigation/NaExpandBySphereHandler.h"
#include "navigation/NaExRd3DCursorHandler.h"
#include "navigation/NaMove3DCursorHandler.h"
#include "navigation/NaSet3DCursorOnDrawingPlaneHandler.h"
#include "navigation/NaSet3DCursorPositionByTwoPointsHandler.h"
#include "navigation/NaSet3DCursorPositionHandler.h"
#include "navigation/NaSetDrawingPlaneHandler.h"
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

// Command 33548: the grid of every view's drawing plane, from the main view's values.
void setDrawingPlaneGrid(NaExtensionContext& context) {
    Na3DViewManager* manager = context.manager;
    Na3DView* main = manager ? manager->getMainView() : nullptr;
    if (!main) return;
    NaGridSetup values;
    values.spacing = static_cast<float>(main->planeDrawObject->getGridSpacing());
    values.count = static_cast<int>(main->planeDrawObject->m_gridCount);
    NaDrawingPlaneGridSetupDlg dialog(values, manager->window());
    if (dialog.exec() != QDialog::Accepted) return;
    values = dialog.values();
    for (int i = 0; i < manager->viewCount(); ++i) {
        Na3DView* view = manager->getView(i);
        view->planeDrawObject->setGridSpacing(values.spacing);
        view->planeDrawObject->m_gridCount = static_cast<unsigned>(values.count);
        if (view->isVisible()) view->redraw();
    }
}

}  // namespace

void setUpNavigation(Na3DViewManager& manager) {
    manager.registerToolFactory(1, factory<NaViewpointExRdHandler>());
    manager.registerToolFactory(2, factory<NaExRdWithDragHandler>());
    manager.registerToolFactory(3, factory<NaExpandBySphereHandler>());
    manager.registerToolFactory(5, factory<NaViewpointMoveHandler>());
    manager.registerToolFactory(10, factory<NaSetPerspectiveHandler>());
    manager.registerToolFactory(14, factory<NaSetViewpointWithPosAndVHandler>());
    manager.registerToolFactory(25, factory<NaSetDrawingPlaneHandler>());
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
    NaExtensions::addDocumentCommand(33548, setDrawingPlaneGrid,
                                     [](const NaExtensionContext& context, NaCommandState& state) {
                                         state.enabled = context.manager != nullptr;
                                         return true;
                                     });
}
