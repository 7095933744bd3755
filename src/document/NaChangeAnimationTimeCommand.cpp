#include "document/NaChangeAnimationTimeCommand.h"

#include <utility>

#include "document/CTalvixDoc.h"

NaChangeAnimationTimeCommand::NaChangeAnimationTimeCommand(CTalvixDoc* document)
    : NaCommandComposite(L"アニメーション位置の変更"),
      m_document(document),
      m_otherTime(document->m_animationTime) {}

void NaChangeAnimationTimeCommand::swapTime() {
    std::swap(m_document->m_animationTime, m_otherTime);
}

void NaChangeAnimationTimeCommand::swapTimeAndUndo() {
    if (m_undone) return;
    swapTime();
    NaCommandComposite::doUndo();
    m_undone = true;
}

bool NaChangeAnimationTimeCommand::doUndo() {
    swapTime();
    NaCommandComposite::doUndo();
    m_document->m_groupsChanged = true;
    return true;
}

bool NaChangeAnimationTimeCommand::doRedo() {
    swapTime();
    NaCommandComposite::doRedo();
    m_document->m_groupsChanged = true;
    return true;
}
