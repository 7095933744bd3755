/*
 * Keeps a display mesh in step with a control mesh that edits change. An edit writes to the
 * control mesh and then rebuilds, at once through updateSubdivision or later in endChange when
 * beginChange put the rebuild off. Triangle reads and draw objects go through ensureDisplayMesh,
 * which builds only if no finished mesh exists. m_displayLock serialises the builds and
 * m_displayReady publishes the result. Selection bits go by control-face number, so an edit that
 * renumbers faces must clear or adjust them.
 */
#include "figures/subdiv/Na3DViewSDivSurf.h"

#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeFigureAllCommand.h"
#include "document/NaDrawingWork.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaPointTransfer.h"
#include "figures/NaModelTolerance.h"
#include "figures/subdiv/Na3DVSDivSurfDrawObject.h"
#include "figures/subdiv/Na3DVSDivSurfVDrawObject.h"
#include "foundation/Na3DTMatrix.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "viewmanager/Na3DViewManager.h"

Na3DViewSDivSurf::Na3DViewSDivSurf() = default;

Na3DViewSDivSurf::~Na3DViewSDivSurf() = default;

NaSDivSurfFigure* Na3DViewSDivSurf::controlMesh() const {
    return dynamic_cast<NaSDivSurfFigure*>(m_geometry);
}

int Na3DViewSDivSurf::displayedChannel() {
    CTalvixDoc* doc = Na3DViewFigureGroup::s_document;
    auto* manager = doc ? dynamic_cast<Na3DViewManager*>(doc->getViewHooks()) : nullptr;
    if (!manager) return 0;
    const int c = manager->getTextureKind();
    return c < 0 || c > 6 ? 0 : c;
}

// Surface and wireframe give 6 without the control polygon and 3 with it. All three off gives 0,
// the same value as control polygon plus surface, so the switches cannot always be read back from
// the mode.
int Na3DViewSDivSurf::modeFromSwitches(bool controlPolygon, bool wireframe, bool surface) {
    if (controlPolygon) return surface && wireframe ? 3 : surface ? 0 : wireframe ? 1 : 2;
    return surface && wireframe ? 6 : surface ? 5 : wireframe ? 4 : 0;
}

// ---- display mesh
// --------------------------------------------------------------------------------

void Na3DViewSDivSurf::updateSubdivision() {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    std::lock_guard<std::mutex> lock(m_displayLock);
    buildDisplayMesh();
}

// Needs m_displayLock held and a control mesh present, since it checks neither. The load covers
// the first level, so refine runs m_level - 1 times: level 3 calls it twice, levels 0 and 1 not at
// all.
void Na3DViewSDivSurf::buildDisplayMesh() {
    NaSDivSurfFigure* c = controlMesh();
    if (!m_display) m_display = std::make_unique<NaSDivSurfDrawFigure>(7);
    m_display->load(*c, m_level > 0);
    for (int i = 1; i < m_level; ++i) m_display->refine();
    m_display->buildFaceIndex();
    if (m_level > 0) m_display->recalcNormals();
    c->rebuildIndexTables();
    c->updateBoundingBox();
    // Set last, with release order, so that a thread that reads true with acquire order also sees
    // the finished mesh and tables.
    m_displayReady.store(true, std::memory_order_release);
}

void Na3DViewSDivSurf::ensureDisplayMesh() {
    if (m_displayReady.load(std::memory_order_acquire)) return;
    if (!controlMesh()) return;
    std::lock_guard<std::mutex> lock(m_displayLock);
    // Another thread may have finished the build while this one waited for the lock, so the flag
    // is tested again.
    if (!m_displayReady.load(std::memory_order_acquire)) buildDisplayMesh();
}

void Na3DViewSDivSurf::updateUnlessDeferred() {
    if (!m_updateDeferred) updateSubdivision();
}

int Na3DViewSDivSurf::getTriangleCount() {
    ensureDisplayMesh();
    return m_display ? m_display->triangleCount() : 0;
}

void Na3DViewSDivSurf::getTriangle(int i, Na3DPoint corners[3], Na3DPoint normals[3],
                                   const NaSubdivTexArray*& texData, int64_t& subMaterial,
                                   float& s0, float& s1, float& t0, float& t1) {
    ensureDisplayMesh();
    m_display->getTriangle(i, corners, normals, texData, subMaterial, s0, s1, t0, t1);
}

int64_t Na3DViewSDivSurf::getTriangleSubMaterial(int i) {
    ensureDisplayMesh();
    // A cell holds two triangles, and the cells of one display face follow one another. With 16
    // cells per face, triangle 37 is in cell 18 and so in face 1.
    return m_display->displayFace(i / 2 / m_display->cellsPerFace())->subMaterial;
}

int Na3DViewSDivSurf::subdividedFaceCount() {
    ensureDisplayMesh();
    return m_display ? m_display->displayFaceCount() * m_display->cellsPerFace() : 0;
}

// ---- part selection
// ------------------------------------------------------------------------------

int Na3DViewSDivSurf::getFaceCount() {
    NaSDivSurfFigure* c = controlMesh();
    return c ? c->faceCount() : 0;
}

// Each level multiplies the count by four: 100 faces at level 2 give 2 * 100 * 16 = 3200
// triangles. The product is formed in double, so a large mesh at a high level cannot overflow an
// int.
std::uint64_t Na3DViewSDivSurf::getDrawingWork() {
    // Faces of any number of sides become quadrilaterals at the first level: two triangles each.
    return naDrawingWork(2.0 * getFaceCount() * std::pow(4.0, m_level), kNaWorkPerTriangle);
}

bool Na3DViewSDivSurf::isFaceSelected(int face) {
    return face >= 0 && static_cast<size_t>(face) < m_partSelection.size() &&
           m_partSelection[static_cast<size_t>(face)];
}

// Returns false and changes nothing if the group's selection is locked or the face does not exist.
// An empty list first grows to the whole face count, so choosing face 2 of 6 leaves six bits with
// one set.
bool Na3DViewSDivSurf::setFaceSelected(int face, bool on) {
    Na3DViewFigureGroup* g = getGroup();
    if (g && g->isSelectionLocked()) return false;
    const int n = getFaceCount();
    if (face < 0 || face >= n) return false;
    if (m_partSelection.size() < static_cast<size_t>(n))
        m_partSelection.resize(static_cast<size_t>(n), false);
    m_partSelection[static_cast<size_t>(face)] = on;
    return true;
}

std::vector<int> Na3DViewSDivSurf::selectedFaces() const {
    std::vector<int> out;
    for (size_t i = 0; i < m_partSelection.size(); ++i)
        if (m_partSelection[i]) out.push_back(static_cast<int>(i));
    return out;
}

// An empty list stays empty, as it already means that no face is selected. A list that is too
// short gets unset bits at its end, which fits edits that append faces and keep the old numbers.
void Na3DViewSDivSurf::extendPartSelection() {
    const size_t n = static_cast<size_t>(getFaceCount());
    if (!m_partSelection.empty() && m_partSelection.size() < n) m_partSelection.resize(n, false);
}

bool Na3DViewSDivSurf::hasPartSelection() {
    return std::find(m_partSelection.begin(), m_partSelection.end(), true) != m_partSelection.end();
}

bool Na3DViewSDivSurf::getSelectedParts(std::vector<int>& parts) {
    if (isSelected() || !hasPartSelection()) return false;
    parts = selectedFaces();
    return true;
}

void Na3DViewSDivSurf::getPartPoints(int element, std::vector<Na3DPoint>& out) {
    NaSDivSurfFigure* c = controlMesh();
    if (c && element >= 0 && element < c->tableFaceCount()) c->getFace(element, out);
}

void Na3DViewSDivSurf::assignFrom(Na3DViewSDivSurf* other) {
    // The draw object reads this figure whatever it holds: keep it, so that no view keeps a
    // pointer to a deleted one.
    NaOpenGLFrame_DrawObject* keep = m_drawObject;
    m_drawObject = nullptr;
    assignBase(other);
    m_drawObject = keep;
    m_smoothDrawing = other->m_smoothDrawing;
    m_displayMode = other->m_displayMode;
    m_partSelection = other->m_partSelection;
    m_updateDeferred = false;
    {
        // The old display mesh belongs to the former geometry and level, so it is marked unready
        // and dropped under the lock; the next ensureDisplayMesh builds from the copied data.
        std::lock_guard<std::mutex> lock(m_displayLock);
        m_displayReady.store(false, std::memory_order_release);
        m_display.reset();
    }
    m_level = other->m_level;
}

// ---- textures and materials
// ----------------------------------------------------------------------

NaOpenGLTexture* Na3DViewSDivSurf::getDisplayedTexture(int element) {
    // Does not build the display mesh, so the answer is null until another call has done so. Null
    // also stands for a face without a texture in the displayed channel.
    if (!m_displayReady.load(std::memory_order_acquire) || !m_display) return nullptr;
    if (element < 0 || element >= m_display->displayFaceCount()) return nullptr;
    const NaSubdivTexArray& t = m_display->displayFace(element)->texData;
    const size_t c = static_cast<size_t>(displayedChannel());
    if (c >= t.size() || !t[c]) return nullptr;
    return textureOf(t[c]->texture);
}

// A null texture removes all textures from all faces. The display mesh has face data copied from
// the control mesh, so a removal takes effect there only after a rebuild.
void Na3DViewSDivSurf::removeTexture(NaOpenGLTexture* texture) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    bool removed = false;
    for (int f = 0; f < c->tableFaceCount(); ++f)
        for (auto& t : c->faceAt(f)->texData)
            if (t && (!texture || t->texture == referenceOf(texture))) {
                t.reset();
                removed = true;
            }
    if (removed) updateSubdivision();
}

// Bit ch is set when some face has the texture in channel ch: use in channels 0 and 2 gives 1 | 4
// = 5. With null, any texture counts as a match.
unsigned Na3DViewSDivSurf::getTextureChannelMask(NaOpenGLTexture* texture) {
    NaSDivSurfFigure* c = controlMesh();
    unsigned mask = 0;
    for (int f = 0; c && f < c->tableFaceCount(); ++f) {
        const NaSubdivTexArray& a = c->faceAt(f)->texData;
        for (size_t ch = 0; ch < a.size() && ch < 7; ++ch)
            if (a[ch] && (!texture || a[ch]->texture == referenceOf(texture))) mask |= 1u << ch;
    }
    return mask;
}

void Na3DViewSDivSurf::replaceMaterial(Na3DViewMaterial* oldMaterial,
                                       Na3DViewMaterial* newMaterial) {
    if (getMaterial() == oldMaterial) setMaterial(newMaterial);
    NaSDivSurfFigure* c = controlMesh();
    // A null old material maps to 0, the value of faces without a sub-material; going on would
    // match all of those and rebuild for nothing.
    if (!c || !oldMaterial) return;
    bool changed = false;
    for (int f = 0; f < c->tableFaceCount(); ++f)
        if (c->getFaceSubMaterial(f) == subMaterialOf(oldMaterial)) {
            c->setFaceSubMaterial(0, f);
            changed = true;
        }
    if (changed) updateSubdivision();
}

bool Na3DViewSDivSurf::usesMaterial(Na3DViewMaterial* material) {
    if (getMaterial() == material) return true;
    NaSDivSurfFigure* c = controlMesh();
    for (int f = 0; c && material && f < c->tableFaceCount(); ++f)
        if (c->getFaceSubMaterial(f) == subMaterialOf(material)) return true;
    return false;
}

// ---- geometry and changes
// ------------------------------------------------------------------------

void Na3DViewSDivSurf::setGeometry(Na3DFigure* geometry) {
    // The swap is locked against a build that reads the geometry. The lock must end with this
    // block because updateUnlessDeferred may take the same mutex, which one thread cannot lock
    // twice.
    if (geometry != m_geometry) {
        std::lock_guard<std::mutex> lock(m_displayLock);
        m_displayReady.store(false, std::memory_order_release);
        Na3DViewFigureBase::setGeometry(geometry);
    }
    updateUnlessDeferred();
}

// Changes the level without rebuilding, so an existing display mesh keeps its old refinement until
// the next rebuild.
void Na3DViewSDivSurf::copyDisplayAttributes(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewSDivSurf*>(other);
    if (!o) return;
    m_displayMode = o->m_displayMode;
    m_level = o->m_level;
}

void Na3DViewSDivSurf::beginChange() {
    CTalvixDoc* doc = Na3DViewFigureGroup::s_document;
    if (doc && doc->m_updateFiguresAfterMove) m_updateDeferred = true;
}

void Na3DViewSDivSurf::endChange() {
    if (!m_updateDeferred) return;
    m_updateDeferred = false;
    updateSubdivision();
}

void Na3DViewSDivSurf::invalidateDerivedData() {
    updateUnlessDeferred();
}

void Na3DViewSDivSurf::transform(const Na3DTMatrix& m) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    c->transform(m);
    updateUnlessDeferred();
}

// Moves the points at once and records their offsets, so the command is already applied on return.
// Without a control mesh the result is an empty command, not null.
NaCommandBase* Na3DViewSDivSurf::makeTransformCommand(const Na3DTMatrix& m) {
    auto* command = new NaMoveCPointCommand();
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return command;
    std::vector<Na3DPoint*> points;
    c->collectVertexPoints(points);
    std::vector<Na3DPoint> offsets;
    std::vector<int> indices;
    for (size_t i = 0; i < points.size(); ++i) {
        Na3DPoint q;
        m.transformPoint(q, *points[i]);
        // The recorded index is the position in the collected list, while moveControlPoints and
        // restoreControlPoints take vertex table numbers, so the list has to follow the table
        // order.
        indices.push_back(static_cast<int>(i));
        offsets.push_back(q - *points[i]);
        *points[i] = q;
    }
    command->addMove(this, offsets, indices);
    updateUnlessDeferred();
    return command;
}

void Na3DViewSDivSurf::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                         const std::vector<int>& indices, bool flag) {
    (void)flag;
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    for (size_t k = 0; k < indices.size() && k < offsets.size(); ++k)
        if (indices[k] >= 0 && indices[k] < c->tableVertexCount())
            *c->getVertexPosition(indices[k]) += offsets[k];
    updateUnlessDeferred();
}

// Subtracts what moveControlPoints adds and skips the same invalid indices, so the same two lists
// undo a move up to rounding.
void Na3DViewSDivSurf::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                            const std::vector<int>& indices) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    for (size_t k = 0; k < indices.size() && k < offsets.size(); ++k)
        if (indices[k] >= 0 && indices[k] < c->tableVertexCount())
            *c->getVertexPosition(indices[k]) -= offsets[k];
    updateUnlessDeferred();
}

// On entry the lists describe the dragged points; on return they hold the vertices that really
// moved with their offsets, the form restoreControlPoints takes. Contributions add up: two dragged
// points that give (1, 0, 0) and (0, 2, 0) move a vertex by (1, 2, 0).
void Na3DViewSDivSurf::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                            std::vector<int>& indices, NaPointTransfer& transfer) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    // Start positions are copied before the loop below moves vertices; read inside it, a dragged
    // point that had already moved would change the influence on the vertices after it.
    std::vector<Na3DPoint> starts;
    for (int i : indices)
        starts.push_back(i >= 0 && i < c->tableVertexCount() ? *c->getVertexPosition(i)
                                                             : Na3DPoint());
    NaPointBounds box;
    for (int v = 0; v < c->tableVertexCount(); ++v)
        if (const Na3DPoint* p = c->getVertexPosition(v)) box.add(*p);
    const double size = box.extent();
    std::vector<Na3DPoint> newOffsets;
    std::vector<int> newIndices;
    for (int v = 0; v < c->tableVertexCount(); ++v) {
        Na3DPoint* p = c->getVertexPosition(v);
        Na3DPoint sum;
        for (size_t k = 0; k < starts.size() && k < offsets.size(); ++k) {
            Na3DPoint d;
            transfer.transferPoint(d, *p, offsets[k], starts[k]);
            sum += d;
        }
        if (naNoMove(sum, size)) continue;
        newOffsets.push_back(sum);
        newIndices.push_back(v);
        *p += sum;
    }
    offsets = std::move(newOffsets);
    indices = std::move(newIndices);
    updateUnlessDeferred();
}

void Na3DViewSDivSurf::turnOver() {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    c->turnOver();
    updateSubdivision();
}

NaCommandBase* Na3DViewSDivSurf::cut(std::vector<int>& newIndices, int index,
                                     const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                                     unsigned char option2, Na3DView* view, CTalvixDoc* doc) {
    (void)newIndices;
    (void)index;
    (void)view;
    (void)doc;
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return nullptr;
    // The record must be made before the cut changes the figure; if the cut fails, it is deleted
    // and the selection stays.
    auto* record = new NaChangeFigureAllCommand(this);
    if (!c->cut(cutPath, option1 != 0, option2 != 0)) {
        delete record;
        return nullptr;
    }
    m_partSelection.clear();
    updateSubdivision();
    return record;
}

// ---- markers, points, copies
// ---------------------------------------------------------------------

void Na3DViewSDivSurf::appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool flag) {
    (void)flag;
    std::vector<int> ids;
    getSelectedVertexIDs(ids);
    for (int i : ids) list.push_back(new Na3DVSDivSurfVDrawObject(0, this, i));
}

void Na3DViewSDivSurf::appendVertexDrawObjects(NaVertexMarkerList& list) {
    NaSDivSurfFigure* c = controlMesh();
    if (!c) return;
    std::vector<int> marked;
    std::vector<Na3DPoint*> unused;
    c->getFaceVertexIDs(marked, unused, selectedFaces());
    // Walks the vertices and the marked list together, which needs marked in ascending order. With
    // 2 and 5 marked, next points at 2 up to vertex 2 and moves on to 5 at vertex 3.
    size_t next = 0;
    for (int i = 0; i < c->tableVertexCount(); ++i) {
        auto* m = new Na3DVSDivSurfVDrawObject(0, this, i);
        while (next < marked.size() && marked[next] < i) ++next;
        m->m_selected = next < marked.size() && marked[next] == i;
        list.push_back(m);
    }
}

void Na3DViewSDivSurf::appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) {
    (void)flag;
    NaSDivSurfFigure* c = controlMesh();
    for (int i = 0; c && i < c->tableVertexCount(); ++i)
        list.push_back(new Na3DVSDivSurfVDrawObject(0, this, i));
}

void Na3DViewSDivSurf::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    NaSDivSurfFigure* c = controlMesh();
    if (c) c->getVertexPositions(out);
}

Na3DFigure* Na3DViewSDivSurf::cloneGeometry() {
    auto* copy = new NaSDivSurfFigure(7);
    if (NaSDivSurfFigure* c = controlMesh()) copy->copyFrom(*c);
    copy->rebuildIndexTables();
    return copy;
}

// Mode 0 without textures applies only to a newly made object; an existing one keeps the settings
// getDrawObjectWithMode last gave it.
NaOpenGLFrame_DrawObject* Na3DViewSDivSurf::getDrawObject() {
    ensureDisplayMesh();
    if (!m_drawObject) m_drawObject = new Na3DVSDivSurfDrawObject(0, this, false);
    return m_drawObject;
}

NaOpenGLFrame_DrawObject* Na3DViewSDivSurf::getDrawObjectWithMode(int mode, bool textures) {
    ensureDisplayMesh();
    if (!m_drawObject) {
        m_drawObject = new Na3DVSDivSurfDrawObject(mode, this, textures);
    } else {
        m_drawObject->setMode(mode);
        // The cast relies on m_drawObject being a Na3DVSDivSurfDrawObject, the class both getters
        // create.
        static_cast<Na3DVSDivSurfDrawObject*>(m_drawObject)->m_showTextures = textures;
    }
    return m_drawObject;
}

Na3DViewFigureBase* Na3DViewSDivSurf::clone() {
    auto* f = new Na3DViewSDivSurf();
    f->assignFrom(this);
    return f;
}

void Na3DViewSDivSurf::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewSDivSurf*>(other);
    if (!o) return;
    assignFrom(o);
    updateSubdivision();
}
