/*
 * Connects the selection of target figures with the dialog's values and passes both to the copy
 * operation. The dialog is held by a QPointer, so each use has to allow for it being gone already.
 */
#include "tools/copy/NaCopyToVertexHandler.h"

#include "document/Na3DViewFigureBase.h"
#include "tools/copy/NaCopyDialogSupport.h"
#include "tools/copy/NaCopyOperations.h"
#include "tools/copy/NaCopyToVertexDlg.h"
#include "viewmanager/Na3DViewManager.h"

NaCopyToVertexHandler::NaCopyToVertexHandler(Na3DViewManager* manager,
                                             const std::vector<int>& sources)
    : NaCopyTargetHandler(manager, sources) {
    m_dialog = new NaCopyToVertexDlg(manager, this);
    // Comes after the dialog is made, because okButton() gives null until then.
    started();
}

NaCopyToVertexHandler::~NaCopyToVertexHandler() {
    naEndCopyDialog(m_dialog.data());
}

void NaCopyToVertexHandler::getPrompt(std::wstring& text) {
    text = L"左：複製先の頂点を持つ図形を指定します。＋Shift：以前の選択が解除されません。　右："
           L"選択を解除します。";
}

bool NaCopyToVertexHandler::acceptsKind(int) const {
    return true;
}

QPushButton* NaCopyToVertexHandler::okButton() const {
    return m_dialog ? m_dialog->okButton() : nullptr;
}

// Gives false without a document or a dialog. The views are redrawn only when copies were made.
bool NaCopyToVertexHandler::copyToVertices() {
    CTalvixDoc* doc = m_manager->document();
    if (!doc || !m_dialog) return false;
    const NaCopyToVertexDlg* d = m_dialog;
    const bool made = NaCopyOperations::copyToVertices(
        *doc, sources(), d->base, Na3DPoint(d->direction[0], d->direction[1], d->direction[2]));
    if (made) m_manager->redrawViews(0);
    return made;
}
