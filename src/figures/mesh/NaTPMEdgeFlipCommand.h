#pragma once

#include "document/NaCommandBase.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"

class CTalvixDoc;

// Replaces the side shared by two triangles of a mesh by the other diagonal of their
// quadrilateral, keeping texture coordinates where they run on continuously across the side.
// The record holds the other configuration (before the flip after it, the flipped one after an
// undo); undo and redo swap the two. The corner normals are left to the enclosing
// Na3DVTPMCommandComposite.
class NaTPMEdgeFlipCommand : public NaCommandBase {
public:
    NaTPMEdgeFlipCommand(Na3DViewTPolyMesh* mesh, CTalvixDoc* document);
    ~NaTPMEdgeFlipCommand() override;

    // False, nothing changed, for a second flip, a side out of range or open, a flip that would
    // give a duplicate side, or (when continuity is required) discontinuous coordinates.
    bool flip(int side, bool requireContinuousTextures);

    int m_side = -1;
    int m_start = -1, m_end = -1;
    int m_firstSides[3] = {-1, -1, -1};
    int m_secondSides[3] = {-1, -1, -1};
    int m_startTriangle = -1, m_endTriangle = -1;
    NaTriangleTexCoords* m_firstCoords[Na3DViewTPolyMesh::kChannels] = {};
    NaTriangleTexCoords* m_secondCoords[Na3DViewTPolyMesh::kChannels] = {};
    bool m_done = false;
    bool m_texturesDropped = false;
    Na3DViewTPolyMesh* m_mesh;
    CTalvixDoc* m_document;

protected:
    bool doUndo() override;
    bool doRedo() override { return m_done ? doUndo() : false; }
};
