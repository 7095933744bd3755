// Records of materials added to or taken from the list and of whole file reads.
#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaAddFileCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaEditMaterialCommand.h"
#include "document/NaMaterialRDCommand.h"
#include "document/NaTextureEraseAllCommand.h"
#include "foundation/NaBmp.h"

// ---- NaMaterialRDCommand ----------------------------------------------------------------------

NaMaterialRDCommand::NaMaterialRDCommand(CTalvixDoc* document, Kind kind, int index)
    : m_document(document), m_kind(kind), m_index(index) {
    // A deleted material is held while still in the list, so the caller must take it out right
    // after making the record. The other kinds start with nothing held, because their material
    // stays in the document.
    if (kind == kDelete && index >= 0 && index < static_cast<int>(document->m_materials.size()))
        m_heldMaterial = document->m_materials[index];
}

NaMaterialRDCommand::~NaMaterialRDCommand() {
    // The pointer is null whenever undo or redo has put the material back, so only a material
    // outside the list is freed here.
    delete m_heldMaterial;
}

// Takes the material off every figure (the first material of the list replaces it) and out of
// the name map; the caller has taken it out of the list.
void NaMaterialRDCommand::takeOut(Na3DViewMaterial* m) {
    // Because the material has already left the list, entry 0 is a different one, even when the
    // first material was deleted. The list must not be empty here; undo and redo both refuse to
    // take out the last remaining material.
    CTalvixDoc* doc = m_document;
    doc->eraseMaterialName(m);
    Na3DViewMaterial* first = doc->m_materials[0];
    for (Na3DViewFigureBase* f : doc->m_figures)
        if (f->usesMaterial(m)) f->replaceMaterial(m, first);
    // Figures inside part definitions hold material pointers too. Left alone, they would point at
    // a material this record may later free.
    for (Na3DViewFigureBlock* part : doc->m_parts)
        for (Na3DViewFigureBase* f : part->m_figures)
            if (f->usesMaterial(m)) f->replaceMaterial(m, first);
    m_heldMaterial = m;
}

bool NaMaterialRDCommand::doUndo() {
    CTalvixDoc* doc = m_document;
    if (m_kind == kDelete) {
        if (!m_heldMaterial) return true;
        // The index is clamped to the present list: with 3 materials, 7 becomes 3 (the end) and -1
        // becomes 0.
        const int at =
            std::min<int>(std::max(m_index, 0), static_cast<int>(doc->m_materials.size()));
        doc->m_materials.insert(doc->m_materials.begin() + at, m_heldMaterial);
        doc->m_materialNames.emplace(m_heldMaterial->m_name, m_heldMaterial);
        // The document owns the material again, so the destructor must not free it.
        m_heldMaterial = nullptr;
    } else {
        if (doc->m_materials.size() <= 1) return true;  // the default material never leaves
        // Undo takes whatever stands last, so it relies on later changes to the list having been
        // undone first.
        Na3DViewMaterial* m = doc->m_materials.back();
        doc->m_materials.pop_back();
        takeOut(m);
    }
    doc->m_materialsChanged = true;
    // Cleared in both directions, so that it cannot keep pointing at a material that has just
    // left.
    doc->m_materialToSelect = nullptr;
    return true;
}

bool NaMaterialRDCommand::doRedo() {
    CTalvixDoc* doc = m_document;
    if (m_kind == kDelete) {
        // A held material means the deletion is already in force. A list of one is left alone,
        // since its users would have no replacement.
        if (m_heldMaterial || doc->m_materials.size() <= 1 || m_index < 0 ||
            m_index >= static_cast<int>(doc->m_materials.size()))
            return true;
        Na3DViewMaterial* m = doc->m_materials[m_index];
        doc->m_materials.erase(doc->m_materials.begin() + m_index);
        takeOut(m);
    } else {
        if (!m_heldMaterial) return true;
        doc->m_materials.push_back(m_heldMaterial);
        doc->m_materialNames.emplace(m_heldMaterial->m_name, m_heldMaterial);
        m_heldMaterial = nullptr;
    }
    doc->m_materialsChanged = true;
    doc->m_materialToSelect = nullptr;
    return true;
}

// ---- NaAddFileCommand -------------------------------------------------------------------------

NaAddFileCommand::NaAddFileCommand(CTalvixDoc* document)
    : m_document(document),
      m_figureCount(static_cast<int>(document->m_figures.size())),
      m_groupCount(static_cast<int>(document->m_groups.size())),
      m_partCount(static_cast<int>(document->m_parts.size())),
      m_ucsCount(static_cast<int>(document->m_userCoordSystems.size())),
      m_textureCount(static_cast<int>(document->m_textures.size())),
      m_materialCount(static_cast<int>(document->m_materials.size())),
      m_eyePositionCount(static_cast<int>(document->m_eyePositions.size())) {}

// Frees only what is outside the document at this moment: after an undo the figures, groups and
// other entries of the file, after a redo none of them. Membership data goes with them, as it is
// the record's own copy until redo hands it over.
NaAddFileCommand::~NaAddFileCommand() {
    for (HeldMembership& m : m_heldMemberships) delete m.data;
    for (auto* f : m_heldFigures) delete f;
    for (auto* g : m_heldGroups) delete g;
    for (auto* p : m_heldParts) delete p;
    for (auto* u : m_heldUserCoordSystems) delete u;
    for (auto* t : m_heldTextures) CTalvixDoc::deleteTexture(t);
    for (auto* m : m_heldMaterials) delete m;
    for (auto* e : m_heldEyePositions) delete e;
    delete m_background;
}

// Takes ownership of the image, and a second call frees the one kept before. The separate flag is
// needed because null is a valid previous state: a document without a background must get null
// back on undo.
void NaAddFileCommand::keepBackgroundImage(NaBmp* previous) {
    m_swapBackground = true;
    delete m_background;
    m_background = previous;
}

namespace {
// Entries are taken from the back, so `held` is in reverse order, and giveBack, also working from
// the back, restores the original one. With A B C D and `keep` 2, held becomes D C, and giving
// back appends C, then D. A list already at or below `keep` is not touched.
template <typename T>
void takeTail(std::vector<T*>& list, int keep, std::vector<T*>& held) {
    while (static_cast<int>(list.size()) > keep) {
        held.push_back(list.back());
        list.pop_back();
    }
}

template <typename T>
void giveBack(std::vector<T*>& held, std::vector<T*>& list) {
    while (!held.empty()) {
        list.push_back(held.back());
        held.pop_back();
    }
}
}  // namespace

// Runs at the end of both undo and redo. The swap is its own inverse, so the record holds
// whichever image the document is not showing.
void NaAddFileCommand::afterToggle() {
    CTalvixDoc* doc = m_document;
    if (m_swapBackground) {
        std::swap(doc->m_backgroundImage, m_background);
        if (doc->getViewHooks()) doc->getViewHooks()->updateBackgroundImages();
    }
    doc->SetTextureListChanged();
    doc->m_groupsChanged = true;
    doc->m_materialsChanged = true;
    doc->m_ucsListChanged = true;
    doc->m_materialToSelect = nullptr;
}

bool NaAddFileCommand::doUndo() {
    CTalvixDoc* doc = m_document;
    // The groups that were there before the file was read. Only their memberships need recording;
    // a group that leaves with the file keeps its link to its figures.
    const std::vector<Na3DViewFigureGroup*> staying(
        doc->m_groups.begin(),
        doc->m_groups.begin() + std::min<long>(m_groupCount, static_cast<long>(doc->m_groups.size())));
    // Figures leave before groups, so each figure's group is still in the document while the
    // membership is looked up.
    while (static_cast<int>(doc->m_figures.size()) > m_figureCount) {
        Na3DViewFigureBase* f = doc->m_figures.back();
        f->onErased(doc);
        Na3DViewFigureGroup* g = f->getGroup();
        if (g && std::find(staying.begin(), staying.end(), g) != staying.end()) {
            // The data is copied while the figure is still a member, then the figure is removed,
            // so that the staying group does not list a figure the document no longer has.
            m_heldMemberships.push_back({f, g, g->copyFigureData(f)});
            g->removeFigure(f);
        }
        m_heldFigures.push_back(f);
        doc->m_figures.pop_back();
    }
    takeTail(doc->m_groups, m_groupCount, m_heldGroups);
    takeTail(doc->m_parts, m_partCount, m_heldParts);
    takeTail(doc->m_userCoordSystems, m_ucsCount, m_heldUserCoordSystems);
    takeTail(doc->m_textures, m_textureCount, m_heldTextures);
    takeTail(doc->m_eyePositions, m_eyePositionCount, m_heldEyePositions);
    while (static_cast<int>(doc->m_materials.size()) > m_materialCount) {
        Na3DViewMaterial* m = doc->m_materials.back();
        // The name may be shared with a material of the document: remove this material's own
        // entry, never merely the first one found under the name.
        doc->eraseMaterialName(m);
        m_heldMaterials.push_back(m);
        doc->m_materials.pop_back();
    }
    afterToggle();
    return true;
}

bool NaAddFileCommand::doRedo() {
    CTalvixDoc* doc = m_document;
    // Held figures are in reverse order, so taking them from the back rebuilds the file's order.
    // Each one is in the list before onAdded is called.
    while (!m_heldFigures.empty()) {
        Na3DViewFigureBase* f = m_heldFigures.back();
        m_heldFigures.pop_back();
        doc->m_figures.push_back(f);
        f->onAdded(doc);
    }
    giveBack(m_heldGroups, doc->m_groups);
    giveBack(m_heldParts, doc->m_parts);
    giveBack(m_heldUserCoordSystems, doc->m_userCoordSystems);
    giveBack(m_heldTextures, doc->m_textures);
    giveBack(m_heldEyePositions, doc->m_eyePositions);
    while (!m_heldMaterials.empty()) {
        Na3DViewMaterial* m = m_heldMaterials.back();
        m_heldMaterials.pop_back();
        doc->m_materials.push_back(m);
        doc->m_materialNames.emplace(m->m_name, m);
    }
    // These groups never left the document. The data is passed on to them, so the list is cleared
    // without deleting it; otherwise the destructor would free it.
    for (HeldMembership& m : m_heldMemberships) m.group->addFigure(m.figure, m.data);
    m_heldMemberships.clear();
    afterToggle();
    return true;
}

// ---- NaTextureEraseAllCommand -----------------------------------------------------------------

NaTextureEraseAllCommand::NaTextureEraseAllCommand(CTalvixDoc* document) : m_document(document) {
    // Swapping with the record's empty list empties the document's list and makes the record owner
    // of the textures in one step.
    m_textures.swap(document->m_textures);
}

NaTextureEraseAllCommand::~NaTextureEraseAllCommand() {
    for (NaOpenGLTexture* t : m_textures) CTalvixDoc::deleteTexture(t);
}

bool NaTextureEraseAllCommand::doUndo() {
    // Textures added since are kept behind the returning ones.
    std::vector<NaOpenGLTexture*> later;
    later.swap(m_document->m_textures);
    // The document's list is empty at this point, so the swap also leaves the record empty and
    // owning nothing. With A B held and C added since, the document ends with A B C.
    m_document->m_textures.swap(m_textures);
    m_document->m_textures.insert(m_document->m_textures.end(), later.begin(), later.end());
    m_document->SetTextureListChanged();
    return true;
}

bool NaTextureEraseAllCommand::doRedo() {
    // Takes the whole present list, not just the textures of the first erasing.
    m_textures.swap(m_document->m_textures);
    m_document->SetTextureListChanged();
    return true;
}

// ---- NaEditMaterialCommand --------------------------------------------------------------------

Na3DViewMaterial& NaEditMaterialCommand::setTarget(Na3DViewMaterial* material) {
    // Saves the present values, so call it before the edit; the returned reference lets the caller
    // adjust them. With null nothing is saved and undo does nothing.
    m_material = material;
    if (material) m_saved = *material;
    return m_saved;
}

bool NaEditMaterialCommand::doUndo() {
    Na3DViewMaterial* m = m_material;
    if (!m) return true;
    CTalvixDoc* doc = m_document;
    // The name entry is changed before the swap, while the material still carries the name it is
    // listed under.
    if (m_saved.m_name != m->m_name) {
        doc->eraseMaterialName(m);
        doc->m_materialNames.emplace(m_saved.m_name, m);
    }
    // Afterwards the record holds the values just replaced, ready for the opposite step.
    swapMaterialValues(m, &m_saved);
    // The pointer stays the same; setting it again lets each figure react to the new values.
    for (Na3DViewFigureBase* f : doc->m_figures)
        if (f->getMaterial() == m) f->setMaterial(m);
    doc->m_materialsChanged = true;
    doc->m_materialToSelect = nullptr;
    return true;
}
