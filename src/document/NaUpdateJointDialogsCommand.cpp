/*
 * Runs the children's undo or redo first and only then announces the joints; without hooks nothing
 * is announced.
 */
#include "document/NaUpdateJointDialogsCommand.h"

#include "document/NaDocumentViewHooks.h"

bool NaUpdateJointDialogsCommand::doUndo() {
    NaCommandComposite::doUndo();
    if (m_hooks) m_hooks->onJointsChanged(m_joints);
    return true;
}

bool NaUpdateJointDialogsCommand::doRedo() {
    NaCommandComposite::doRedo();
    if (m_hooks) m_hooks->onJointsChanged(m_joints);
    return true;
}
