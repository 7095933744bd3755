/*
 * Ties the player dialog's lifetime to the tool: start() creates and shows it, its OK and Cancel
 * stop the run and end the tool, and the destructor disposes of it.
 */
#include "animation/NaWAnimationHandler.h"

#include "figures/camera/Na3DViewCameraPath.h"
#include "navigation/NaNavCursors.h"
#include "viewmanager/Na3DViewManager.h"

NaWAnimationHandler::NaWAnimationHandler(Na3DViewManager* manager) : m_manager(manager) {}

NaWAnimationHandler::~NaWAnimationHandler() {
    if (!m_dialog) return;
    m_dialog->stopRun();
    // The dialog lives on until the event loop deletes it, so its callbacks go now and cannot end
    // the tool again.
    m_dialog->onOk = m_dialog->onCancel = nullptr;
    // The dialog may be inside its own button's handler when the tool ends.
    m_dialog->hide();
    m_dialog->deleteLater();
}

void NaWAnimationHandler::start(const std::vector<Na3DViewCameraPath*>& paths) {
    m_dialog = new NaWAnimationDlg(m_manager, paths);
    Na3DViewManager* manager = m_manager;
    NaWAnimationDlg* dialog = m_dialog;
    m_dialog->onOk = m_dialog->onCancel = [manager, dialog] {
        dialog->stopRun();
        manager->endTool();
    };
    m_dialog->placeAndShow();
}

QCursor NaWAnimationHandler::getCursor() {
    return naNavigationCursor(460);
}
