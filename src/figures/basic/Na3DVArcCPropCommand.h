#pragma once

#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewArc.h"

// The undo record of an arc's property change: the arc, render radius, material, group, shown
// flag and selection, exchanged with the figure's on undo and redo.
class Na3DVArcCPropCommand : public NaCommandBase {
public:
    explicit Na3DVArcCPropCommand(Na3DViewArc* figure);
    void getName(std::wstring& name) const override { name = L"円弧図形の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    bool m_savedSelection;
    Na3DViewArc m_holder;
    Na3DViewArc* m_figure;
};
