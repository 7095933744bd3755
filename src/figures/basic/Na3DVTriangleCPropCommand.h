#pragma once

#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewTriangle.h"

// The undo record of a triangle's property change: corners, mapping, material, group, shown
// flag and selection, exchanged with the figure's on undo and redo.
class Na3DVTriangleCPropCommand : public NaCommandBase {
public:
    explicit Na3DVTriangleCPropCommand(Na3DViewTriangle* figure);
    void getName(std::wstring& name) const override { name = L"三角形の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    bool m_savedSelection;
    Na3DViewTriangle m_holder;
    Na3DViewTriangle* m_figure;
};
