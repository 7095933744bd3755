#pragma once

#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewSegment.h"

// The undo record of a segment's property change: ends, radius, material, group, shown flag and
// selection, exchanged with the figure's on undo and redo.
class Na3DVSegmentCPropCommand : public NaCommandBase {
public:
    explicit Na3DVSegmentCPropCommand(Na3DViewSegment* figure);
    void getName(std::wstring& name) const override { name = L"線分の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    bool m_savedSelection;
    Na3DViewSegment m_holder;
    Na3DViewSegment* m_figure;
};
