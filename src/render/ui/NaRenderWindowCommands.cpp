#include "render/ui/NaRenderWindowCommands.h"

#include "app/NaExtensions.h"
#include "render/NaPluginRenderHost.h"
#include "render/ui/NaRenderWnd.h"
#include "render/ui/NaSetupBkImageDlg.h"
#include "render/ui/NaSetupSkySphereDlg.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

void registerRenderWindowCommands() {
    // Renders call the functional plug-ins' per-hit entries through this host.
    NaPluginRenderHost::installOnce();
    // The render window exists from start-up, hidden, so that the settings file can place it.
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) { NaRenderWnd::createFor(manager); });
    NaExtensions::addDocumentCommand(
        32868,
        [](NaExtensionContext& c) {
            NaRenderWnd* w = NaRenderWnd::instance();
            if (!w) return;
            w->setContext(&c.document, c.manager);
            // Hidden when the user sees it in front; brought forward when it is hidden, minimised
            // or behind another window.
            if (NaToolWindow::inFront(w)) {
                w->close();
            } else {
                if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                w->show();
                w->raise();
                w->activateWindow();
            }
        },
        [](const NaExtensionContext&, NaCommandState& state) {
            NaRenderWnd* w = NaRenderWnd::instance();
            state.enabled = w != nullptr;
            state.checkable = true;
            state.checked = w && w->isVisible();
            return true;
        });
    NaExtensions::addDocumentCommand(
        33155,
        [](NaExtensionContext& c) {
            NaRenderWnd* w = NaRenderWnd::instance();
            if (!w) return;
            w->setContext(&c.document, c.manager);
            w->show();
            w->raise();
            w->startRender();
        },
        [](const NaExtensionContext&, NaCommandState& state) {
            NaRenderWnd* w = NaRenderWnd::instance();
            state.enabled = w && !w->driver().isBusy();
            return true;
        });
    // 設定 > 背景: the background image and the sky-sphere image of the document.
    NaExtensions::addDocumentCommand(33232, [](NaExtensionContext& c) {
        NaSetupBkImageDlg dlg(c.document, c.manager ? c.manager->window() : nullptr);
        if (dlg.exec() == QDialog::Accepted) naApplyBackgroundImage(c.document, dlg);
    });
    NaExtensions::addDocumentCommand(33231, [](NaExtensionContext& c) {
        NaSetupSkySphereDlg dlg(c.document, c.manager ? c.manager->window() : nullptr);
        if (dlg.exec() == QDialog::Accepted) naApplySkyImage(c.document, dlg);
    });
}
