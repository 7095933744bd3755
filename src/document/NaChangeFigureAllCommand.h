#pragma once

#include "document/NaCommandBase.h"
#include "document/Na3DViewFigureGroup.h"

class Na3DViewFigureBase;

// Swap record of a whole figure (geometry, attributes, part selection, texture channels) and
// its group data. Made before the change.
class NaChangeFigureAllCommand : public NaCommandBase {
public:
    explicit NaChangeFigureAllCommand(Na3DViewFigureBase* figure);
    ~NaChangeFigureAllCommand() override;

    Na3DViewFigureBase* m_figure;
    Na3DViewFigureBase* m_savedFigure;
    Na3DViewFigureGroup::OneFigData* m_savedGroupData;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
