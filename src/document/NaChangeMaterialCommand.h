#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class Na3DViewFigureBase;
class Na3DViewMaterial;

// Swap record of figures' materials, filled during the change with each previous material.
class NaChangeMaterialCommand : public NaCommandBase {
public:
    NaChangeMaterialCommand() = default;

    void getName(std::wstring& name) const override { name = L"図形の材質の変更"; }
    // Records the figure with its material before the change; the caller then sets the new one.
    void addFigure(Na3DViewFigureBase* figure, Na3DViewMaterial* material);

    std::vector<Na3DViewMaterial*> m_materials;
    std::vector<Na3DViewFigureBase*> m_figures;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
