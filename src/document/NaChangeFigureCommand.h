#pragma once

#include "document/NaCommandBase.h"
#include "document/Na3DViewFigureGroup.h"

class Na3DFigure;
class Na3DViewFigureBase;

// Swap record of a figure's geometry (and its group data). Made before the geometry changes;
// each undo or redo exchanges the saved copy with the figure's present geometry.
class NaChangeFigureCommand : public NaCommandBase {
public:
    explicit NaChangeFigureCommand(Na3DViewFigureBase* figure);
    ~NaChangeFigureCommand() override;

    Na3DViewFigureBase* m_figure;
    Na3DFigure* m_savedGeometry;
    Na3DViewFigureGroup::OneFigData* m_savedGroupData;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
