#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class Na3DViewMaterial;
class Na3DViewTPolyMesh;

// Swap record of a mesh's display properties: selection, part bits, smooth drawing, smoothing
// angle, material, shown flag and drawing method. The corner normals are left to the enclosing
// Na3DVTPMCommandComposite.
class Na3DVTPolyMeshCPropCommand : public NaCommandBase {
public:
    explicit Na3DVTPolyMeshCPropCommand(Na3DViewTPolyMesh* mesh);

    void getName(std::wstring& name) const override { name = L"三角形メッシュの属性の変更"; }

    bool m_selected;
    bool m_smoothDrawing;
    std::vector<bool> m_partSelection;
    double m_smoothingAngle;
    Na3DViewMaterial* m_material;
    bool m_shown;
    Na3DViewTPolyMesh* m_mesh;
    int m_drawingMethod;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
