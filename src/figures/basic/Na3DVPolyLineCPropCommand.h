#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class Na3DViewMaterial;
class Na3DViewPolyLine;

// The undo record of everything of a polyline figure except its geometry: selection,
// draw-vertices flag, radius, part-selection bits, material and shown flag. The records that
// change the geometry travel beside it in the same composite.
class Na3DVPolyLineCPropCommand : public NaCommandBase {
public:
    explicit Na3DVPolyLineCPropCommand(Na3DViewPolyLine* figure);
    void getName(std::wstring& name) const override { name = L"ポリラインの属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    bool m_selected;
    bool m_drawVertices;
    float m_radius;
    std::vector<bool> m_bits;
    Na3DViewMaterial* m_material;
    bool m_shown;
    Na3DViewPolyLine* m_figure;
};
