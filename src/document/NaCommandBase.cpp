/*
 * Guards undo and redo with one flag, flipped before the subclass body runs, whatever that
 * returns.
 */
#include "document/NaCommandBase.h"

bool NaCommandBase::undo() {
    if (m_undone) return false;
    m_undone = true;
    return doUndo();
}

bool NaCommandBase::redo() {
    if (!m_undone) return false;
    m_undone = false;
    return doRedo();
}

void NaCommandBase::getName(std::wstring& name) const {
    name.clear();
}
