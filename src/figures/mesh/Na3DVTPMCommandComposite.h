#pragma once

#include "document/NaCommandComposite.h"

class Na3DViewTPolyMesh;

// The undo composite of one mesh edit: after its children are undone (last to first) or redone
// (first to last), the mesh's corner normals follow the restored solid: recomputed while smooth
// drawing is on, discarded otherwise. Named only where it is filed by itself.
class Na3DVTPMCommandComposite : public NaCommandComposite {
public:
    explicit Na3DVTPMCommandComposite(Na3DViewTPolyMesh* mesh) : m_mesh(mesh) {}

    Na3DViewTPolyMesh* mesh() const { return m_mesh; }

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    void refreshNormals();

    Na3DViewTPolyMesh* m_mesh;
};
