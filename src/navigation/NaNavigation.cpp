/*
 * Connects the navigation tools, panels and mini views to the view managers. registerNavigation
 * leaves a setup callback and command 33548 with the extension registry; the callback runs
 * setUpNavigation, which gives one manager its tool factories, its mini-view factory and its
 * eye-position hook. If the manager's window is a CMainFrame, the pane dialogs are created there
 * too, but they attach to the manager only when it emits viewsCreated. The setup therefore has to
 * run before that signal, or the dialogs stay unattached.
 */
#include "navigation/NaNavigation.h"

#include <algorithm>

#include "app/CMainFrame.h"
#include "app/NaExtensions.h"
#include "app/NaFramePane.h"
#include "navigation/NaMiniViewSettings.h"
#include "navigation/mini/NaCameraFrame.h"
#include "navigation/ui/NaEyePositionNameDlg.h"
#include "navigation/ui/NaEyePositionsDlg.h"
#include "navigation/ui/NaRotateViewDynamicDlg.h"
#include "navigation/ui/NaUCSListDlg.h"
#include "navigation/ui/NaViewpointExRdDlg.h"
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

// Makes a factory for any handler type that can be built from the manager alone. The start
// arguments are ignored, and the caller receives a plain pointer to a newly allocated handler.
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
    // Cancelling leaves every view as it was, because nothing is written before this point.
    if (dialog.exec() != QDialog::Accepted) return;
    values = dialog.values();
    for (int i = 0; i < manager->viewCount(); ++i) {
        Na3DView* view = manager->getView(i);
        view->planeDrawObject->setGridSpacing(values.spacing);
        view->planeDrawObject->m_gridCount = static_cast<unsigned>(values.count);
        // Hidden views take the new values as well, but only the visible ones are redrawn now.
        if (view->isVisible()) view->redraw();
    }
}

// A mini view in the camera pane of number n (made when the registry did not bring it back),
// or, outside a main frame, in a window of its own.
NaMiniView* makeMiniView(Na3DViewManager& manager, int n) {
    // A quarter of the manager's size and at least one pixel: a manager of 1200 by 800 gives 300
    // by 200, and the frame becomes 300 by 230.
    const int columns = std::max(1, manager.width() / 4);
    const int rows = std::max(1, manager.height() / 4);
    auto* main = qobject_cast<CMainFrame*>(manager.window());
    if (!main) {
        auto* frame = new NaCameraFrame(&manager, n, nullptr);
        frame->resize(columns, rows + 30);
        return frame;
    }
    // The pane's control id carries the number n. installPanes subtracts the same base to get n
    // back, so the two must change together.
    const int id = NaMiniView::kCameraPaneIdBase + n;
    Na3DViewFramePane* pane = nullptr;
    for (Na3DViewFramePane* p : main->cameraPanes())
        if (p->controlId() == id) pane = p;
    const bool fresh = pane == nullptr;
    if (fresh) pane = main->addCameraPane(id);
    auto* frame = new NaCameraFrame(&manager, n, pane);
    frame->resize(columns, rows + 30);
    pane->setHostedDialog(frame, fresh);
    // Only a pane made here is moved; one that was found keeps its place. The width is read after
    // the dialog has been put in. With the corner at x = 1600 and a pane 300 wide, the pane starts
    // at 1300.
    if (fresh) {
        // At the top-right corner of the views' area.
        const QPoint corner = manager.mapToGlobal(QPoint(manager.width(), 0));
        pane->move(corner.x() - pane->frameGeometry().width(), corner.y());
    }
    return frame;
}

// The panes of the main frame get their dialogs; once the views exist, the dialogs attach to
// the manager and the camera panes the registry brought back get their mini views.
void installPanes(Na3DViewManager& manager, CMainFrame& main) {
    auto* angles = new NaRotateViewDynamicDlg;
    auto* pad = new NaViewpointExRdDlg;
    auto* eyes = new NaEyePositionsDlg;
    auto* systems = new NaUCSListDlg;
    // The number is the index of the tool pane that hosts the dialog.
    const std::pair<int, QDialog*> hosted[4] = {{0, angles}, {1, pad}, {2, eyes}, {8, systems}};
    for (const auto& [index, dialog] : hosted) {
        dialog->adjustSize();
        main.toolPane(index)->setHostedDialog(dialog, true);
    }
    // The lambda below runs after this function has returned, so it holds pointers instead of the
    // reference parameters. The QPointer turns null if the main frame is destroyed first.
    Na3DViewManager* m = &manager;
    QPointer<CMainFrame> frame(&main);
    // With angles as the context object, Qt drops this connection when that dialog is destroyed.
    QObject::connect(&manager, &Na3DViewManager::viewsCreated, angles,
                     [m, frame, angles, pad, eyes, systems] {
                         angles->attach(m);
                         pad->attach(m);
                         eyes->attach(m);
                         systems->attach(m);
                         if (!frame) return;
                         for (Na3DViewFramePane* p : frame->cameraPanes()) {
                             const int n = p->controlId() - NaMiniView::kCameraPaneIdBase;
                             // Camera panes count from 1, so an id at or below the base is
                             // skipped. The mini view made for n finds this same pane again
                             // through its id.
                             if (n >= 1) m->addMiniView(n);
                         }
                     });
}

// Command 33069 asks its name and flag in the registration dialog.
bool askEyePositionName(Na3DViewManager& manager, std::wstring& name, bool& applyOnOpen) {
    NaRegisterCurrentEyePositionDlg dialog(manager.window());
    // The name passed in is the proposal shown in the dialog, while the flag starts cleared. On
    // cancel neither argument is changed.
    dialog.setValues(name, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    name = dialog.name();
    applyOnOpen = dialog.applyOnOpen();
    return true;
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
    manager.registerMiniViewFactory(makeMiniView);
    Na3DViewManager* m = &manager;
    // The hook is a member of the manager it points to, so it captures the pointer and not the
    // local reference.
    manager.eyePositionHook = [m](std::wstring& name, bool& applyOnOpen) {
        return askEyePositionName(*m, name, applyOnOpen);
    };
    if (auto* main = qobject_cast<CMainFrame*>(manager.window())) installPanes(manager, *main);
    new NaMiniViewSettings(&manager);
}

void registerNavigation() {
    // A second call must add nothing, or every manager would be set up twice and get two sets of
    // dialogs.
    static bool registered = false;
    if (registered) return;
    registered = true;
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) { setUpNavigation(manager); });
    NaExtensions::addDocumentCommand(33548, setDrawingPlaneGrid,
                                     [](const NaExtensionContext& context, NaCommandState& state) {
                                         // A manager is enough to enable the command;
                                         // setDrawingPlaneGrid itself returns early when there is
                                         // no main view.
                                         state.enabled = context.manager != nullptr;
                                         return true;
                                     });
}
