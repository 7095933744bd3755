#include "animation/NaAnimationRegistration.h"

#include <QDialog>

#include "animation/NaCameraPathCommands.h"
#include "animation/NaMakeCPathFromPLineHandler.h"
#include "animation/NaWAnimationHandler.h"
#include "animation/NaWalkThroughHandler.h"
#include "animation/ui/NaSelectCameraPathDlg.h"
#include "app/NaExtensions.h"
#include "app/NaInputStringDlg.h"
#include "commands/ui/NaBSInterpolationDlg.h"
#include "document/CTalvixDoc.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

QWidget* parentOf(const NaExtensionContext& c) {
    return c.manager ? c.manager->window() : nullptr;
}

void addCameraPathCommand(unsigned id, NaExtensions::Handler handler) {
    NaExtensions::addDocumentCommand(
        id, std::move(handler), [id](const NaExtensionContext& c, NaCommandState& state) {
            // The document knows which figure kinds each of its commands needs.
            state.enabled = c.document.IsCommandEnabled(id);
            return true;
        });
}

void registerCameraPathCommands() {
    using namespace NaCameraPathCommands;
    addCameraPathCommand(kReverseDirection,
                         [](NaExtensionContext& c) { reverseCameraPathDirection(c.document); });
    addCameraPathCommand(kUpsideDown,
                         [](NaExtensionContext& c) { turnCameraPathsUpsideDown(c.document); });
    addCameraPathCommand(kInterpolate, [](NaExtensionContext& c) {
        interpolateCameraPaths(c.document, [&c](NaInterpolationOptions& o) {
            NaBSInterpolationDlg dlg(parentOf(c));
            if (dlg.exec() != QDialog::Accepted) return false;
            o = dlg.options();
            return true;
        });
    });
    addCameraPathCommand(kMakeFromFigures, [](NaExtensionContext& c) {
        makeCameraPathFromFigures(c.document, [&c](std::wstring& text) {
            NaInputStringDlg dlg(QStringLiteral("名前の入力"),
                                 QStringLiteral("カメラ経路の名前を入力して下さい。"), parentOf(c));
            dlg.value = QString::fromStdWString(text);
            if (dlg.exec() != QDialog::Accepted) return false;
            text = dlg.value.toStdWString();
            return true;
        });
    });
}

}  // namespace

void registerAnimation() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerCameraPathCommands();
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        // The camera-path tool from polylines (mode 52).
        manager.registerToolFactory(
            52, [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                return new NaMakeCPathFromPLineHandler(&m, args.positions);
            });
        // The walk-through (mode 8).
        manager.registerToolFactory(8, [](Na3DViewManager& m, const NaToolStartArgs&) {
            return static_cast<Na3DViewHandler*>(new NaWalkThroughHandler(&m));
        });
        // The walk-through animation along the chosen camera path (mode 9).
        manager.registerToolFactory(
            9, [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
                std::vector<Na3DViewCameraPath*> paths;
                for (Na3DViewFigureBase* f : args.figures)
                    if (auto* p = dynamic_cast<Na3DViewCameraPath*>(f)) paths.push_back(p);
                if (paths.empty()) return nullptr;
                auto* h = new NaWAnimationHandler(&m);
                h->start(paths);
                return h;
            });
        Na3DViewManager* m = &manager;
        manager.cameraPathHook = [m](const std::vector<Na3DViewFigureBase*>& paths,
                                     int& chosen) {
            NaSelectCameraPathDlg dlg(paths, m->window());
            if (dlg.exec() != QDialog::Accepted || dlg.selectedIndex < 0) return false;
            chosen = dlg.selectedIndex;
            return true;
        };
    });
}
