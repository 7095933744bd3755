// The mesh's own snapshot records and its normal-refreshing composite.
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPolyMeshCPropCommand.h"
#include "figures/mesh/NaTPMChangeSubMaterialsCommand.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"

// ---- Na3DVTPMCommandComposite ---------------------------------------------------------------

void Na3DVTPMCommandComposite::refreshNormals() {
    if (!m_mesh) return;
    // Stored normals are kept up for smooth drawing only; otherwise they are dropped.
    if (m_mesh->isSmoothDrawing())
        m_mesh->updateNormals();
    else
        m_mesh->clearNormals();
}

bool Na3DVTPMCommandComposite::doUndo() {
    // The parts are undone first, so that the normals are computed from the geometry and drawing
    // settings they restore.
    const bool result = NaCommandComposite::doUndo();
    refreshNormals();
    return result;
}

bool Na3DVTPMCommandComposite::doRedo() {
    const bool result = NaCommandComposite::doRedo();
    refreshNormals();
    return result;
}

// ---- Na3DVTPolyMeshCPropCommand ---------------------------------------------------------------

Na3DVTPolyMeshCPropCommand::Na3DVTPolyMeshCPropCommand(Na3DViewTPolyMesh* mesh)
    : m_selected(mesh->isSelected()),
      m_smoothDrawing(mesh->m_smoothDrawing),
      m_partSelection(mesh->m_partSelection),
      m_smoothingAngle(mesh->m_smoothingAngle),
      m_material(mesh->getMaterial()),
      m_shown(mesh->m_shown),
      m_mesh(mesh),
      m_drawingMethod(mesh->m_drawingMethod) {}

// Exchanges the figure's state with the record instead of just restoring it, so calling it again
// brings the other state back.
bool Na3DVTPolyMeshCPropCommand::doUndo() {
    Na3DViewTPolyMesh* f = m_mesh;
    const bool selected = f->isSelected();
    f->setSelected(m_selected);
    m_selected = selected;
    // The selections go through the figure's setters, so the present values are copied out before
    // they are overwritten.
    std::vector<bool> bits = f->m_partSelection;
    f->setPartSelection(m_partSelection);
    m_partSelection.swap(bits);
    std::swap(f->m_smoothDrawing, m_smoothDrawing);
    std::swap(f->m_smoothingAngle, m_smoothingAngle);
    std::swap(f->m_material, m_material);
    std::swap(f->m_shown, m_shown);
    std::swap(f->m_drawingMethod, m_drawingMethod);
    return true;
}

// ---- NaTPMChangeTextureCommand ----------------------------------------------------------------

void deleteTexList(Na3DViewTPolyMesh::TexList* list) {
    // An empty channel is a null list, and a list may hold null entries for triangles without
    // coordinates; both are accepted.
    if (!list) return;
    for (NaTriangleTexCoords* r : *list) delete r;
    delete list;
}

// Saves the channels as they are now, so the command has to be constructed before the textures are
// changed.
NaTPMChangeTextureCommand::NaTPMChangeTextureCommand(Na3DViewTPolyMesh* mesh) : m_mesh(mesh) {
    snapshot(m_channels);
}

NaTPMChangeTextureCommand::~NaTPMChangeTextureCommand() {
    for (auto* list : m_channels) deleteTexList(list);
}

// Writes every entry of out, either null or a new copy that the caller owns.
void NaTPMChangeTextureCommand::snapshot(Na3DViewTPolyMesh::TexList* out[]) const {
    for (int c = 0; c < Na3DViewTPolyMesh::kChannels; ++c) {
        out[c] = nullptr;
        const Na3DViewTPolyMesh::TexList* list = m_mesh->getTexList(c);
        if (!list) continue;
        bool anyRecord = false;
        for (const NaTriangleTexCoords* r : *list) anyRecord = anyRecord || r;
        // A list without a single record is saved as an empty channel.
        if (anyRecord) out[c] = copyTexList(*list);
    }
}

bool NaTPMChangeTextureCommand::doUndo() {
    Na3DViewTPolyMesh::TexList* present[Na3DViewTPolyMesh::kChannels];
    // The present channels must be copied before the loop replaces them.
    snapshot(present);
    for (int c = 0; c < Na3DViewTPolyMesh::kChannels; ++c) {
        // The saved list passes to the mesh and the slot takes the copy of the present one, so the
        // destructor does not delete a list the mesh now uses.
        m_mesh->setTexCoords(m_channels[c], c);
        m_channels[c] = present[c];
    }
    return true;
}

// ---- NaTPMChangeSubMaterialsCommand -----------------------------------------------------------

NaTPMChangeSubMaterialsCommand::NaTPMChangeSubMaterialsCommand(Na3DViewTPolyMesh* mesh)
    : m_list(mesh->m_subMaterials ? new Na3DViewTPolyMesh::MaterialList(*mesh->m_subMaterials)
                                  : nullptr),
      m_mesh(mesh) {}

bool NaTPMChangeSubMaterialsCommand::doUndo() {
    // Copied first, because both branches below change the mesh's list.
    Na3DViewTPolyMesh::MaterialList* present =
        m_mesh->m_subMaterials ? new Na3DViewTPolyMesh::MaterialList(*m_mesh->m_subMaterials)
                               : nullptr;
    if (m_list) {
        m_mesh->setSubMaterials(*m_list);
        // Only the contents were passed on, so the record's own list is deleted here, unlike the
        // texture lists above.
        delete m_list;
    } else {
        // A null record means the mesh had no list, which is kept apart from an empty one.
        m_mesh->clearSubMaterials();
    }
    m_list = present;
    return true;
}
