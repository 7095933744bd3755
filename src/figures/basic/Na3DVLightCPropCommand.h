#pragma once

#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewLight.h"

// The undo record of a light's property change: every light value, the target and the
// selection, exchanged with the figure's on undo and redo.
class Na3DVLightCPropCommand : public NaCommandBase {
public:
    explicit Na3DVLightCPropCommand(Na3DViewLight* light);
    void getName(std::wstring& name) const override { name = L"光源の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    bool m_savedSelection;
    Na3DViewLight m_saved;
    Na3DViewLight* m_figure;
};
