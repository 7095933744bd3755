/*
 * The record holds one lock value and trades it with the node's, so undo and redo share one step.
 */
#include "document/NaLockJointCommand.h"

#include "document/Na3DViewFigureGroup.h"

NaLockJointCommand::NaLockJointCommand(Na3DViewFigureGroup* node)
    : m_node(node), m_locked(node->m_ikLocked) {}

bool NaLockJointCommand::doUndo() {
    const bool present = m_node->m_ikLocked;
    m_node->setIKLock(m_locked);
    m_locked = present;
    return true;
}
