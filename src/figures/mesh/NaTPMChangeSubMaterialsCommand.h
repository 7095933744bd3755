#pragma once

#include "document/NaCommandBase.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"

// Swap record of a mesh's sub-material list (a copy of the pointers, or none).
class NaTPMChangeSubMaterialsCommand : public NaCommandBase {
public:
    explicit NaTPMChangeSubMaterialsCommand(Na3DViewTPolyMesh* mesh);
    ~NaTPMChangeSubMaterialsCommand() override { delete m_list; }

    Na3DViewTPolyMesh::MaterialList* m_list;
    Na3DViewTPolyMesh* m_mesh;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
