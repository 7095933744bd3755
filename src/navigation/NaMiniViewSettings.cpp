/*
 * Carries the display state of the camera panes between the application's settings and the live
 * mini views. The object registers as a settings owner on construction and leaves on destruction;
 * in between, applySettings writes stored states into the panes and collectSettings rebuilds the
 * stored list from them. Both directions must form the pane identifier in the same way, or saved
 * states would no longer find their panes.
 */
#include "navigation/NaMiniViewSettings.h"

#include "app/CTalvixApp.h"
#include "app/NaAppSettings.h"
#include "navigation/mini/NaCameraFrame.h"
#include "navigation/mini/NaCameraView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

// The manager is also the QObject parent and so deletes this object with itself.
NaMiniViewSettings::NaMiniViewSettings(Na3DViewManager* manager)
    : QObject(manager), m_manager(manager) {
    if (CTalvixApp* app = CTalvixApp::instance()) {
        app->addSettingsOwner(this);
        m_registered = true;
    }
}

NaMiniViewSettings::~NaMiniViewSettings() {
    // Only a registration that took place is withdrawn; the application is looked up anew because
    // it may already be gone.
    if (!m_registered) return;
    if (CTalvixApp* app = CTalvixApp::instance()) app->removeSettingsOwner(this);
}

void NaMiniViewSettings::applySettings(const NaAppSettings& settings) {
    if (!m_manager) return;
    // Panes without a stored state keep their present look, and a state without a matching pane is
    // ignored; no pane is created for it.
    for (const NaCameraWindowState& state : settings.cameraWindows) {
        for (int i = 0; i < m_manager->getMiniViewCount(); ++i) {
            // Mini views of another kind give null here and are skipped.
            auto* frame = dynamic_cast<NaCameraFrame*>(m_manager->getMiniView(i));
            if (!frame || NaMiniView::kCameraPaneIdBase + frame->paneNumber() != state.paneId)
                continue;
            NaCameraView* view = frame->view();
            view->setAngles(state.eyeDirection[0], state.eyeDirection[1], state.eyeDirection[2]);
            view->frame()->setWireframe(state.wireFrame);
            view->frame()->m_showSelection = state.drawSelection;
            // Only the perspective switch is stored, so the angle is taken from the view itself.
            view->frame()->setPerspective(state.perspective, view->perspectiveAngle());
            frame->updateButtons();
            view->update();
        }
    }
}

void NaMiniViewSettings::collectSettings(NaAppSettings& settings) const {
    if (!m_manager) return;
    // Old entries go first, so panes that no longer exist drop out. With the manager gone, the
    // check above leaves the former entries untouched.
    settings.cameraWindows.clear();
    for (int i = 0; i < m_manager->getMiniViewCount(); ++i) {
        auto* frame = dynamic_cast<NaCameraFrame*>(m_manager->getMiniView(i));
        if (!frame) continue;
        NaCameraWindowState state;
        state.paneId = NaMiniView::kCameraPaneIdBase + frame->paneNumber();
        frame->view()->getAngles(state.eyeDirection[0], state.eyeDirection[1],
                                 state.eyeDirection[2]);
        state.wireFrame = frame->view()->frame()->m_wireframe;
        state.drawSelection = frame->view()->frame()->m_showSelection;
        state.perspective = frame->view()->frame()->isPerspective();
        settings.cameraWindows.push_back(state);
    }
}
