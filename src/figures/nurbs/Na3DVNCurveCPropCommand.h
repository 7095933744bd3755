#pragma once

#include <vector>

#include "document/NaCommandBase.h"
#include "nurbs/Na3DNurbsCurve.h"

class Na3DViewMaterial;
class Na3DViewNurbsCurve;

// The undo record of a change to a curve figure's geometry or attributes, made before the change:
// a copy of the curve, the material, the selected flag, the rendering radius, the break-point
// selection, the divisions and the two draw flags. Undo and redo both exchange the record with
// the figure (the centre is not part of it).
class Na3DVNCurveCPropCommand : public NaCommandBase {
public:
    explicit Na3DVNCurveCPropCommand(Na3DViewNurbsCurve* figure);

    void getName(std::wstring& name) const override { name = L"曲線の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    bool m_selected;
    std::vector<bool> m_breakSelection;
    bool m_drawCurve;
    bool m_drawControlPolygon;
    float m_renderRadius;
    int m_divisions;
    Na3DNurbsCurve m_curve;
    Na3DViewMaterial* m_material;
    Na3DViewNurbsCurve* m_figure;
};
