#pragma once

#include "document/NaCommandBase.h"

class Na3DViewBlockRef;
class Na3DViewFigureBlock;

// The undo record of a part reference's property change: selection, part, display mode and the
// nine placement values; undo and redo exchange them with the figure's.
class Na3DViewBlockRefCPropCommand : public NaCommandBase {
public:
    explicit Na3DViewBlockRefCPropCommand(Na3DViewBlockRef* figure);
    void getName(std::wstring& name) const override { name = L"パーツ図形の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    Na3DViewBlockRef* m_figure;
    bool m_selected;
    Na3DViewFigureBlock* m_part;
    int m_displayMode;
    double m_params[9];
};
