#include "document/NaChangeAnimationTimeCommand.h"

#include <utility>

#include "document/CTalvixDoc.h"
#include "document/NaDocumentViewHooks.h"

NaChangeAnimationTimeCommand::NaChangeAnimationTimeCommand(CTalvixDoc* document)
    : NaCommandComposite(L"アニメーション位置の変更"),
      m_document(document),
      m_otherTime(document->m_animationTime) {}

void NaChangeAnimationTimeCommand::swapTime() {
    std::swap(m_document->m_animationTime, m_otherTime);
}

void NaChangeAnimationTimeCommand::swapTimeAndUndo() {
    // A tentative change taken back once; the command is deleted next, in the done state.
    if (m_takenBack) return;
    m_takenBack = true;
    swapTime();
    NaCommandComposite::doUndo();
}

void NaChangeAnimationTimeCommand::refresh() {
    // The key-frame window follows the time at the views' next paint (with the groups); the
    // tools and panes that show joints hear of the poses now.
    m_document->m_groupsChanged = true;
    if (NaDocumentViewHooks* hooks = m_document->getViewHooks())
        hooks->onJointsChanged(m_document->m_groups);
}

bool NaChangeAnimationTimeCommand::doUndo() {
    swapTime();
    NaCommandComposite::doUndo();
    refresh();
    return true;
}

bool NaChangeAnimationTimeCommand::doRedo() {
    NaCommandComposite::doRedo();
    swapTime();
    refresh();
    return true;
}
