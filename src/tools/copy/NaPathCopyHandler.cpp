/*
 * Lets the user pick segments and polylines as paths and, when the dialog's OK asks for it, copies
 * the source figures along them with the dialog's values.
 */
#include "tools/copy/NaPathCopyHandler.h"

#include "document/Na3DViewFigureBase.h"
#include "tools/copy/NaCopyDialogSupport.h"
#include "tools/copy/NaCopyOperations.h"
#include "tools/copy/NaPathCopyDlg.h"
#include "viewmanager/Na3DViewManager.h"

NaPathCopyHandler::NaPathCopyHandler(Na3DViewManager* manager, const std::vector<int>& sources)
    : NaCopyTargetHandler(manager, sources) {
    m_dialog = new NaPathCopyDlg(manager, this);
    started();
}

NaPathCopyHandler::~NaPathCopyHandler() {
    naEndCopyDialog(m_dialog.data());
}

void NaPathCopyHandler::getPrompt(std::wstring& text) {
    text = L"左：複製の経路を指定します。＋Shift：以前の選択が解除されません。　右：選択を解除し"
           L"ます。";
}

bool NaPathCopyHandler::acceptsKind(int type) const {
    return type == kFigSegment || type == kFigPolyline;
}

QPushButton* NaPathCopyHandler::okButton() const {
    return m_dialog ? m_dialog->okButton() : nullptr;
}

// Uses the values the dialog last took over, so its takeFields must run first; the views are
// redrawn only when copies were made.
bool NaPathCopyHandler::copyAlongPaths() {
    CTalvixDoc* doc = m_manager->document();
    if (!doc || !m_dialog) return false;
    const bool made = NaCopyOperations::copyAlongPaths(*doc, sources(), m_dialog->values);
    if (made) m_manager->redrawViews(0);
    return made;
}
