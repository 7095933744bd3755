#include "render/ui/NaRenderWindowCommands.h"

#include "app/NaExtensions.h"
#include "render/ui/NaRenderWnd.h"

void registerRenderWindowCommands() {
    NaExtensions::addDocumentCommand(
        32868,
        [](NaExtensionContext& c) {
            NaRenderWnd* w = NaRenderWnd::instance();
            if (!w) return;
            w->setContext(&c.document, c.manager);
            if (w->isVisible()) {
                w->close();
            } else {
                w->show();
                w->raise();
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
}
