/*
 * Hands each picked point and its normal to a dialog that places the text there, and tells that
 * dialog to catch up after Undo or Redo. The handler keeps no text state of its own; its
 * destructor runs finish() to detach and retire the dialog.
 */
#include "tools/add/NaAddTextInteractiveHandler.h"

#include "document/CTalvixDoc.h"
#include "tools/add/ui/NaAddTextInteractiveDlg.h"
#include "viewmanager/Na3DViewManager.h"

NaAddTextInteractiveHandler::NaAddTextInteractiveHandler(Na3DViewManager& manager)
    : NaAddToolHandler(manager),
      m_dialog(new NaAddTextInteractiveDlg(*manager.document(), &manager)) {
    m_dialog->onEnd = [this] { m_manager.endTool(); };
}

NaAddTextInteractiveHandler::~NaAddTextInteractiveHandler() {
    finish();
}

void NaAddTextInteractiveHandler::finish() {
    // The dialog lives on until its deferred deletion, when the captured this is already gone.
    m_dialog->onEnd = nullptr;
    m_dialog->storeRemembered();
    m_dialog->releaseHistory();
    retireDialog(m_dialog);
}

void NaAddTextInteractiveHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    if (pickPoint(point, view, p, &normal)) m_dialog->placeText(p, normal, view);
}

void NaAddTextInteractiveHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaAddTextInteractiveHandler::afterUndo() {
    m_dialog->syncWithHistory();
}

void NaAddTextInteractiveHandler::afterRedo() {
    m_dialog->syncWithHistory();
}
