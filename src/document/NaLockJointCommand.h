#pragma once

#include "document/NaCommandBase.h"

class Na3DViewFigureGroup;

// Swap record of a joint's inverse-kinematics lock ("IK時の関節ロック"), made before the lock
// changes.
class NaLockJointCommand : public NaCommandBase {
public:
    explicit NaLockJointCommand(Na3DViewFigureGroup* node);

    void getName(std::wstring& name) const override { name = L"IK時の関節ロック"; }

    Na3DViewFigureGroup* m_node;
    bool m_locked;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
