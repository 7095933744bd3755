#pragma once

#include "document/NaCommandBase.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"

// Swap record of a mesh's seven texture channels, kept as deep copies. A channel whose list holds
// no record at all is saved as empty.
class NaTPMChangeTextureCommand : public NaCommandBase {
public:
    explicit NaTPMChangeTextureCommand(Na3DViewTPolyMesh* mesh);
    ~NaTPMChangeTextureCommand() override;

    Na3DViewTPolyMesh::TexList* m_channels[Na3DViewTPolyMesh::kChannels];
    Na3DViewTPolyMesh* m_mesh;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    void snapshot(Na3DViewTPolyMesh::TexList* out[Na3DViewTPolyMesh::kChannels]) const;
};

// Deletes the records of a channel list and the list.
void deleteTexList(Na3DViewTPolyMesh::TexList* list);
