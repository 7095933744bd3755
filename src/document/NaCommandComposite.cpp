/*
 * Forwards undo and redo to owned child records, in opposite orders; a child already in the wanted
 * state is left alone by NaCommandBase's guard.
 */
#include "document/NaCommandComposite.h"

#include <cassert>

NaCommandComposite::~NaCommandComposite() {
    for (NaCommandBase* c : m_children) delete c;
}

void NaCommandComposite::add(NaCommandBase* child) {
    assert(child != nullptr);
    if (child) m_children.push_back(child);
}

bool NaCommandComposite::doUndo() {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) (*it)->undo();
    return true;
}

bool NaCommandComposite::doRedo() {
    for (NaCommandBase* c : m_children) c->redo();
    return true;
}
