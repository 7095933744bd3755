#pragma once

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"

class Na3DViewFigureBase;

// Swap record of one member figure's record in its group (bone influences and move paths):
// made before an edit that rewrites the figure's per-control-point data (deleting or detaching
// mesh parts); undo and redo both exchange the saved record with the group's. The group is the
// figure's group when the record is made; a figure without a group gives an empty record.
class NaChangeFigureBoneInfCommand : public NaCommandBase {
public:
    explicit NaChangeFigureBoneInfCommand(Na3DViewFigureBase* figure);
    ~NaChangeFigureBoneInfCommand() override;

    Na3DViewFigureBase* m_figure;
    Na3DViewFigureGroup* m_group;
    Na3DViewFigureGroup::OneFigData* m_savedData;  // owned; null when the member had none

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
