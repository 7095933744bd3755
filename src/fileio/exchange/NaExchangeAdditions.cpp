/*
 * Holds everything a read creates apart from the document until the outcome is known. The add
 * methods take ownership of groups, materials, textures, parts and eye positions, while
 * memberships merely pair a figure with a group. Then commit() moves it all into the document, or
 * discard() deletes it, as the destructor also does. Lookups consult both the document and the
 * pending objects, so a read can refer to what it has just added. The document must outlive this
 * object for as long as it is used.
 */
#include "fileio/exchange/NaExchangeAdditions.h"

#include <algorithm>
#include <unordered_set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"

NaExchangeAdditions::NaExchangeAdditions(CTalvixDoc& document) : m_document(&document) {}

NaExchangeAdditions::~NaExchangeAdditions() {
    discard();
}

// The assignment first discards this object's lists, which are still empty here, and then takes
// over those of the other.
NaExchangeAdditions::NaExchangeAdditions(NaExchangeAdditions&& other) noexcept
    : m_document(other.m_document) {
    *this = std::move(other);
}

NaExchangeAdditions& NaExchangeAdditions::operator=(NaExchangeAdditions&& other) noexcept {
    if (this == &other) return *this;
    // Has to come before the swaps: the other object then receives empty lists, and its destructor
    // deletes nothing that now belongs here.
    discard();
    m_document = other.m_document;
    m_replacing = other.m_replacing;
    m_groups.swap(other.m_groups);
    m_materials.swap(other.m_materials);
    m_textures.swap(other.m_textures);
    m_parts.swap(other.m_parts);
    m_eyePositions.swap(other.m_eyePositions);
    m_memberships.swap(other.m_memberships);
    return *this;
}

// The group is owned here until commit(); the caller may use the pointer but must not delete it.
Na3DViewFigureGroup* NaExchangeAdditions::addGroup(const std::wstring& name) {
    auto* group = new Na3DViewFigureGroup(name, 0);
    m_groups.push_back(group);
    return group;
}

Na3DViewMaterial* NaExchangeAdditions::findMaterial(const std::wstring& name) const {
    // When the document's content is being replaced, only its first material counts as existing. A
    // match on any other would tie the new figures to a material outside the ones kept.
    if (m_replacing) {
        Na3DViewMaterial* first = defaultMaterial();
        if (first && first->m_name == name) return first;
    } else {
        auto it = m_document->m_materialNames.find(name);
        if (it != m_document->m_materialNames.end()) return it->second;
    }
    for (Na3DViewMaterial* m : m_materials)
        if (m->m_name == name) return m;
    return nullptr;
}

void NaExchangeAdditions::addMaterial(Na3DViewMaterial* material) {
    m_materials.push_back(material);
}

Na3DViewMaterial* NaExchangeAdditions::materialByColor(uint32_t color) {
    // Looking the name up first avoids making a second material for a colour that the document or
    // this read already has.
    if (Na3DViewMaterial* m = findMaterial(CTalvixDoc::ColorMaterialName(color))) return m;
    // Made without touching the document's lists.
    Na3DViewMaterial* m = m_document->GetMaterialByColor(color, false, false);
    // Kept as pending, so that commit() enters it in the document's lists or discard() deletes it.
    m_materials.push_back(m);
    return m;
}

Na3DViewMaterial* NaExchangeAdditions::defaultMaterial() const {
    return m_document->m_materials.empty() ? nullptr : m_document->m_materials.front();
}

void NaExchangeAdditions::addTexture(NaOpenGLTexture* texture) {
    m_textures.push_back(texture);
}

void NaExchangeAdditions::addPart(Na3DViewFigureBlock* part) {
    m_parts.push_back(part);
}

void NaExchangeAdditions::deleteParts(const std::vector<Na3DViewFigureBlock*>& parts) {
    if (parts.empty()) return;
    // The set keeps the pass over the pending parts linear. Pointers in the argument that are not
    // pending are ignored, and the kept parts stay in order.
    const std::unordered_set<const Na3DViewFigureBlock*> gone(parts.begin(), parts.end());
    std::vector<Na3DViewFigureBlock*> kept;
    for (Na3DViewFigureBlock* p : m_parts) {
        if (gone.count(p))
            delete p;
        else
            kept.push_back(p);
    }
    m_parts.swap(kept);
}

// The position the next added part will have after commit(): with 5 parts in the document and 2
// pending it is 7, or 2 when replacing. Deleting a pending part shifts those behind it.
int NaExchangeAdditions::nextPartIndex() const {
    return static_cast<int>((m_replacing ? 0 : m_document->m_parts.size()) + m_parts.size());
}

void NaExchangeAdditions::addEyePosition(Na3DViewEyePosition* eye) {
    m_eyePositions.push_back(eye);
}

void NaExchangeAdditions::addMembership(Na3DViewFigureBase* figure, Na3DViewFigureGroup* group) {
    m_memberships.emplace_back(figure, group);
}

// Needed before a figure is deleted on its own, since commit() would otherwise pass the dead
// pointer to its group.
void NaExchangeAdditions::dropMemberships(const Na3DViewFigureBase* figure) {
    m_memberships.erase(std::remove_if(m_memberships.begin(), m_memberships.end(),
                                       [figure](const Membership& m) { return m.first == figure; }),
                        m_memberships.end());
}

bool NaExchangeAdditions::empty() const {
    return m_groups.empty() && m_materials.empty() && m_textures.empty() && m_parts.empty() &&
           m_eyePositions.empty() && m_memberships.empty();
}

void NaExchangeAdditions::commit() {
    CTalvixDoc& d = *m_document;
    d.m_groups.insert(d.m_groups.end(), m_groups.begin(), m_groups.end());
    for (Na3DViewMaterial* m : m_materials) {
        d.m_materials.push_back(m);
        // Entered by name as well as in the list, because findMaterial() searches the document
        // through this index.
        d.m_materialNames.emplace(m->m_name, m);
    }
    d.m_textures.insert(d.m_textures.end(), m_textures.begin(), m_textures.end());
    for (Na3DViewFigureBlock* p : m_parts) {
        p->updateBoundingBox();
        d.m_parts.push_back(p);
    }
    d.m_eyePositions.insert(d.m_eyePositions.end(), m_eyePositions.begin(),
                            m_eyePositions.end());
    // The groups are the document's now, whether they were before or came with the read.
    for (const auto& [figure, group] : m_memberships) group->addFigure(figure, nullptr);
    // A membership alone is enough, as a group the document already had may have gained a figure.
    if (!m_groups.empty() || !m_memberships.empty()) d.m_groupsChanged = true;
    if (!m_materials.empty()) {
        d.m_materialsChanged = true;
        d.m_materialToSelect = nullptr;
    }
    if (!m_textures.empty()) d.SetTextureListChanged();
    d.m_sceneChanged = true;
    // From here on the document owns the objects. Emptying the lists keeps the destructor from
    // deleting them.
    m_groups.clear();
    m_materials.clear();
    m_textures.clear();
    m_parts.clear();
    m_eyePositions.clear();
    m_memberships.clear();
}

void NaExchangeAdditions::rollBack(std::vector<Na3DViewFigureBase*>& list, std::size_t from) {
    // Deletes from the back down to `from`, leaving earlier entries alone: with 10 entries and
    // `from` 7, indices 9, 8 and 7 go. A list no longer than `from` is left as it is, but the
    // pending objects are still discarded.
    for (std::size_t i = list.size(); i > from; --i) delete list[i - 1];
    if (list.size() > from) list.resize(from);
    discard();
}

void NaExchangeAdditions::discard() {
    for (Na3DViewFigureGroup* g : m_groups) delete g;
    for (Na3DViewFigureBlock* p : m_parts) delete p;
    for (Na3DViewMaterial* m : m_materials) delete m;
    for (NaOpenGLTexture* t : m_textures) CTalvixDoc::deleteTexture(t);
    for (Na3DViewEyePosition* e : m_eyePositions) delete e;
    // The figures of memberships are the caller's; the document's groups are not touched.
    m_memberships.clear();
    // The lists are emptied after the deletions, so a second call, such as the destructor's after
    // rollBack(), finds nothing to delete.
    m_groups.clear();
    m_materials.clear();
    m_textures.clear();
    m_parts.clear();
    m_eyePositions.clear();
}
