#pragma once

#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewPoint.h"

// The undo record of a point's property change: made before the change, it holds a copy of the
// position, radius, material, group and shown flag and the selection; undo and redo exchange
// them with the figure's.
class Na3DVPointCPropCommand : public NaCommandBase {
public:
    explicit Na3DVPointCPropCommand(Na3DViewPoint* figure);
    void getName(std::wstring& name) const override { name = L"点の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    bool m_savedSelection;
    Na3DViewPoint m_holder;
    Na3DViewPoint* m_figure;
};
