/*
 * Produces the picture of one animation frame, from the main view or from the render window, and
 * hands it to the output for writing. A failure on the way returns before anything is written.
 */
#include "animation/NaAnimationFrameSource.h"

#include <QWidget>

#include "fileio/animation/NaAnimationImages.h"
#include "fileio/animation/NaAnimationOutput.h"
#include "foundation/NaBmp.h"
#include "render/ui/NaRenderWnd.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

bool naCaptureMainView(Na3DViewManager* manager, NaBmp& picture) {
    Na3DView* view = manager ? manager->getMainView() : nullptr;
    // A view that exists but has no window or frame yet cannot be drawn.
    if (!view || !view->isCreated() || !view->frame) return false;
    return view->frame->renderToBitmap(&picture);
}

int naWriteAnimationFrame(Na3DViewManager* manager, NaAnimationOutput& output, int outputKind,
                          int n, int frameCount, std::wstring& message) {
    message.clear();
    const NaAnimationOutput::Settings& s = output.settings();
    NaBmp picture;
    if (outputKind == 0) {
        NaBmp capture;
        // The capture has the view's size; the fitting runs after a successful capture and brings
        // it to the output size.
        if (!naCaptureMainView(manager, capture) || !naFitFrame(picture, capture, s.width, s.height)) {
            message = NaAnimationOutput::captureFailedMessage();
            return NaAnimationOutput::kCaptureFailed;
        }
    } else if (outputKind == 1) {
        NaRenderWnd* render = NaRenderWnd::instance();
        if (!render) return NaAnimationOutput::kRenderingStopped;
        // Drawing of the views is stopped before the ray tracing starts.
        if (manager) manager->abortDrawing();
        QWidget* main = manager ? manager->window() : nullptr;
        // With the main window minimised, the render window is not brought up either.
        if (!main || !main->isMinimized()) render->show();
        const QString caption = QStringLiteral("%1/%2 ").arg(n).arg(frameCount);
        if (!render->renderFrame(picture, s.width, s.height, caption))
            return NaAnimationOutput::kRenderingStopped;
    } else {
        // An unknown kind counts as written, so the caller sees no error.
        return NaAnimationOutput::kWritten;
    }
    return output.writePicture(picture, n, message);
}
