#pragma once

#include "document/NaCommandBase.h"

class Na2DNurbsCurve;
class Na3DViewFigureGroup;

// Swap record of a joint's animation curves and their display ranges. Made before the change;
// undo and redo exchange the saved curves and ranges with the joint's (whose ranges then widen
// to cover the curves) and let the key-frame window refresh the joint.
class NaChangeGroupAnimationDataCommand : public NaCommandBase {
public:
    explicit NaChangeGroupAnimationDataCommand(Na3DViewFigureGroup* group);
    ~NaChangeGroupAnimationDataCommand() override;

    Na3DViewFigureGroup* m_group;
    Na2DNurbsCurve* m_curve1 = nullptr;  // owned copies, null where none
    Na2DNurbsCurve* m_curve2 = nullptr;
    float m_top1 = 0, m_bottom1 = 0, m_top2 = 0, m_bottom2 = 0;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
