/*
 * Answers each query from the application's current state, keeping nothing between calls.
 */
#include "figures/nurbs/NaNurbsFigureEnvironment.h"

#include "app/CTalvixApp.h"
#include "viewmanager/Na3DViewManager.h"

namespace NaNurbsFigureEnvironment {

bool deferShadedUpdates() {
    const CTalvixApp* app = CTalvixApp::instance();
    return app ? app->settings().app.updateAfterMoving : true;
}

int displayedTextureChannel() {
    const CTalvixApp* app = CTalvixApp::instance();
    const Na3DViewManager* manager = app ? app->GetViewManager() : nullptr;
    const int channel = manager ? manager->getTextureKind() : 0;
    // A channel outside 0..6, such as 9 or -1, reads as 0, so the result stays within the known
    // channels.
    return channel >= 0 && channel <= 6 ? channel : 0;
}

}  // namespace NaNurbsFigureEnvironment
