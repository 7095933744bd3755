// The figure-level mesh edits. Each one takes its undo snapshots before it changes anything,
// lets the mesh operation change the solid, carries the figure's per-triangle lists (texture
// channels, sub-materials, part bits) through the operation's triangle map, and ends with the
// housekeeping of the figure (box, corner normals, bone data).
#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeFigureBoneInfCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "figures/NaModelTolerance.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DVTPolyMeshCPropCommand.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMAddErasePartCommand.h"
#include "figures/mesh/NaTPMChangeSubMaterialsCommand.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"
#include "foundation/NaRayIntersect.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "mesh/NaTriangleLattice.h"

namespace {

using TexList = Na3DViewTPolyMesh::TexList;
using MaterialList = Na3DViewTPolyMesh::MaterialList;
// The edits differ in how they treat the per-triangle lists. pushPart and giveThickness get an
// old-to-new map from the solid and run the lists through remapOldToNew; detachPart and
// eraseSelectedParts split them by the selection bits; divideParts, cutCorners and bevel drop
// them; cutEdges removes the entries of the divided triangles and appends entries for their
// replacements. divideIntoIslands and alignFrontBack leave this figure's triangles and lists alone
// and build new figures from copies. Where a record is returned, beginEdit must run before the
// first change, because its snapshots read the figure's current state.
constexpr int kChannels = Na3DViewTPolyMesh::kChannels;

// A group member with the bone data a bone group gives its members.
void joinGroupWithBoneData(Na3DViewFigureGroup* group, Na3DViewFigureBase* figure) {
    // A figure outside any group needs no membership and no bone data. Otherwise it joins first,
    // and the bone data is rebuilt for it as a member.
    if (!group) return;
    group->addFigure(figure, nullptr);
    if (group->isBone()) group->rebuildBoneData(figure);
}

// Old-to-new remapping of one channel: record i moves to map[i] (deleted where map[i] is -1);
// a list whose length is not the map's goes away rather than be misapplied.
TexList* remapOldToNew(TexList* list, const std::vector<int>& map, int newCount) {
    // A channel without a list stays without one, so callers can pass all channels through
    // unconditionally.
    if (!list) return nullptr;
    if (list->size() != map.size()) {
        deleteTexList(list);
        return nullptr;
    }
    // Entries that no old triangle maps to stay null, so new triangles have no coordinates. With
    // map {0, -1, 1} and newCount 4, record 0 stays at 0, record 1 is deleted, record 2 moves to
    // 1, and entries 2 and 3 are null.
    auto* out = new TexList(static_cast<size_t>(newCount), nullptr);
    for (size_t i = 0; i < map.size(); ++i) {
        // The records move as pointers, so a target may occur only once in the map: a second
        // record stored at the same entry would overwrite the first pointer. A target outside the
        // new list is treated like -1.
        if (map[i] < 0 || map[i] >= newCount)
            delete (*list)[i];
        else
            (*out)[static_cast<size_t>(map[i])] = (*list)[i];
    }
    // Only the list itself is freed; its records now belong to the new list or are already
    // deleted.
    delete list;
    return out;
}

// Same remapping for materials, except that dropped entries are just forgotten, because the figure
// does not own its materials. A length mismatch returns null, which means the figure material
// everywhere.
MaterialList* remapOldToNew(MaterialList* list, const std::vector<int>& map, int newCount) {
    if (!list) return nullptr;
    MaterialList* out = nullptr;
    if (list->size() == map.size()) {
        out = new MaterialList(static_cast<size_t>(newCount), nullptr);
        for (size_t i = 0; i < map.size(); ++i)
            if (map[i] >= 0 && map[i] < newCount) (*out)[static_cast<size_t>(map[i])] = (*list)[i];
    }
    delete list;
    return out;
}

// A list holding nothing but nulls means the same as no list, so callers use this to avoid
// installing one.
bool anyNonNull(const MaterialList& list) {
    return std::any_of(list.begin(), list.end(), [](const Na3DViewMaterial* m) { return m; });
}

bool anyRecord(const TexList& list) {
    return std::any_of(list.begin(), list.end(), [](const NaTriangleTexCoords* r) { return r; });
}

// The undo frame of an edit: the composite with the snapshots taken in their order.
struct Snapshots {
    // textureAlways records the channels even when all are empty, while textureIfAny needs at
    // least some coordinates. The flag for sub-materials likewise takes effect only when the
    // figure has such a list.
    bool property = false, bone = false, textureIfAny = false, textureAlways = false,
         subMaterials = false, geometry = false;
};

// The composite belongs to the caller, who must delete it if the edit then fails. Records of the
// change itself are added afterwards, so they stand behind the snapshots.
Na3DVTPMCommandComposite* beginEdit(Na3DViewTPolyMesh* f, const Snapshots& s) {
    auto* c = new Na3DVTPMCommandComposite(f);
    if (s.property) c->add(new Na3DVTPolyMeshCPropCommand(f));
    if (s.bone) c->add(new NaChangeFigureBoneInfCommand(f));
    if (s.textureAlways || (s.textureIfAny && f->hasAnyTexCoords()))
        c->add(new NaTPMChangeTextureCommand(f));
    if (s.subMaterials && f->hasSubMaterials()) c->add(new NaTPMChangeSubMaterialsCommand(f));
    if (s.geometry) c->add(new NaChangeFigureCommand(f));
    return c;
}

// The erase the mesh's detach asks of its figure.
class FigurePartEraser : public NaTPolyMeshPartEraser {
public:
    explicit FigurePartEraser(Na3DViewTPolyMesh* f) : m_figure(f) {}
    // Frees a record nobody took, for instance when the mesh's detach fails after the erase has
    // already succeeded.
    ~FigurePartEraser() override { delete m_record; }
    // Called back from within the solid's detachPart. The record is kept only on success, and one
    // eraser serves one detach, since a later success would overwrite the pointer.
    bool eraseParts(const std::vector<bool>& selection) override {
        auto* r = new NaTPMAddErasePartCommand(false, m_figure);
        if (!r->erasePart(selection, false)) {
            delete r;
            return false;
        }
        m_record = r;
        return true;
    }
    NaTPMAddErasePartCommand* take() {
        // Hands ownership to the caller and resets the member, so the destructor does not delete a
        // record that is now in a composite. Returns null when no erase succeeded.
        NaTPMAddErasePartCommand* r = m_record;
        m_record = nullptr;
        return r;
    }

private:
    Na3DViewTPolyMesh* m_figure;
    NaTPMAddErasePartCommand* m_record = nullptr;
};

}  // namespace

// ---- part push and give thickness -------------------------------------------------------------

Na3DVTPMCommandComposite* Na3DViewTPolyMesh::pushPart(std::vector<int>& movedPoints,
                                                      std::vector<Na3DPoint>& directions,
                                                      std::vector<double>& factors,
                                                      unsigned steps) {
    Snapshots snap;
    // The part selection too: the push lays it out anew for the new triangles, and the undo
    // gives back the old triangles' own.
    snap.property = snap.textureAlways = snap.subMaterials = snap.geometry = true;
    Na3DVTPMCommandComposite* c = beginEdit(this, snap);
    NaTPolyMesh* s = getSolid();
    // Without a solid the caller still gets a composite, holding only the snapshots.
    if (!s) return c;
    // Bits that do not cover the mesh select nothing; handed on as they are, the push would
    // refuse them and leave no map to carry the lists through.
    if (m_partSelection.size() != static_cast<size_t>(s->getTriangleCount())) {
        // Bits that are too short are cleared first, so resize cannot keep part of a stale
        // selection: 10 bits on 12 triangles become 12 false ones. Bits that do select but are too
        // long are cut to the triangle count.
        if (!hasPartSelection()) m_partSelection.clear();
        m_partSelection.resize(static_cast<size_t>(s->getTriangleCount()), false);
    }
    std::vector<int> map;
    // The push fills the map and rewrites m_partSelection in place, so the bits already match the
    // new triangles and must not be cleared or remapped afterwards.
    s->pushPart(movedPoints, directions, factors, map, steps, m_partSelection);
    s->recalcBoundingBox();
    clearNormals();
    // Read after the push: this count sizes the remapped lists, and the old one would cut off the
    // entries of added triangles.
    const int n = s->getTriangleCount();
    for (int ch = 0; ch < kChannels; ++ch) m_texCoords[ch] = remapOldToNew(m_texCoords[ch], map, n);
    m_subMaterials = remapOldToNew(m_subMaterials, map, n);
    return c;
}

Na3DVTPMCommandComposite* Na3DViewTPolyMesh::giveThickness(std::vector<unsigned>& movedPoints,
                                                           std::vector<Na3DPoint>& directions,
                                                           std::vector<double>& factors,
                                                           int divisions) {
    Snapshots snap;
    snap.property = snap.textureAlways = snap.subMaterials = snap.geometry = true;
    Na3DVTPMCommandComposite* c = beginEdit(this, snap);
    // Cleared before the solid is checked, so a figure without solid returns these two empty
    // rather than with the caller's old contents.
    movedPoints.clear();
    directions.clear();
    NaTPolyMesh* s = getSolid();
    if (!s) return c;
    std::vector<int> moved, map;
    // Divisions below 1 count as 1. Without the clamp, -3 would turn into a huge unsigned number
    // of divisions.
    s->giveThickness(moved, directions, factors, map,
                     static_cast<unsigned>(std::max(1, divisions)));
    movedPoints.assign(moved.begin(), moved.end());
    s->recalcBoundingBox();
    // The old bits are indexed by the triangles before the change, and unlike the push this
    // operation returns no new ones.
    m_partSelection.clear();
    clearNormals();
    const int n = s->getTriangleCount();
    for (int ch = 0; ch < kChannels; ++ch) m_texCoords[ch] = remapOldToNew(m_texCoords[ch], map, n);
    m_subMaterials = remapOldToNew(m_subMaterials, map, n);
    return c;
}

// ---- islands and front/back ---------------------------------------------------------------------

void Na3DViewTPolyMesh::divideIntoIslands(std::vector<Na3DViewTPolyMesh*>& figures) {
    // New figures are appended to the caller's list, which is not cleared. No undo record is made
    // here, and this figure keeps its solid and lists.
    NaTPolyMesh* s = getSolid();
    if (!s || s->getTriangleCount() == 0) return;
    std::vector<NaTPolyMesh*> islands;
    std::vector<std::vector<int>> maps;
    s->divSolids(islands, maps);
    Na3DViewFigureGroup* group = getGroup();
    for (size_t k = 0; k < islands.size(); ++k) {
        // This map runs from new to old, the reverse of what remapOldToNew takes: {4, 7} means
        // that the island's triangle 0 was triangle 4 here and its triangle 1 was triangle 7.
        const std::vector<int>& map = maps[k];
        auto* f = new Na3DViewTPolyMesh;
        f->copyDisplayAttributes(this);
        f->setMaterial(getMaterial());
        f->setGeometry(islands[k]);
        for (int ch = 0; ch < kChannels; ++ch) {
            const TexList* source = m_texCoords[ch];
            if (!source) continue;
            auto* list = new TexList;
            list->reserve(map.size());
            for (int old : map) {
                // The records are copied because this figure goes on owning its own; sharing a
                // pointer would have it deleted twice.
                const NaTriangleTexCoords* r = getTexCoords(old, ch);
                list->push_back(r ? new NaTriangleTexCoords(*r) : nullptr);
            }
            // The new figure owns the list and its records from here on.
            f->setTexCoords(list, ch);
        }
        if (m_subMaterials) {
            MaterialList list;
            list.reserve(map.size());
            for (int old : map) list.push_back(getSubMaterial(old));
            // An island whose triangles all use the figure material gets no sub-material list,
            // even if other islands do.
            if (anyNonNull(list)) f->setSubMaterials(list);
        }
        joinGroupWithBoneData(group, f);
        figures.push_back(f);
    }
}

// Splits the mesh into groups that can be given a common orientation and builds one new figure per
// group, turning over the triangles the lattice marks. Like divideIntoIslands, it leaves this
// figure's triangles as they are and appends to the caller's list.
void Na3DViewTPolyMesh::alignFrontBack(std::vector<Na3DViewTPolyMesh*>& figures, float angle) {
    (void)angle;  // the lattice groups by connection alone
    NaTPolyMesh* s = getSolid();
    if (!s || s->getTriangleCount() == 0) return;
    s->recalcBoundingBox();
    double mx, my, mz, nx, ny, nz;
    s->getBoundingBox(mx, my, mz, nx, ny, nz);
    NaTriangleLattice lattice;
    for (int i = 0; i < s->getTriangleCount(); ++i) {
        Na3DTriangle t;
        s->getTriangle(t, i);
        const Na3DPoint* c[3] = {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()};
        float x[3], y[3], z[3];
        for (int k = 0; k < 3; ++k) {
            // Coordinates are taken relative to the box minimum before they shrink to float, which
            // keeps small differences far from the origin. With a minimum of 100000000, x =
            // 100000000.25 arrives as 0.25; cast directly, it would round to 100000000.
            x[k] = static_cast<float>(c[k]->x - nx);
            y[k] = static_cast<float>(c[k]->y - ny);
            z[k] = static_cast<float>(c[k]->z - nz);
        }
        // The triangle index goes along as a tag, so the groups come back as indices into this
        // solid.
        lattice.addTriangle(x, y, z, i);
    }
    // Order matters here: all triangles must be in the lattice before edges are marked, and the
    // marks must be set before the groups are formed.
    lattice.markOverloadedEdges();
    std::vector<std::vector<int>> groups;
    std::vector<std::vector<bool>> flips;
    lattice.getOrientationGroups(groups, flips);
    Na3DViewFigureGroup* group = getGroup();
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty()) continue;
        // Starts all null, and only channels in use here get a list, so the later null tests tell
        // unused channels apart.
        TexList* lists[kChannels] = {};
        for (int ch = 0; ch < kChannels; ++ch)
            if (m_texCoords[ch]) lists[ch] = new TexList;
        MaterialList subs;
        auto* mesh = new NaTPolyMesh;
        for (size_t j = 0; j < groups[g].size(); ++j) {
            const int t = groups[g][j];
            // A triangle without an entry in the flips is taken as not flipped.
            const bool flip = j < flips[g].size() && flips[g][j];
            Na3DTriangle tri;
            s->getTriangle(tri, t);
            // Exchanging points 1 and 2 reverses the winding and so swaps front and back, while
            // point 0 stays first.
            const Na3DTriangle added =
                flip ? Na3DTriangle(tri.getPoint0(), tri.getPoint2(), tri.getPoint1()) : tri;
            // Only accepted triangles get entries, so that the lists stay in step.
            if (!mesh->addTriangle(added, 0)) continue;
            for (int ch = 0; ch < kChannels; ++ch) {
                if (!lists[ch]) continue;
                const NaTriangleTexCoords* r = getTexCoords(t, ch);
                NaTriangleTexCoords* copy = r ? new NaTriangleTexCoords(*r) : nullptr;
                // The coordinates follow their corners: with point order 0, 2, 1 the u and v of
                // corners 1 and 2 must change places, or the texture would be pinned to the wrong
                // points.
                if (copy && flip) {
                    std::swap(copy->u[1], copy->u[2]);
                    std::swap(copy->v[1], copy->v[2]);
                }
                lists[ch]->push_back(copy);
            }
            subs.push_back(getSubMaterial(t));
        }
        mesh->lock();
        auto* f = new Na3DViewTPolyMesh;
        f->setMaterial(getMaterial());
        f->setGeometry(mesh);
        for (int ch = 0; ch < kChannels; ++ch) {
            // A channel can be in use on the figure and still have no record in this group; such a
            // list is deleted instead of being installed.
            if (lists[ch] && anyRecord(*lists[ch]))
                f->setTexCoords(lists[ch], ch);
            else
                deleteTexList(lists[ch]);
        }
        if (m_subMaterials && anyNonNull(subs)) f->setSubMaterials(subs);
        joinGroupWithBoneData(group, f);
        f->copyDisplayAttributes(this);
        f->updateNormals();
        f->rebindToBone();
        figures.push_back(f);
    }
}

// ---- detach and erase of the selected parts -------------------------------------------------

namespace {

// The parts-only rule: a part selection with at least one triangle left out.
bool partsOnly(Na3DViewTPolyMesh* f) {
    // Passing this test means that the bits cover every triangle, so the loop may index them up to
    // the triangle count. With 12 triangles, 11 selected gives true and 12 selected gives false,
    // because nothing would remain of the figure.
    if (!f->hasPartSelection()) return false;
    const int n = f->getTriangleCount();
    for (int i = 0; i < n; ++i)
        if (!f->m_partSelection[static_cast<size_t>(i)]) return true;
    return false;
}

}  // namespace

Na3DVTPMCommandComposite* Na3DViewTPolyMesh::detachPart(Na3DViewTPolyMesh*& newFigure) {
    if (!hasPartSelection()) {
        // With triangles but no part selection, newFigure keeps the value the caller gave it. It
        // becomes null for an empty mesh, and below when every triangle is selected.
        if (getTriangleCount() == 0) newFigure = nullptr;
        return nullptr;
    }
    if (!partsOnly(this)) {
        newFigure = nullptr;
        return nullptr;
    }
    Snapshots snap;
    // No geometry snapshot is taken; the change to the solid is carried by the erase record that
    // is added at the end.
    snap.property = snap.bone = snap.textureIfAny = snap.subMaterials = true;
    Na3DVTPMCommandComposite* c = beginEdit(this, snap);
    NaTPolyMesh* s = getSolid();
    // The solid shrinks during the detach while the lists keep their old length, so the loops
    // below need the count from before.
    const int before = s->getTriangleCount();
    // A copy, cut to the triangle count, because the old bits are still needed after the solid has
    // changed and m_partSelection is cleared at the end.
    std::vector<bool> selection(m_partSelection.begin(), m_partSelection.begin() + before);
    NaTPolyMesh* part = nullptr;
    std::vector<int> moved;
    FigurePartEraser eraser(this);
    // The solid calls back into the eraser to remove the triangles. On failure the snapshots are
    // deleted here, and the eraser's destructor frees any record it still holds.
    if (!s->detachPart(part, moved, selection, eraser)) {
        delete c;
        return nullptr;
    }
    NaTPMAddErasePartCommand* record = eraser.take();

    auto* f = new Na3DViewTPolyMesh;
    f->copyDisplayAttributes(this);
    f->setMaterial(getMaterial());
    f->setGeometry(part);
    if (m_smoothDrawing) {
        updateNormals();
        f->updateNormals();
    } else {
        clearNormals();
        f->clearNormals();
    }

    // Per-triangle lists: the entries of the moved triangles go to the new figure (in the order
    // of its triangles), those of selected triangles it refused are dropped, the rest stay.
    auto destination = [&](int i, size_t& next) {
        if (!selection[static_cast<size_t>(i)]) return 0;  // stays
        // Walks moved in step with i, so moved must be in ascending order. With triangles 2, 5 and
        // 7 selected and moved {2, 7}, 2 and 7 go to the new figure, while 5 matches neither
        // pending entry and is dropped.
        if (next < moved.size() && moved[next] == i) {
            ++next;
            return 1;  // moves
        }
        return 2;  // dropped
    };
    for (int ch = 0; ch < kChannels; ++ch) {
        TexList* list = m_texCoords[ch];
        if (!list) continue;
        auto* kept = new TexList;
        auto* taken = new TexList;
        // The cursor into moved starts again for each list, because every list is walked from
        // triangle 0.
        size_t next = 0;
        for (int i = 0; i < before; ++i) {
            // A list shorter than the triangle count reads as null beyond its end, so kept and
            // taken still get one entry per triangle.
            NaTriangleTexCoords* r =
                static_cast<size_t>(i) < list->size() ? (*list)[static_cast<size_t>(i)] : nullptr;
            switch (destination(i, next)) {
                case 0:
                    kept->push_back(r);
                    break;
                case 1:
                    taken->push_back(r ? new NaTriangleTexCoords(*r) : nullptr);
                    delete r;
                    break;
                default:
                    delete r;
                    break;
            }
        }
        // Entries beyond the old triangle count belong to no triangle, and their records would be
        // lost once the list is freed.
        for (size_t i = static_cast<size_t>(before); i < list->size(); ++i) delete (*list)[i];
        delete list;
        m_texCoords[ch] = kept;
        f->setTexCoords(taken, ch);
    }
    if (m_subMaterials) {
        // Read by position: the solid has fewer triangles now than the list has entries.
        const MaterialList old = *m_subMaterials;
        MaterialList kept, taken;
        // As with the channels, the cursor starts at 0 so that the materials are split exactly
        // like the texture records.
        size_t next = 0;
        for (int i = 0; i < before; ++i) {
            Na3DViewMaterial* m =
                static_cast<size_t>(i) < old.size() ? old[static_cast<size_t>(i)] : nullptr;
            switch (destination(i, next)) {
                case 0:
                    kept.push_back(m);
                    break;
                case 1:
                    taken.push_back(m);
                    break;
                default:
                    break;
            }
        }
        if (anyNonNull(kept))
            setSubMaterials(kept);
        else
            clearSubMaterials();
        f->setSubMaterials(taken);
    }
    m_partSelection.clear();
    rebindToBone();
    // The composite owns the erase record from here on, placed behind the snapshots taken before
    // the change.
    c->add(record);
    newFigure = f;
    return c;
}

Na3DVTPMCommandComposite* Na3DViewTPolyMesh::eraseSelectedParts() {
    // Erasing every triangle is refused here, as is an empty selection; both return null with the
    // figure unchanged.
    if (!partsOnly(this)) return nullptr;
    Snapshots snap;
    snap.property = snap.bone = snap.textureIfAny = snap.subMaterials = true;
    Na3DVTPMCommandComposite* c = beginEdit(this, snap);
    NaTPolyMesh* s = getSolid();
    const int before = s->getTriangleCount();
    // Copied before the erase: these bits decide below which list entries go, by the old triangle
    // numbers.
    const std::vector<bool> selection(m_partSelection.begin(), m_partSelection.begin() + before);
    auto* record = new NaTPMAddErasePartCommand(false, this);
    // On failure neither record reaches the caller, so both are deleted here; the lists have not
    // been touched yet.
    if (!record->erasePart(selection, true)) {
        delete record;
        delete c;
        return nullptr;
    }
    s->lock();
    if (m_smoothDrawing)
        updateNormals();
    else
        clearNormals();
    for (int ch = 0; ch < kChannels; ++ch) {
        TexList* list = m_texCoords[ch];
        if (!list) continue;
        auto* kept = new TexList;
        for (size_t i = 0; i < list->size(); ++i) {
            // Entries beyond the old triangle count are deleted along with those of the selected
            // triangles.
            if (i < selection.size() && !selection[i])
                kept->push_back((*list)[i]);
            else
                delete (*list)[i];
        }
        delete list;
        m_texCoords[ch] = kept;
    }
    if (m_subMaterials) {
        // The reference is valid only until setSubMaterials or clearSubMaterials runs, so kept is
        // filled completely first.
        const MaterialList& old = *m_subMaterials;
        MaterialList kept;
        for (int i = 0; i < before; ++i)
            if (!selection[static_cast<size_t>(i)])
                kept.push_back(static_cast<size_t>(i) < old.size() ? old[static_cast<size_t>(i)]
                                                                   : nullptr);
        if (anyNonNull(kept))
            setSubMaterials(kept);
        else
            clearSubMaterials();
    }
    m_partSelection.clear();
    rebindToBone();
    c->add(record);
    return c;
}

NaCommandBase* Na3DViewTPolyMesh::deleteSelectedParts(CTalvixDoc* doc) {
    (void)doc;
    return eraseSelectedParts();
}

// ---- divide, cut corners, bevel -----------------------------------------------------------------

namespace {

// Work bits (the triangles to refine) and selection bits (the part bits handed in and out).
bool refineBits(Na3DViewTPolyMesh* f, std::vector<bool>& work, std::vector<bool>& selection) {
    const size_t n = static_cast<size_t>(f->getTriangleCount());
    // A figure selected as a whole is refined everywhere, and its part bits are only passed along.
    // With 8 triangles and parts 2 and 3 selected, work has 8 true bits while selection still has
    // just 2 and 3.
    if (f->isSelected()) {
        work.assign(n, true);
        if (f->hasPartSelection())
            selection.assign(f->m_partSelection.begin(),
                             f->m_partSelection.begin() + static_cast<std::ptrdiff_t>(n));
        else
            selection.assign(n, false);
        return true;
    }
    // Neither the figure nor a part is selected, so there is nothing to refine and the callers
    // return without a change.
    if (!f->hasPartSelection()) return false;
    selection.assign(f->m_partSelection.begin(),
                     f->m_partSelection.begin() + static_cast<std::ptrdiff_t>(n));
    // Two separate vectors, because the operation takes both and callers store selection as the
    // new part bits afterwards.
    work = selection;
    return true;
}

}  // namespace

Na3DVTPMCommandComposite* Na3DViewTPolyMesh::divideParts(bool approximateCurve,
                                                         bool divideSurroundings,
                                                         const double* angle) {
    std::vector<bool> work, selection;
    // Tested before beginEdit, so a refusal leaves no composite to free.
    if (!getSolid() || !refineBits(this, work, selection)) return nullptr;
    Snapshots snap;
    snap.property = snap.textureAlways = snap.subMaterials = snap.geometry = true;
    Na3DVTPMCommandComposite* c = beginEdit(this, snap);
    getSolid()->divPart(selection, work, approximateCurve, divideSurroundings, angle);
    // divPart works on this vector in place; what it holds afterwards replaces the old bits.
    m_partSelection = selection;
    // The division returns no triangle map, so texture records and sub-materials could not be
    // assigned to the new triangles and are dropped. The snapshots taken above hold them for undo.
    clearTexCoords();
    clearSubMaterials();
    refreshDerivedData();
    rebindToBone();
    return c;
}

// Follows divideParts in choosing triangles and dropping lists but makes no undo record, so a
// caller that wants undo must take its snapshots beforehand.
bool Na3DViewTPolyMesh::cutCorners(const double* ratio) {
    (void)ratio;  // the corner cut weighs its face points by the dihedral angles alone
    std::vector<bool> work, selection;
    if (!getSolid() || !refineBits(this, work, selection)) return false;
    getSolid()->cutCorner(selection, work);
    m_partSelection = selection;
    clearTexCoords();
    clearSubMaterials();
    refreshDerivedData();
    rebindToBone();
    return true;
}

bool Na3DViewTPolyMesh::bevel(std::vector<Na3DViewTPolyMesh*>& figures, const double* inward,
                              const double* upward, int sectionShape, int divisions) {
    NaTPolyMesh* s = getSolid();
    if (!s || divisions < 1) return false;
    const size_t n = static_cast<size_t>(s->getTriangleCount());
    // Without a part selection the whole mesh is bevelled, whether or not the figure is selected.
    // Surplus bits are cut off so that there is one per triangle.
    std::vector<bool> bits =
        hasPartSelection()
            ? std::vector<bool>(m_partSelection.begin(),
                                m_partSelection.begin() + static_cast<std::ptrdiff_t>(n))
            : std::vector<bool>(n, true);
    std::vector<NaTPolyMesh*> made;
    if (!s->fillet(made, inward, upward, bits, sectionShape, static_cast<unsigned>(divisions)))
        return false;
    for (NaTPolyMesh* m : made) {
        auto* f = new Na3DViewTPolyMesh;
        f->copyDisplayAttributes(this);
        // Set after copyDisplayAttributes, so that this value stands whatever was copied; no
        // corner normals are computed for the new meshes here.
        f->m_smoothDrawing = false;
        f->setGeometry(m);
        f->setMaterial(getMaterial());
        figures.push_back(f);
    }
    // The old bits, normals and lists are indexed by the triangles before the bevel, so all of
    // them go.
    m_partSelection.clear();
    clearNormals();
    clearTexCoords();
    clearSubMaterials();
    s->recalcBoundingBox();
    rebindToBone();
    return true;
}

// ---- edge cut ---------------------------------------------------------------------------------

Na3DVTPMCommandComposite* Na3DViewTPolyMesh::cutEdges(const std::vector<Na3DSegment>& rays,
                                                      bool frontSideOnly, const Na3DTMatrix& M) {
    NaTPolyMesh* s = getSolid();
    // The sheet is spanned between neighbouring rays, so a single ray spans nothing.
    if (!s || rays.size() < 2) return nullptr;

    // ---- The sheet: two triangles per pair of rays.
    std::vector<Na3DTriangle> sheet;
    // Each strip between two rays is split along the diagonal from eu to sv, so 4 rays give 3
    // strips and 6 triangles.
    for (size_t u = 0; u + 1 < rays.size(); ++u) {
        const Na3DPoint &su = rays[u].getPoint0(), &eu = rays[u].getPoint1();
        const Na3DPoint &sv = rays[u + 1].getPoint0(), &ev = rays[u + 1].getPoint1();
        sheet.emplace_back(su, sv, eu);
        sheet.emplace_back(sv, ev, eu);
    }
    // A point projects when it lies in front of the eye by more than NaEpsilon as that stands
    // for a mesh of this size (w is its depth under a perspective).
    double box[6];
    s->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const double nearest = naLengthTolerance(NaEpsilon, naBoxExtent(box));
    auto project = [&M, nearest](const Na3DPoint& p, double& x, double& y) {
        Na3DPoint q;
        const double w = M.get(3, 0) * p.x + M.get(3, 1) * p.y + M.get(3, 2) * p.z + M.get(3, 3);
        // Rejects points at or behind the eye: dividing by a negative w would mirror them into the
        // window, and a w of zero has no quotient.
        if (w < nearest) return false;
        q.x = M.get(0, 0) * p.x + M.get(0, 1) * p.y + M.get(0, 2) * p.z + M.get(0, 3);
        q.y = M.get(1, 0) * p.x + M.get(1, 1) * p.y + M.get(1, 2) * p.z + M.get(1, 3);
        x = q.x / w;
        y = q.y / w;
        return true;
    };

    // ---- The sides the sheet crosses, each once, with its parameter from its start.
    std::vector<int> cutSides;
    std::vector<double> params;
    for (int i = 0; i < s->getSideCount(); ++i) {
        Na3DSegment seg;
        NaTSolidBase_PointTag_tag<char>*o1 = nullptr, *o2 = nullptr;
        s->getSideOpposites(seg, o1, o2, i);
        const Na3DPoint& a = seg.getPoint0();
        const Na3DPoint& b = seg.getPoint1();
        double ax, ay, bx, by;
        // A side needs both ends in front of the eye, even when back sides are to be cut too.
        if (!project(a, ax, ay) || !project(b, bx, by)) continue;
        if (frontSideOnly) {
            double px, py;
            if (!o1 || !project(*o1, px, py)) continue;
            // This is twice the signed area of a, b and the opposite point in the window, and a
            // negative value means facing. With a (0, 0), b (10, 0) and p (5, -4) it is 5 * -4 -
            // (-4 * -5) = -40.
            const double h1 = (px - ax) * (py - by) - (py - ay) * (px - bx);
            bool faces = h1 <= -NaEpsilon;
            // A side with only one triangle has no second opposite point, so the first one alone
            // decides.
            if (o2) {
                double qx, qy;
                if (!project(*o2, qx, qy)) continue;
                // The ends are exchanged against h1 because the neighbour runs along the side in
                // the opposite direction. One facing triangle is enough, so sides on the visible
                // outline are cut as well.
                const double h2 = (qx - bx) * (qy - ay) - (qy - by) * (qx - ax);
                faces = faces || h2 <= -NaEpsilon;
            }
            if (!faces) continue;
        }
        // Not normalised, so the ray parameter is the fraction of the side: on a side of length 8,
        // 0.25 lies 2 from a.
        const Na3DPoint d = b - a;
        for (const Na3DTriangle& t : sheet) {
            double tt, u, v;
            if (!intersectRayTriangle(tt, u, v, a, d, t.getPoint0(), t.getPoint1(), t.getPoint2()))
                continue;
            // The hit must lie within the sheet triangle, its borders included; the ray test alone
            // is not relied on for that.
            if (u < 0 || u > 1 || v < 0 || v > 1 || u + v > 1) continue;
            if (tt < NaEpsilon || tt > 1 + NaEpsilon) continue;
            cutSides.push_back(i);
            params.push_back(tt);
            // The first hit in sheet order wins. A line that crosses the same side again adds
            // nothing there, which keeps cutSides and params parallel.
            break;
        }
    }
    if (cutSides.empty()) return nullptr;

    // ---- Division data and the undo frame.
    std::vector<int> listed, cases;
    std::vector<double> p0, p1, p2;
    // Turns the cut sides into data per triangle: entry j of cases, p0, p1 and p2 belongs to
    // triangle listed[j].
    s->GetEdgeDivData(listed, cases, p0, p1, p2, cutSides, params);
    Snapshots snap;
    snap.property = snap.bone = snap.subMaterials = true;
    Na3DVTPMCommandComposite* c = beginEdit(this, snap);
    // Taken now, while the channels are still whole, but added to the composite only once the new
    // records have been worked out.
    NaTPMChangeTextureCommand* textureSnapshot =
        hasAnyTexCoords() ? new NaTPMChangeTextureCommand(this) : nullptr;

    // ---- The new triangles of each listed triangle, with their records and sub-materials.
    std::vector<Na3DTriangle> made;
    std::vector<NaTriangleTexCoords*> madeRecords[kChannels];
    std::vector<Na3DViewMaterial*> madeMaterials;
    for (size_t j = 0; j < listed.size(); ++j) {
        const int i = listed[j];
        Na3DTriangle t;
        s->getTriangle(t, i);
        const Na3DPoint c0 = t.getPoint0(), c1 = t.getPoint1(), c2 = t.getPoint2();
        const double q0 = p0[j], q1 = p1[j], q2 = p2[j];
        // The points lie on the sides c0-c1, c1-c2 and c2-c0, each measured from the side's first
        // corner. With c0 (0, 0, 0), c1 (4, 0, 0) and q0 = 0.25, T is (1, 0, 0).
        const Na3DPoint T = c0 + (c1 - c0) * q0, O = c1 + (c2 - c1) * q1, Q = c2 + (c0 - c2) * q2;
        // Corners as (index into c0, c1, c2, T, O, Q) per new triangle.
        static const int patterns[8][4][3] = {{},
                                              {{2, 0, 3}, {1, 2, 3}},
                                              {{0, 1, 4}, {2, 0, 4}},
                                              {{1, 4, 3}, {0, 3, 4}, {2, 0, 4}},
                                              {{1, 2, 5}, {0, 1, 5}},
                                              {{0, 3, 5}, {2, 5, 3}, {1, 2, 3}},
                                              {{2, 5, 4}, {1, 4, 5}, {0, 1, 5}},
                                              {{0, 3, 5}, {1, 4, 3}, {2, 5, 4}, {3, 4, 5}}};
        static const int sizes[8] = {0, 2, 2, 3, 2, 3, 3, 4};
        // Each bit stands for one cut side: 1 for T, 2 for O, 4 for Q. Code 5 thus cuts c0-c1 and
        // c2-c0, giving the corner piece c0, T, Q and two triangles for the remaining
        // quadrilateral. The mask keeps the index within the tables.
        const int code = cases[j] & 7;
        const Na3DPoint P[6] = {c0, c1, c2, T, O, Q};
        for (int n = 0; n < sizes[code]; ++n) {
            const int* k = patterns[code][n];
            made.emplace_back(P[k[0]], P[k[1]], P[k[2]]);
            for (int ch = 0; ch < kChannels; ++ch) {
                if (!m_texCoords[ch]) continue;
                const NaTriangleTexCoords* r = getTexCoords(i, ch);
                if (!r) {
                    // The null keeps this list parallel to made, so that one index j serves
                    // records, materials and accepted flags.
                    madeRecords[ch].push_back(nullptr);
                    continue;
                }
                // u and v at the six points: the corners', and along the sides with the points'
                // parameters.
                const double U[6] = {r->u[0],
                                     r->u[1],
                                     r->u[2],
                                     (1 - q0) * r->u[0] + q0 * r->u[1],
                                     (1 - q1) * r->u[1] + q1 * r->u[2],
                                     (1 - q2) * r->u[2] + q2 * r->u[0]};
                const double V[6] = {r->v[0],
                                     r->v[1],
                                     r->v[2],
                                     (1 - q0) * r->v[0] + q0 * r->v[1],
                                     (1 - q1) * r->v[1] + q1 * r->v[2],
                                     (1 - q2) * r->v[2] + q2 * r->v[0]};
                auto* x = new NaTriangleTexCoords;
                x->texture = r->texture;
                for (int m = 0; m < 3; ++m) {
                    // Uses the same index triple as the points, so each coordinate lands on the
                    // corner it was computed for.
                    x->u[m] = static_cast<float>(U[k[m]]);
                    x->v[m] = static_cast<float>(V[k[m]]);
                }
                madeRecords[ch].push_back(x);
            }
            // Pieces inherit the material of the triangle they come from, null included.
            madeMaterials.push_back(getSubMaterial(i));
        }
    }

    // ---- The listed triangles' entries go, the others keep their order.
    if (textureSnapshot) c->add(textureSnapshot);
    // Sized and indexed by the triangles before the erase, which is also what erasePart expects
    // below.
    std::vector<bool> bits(static_cast<size_t>(s->getTriangleCount()), false);
    for (int i : listed) bits[static_cast<size_t>(i)] = true;
    for (int ch = 0; ch < kChannels; ++ch) {
        TexList* list = m_texCoords[ch];
        if (!list) continue;
        auto* kept = new TexList;
        for (size_t i = 0; i < list->size(); ++i) {
            if (i < bits.size() && bits[i])
                delete (*list)[i];
            else
                kept->push_back((*list)[i]);
        }
        delete list;
        m_texCoords[ch] = kept;
    }
    // Read through getSubMaterial for every triangle, so a list that is too short is filled up
    // with nulls and later entries land at the right index. This must precede the erase, while
    // these indices still fit the solid.
    if (m_subMaterials) {
        MaterialList kept;
        for (size_t i = 0; i < bits.size(); ++i)
            if (!bits[i]) kept.push_back(getSubMaterial(static_cast<int>(i)));
        *m_subMaterials = kept;
    }

    // ---- Erase the listed triangles, add the new ones; only the triangles the solid accepts
    // get entries, so that every list stays in step with the triangles.
    auto* erase = new NaTPMAddErasePartCommand(false, this);
    // The erase comes before the addition because bits uses the old numbering, and the entries
    // appended below count on the new triangles coming last.
    erase->erasePart(bits, false);
    c->add(erase);
    auto* add = new NaTPMAddErasePartCommand(true, this);
    std::vector<bool> accepted;
    // Fills one flag per entry of made. With flags true, false, true, the entries of the first and
    // third new triangle are appended and the second is left out.
    add->addPart(made, &accepted);
    c->add(add);
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!m_texCoords[ch]) continue;
        for (size_t j = 0; j < madeRecords[ch].size(); ++j) {
            if (accepted[j])
                m_texCoords[ch]->push_back(madeRecords[ch][j]);
            else
                delete madeRecords[ch][j];
        }
    }
    if (m_subMaterials)
        for (size_t j = 0; j < madeMaterials.size(); ++j)
            if (accepted[j]) m_subMaterials->push_back(madeMaterials[j]);
    // Cleared because the triangles have been renumbered by the erase and the addition, so old
    // bits would mark other triangles.
    m_partSelection.clear();
    refreshDerivedData();
    rebindToBone();
    return c;
}
