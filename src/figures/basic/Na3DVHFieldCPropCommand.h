#pragma once

#include <cstdint>

#include "document/NaCommandBase.h"
#include "foundation/Na3DPoint.h"

class Na3DViewHField;
class Na3DViewMaterial;

// The undo record of a height field's property change: selection, shading, material, shown
// flag, position, angles, cell size, outline-only flag and, when asked, the whole grid of
// heights; undo and redo exchange them with the figure's (the grids change hands, not copies).
class Na3DVHFieldCPropCommand : public NaCommandBase {
public:
    Na3DVHFieldCPropCommand(Na3DViewHField* figure, bool withHeights);
    ~Na3DVHFieldCPropCommand() override;
    void getName(std::wstring& name) const override { name = L"高さマップの属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    bool m_selected;
    bool m_smooth;
    Na3DViewMaterial* m_material;
    bool m_shown;
    Na3DViewHField* m_figure;
    Na3DPoint m_position;
    double m_angles[3];
    float m_cellWidth, m_cellDepth;
    uint32_t m_columns = 0, m_rows = 0;
    int m_boundingBoxOnly;
    float** m_heights = nullptr;
};
