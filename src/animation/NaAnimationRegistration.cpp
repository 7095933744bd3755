/*
 * Connects the animation features to the program's extension points. registerAnimation adds the
 * camera-path commands at once and leaves a setup function that, run for a manager, registers its
 * animation tools, hosts the key-frame window and installs the camera path dialog. The window is
 * reached later through stored callbacks, from change listeners and from the reading and writing
 * of document settings. Those callbacks hold a guarded pointer, since they can outlast the window.
 * Camera paths are stored in documents by number, so collecting and applying must count them the
 * same way.
 */
#include "animation/NaAnimationRegistration.h"

#include <QDialog>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "animation/NaCameraPathCommands.h"
#include "animation/NaMakeCPathFromPLineHandler.h"
#include "animation/NaWAnimationHandler.h"
#include "animation/NaWalkThroughHandler.h"
#include "animation/ui/NaFullAnimationDlg.h"
#include "animation/ui/NaSelectCameraPathDlg.h"
#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaExtensions.h"
#include "app/NaFramePane.h"
#include "app/NaInputStringDlg.h"
#include "commands/ui/NaBSInterpolationDlg.h"
#include "document/CTalvixDoc.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "fileio/ui/NaNativeFormat.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Without a manager the dialogs open with no parent.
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
        // The callback borrows c by reference, so interpolateCameraPaths has to call it before it
        // returns. The options change just when the dialog is accepted; cancelling returns false
        // and leaves them as they were.
        interpolateCameraPaths(c.document, [&c](NaInterpolationOptions& o) {
            NaBSInterpolationDlg dlg(parentOf(c), o.figureSize);
            if (dlg.exec() != QDialog::Accepted) return false;
            o = dlg.options();
            return true;
        });
    });
    addCameraPathCommand(kMakeFromFigures, [](NaExtensionContext& c) {
        makeCameraPathFromFigures(c.document, [&c](std::wstring& text) {
            NaInputStringDlg dlg(QStringLiteral("名前の入力"),
                                 QStringLiteral("カメラ経路の名前を入力して下さい。"), parentOf(c));
            // The text passed in is shown as the proposed name, and replaced only on acceptance.
            dlg.value = QString::fromStdWString(text);
            if (dlg.exec() != QDialog::Accepted) return false;
            text = dlg.value.toStdWString();
            return true;
        });
    });
}

// The camera paths of the manager's document in figure-list order: the numbering of the camera
// path a document's animation settings name.
std::vector<Na3DViewCameraPath*> cameraPathsForAnimationSettings(Na3DViewManager* manager) {
    // Collecting and applying the settings both use this list, which keeps the stored numbers
    // consistent. A missing manager or document gives an empty list, and so no path.
    std::vector<Na3DViewCameraPath*> paths;
    if (CTalvixDoc* doc = manager ? manager->document() : nullptr)
        for (Na3DViewFigureBase* f : doc->m_figures)
            if (auto* p = dynamic_cast<Na3DViewCameraPath*>(f)) paths.push_back(p);
    return paths;
}

// The key-frame window in tool pane 7 of the manager's main frame, bound to the manager, its
// settings in the settings file and in documents, and the notifications of joints and curves.
void hostKeyFrameWindow(Na3DViewManager& manager) {
    auto* frame = qobject_cast<CMainFrame*>(manager.window());
    // The window lives in a pane of the main frame; under any other window neither the listeners
    // nor the settings link are set up.
    if (!frame) return;
    auto* window = new NaFullAnimationDlg(nullptr);
    // The dialog flag is dropped so that the window can sit inside the pane instead of opening as
    // a top-level window.
    window->setWindowFlags(Qt::Widget);
    frame->toolPane(7)->setHostedDialog(window, true);
    frame->toolPane(7)->setWindowTitle(QStringLiteral("アニメーションの設定・実行"));
    window->setViewManager(&manager);
    window->setImageSize(320, 240);
    // Becomes null when the window is destroyed. The listeners and the settings link are not
    // removed then, so each of them tests it before use.
    QPointer<NaFullAnimationDlg> guard(window);
    manager.jointsChangedListeners.push_back(
        [guard](const std::vector<Na3DViewFigureGroup*>& groups) {
            if (guard) guard->onJointsChanged(groups);
        });
    manager.groupCurvesChangedListeners.push_back([guard](Na3DViewFigureGroup* group) {
        if (guard) guard->onGroupCurvesChanged(group);
    });
    if (CTalvixApp* app = CTalvixApp::instance()) {
        window->applySettings(app->settings());
        app->addSettingsOwner(window);
        // The raw pointer is needed here: Qt clears QPointers before it emits destroyed, so the
        // guard would already be null. It tells the application which owner to drop.
        QObject::connect(window, &QObject::destroyed, [app, window] {
            app->removeSettingsOwner(window);
        });
    }
    // The link is not tied to a manager: setting up another one replaces both functions, and
    // document settings then go to the newer window.
    NaNativeFormat::AnimationSettingsLink& link = NaNativeFormat::animationSettingsLink();
    link.collect = [guard](NaNativeSettings& s) {
        if (!guard) return;
        s.animationFrames = static_cast<uint32_t>(guard->getFrameCount());
        s.animationInterval = guard->getInterval();
        s.animationFrameMode = static_cast<uint32_t>(guard->getOutputKind());
        int w = 0, h = 0;
        guard->getImageSize(w, h);
        s.animationImageWidth = static_cast<uint32_t>(w);
        s.animationImageHeight = static_cast<uint32_t>(h);
        const std::vector<Na3DViewCameraPath*> paths =
            cameraPathsForAnimationSettings(guard->viewManager());
        const auto at = std::find(paths.begin(), paths.end(), guard->cameraPath());
        // Stored counting from 1, with 0 for none: the second path of the document gives 2. A
        // chosen path that is no longer in the document also gives 0, so `at` is never used past
        // the end.
        s.animationCameraPath =
            guard->cameraPath() && at != paths.end() ? static_cast<uint32_t>(at - paths.begin()) + 1
                                                     : 0;
    };
    link.apply = [guard](const NaNativeSettings& s) {
        if (!guard) return;
        const std::vector<Na3DViewCameraPath*> paths =
            cameraPathsForAnimationSettings(guard->viewManager());
        const uint32_t k = s.animationCameraPath;
        // A number beyond the document's paths selects none, so a document with fewer paths than
        // its settings claim does not index past the list. The figures must already be in the
        // document when this runs.
        guard->setCameraPath(k >= 1 && k <= paths.size() ? paths[k - 1] : nullptr);
        // Limited while still unsigned; a large stored value would otherwise turn into a negative
        // int in the cast.
        guard->setFrameCount(static_cast<int>(std::min<uint32_t>(s.animationFrames, 100000000)),
                             false);
        guard->setInterval(s.animationInterval);
        // Stored modes above 1 become 1, the ray-traced output.
        guard->setOutputKind(static_cast<int>(std::min<uint32_t>(s.animationFrameMode, 1)));
        guard->setImageSize(static_cast<int>(std::min<uint32_t>(s.animationImageWidth, 8000)),
                            static_cast<int>(std::min<uint32_t>(s.animationImageHeight, 8000)));
        // Comes after the path, frame count and sizes are set, so that the window updates from the
        // complete settings.
        guard->onAnimationTimeChanged();
        guard->placeFrameCameraWhenOpened();
    };
}

}  // namespace

void registerAnimation() {
    // A second call would add the commands and the manager setup again, and with them a second
    // key-frame window for a manager.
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
                // The figures passed in may be of other kinds. Without a camera path among them no
                // handler is made, and the tool start gets null.
                if (paths.empty()) return nullptr;
                auto* h = new NaWAnimationHandler(&m);
                h->start(paths);
                return h;
            });
        hostKeyFrameWindow(manager);
        // The hook is stored in the very manager it points to, so the plain pointer is valid as
        // long as the hook stays there.
        Na3DViewManager* m = &manager;
        manager.cameraPathHook = [m](const std::vector<Na3DViewFigureBase*>& paths,
                                     int& chosen) {
            NaSelectCameraPathDlg dlg(paths, m->window());
            // A negative index means that no path was picked and counts as cancelling. `chosen` is
            // written on success alone, as an index into the list passed in, counted from 0 unlike
            // the number stored in documents.
            if (dlg.exec() != QDialog::Accepted || dlg.selectedIndex < 0) return false;
            chosen = dlg.selectedIndex;
            return true;
        };
    });
}
