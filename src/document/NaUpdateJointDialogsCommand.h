#pragma once

#include <vector>

#include "document/NaCommandComposite.h"

class Na3DViewFigureGroup;
class NaDocumentViewHooks;

// A composite of joint changes that, after its undo and redo, tells the views which joints
// changed (the move-joint tool drops its pending step, open joint dialogs and the animation pane
// refresh).
class NaUpdateJointDialogsCommand : public NaCommandComposite {
public:
    NaUpdateJointDialogsCommand(const std::vector<Na3DViewFigureGroup*>& joints,
                                NaDocumentViewHooks* hooks)
        : m_joints(joints), m_hooks(hooks) {}

    // Undoes the children last to first without the announcement (a tool dropping a preview).
    void undoChildren() { NaCommandComposite::doUndo(); }
    const std::vector<Na3DViewFigureGroup*>& joints() const { return m_joints; }

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    std::vector<Na3DViewFigureGroup*> m_joints;
    NaDocumentViewHooks* m_hooks;
};
