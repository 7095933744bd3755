#pragma once

#include <vector>

#include "document/NaCommandBase.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

class Na3DViewMaterial;
class Na3DViewNurbsSurface;

// The undo record of a change to a surface figure made as a whole (property dialog, creases,
// deletion of break lines, commands that rebuild a surface in place), made before the change:
// a copy of the surface and of its trims, the material, the selected flag, the break-line
// selection, the three display flags and the divisions. Undo and redo both exchange the record
// with the figure, which then recomputes its corners and display data. Texture channels are not
// part of it. The record owns exactly one surface copy and one set of trim copies.
class Na3DVNSurfaceCPropCommand : public NaCommandBase {
public:
    explicit Na3DVNSurfaceCPropCommand(Na3DViewNurbsSurface* figure);
    ~Na3DVNSurfaceCPropCommand() override;

    void getName(std::wstring& name) const override { name = L"曲面の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    void deleteTrims();

    bool m_selected;
    std::vector<bool> m_breakSelection;
    bool m_wireframe;
    bool m_surfaceDisplay;
    bool m_controlPolygon;
    int m_divisions;
    Na3DNurbsSurface m_surface;
    Na3DViewMaterial* m_material;
    Na3DViewNurbsSurface* m_figure;
    std::vector<Na3DNurbsCurve*> m_trims3D;
    std::vector<Na2DNurbsCurve*> m_trims2D;
};
