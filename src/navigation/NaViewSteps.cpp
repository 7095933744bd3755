/*
 * Changes what the 3D views show by going through the view manager. The functions keep no state of
 * their own; camera edits are confined to a scope that ends before angles are set or views
 * redrawn, so later steps work on the finished camera.
 */
#include "navigation/NaViewSteps.h"

#include <algorithm>

#include "app/CMainFrame.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "navigation/NaCameraEdit.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace NaViewSteps {

void setAnglesAndRedraw(Na3DViewManager& manager, Na3DView* view, double a0, double a1, double a2) {
    // Whether the main view repaints is settled before the angles are set, so that `view` is not
    // drawn twice.
    Na3DView* main = manager.getMainView();
    // Only the free view takes angles, and taking them repaints it.
    const bool mainRepaints = main && main->viewKind == 6;
    manager.setViewAngles(a0, a1, a2);
    if (view && !(view == main && mainRepaints)) view->redraw();
}

double shorterSide(const Na3DViewManager& manager) {
    return std::min(manager.width(), manager.height());
}

void applyEyePosition(Na3DViewManager& manager, const Na3DViewEyePosition& eye) {
    Na3DView* main = manager.getMainView();
    if (!main) return;
    // The saved box alternates maximum and minimum per axis: indices 0, 2, 4 are maxima and 1, 3,
    // 5 minima.
    const double max[3] = {eye.viewBox[0], eye.viewBox[2], eye.viewBox[4]};
    const double min[3] = {eye.viewBox[1], eye.viewBox[3], eye.viewBox[5]};
    manager.setViewBox(max, min);
    manager.setOtherViewsFraming(eye.viewFramings);
    double a0, a1, a2;
    eye.getAngles(a0, a1, a2);
    if (CTalvixDoc* doc = manager.document()) {
        const int count = static_cast<int>(doc->m_userCoordSystems.size());
        // With 3 systems, a saved index of 5 or -1 falls back to 0.
        const int index =
            eye.coordSystemIndex >= 0 && eye.coordSystemIndex < count ? eye.coordSystemIndex : 0;
        doc->SetCurrentUserCoordSystem(index, true);
    }
    {
        NaCameraEdit edit(main->frame);
        eye.applyToCamera(edit.camera());
    }
    manager.setViewAngles(a0, a1, a2);
    manager.redrawViews(0);
}

void setCommandDisabled(Na3DViewManager& manager, unsigned id, bool disabled) {
    if (auto* frame = qobject_cast<CMainFrame*>(manager.window())) {
        frame->enableCommand(id, !disabled);
        frame->updateCommandUI();
    }
}

void show3DCursor(Na3DViewManager& manager) {
    // Returning early spares a redraw when nothing would change.
    if (manager.is3DCursorShown()) return;
    manager.setDraw3DCursor(true);
    manager.redrawViews(0);
}

}  // namespace NaViewSteps
