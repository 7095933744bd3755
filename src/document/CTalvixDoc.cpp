/*
 * Owns the contents of a 3D document through raw pointers and manages their lifetime, from
 * figures, groups and materials to history. To clear or swap them, TakeContents moves them into a
 * HeldContents, after which RestoreContents puts them back or DropContents deletes them. The first
 * material and the first coordinate system stay behind as defaults. Views learn of changes through
 * flags and the optional m_viewHooks. Metaball factors go to one surface host, made on demand,
 * whose rebuilding can be deferred and flushed. The free functions at the end round tiny values
 * and intersect a ray with a box.
 */
#include "document/CTalvixDoc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaCommandBase.h"
#include "document/NaDocumentFileReader.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaHistoryBar.h"
#include "document/NaImplicitSurfaceHost.h"
#include "foundation/NaBmp.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaOpenGLTexture.h"

CTalvixDoc::TextureDeleter CTalvixDoc::s_textureDeleter = nullptr;

// A registered deleter takes over the whole deletion; plain delete is the fallback when none is
// set. A null texture is ignored, so neither path sees one.
void CTalvixDoc::deleteTexture(NaOpenGLTexture* texture) {
    if (!texture) return;
    if (s_textureDeleter)
        s_textureDeleter(texture);
    else
        delete texture;
}

// Puts in the default material and the World coordinate system. Both stay at index 0 when contents
// are taken aside, so code such as GetCurrentMaterial can rely on m_materials[0].
CTalvixDoc::CTalvixDoc() {
    auto* def = new Na3DViewMaterial(L"デフォルト");
    def->setBaseColor(0xFFFFFF);
    m_materials.push_back(def);
    m_materialNames.emplace(def->m_name, def);

    // One static pointer serves all groups, so the document built last takes it over.
    Na3DViewFigureGroup::s_document = this;

    Na3DTMatrix identity;
    setIdentityMatrix(identity);
    m_userCoordSystems.push_back(new Na3DViewUserCoordSystemData(L"World", identity, nullptr));
}

CTalvixDoc::~CTalvixDoc() {
    // Cleared first, so that document methods reached during the deletions below find no views or
    // history bar to notify.
    m_viewHooks = nullptr;
    m_historyBar = nullptr;
    deleteTextures();
    delete m_backgroundImage;
    m_backgroundImage = nullptr;
    delete m_skyImage;
    m_skyImage = nullptr;
    for (auto* c : m_history) delete c;
    m_history.clear();
    for (auto* p : m_parts) delete p;
    m_parts.clear();
    for (auto* f : m_figures) delete f;
    m_figures.clear();
    // Groups after every figure: a joint figure tells its node it is gone as it goes.
    for (auto* g : m_groups) delete g;
    m_groups.clear();
    delete m_implicitHost;
    m_implicitHost = nullptr;
    for (auto* m : m_materials) delete m;
    m_materials.clear();
    m_materialNames.clear();
    for (auto* e : m_eyePositions) delete e;
    m_eyePositions.clear();
    for (auto* u : m_userCoordSystems) delete u;
    m_userCoordSystems.clear();
    // Another document may have taken the pointer since; in that case it is left alone.
    if (Na3DViewFigureGroup::s_document == this) Na3DViewFigureGroup::s_document = nullptr;
    if (m_autoSaveUsed) DeleteAutoSaveFiles();
}

void CTalvixDoc::deleteTextures() {
    for (NaOpenGLTexture* t : m_textures) deleteTexture(t);
    m_textures.clear();
}

// ---- small operations -------------------------------------------------------------------------

Na3DViewMaterial* CTalvixDoc::GetCurrentMaterial() {
    // Index 0, a negative index, one past the end and a document without views all lead to the
    // default material.
    const int i = m_viewHooks ? m_viewHooks->materialListPaneIndex() : -1;
    if (i >= 1 && static_cast<size_t>(i) < m_materials.size()) return m_materials[i];
    return m_materials[0];
}

void CTalvixDoc::SetCommandEnabled(unsigned commandId, bool value) {
    if (commandId == 32998) m_textureListEnabled = value;
}

void CTalvixDoc::RedrawViews() {
    if (m_viewHooks) m_viewHooks->redrawViews(0);
}

void CTalvixDoc::RaiseRefreshFlags() {
    m_sceneChanged = m_textureListChanged = m_groupsChanged = m_materialsChanged = true;
    m_ucsListChanged = true;
    // Once contents have been swapped, this pointer could refer to a material no longer in the
    // list.
    m_materialToSelect = nullptr;
}

namespace {
// One figure into per-type counts of shown and hidden figures and a total of shown ones.
void countFigureType(Na3DViewFigureBase* f, int* shown, int* hidden, int& shownTotal) {
    const int t = f->getType();
    // The type is used as an array index, so a figure whose type falls outside the tables is not
    // counted at all.
    if (t < 0 || t >= NaFigureTypeCount) return;
    if (f->m_shown) {
        ++shown[t];
        ++shownTotal;
    } else {
        ++hidden[t];
    }
}
}  // namespace

// Zeroes the counters and rebuilds them from the figure lists. Figures inside parts go into
// separate tables, so they do not add to the document's own totals.
void CTalvixDoc::RecountFigureTypes() {
    for (int i = 0; i < NaFigureTypeCount; ++i) {
        m_shownPerType[i] = m_hiddenPerType[i] = 0;
        m_partShownPerType[i] = m_partHiddenPerType[i] = 0;
    }
    m_shownTotal = m_partShownTotal = 0;
    for (Na3DViewFigureBase* f : m_figures)
        countFigureType(f, m_shownPerType, m_hiddenPerType, m_shownTotal);
    for (Na3DViewFigureBlock* part : m_parts)
        for (Na3DViewFigureBase* f : part->m_figures)
            countFigureType(f, m_partShownPerType, m_partHiddenPerType, m_partShownTotal);
}

// Only ever counts upward. After a figure is removed, or shown or hidden, RecountFigureTypes() is
// what brings the numbers back in line.
void CTalvixDoc::CountAddedFigure(Na3DViewFigureBase* figure) {
    countFigureType(figure, m_shownPerType, m_hiddenPerType, m_shownTotal);
}

int CTalvixDoc::GetHiddenFigureCount() const {
    int n = 0;
    for (int v : m_hiddenPerType) n += v;
    return n;
}

int CTalvixDoc::GetHiddenPartFigureCount() const {
    int n = 0;
    for (int v : m_partHiddenPerType) n += v;
    return n;
}

namespace {
// Appends "(n)" to the name until `taken` says no; true when renamed.
template <class Taken>
bool uniqueGroupName(std::wstring& name, Taken taken) {
    // Each suffix is added to the name as given, not to the last candidate. With "Box" and
    // "Box(1)" taken, the loop tries "Box", "Box(1)" and "Box(2)", then stores the last and
    // returns true at n = 3. A free name is accepted at n = 1 and returns false.
    const std::wstring given = name;
    std::wstring candidate = given;
    for (int n = 1;; ++n) {
        if (!taken(candidate)) {
            name = candidate;
            return n > 1;
        }
        candidate = given + L"(" + std::to_wstring(n) + L")";
    }
}
}  // namespace

// Compares each candidate with all groups, so its cost grows with their number. For naming many
// groups in a row, the overload taking a set built by GroupNames() avoids the repeated scan.
bool CTalvixDoc::MakeUniqueName(std::wstring& name) const {
    if (m_groups.empty()) return false;
    return uniqueGroupName(name, [this](const std::wstring& candidate) {
        for (const Na3DViewFigureGroup* g : m_groups)
            if (g->m_name == candidate) return true;
        return false;
    });
}

// The set is not changed here; a caller naming several groups must insert each result itself, or
// two of them could get the same name.
bool CTalvixDoc::MakeUniqueName(std::wstring& name, const std::unordered_set<std::wstring>& taken) {
    return uniqueGroupName(
        name, [&taken](const std::wstring& candidate) { return taken.count(candidate) != 0; });
}

std::unordered_set<std::wstring> CTalvixDoc::GroupNames() const {
    std::unordered_set<std::wstring> names;
    names.reserve(m_groups.size());
    for (const Na3DViewFigureGroup* g : m_groups) names.insert(g->m_name);
    return names;
}

// Several materials may share a name, so the entry is matched by pointer within the range of that
// name. Each erase is followed by a return, because the erased iterator must not be advanced.
void CTalvixDoc::eraseMaterialName(Na3DViewMaterial* material) {
    auto range = m_materialNames.equal_range(material->m_name);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == material) {
            m_materialNames.erase(it);
            return;
        }
    }
    // Renamed since it was entered: search the whole map for the pointer.
    for (auto it = m_materialNames.begin(); it != m_materialNames.end(); ++it) {
        if (it->second == material) {
            m_materialNames.erase(it);
            return;
        }
    }
}

// ---- metaball surface -------------------------------------------------------------------------

namespace {
// A function-local static is initialised on first use, so the factory can be registered even
// during the start-up of other statics.
CTalvixDoc::ImplicitHostFactory& implicitHostFactory() {
    static CTalvixDoc::ImplicitHostFactory factory;
    return factory;
}
}  // namespace

// The factory is shared by all documents. It is consulted when a document needs a host and has
// none, so hosts already made are not replaced.
void CTalvixDoc::SetImplicitSurfaceHostFactory(ImplicitHostFactory factory) {
    implicitHostFactory() = std::move(factory);
}

// Adds a factor to the metaball surface or removes it, making the host on first need. With a null
// factor, or when no host can be had, nothing happens. The surface is rebuilt at once unless
// updates are deferred, in which case the changed factors wait for FlushImplicitSurfaceUpdate().
void CTalvixDoc::AddImplicitFactor(NaImplicitFactor<Na3DViewImplicitColorParam>* factor, bool add) {
    if (!factor) return;
    if (!m_implicitHost && implicitHostFactory()) m_implicitHost = implicitHostFactory()(*this);
    if (!m_implicitHost) return;
    if (m_viewHooks) m_viewHooks->beginUpdate();
    // The update bracket closes even when the surface cannot be built (memory): the caller
    // hears of that through the exception and takes the figure out again.
    struct Bracket {
        NaDocumentViewHooks* hooks;
        ~Bracket() {
            if (hooks) hooks->endUpdate();
        }
    } bracket{m_viewHooks};
    m_sceneChanged = true;
    // A removal without a polygoniser has nothing to remove: only an addition makes one.
    if (add && !m_implicitHost->hasPolygoniser())
        m_implicitHost->createPolygoniser(factor, m_voxelSize, m_smoothMetaballs);
    if (m_implicitHost->hasPolygoniser()) {
        if (!add) {
            m_implicitHost->removeFactor(factor);
            if (m_implicitSurfaceUpToDate) m_implicitHost->update();
        } else {
            m_implicitHost->addFactor(factor);
            if (m_implicitSurfaceUpToDate) m_implicitHost->update();
        }
    }
}

// Marks the surface as out of date so that a run of factor changes costs one rebuild. It has an
// effect only while m_updateFiguresAfterMove is set, and needs a later
// FlushImplicitSurfaceUpdate().
void CTalvixDoc::DeferImplicitSurfaceUpdate() {
    if (m_updateFiguresAfterMove) m_implicitSurfaceUpToDate = false;
}

void CTalvixDoc::FlushImplicitSurfaceUpdate() {
    if (m_implicitSurfaceUpToDate) return;
    // Set even when there is no host, so that later factor changes update the surface immediately
    // again.
    m_implicitSurfaceUpToDate = true;
    if (m_implicitHost && m_implicitHost->hasPolygoniser() && m_implicitHost->update())
        m_sceneChanged = true;
}

bool CTalvixDoc::SetImplicitVoxelSize(float size) {
    // A size the polygoniser cannot take is refused as a whole, so that the document never
    // claims a size the surface does not have.
    if (!(size > 0) || !std::isfinite(size) || !std::isfinite(1.0 / size)) return false;
    // With a surface present, the new size needs a full rebuild. Without one the size is just
    // stored, and AddImplicitFactor() hands it to the polygoniser it creates.
    if (m_implicitHost && m_implicitHost->hasPolygoniser()) {
        m_implicitHost->setCellSize(size);
        m_implicitHost->polygonizeAll();
    }
    m_voxelSize = size;
    return true;
}

int CTalvixDoc::GetImplicitPolygonCount() const {
    return m_implicitHost ? m_implicitHost->polygonCount() : 0;
}

NaOpenGLFrame_DrawObject* CTalvixDoc::GetImplicitSurfaceDrawObject(int mode) {
    return m_implicitHost ? m_implicitHost->surfaceDrawObject(mode) : nullptr;
}

// ---- clearing and opening ---------------------------------------------------------------------

void CTalvixDoc::ClearContents() {
    HeldContents dropped;
    TakeContents(dropped);
    DropContents(dropped);
}

namespace {

template <typename T>
void takeFrom(std::vector<T*>& list, std::vector<T*>& into, size_t keep) {
    // With keep 0 the two vectors exchange buffers. Otherwise the tail is copied out and the list
    // cut: keep 1 turns [d, a, b] into list [d] and into [a, b]. The target must be empty
    // beforehand, since its old pointers are dropped without being deleted.
    if (keep == 0) {
        into.swap(list);
        list.clear();
        return;
    }
    into.assign(list.begin() + static_cast<long>(std::min(keep, list.size())), list.end());
    list.resize(std::min(keep, list.size()));
}

}  // namespace

// Moves the contents into aside, which then owns them, and leaves an empty document with its
// default material and World system. Pass a fresh HeldContents, because its members are
// overwritten. The document ends up marked as modified; the earlier state is saved in
// aside.modified.
void CTalvixDoc::TakeContents(HeldContents& aside) {
    if (m_viewHooks) {
        m_viewHooks->endTool();
        m_sceneChanged = true;
        m_viewHooks->abortDrawing();
        // Opens an update bracket that is closed near the end, so the views are not refreshed
        // while the lists are half emptied.
        m_viewHooks->beginUpdate();
        m_viewHooks->clearViewDrawLists();
    }
    m_sceneChanged = true;
    DeferImplicitSurfaceUpdate();
    aside.modified = m_modified;

    takeFrom(m_history, aside.history, 0);
    aside.historyIndex = m_historyIndex;
    m_historyIndex = -1;

    takeFrom(m_parts, aside.parts, 0);
    takeFrom(m_figures, aside.figures, 0);
    takeFrom(m_groups, aside.groups, 0);
    aside.targetGroup = m_targetGroup;
    m_targetGroup = nullptr;
    // The surface goes aside whole with the figures whose factors it holds; figures added now
    // make a host of their own.
    aside.implicitHost = m_implicitHost;
    m_implicitHost = nullptr;

    takeFrom(m_materials, aside.materials, 1);
    // The map still refers to materials that have just moved aside, so it is rebuilt with the
    // default material alone.
    m_materialNames.clear();
    m_materialNames.emplace(m_materials[0]->m_name, m_materials[0]);

    takeFrom(m_textures, aside.textures, 0);

    aside.backgroundImage = m_backgroundImage;
    m_backgroundImage = nullptr;
    aside.skyImage = m_skyImage;
    m_skyImage = nullptr;
    if (m_viewHooks) {
        m_viewHooks->updateBackgroundImages();
        m_viewHooks->updateSkyImages();
    }

    takeFrom(m_eyePositions, aside.eyePositions, 0);

    aside.currentUserCoordSystem = m_currentUCS;
    // Switches to the first system while the full list is still there. The old index is saved just
    // before, as this call replaces it.
    SetCurrentUserCoordSystem(0, true);
    takeFrom(m_userCoordSystems, aside.userCoordSystems, 1);

    aside.memo.swap(m_memo);
    m_memo.clear();
    aside.animationTime = m_animationTime;
    m_animationTime = 0.0f;

    // The host is already aside, so nothing is rebuilt here; the call ends the deferral begun
    // above.
    FlushImplicitSurfaceUpdate();
    RaiseRefreshFlags();

    if (m_viewHooks) {
        m_viewHooks->endUpdate();
        m_viewHooks->redrawViews(0);
    }
    m_modified = true;
}

// Discards the present contents and puts those in aside back, leaving aside without ownership of
// them. The default material and World system were never moved, so appending the saved entries
// behind them restores the old order and indices.
void CTalvixDoc::RestoreContents(HeldContents& aside) {
    // What came in since goes first, with its history.
    HeldContents present;
    TakeContents(present);
    DropContents(present);

    if (m_viewHooks) m_viewHooks->beginUpdate();
    // Clearing the source is what transfers ownership; otherwise the destructor of aside would
    // delete objects the document uses again.
    auto putBack = [](auto& from, auto& to) {
        to.insert(to.end(), from.begin(), from.end());
        from.clear();
    };
    putBack(aside.history, m_history);
    m_historyIndex = aside.historyIndex;
    putBack(aside.parts, m_parts);
    putBack(aside.figures, m_figures);
    putBack(aside.groups, m_groups);
    m_targetGroup = aside.targetGroup;
    aside.targetGroup = nullptr;
    delete m_implicitHost;
    m_implicitHost = aside.implicitHost;
    aside.implicitHost = nullptr;
    putBack(aside.materials, m_materials);
    // Rebuilt from the complete list, because the map holds only the default material at this
    // point.
    m_materialNames.clear();
    for (Na3DViewMaterial* m : m_materials) m_materialNames.emplace(m->m_name, m);
    putBack(aside.textures, m_textures);
    m_backgroundImage = aside.backgroundImage;
    aside.backgroundImage = nullptr;
    m_skyImage = aside.skyImage;
    aside.skyImage = nullptr;
    putBack(aside.eyePositions, m_eyePositions);
    putBack(aside.userCoordSystems, m_userCoordSystems);
    // The saved index is valid again only once the coordinate systems are back in the list.
    SetCurrentUserCoordSystem(aside.currentUserCoordSystem, true);
    m_memo.swap(aside.memo);
    m_animationTime = aside.animationTime;

    RaiseRefreshFlags();
    if (m_viewHooks) {
        m_viewHooks->updateBackgroundImages();
        m_viewHooks->updateSkyImages();
        m_viewHooks->endUpdate();
        m_viewHooks->redrawViews(0);
    }
    updateHistoryControls();
    // Comes last because TakeContents() above set the flag to true.
    m_modified = aside.modified;
}

// Deletes what aside holds by swapping it into a local whose destructor does the work. aside is
// left with the empty lists of that local, so its own destructor does not delete the same objects
// twice.
void CTalvixDoc::DropContents(HeldContents& aside) {
    if (m_historyBar && !aside.history.empty()) m_historyBar->removeEntriesAfter(0);
    HeldContents gone;
    std::swap(gone.history, aside.history);
    std::swap(gone.parts, aside.parts);
    std::swap(gone.figures, aside.figures);
    std::swap(gone.groups, aside.groups);
    std::swap(gone.implicitHost, aside.implicitHost);
    std::swap(gone.materials, aside.materials);
    std::swap(gone.textures, aside.textures);
    std::swap(gone.backgroundImage, aside.backgroundImage);
    std::swap(gone.skyImage, aside.skyImage);
    std::swap(gone.eyePositions, aside.eyePositions);
    std::swap(gone.userCoordSystems, aside.userCoordSystems);
    aside.targetGroup = nullptr;
}

// Deletes the history first, then the parts and figures, and only afterwards the materials and
// textures, the same relative order for the objects as in the document's destructor. Textures go
// through deleteTexture() so that a registered deleter is respected.
CTalvixDoc::HeldContents::~HeldContents() {
    for (auto* c : history) delete c;
    for (auto* p : parts) delete p;
    for (auto* f : figures) delete f;
    // Groups after every figure: a joint figure tells its node it is gone as it goes.
    for (auto* g : groups) delete g;
    // The polygoniser goes with the figures whose factors it held.
    delete implicitHost;
    for (auto* m : materials) delete m;
    for (NaOpenGLTexture* t : textures) CTalvixDoc::deleteTexture(t);
    delete backgroundImage;
    delete skyImage;
    for (auto* e : eyePositions) delete e;
    for (auto* u : userCoordSystems) delete u;
}

// Asks before discarding if required, lets the reader replace the contents, then applies the
// file's opening viewpoint. It returns false both when the user declines and when reading fails,
// and neither case resets m_modified here.
bool CTalvixDoc::OnOpenDocument(const std::wstring& path, NaDocumentFileReader& reader,
                                bool askToDiscard) {
    // Taken before reading, because the file changes both conditions. An empty, unmodified
    // document just ends its transient tool; any other ends the current tool, and the question
    // appears only if there are modified figures to lose.
    const bool caseA = m_figures.empty() && !m_modified;
    if (caseA) {
        if (m_viewHooks) m_viewHooks->endTransientTool();
    } else {
        if (m_viewHooks) m_viewHooks->endTool();
        if (askToDiscard && m_modified && !m_figures.empty() && m_viewHooks &&
            m_viewHooks->ask(L"すべての図形を削除します。よろしいですか？",
                             NaQuestion::kYesNoExclamationDefaultNo) != NaAnswer::kYes)
            return false;
    }
    RedrawViews();
    // Set before the read, since the reader is handed this document.
    m_takeFileSettings = true;
    m_loadPath = path;
    // The reader takes the file into a document of its own and replaces this document's contents
    // only when the whole file was read: a broken file leaves the open document as it was.
    if (!reader.readFile(*this, path)) {
        RedrawViews();
        return false;
    }
    // The file's coordinate systems replaced the document's in either case.
    RaiseRefreshFlags();

    Na3DViewEyePosition* opening = nullptr;
    // If several viewpoints are marked for opening, the first in the list wins.
    for (Na3DViewEyePosition* e : m_eyePositions) {
        if (e->useWhenOpened) {
            opening = e;
            break;
        }
    }
    // The system first, so that the opening viewpoint itself is what the main view shows.
    if (opening && caseA) SetCurrentUserCoordSystem(opening->coordSystemIndex, true);
    if (opening && m_viewHooks) m_viewHooks->applyOpeningEyePosition(*opening, caseA);
    if (m_viewHooks) m_viewHooks->resetViewCameras(opening != nullptr);
    RedrawViews();
    // Cleared after the other steps, so whatever they did to the flag, a freshly opened document
    // counts as unmodified.
    m_modified = false;
    return true;
}

// ---- free helpers -----------------------------------------------------------------------------

void SnapToZero(double& v) {
    // The bound itself is excluded: 0.0000005 becomes 0, while 0.000002 stays. A negative zero
    // becomes a plain zero, and NaN passes through because the comparison is false.
    if (std::fabs(v) < 1e-6) v = 0.0;
}

void SnapToZero(float& v) {
    if (std::fabs(v) < 1e-6f) v = 0.0f;
}

void SnapToZeroFine(double& v) {
    if (std::fabs(v) < 1e-8) v = 0.0;
}

bool IsNearlyZero(double v) {
    return std::fabs(v) < 1e-6;
}

// Clips the ray against the box one axis at a time and keeps the latest entry and the earliest
// exit. Note that the maxima come before the minima in the parameters. From (-5, 0, 0) along (1,
// 0, 0), a box from -1 to 1 on each axis gives entry 4 and exit 6, so tNear is 4. The result is
// measured in lengths of direction, which need not be a unit vector.
bool RayBoxEntry(double& tNear, const Na3DPoint& origin, const Na3DPoint& direction, double maxX,
                 double maxY, double maxZ, double minX, double minY, double minZ) {
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double mx[3] = {maxX, maxY, maxZ};
    const double mn[3] = {minX, minY, minZ};
    double tn = -std::numeric_limits<double>::infinity();
    double tf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        double entry, exit;
        if (d[k] > 1e-9) {
            entry = (mn[k] - o[k]) / d[k];
            exit = (mx[k] - o[k]) / d[k];
        } else if (d[k] < -1e-9) {
            // Travelling towards smaller values, the ray meets the maximum side first, so the two
            // sides change roles.
            entry = (mx[k] - o[k]) / d[k];
            exit = (mn[k] - o[k]) / d[k];
        } else {
            // Nearly parallel to these faces, so dividing is avoided: the origin must already lie
            // between them, and the axis then sets no limit. This early return leaves tNear
            // unwritten.
            if (o[k] < mn[k] || o[k] > mx[k]) return false;
            continue;
        }
        if (entry > tn) tn = entry;
        if (exit < tf) tf = exit;
    }
    tNear = tn;
    // The entry must come strictly before the exit, so touching just an edge or corner is no hit.
    // A box wholly behind the origin has tf below 0 and fails. From inside the box the test
    // succeeds with a negative tNear.
    return tn < tf && tf >= 0;
}
