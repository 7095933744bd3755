// The triangle-mesh figure: construction, the figure interface, normals, channels,
// sub-materials and the part selection.
#include "figures/mesh/Na3DViewTPolyMesh.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaDrawingWork.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaObjectTransferInterface.h"
#include "document/NaPointTransfer.h"
#include "figures/NaModelTolerance.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "foundation/Na3DTMatrix.h"
#include "view/Na3DVVertexDrawObject.h"

namespace {

// The function-local static is built on the first call, so a source can be installed from another
// file's static initialisation without depending on initialisation order. An empty function means
// that no source has been set.
std::function<int()>& channelSource() {
    static std::function<int()> source;
    return source;
}

// Whether figures put off their derived data during interactive moves (the application option
// "DrawFigureUpdateAfterMoving", which the document carries).
bool defersDuringMoves() {
    // Without a document the answer is true, so a figure outside any document defers its updates
    // as well.
    CTalvixDoc* doc = Na3DViewFigureGroup::s_document;
    return doc ? doc->m_updateFiguresAfterMove : true;
}

// Bounds-checked read of a per-triangle list. A missing list, a negative index and an index past
// the end give the same null as an unset entry, so a list may be shorter than the triangle count:
// with 3 entries, triangle 5 reads as null.
template <typename T>
T* entry(const std::vector<T*>* list, int i) {
    if (!list || i < 0 || static_cast<size_t>(i) >= list->size()) return nullptr;
    return (*list)[static_cast<size_t>(i)];
}

}  // namespace

// Deep copy: each record is duplicated because deleteChannel deletes the records of its own
// figure. Null entries are copied as null, so that entry i still belongs to triangle i. The caller
// owns the result.
Na3DViewTPolyMesh::TexList* copyTexList(const Na3DViewTPolyMesh::TexList& list) {
    auto* copy = new Na3DViewTPolyMesh::TexList;
    copy->reserve(list.size());
    for (const NaTriangleTexCoords* r : list)
        copy->push_back(r ? new NaTriangleTexCoords(*r) : nullptr);
    return copy;
}

// The channel is shared by all mesh figures, not stored per figure. It is asked for afresh on each
// call, and an answer outside 0 to kChannels - 1 falls back to channel 0, so callers can index
// with the result directly.
int Na3DViewTPolyMesh::displayedChannel() {
    const auto& source = channelSource();
    const int c = source ? source() : 0;
    return c >= 0 && c < kChannels ? c : 0;
}

void Na3DViewTPolyMesh::setDisplayedChannelSource(std::function<int()> source) {
    channelSource() = std::move(source);
}

Na3DViewTPolyMesh::Na3DViewTPolyMesh() = default;

// The sub-material list is deleted but not the materials it points to; the texture channels, by
// contrast, own their records.
Na3DViewTPolyMesh::~Na3DViewTPolyMesh() {
    for (int c = 0; c < kChannels; ++c) deleteChannel(c);
    delete m_subMaterials;
    // The base deletes the solid and the draw object.
}

// Does not check the channel number, so callers must pass 0 to kChannels - 1. The slot is set to
// null afterwards, which makes a second call harmless and marks the channel as absent for the
// other methods.
void Na3DViewTPolyMesh::deleteChannel(int channel) {
    TexList* list = m_texCoords[channel];
    if (!list) return;
    for (NaTriangleTexCoords* r : *list) delete r;
    delete list;
    m_texCoords[channel] = nullptr;
}

// The cast relies on getDrawObject and getDrawObjectWithMode creating nothing but
// Na3DVTPMDrawObject. The call creates the draw object when there is none, so code that only wants
// to touch an existing one tests m_drawObject first.
Na3DVTPMDrawObject* Na3DViewTPolyMesh::meshDrawObject() {
    return static_cast<Na3DVTPMDrawObject*>(getDrawObject());
}

int Na3DViewTPolyMesh::getTriangleCount() const {
    return getSolid() ? getSolid()->getTriangleCount() : 0;
}

std::uint64_t Na3DViewTPolyMesh::getDrawingWork() {
    return naDrawingWork(getTriangleCount(), kNaWorkPerTriangle);
}

// ---- figure interface -----------------------------------------------------------------------

NaOpenGLTexture* Na3DViewTPolyMesh::getDisplayedTexture(int element) {
    // Drawing method 2 shows no texture, even where the triangle has a record in the displayed
    // channel.
    if (m_drawingMethod == 2) return nullptr;
    const NaTriangleTexCoords* r = getDisplayedTexCoords(element);
    return r ? r->texture : nullptr;
}

// Drops the records that refer to the texture, in every channel; a null texture matches every
// record. The texture object itself is not deleted here.
void Na3DViewTPolyMesh::removeTexture(NaOpenGLTexture* texture) {
    if (getTriangleCount() == 0) return;
    for (int c = 0; c < kChannels; ++c) {
        TexList* list = m_texCoords[c];
        if (!list) continue;
        bool inUse = false;
        // Taken by reference, so that the slot itself becomes null after the delete. The entry is
        // not erased, since that would shift the records of the later triangles.
        for (NaTriangleTexCoords*& r : *list) {
            if (r && (!texture || r->texture == texture)) {
                delete r;
                r = nullptr;
            } else {
                inUse = true;
            }
        }
        if (!inUse) deleteChannel(c);
    }
}

// Channel c sets bit c + 1, and bit 0 stays clear: a texture used in channels 0 and 2 gives 2 | 8
// = 10. A null texture asks for the channels that hold any record at all.
unsigned Na3DViewTPolyMesh::getTextureChannelMask(NaOpenGLTexture* texture) {
    unsigned mask = 0;
    for (int c = 0; c < kChannels; ++c) {
        const TexList* list = m_texCoords[c];
        if (!list) continue;
        for (const NaTriangleTexCoords* r : *list) {
            if (r && (!texture || r->texture == texture)) {
                mask |= 1u << (c + 1);
                break;
            }
        }
    }
    return mask;
}

// A bit array shorter than the triangle count counts as no selection. Only the first n bits are
// searched, so bits left over from a larger mesh have no effect.
bool Na3DViewTPolyMesh::hasPartSelection() {
    const int n = getTriangleCount();
    if (n == 0 || m_partSelection.size() < static_cast<size_t>(n)) return false;
    return std::find(m_partSelection.begin(), m_partSelection.begin() + n, true) !=
           m_partSelection.begin() + n;
}

void Na3DViewTPolyMesh::replaceMaterial(Na3DViewMaterial* oldMaterial,
                                        Na3DViewMaterial* newMaterial) {
    // The figure material goes first, so the fallback below already finds the new one. With figure
    // material A and sub-materials (A, B), replacing A by C gives figure material C and (null, B):
    // triangle 0 then shows C through getEffectiveMaterial.
    if (m_material == oldMaterial) setMaterial(newMaterial);
    if (!m_subMaterials) return;
    // The triangles that used the old material fall back to the figure material.
    bool allOld = true;
    for (Na3DViewMaterial*& m : *m_subMaterials) {
        if (m == oldMaterial)
            m = nullptr;
        else
            allOld = false;
    }
    if (allOld || m_subMaterials->empty()) clearSubMaterials();
}

bool Na3DViewTPolyMesh::usesMaterial(Na3DViewMaterial* material) {
    if (m_material == material) return true;
    return m_subMaterials && std::find(m_subMaterials->begin(), m_subMaterials->end(), material) !=
                                 m_subMaterials->end();
}

// Takes ownership of the geometry. One that is not an NaTPolyMesh is deleted at once and leaves
// the figure without a solid.
void Na3DViewTPolyMesh::setGeometry(Na3DFigure* geometry) {
    // Setting the present geometry again must stop here, because the old geometry is deleted below
    // and would be the same object.
    if (geometry == m_geometry) return;
    auto* solid = dynamic_cast<NaTPolyMesh*>(geometry);
    if (!solid) delete geometry;
    delete m_geometry;
    m_geometry = solid;
    if (m_drawObject) meshDrawObject()->setFigure(this);
    refreshDerivedData();
}

void Na3DViewTPolyMesh::copyDisplayAttributes(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewTPolyMesh*>(other);
    if (!o) return;
    m_smoothDrawing = o->m_smoothDrawing;
    m_smoothingAngle = o->m_smoothingAngle;
    m_drawingMethod = o->m_drawingMethod;
}

// Starts a deferred change: smooth drawing is switched off and refreshDerivedData does nothing
// until endChange, so each step of a drag is spared the box and normal calculation.
void Na3DViewTPolyMesh::beginChange() {
    // A second begin must not get past this line: it would save the already cleared flag, and
    // endChange would then leave the figure drawn flat.
    if (!defersDuringMoves() || m_changeInProgress) return;
    m_savedSmoothDrawing = m_smoothDrawing;
    m_smoothDrawing = false;
    m_changeInProgress = true;
}

void Na3DViewTPolyMesh::endChange() {
    if (!m_changeInProgress) return;
    // Both fields are restored before the refresh. With m_changeInProgress still set,
    // refreshDerivedData would return at once, and with the smooth flag still off it would skip
    // the normals.
    m_smoothDrawing = m_savedSmoothDrawing;
    m_changeInProgress = false;
    refreshDerivedData();
}

void Na3DViewTPolyMesh::invalidateDerivedData() {
    refreshDerivedData();
}

// Common last step of the methods that move points or replace the solid. It recalculates the
// bounding box first, then the corner normals if the figure draws smoothly. During a deferred
// change both wait for endChange.
void Na3DViewTPolyMesh::refreshDerivedData() {
    if (m_changeInProgress || !getSolid()) return;
    getSolid()->recalcBoundingBox();
    if (m_smoothDrawing) updateNormals();
}

void Na3DViewTPolyMesh::transform(const Na3DTMatrix& m) {
    if (!getSolid()) return;
    getSolid()->transform(m);
    refreshDerivedData();
}

bool Na3DViewTPolyMesh::getSelectedBoundingBox(double max[3], double min[3]) {
    if (!getSolid()) return false;
    if (isSelected()) {
        getSolid()->getBoundingBox(max[0], max[1], max[2], min[0], min[1], min[2]);
        return true;
    }
    // The argument orders differ: the solid takes three maxima and then three minima, while the
    // part version takes maximum and minimum in turn for each axis.
    return getPartSelectionBoundingBox(max[0], min[0], max[1], min[1], max[2], min[2]);
}

// A figure selected as a whole gets a marker on every point, a part selection only on the points
// of its selected triangles. A hidden figure gets none.
void Na3DViewTPolyMesh::appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool flag) {
    (void)flag;
    NaTPolyMesh* s = getSolid();
    if (!s || !isShown()) return;
    const bool whole = isSelected();
    if (!whole && !hasPartSelection()) return;
    std::vector<int> points;
    if (whole) {
        for (int i = 0; i < s->getPointCount(); ++i) points.push_back(i);
    } else {
        s->getPartSelectionVertices(points, m_partSelection);
    }
    for (int i : points) list.push_back(new Na3DVVertexDrawObject(0, this, i, s->getPoint(i)));
}

void Na3DViewTPolyMesh::appendVertexDrawObjects(NaVertexMarkerList& list) {
    NaTPolyMesh* s = getSolid();
    if (!s) return;
    std::vector<int> selected;
    if (hasPartSelection()) s->getPartSelectionVertices(selected, m_partSelection);
    // Walks the selected indices alongside the points in one pass. This needs them in ascending
    // order without repeats: for selected points 2 and 5, next moves on at i = 2 and at i = 5. An
    // index out of order would stop the matching for the rest.
    size_t next = 0;
    for (int i = 0; i < s->getPointCount(); ++i) {
        auto* marker = new Na3DVVertexDrawObject(0, this, i, s->getPoint(i));
        if (next < selected.size() && selected[next] == i) {
            marker->m_selected = true;
            ++next;
        }
        list.push_back(marker);
    }
}

void Na3DViewTPolyMesh::appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) {
    (void)flag;
    NaTPolyMesh* s = getSolid();
    if (!s) return;
    for (int i = 0; i < s->getPointCount(); ++i)
        list.push_back(new Na3DVVertexDrawObject(0, this, i, s->getPoint(i)));
}

// Answers only for a partial selection; a figure selected as a whole returns false. The indices
// are appended to parts, and hasPartSelection has already ensured that the bit array covers every
// triangle read here.
bool Na3DViewTPolyMesh::getSelectedParts(std::vector<int>& parts) {
    if (isSelected() || !hasPartSelection()) return false;
    for (int i = 0; i < getTriangleCount(); ++i)
        if (m_partSelection[static_cast<size_t>(i)]) parts.push_back(i);
    return true;
}

bool Na3DViewTPolyMesh::getPartBorderCentre(Na3DPoint& centre) {
    if (isSelected() || !getSolid()) return false;
    return getSolid()->getPartBoundaryCentre(centre, m_partSelection);
}

void Na3DViewTPolyMesh::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    const NaTPolyMesh* s = getSolid();
    if (!s) return;
    for (int i = 0; i < s->getPointCount(); ++i) out.push_back(*s->getPoint(i));
}

Na3DFigure* Na3DViewTPolyMesh::cloneGeometry() {
    return getSolid() ? new NaTPolyMesh(*getSolid()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewTPolyMesh::getDrawObject() {
    if (!m_drawObject) m_drawObject = new Na3DVTPMDrawObject(0, this, true);
    return m_drawObject;
}

NaOpenGLFrame_DrawObject* Na3DViewTPolyMesh::getDrawObjectWithMode(int mode, bool showTextures) {
    if (!m_drawObject) {
        m_drawObject = new Na3DVTPMDrawObject(mode, this, showTextures);
    } else {
        // The existing draw object is adjusted, not replaced, so its corner-normal cache stays.
        m_drawObject->setMode(mode);
        meshDrawObject()->setShowTextures(showTextures);
    }
    return m_drawObject;
}

// Applies the matrix to the points at once and returns the record of a move already made. Without
// a solid the record holds empty lists.
NaCommandBase* Na3DViewTPolyMesh::makeTransformCommand(const Na3DTMatrix& m) {
    auto* command = new NaMoveCPointCommand();
    NaTPolyMesh* s = getSolid();
    std::vector<Na3DPoint> offsets;
    std::vector<int> indices;
    if (s) {
        offsets.reserve(static_cast<size_t>(s->getPointCount()));
        indices.reserve(static_cast<size_t>(s->getPointCount()));
        for (int i = 0; i < s->getPointCount(); ++i) {
            Na3DPoint* p = s->getPoint(i);
            Na3DPoint q;
            m.transformPoint(q, *p);
            // The offset must be taken before the point is overwritten below. A point at x = 2
            // sent to x = 5 records 3.
            offsets.push_back(q - *p);
            indices.push_back(i);
            p->x = q.x;
            p->y = q.y;
            p->z = q.z;
        }
    }
    command->addMove(this, offsets, indices);
    refreshDerivedData();
    return command;
}

void Na3DViewTPolyMesh::getVertices(std::vector<Na3DPoint>& out) {
    NaTPolyMesh* s = getSolid();
    if (!s) return;
    const int n = s->getPointCount();
    out.reserve(out.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(*s->getPoint(i));
}

// Moves every point through the transfer and records the offsets together with the exact positions
// before and after. As with makeTransformCommand, the move is already done when the command is
// returned.
NaMoveCPointCommand* Na3DViewTPolyMesh::makeMoveCPointCommand(NaObjectTransferInterface& transfer) {
    NaTPolyMesh* s = getSolid();
    if (!s) return Na3DViewFigureBase::makeMoveCPointCommand(transfer);
    std::vector<Na3DPoint> before, after, offsets;
    getVertices(before);
    // The loop below reads after[i] for every index of before, so the transfer must deliver one
    // point for each input point, in the same order.
    transfer.transferPoints(before, after);
    std::vector<int> indices(before.size());
    offsets.resize(before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        indices[i] = static_cast<int>(i);
        offsets[i] = after[i] - before[i];
        // Placed, not moved by the offset: the record then holds the exact position.
        static_cast<Na3DPoint&>(*s->getPoint(static_cast<int>(i))) = after[i];
    }
    refreshDerivedData();
    auto* command = new NaMoveCPointCommand();
    command->addExactMove(this, offsets, indices, std::move(before), std::move(after));
    return command;
}

// Adds offsets[j] to point indices[j]. Surplus entries in the longer list are ignored, as are
// indices for which the solid gives no point. An index listed twice is moved twice.
void Na3DViewTPolyMesh::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                          const std::vector<int>& indices, bool flag) {
    (void)flag;
    NaTPolyMesh* s = getSolid();
    if (!s) return;
    for (size_t j = 0; j < offsets.size() && j < indices.size(); ++j)
        if (Na3DPoint* p = s->getPoint(indices[j])) *p += offsets[j];
    refreshDerivedData();
}

// The inverse of moveControlPoints: called with the same lists, it subtracts what was added, up to
// floating-point rounding.
void Na3DViewTPolyMesh::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                             const std::vector<int>& indices) {
    NaTPolyMesh* s = getSolid();
    if (!s) return;
    for (size_t j = 0; j < offsets.size() && j < indices.size(); ++j)
        if (Na3DPoint* p = s->getPoint(indices[j])) *p -= offsets[j];
    refreshDerivedData();
}

// Both lists are input and output. They come in as the picked points with their offsets and go out
// as every point that really moved with its total offset, so the caller can record or undo the
// whole move.
void Na3DViewTPolyMesh::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                             std::vector<int>& indices, NaPointTransfer& transfer) {
    NaTPolyMesh* s = getSolid();
    if (!s) return;
    // The starting positions are copied before any point moves. The loop below may move the picked
    // points themselves, and later points must still be measured from where the picked ones began.
    std::vector<Na3DPoint> origins;
    for (size_t j = 0; j < offsets.size() && j < indices.size(); ++j) {
        const Na3DPoint* p = s->getPoint(indices[j]);
        origins.push_back(p ? *p : Na3DPoint());
    }
    // Every point against every picked point on each mouse move of a drag: the rule sums the
    // picked points' shares in one call.
    std::vector<Na3DPoint> moved;
    std::vector<int> movedIndices;
    double box[6];
    s->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const double size = naBoxExtent(box);
    Na3DPoint sum;
    for (int i = 0; i < s->getPointCount(); ++i) {
        Na3DPoint* p = s->getPoint(i);
        transfer.transferPointSum(sum, *p, offsets.data(), origins.data(), origins.size());
        // Whether a sum counts as no move is judged against the extent of the box. Such points are
        // left untouched and stay out of the returned lists.
        if (naNoMove(sum, size)) continue;
        p->x += sum.x;
        p->y += sum.y;
        p->z += sum.z;
        moved.push_back(sum);
        movedIndices.push_back(i);
    }
    // Swapped only now, because the loop reads the incoming offsets for every point.
    offsets.swap(moved);
    indices.swap(movedIndices);
    refreshDerivedData();
}

Na3DViewFigureBase* Na3DViewTPolyMesh::clone() {
    auto* c = new Na3DViewTPolyMesh;
    c->copyFrom(*this);
    // The corner normals sit in the draw object, not in the fields that copyFrom sets, so the
    // clone works out its own.
    if (c->m_smoothDrawing) c->updateNormals();
    return c;
}

// A figure of another type, or this figure itself, changes nothing. Otherwise the copied state
// replaces the present one and the derived data is worked out again.
void Na3DViewTPolyMesh::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewTPolyMesh*>(other);
    if (!o || o == this) return;
    copyFrom(*o);
    if (getSolid()) {
        getSolid()->recalcBoundingBox();
        if (m_smoothDrawing) updateNormals();
    }
}

void Na3DViewTPolyMesh::turnOver() {
    NaTPolyMesh* s = getSolid();
    if (!s) return;
    // Every triangle reversed: sides 1 and 2 change places and every side runs the other way, so
    // that triangle i reads (old corner 1, old corner 0, old corner 2).
    for (int i = 0; i < s->getTriangleCount(); ++i)
        std::swap(s->getTriangleTag(i)->sides[1], s->getTriangleTag(i)->sides[2]);
    for (int i = 0; i < s->getSideCount(); ++i) {
        auto* side = s->getSideTag(i);
        std::swap(side->start, side->end);
    }
    for (int c = 0; c < kChannels; ++c) {
        if (!m_texCoords[c]) continue;
        for (NaTriangleTexCoords* r : *m_texCoords[c]) {
            if (!r) continue;
            // Texture coordinates are stored by corner, and the reversal exchanges corners 0 and
            // 1. Swapping their u and v keeps the same image point on the same vertex; corner 2
            // stays.
            std::swap(r->u[0], r->u[1]);
            std::swap(r->v[0], r->v[1]);
        }
    }
    // The reversed triangles face the other way, so the cached normals no longer fit. The points
    // have not moved, so the bounding box needs no update.
    if (m_smoothDrawing) updateNormals();
}

// Any index is accepted: one out of range, or a bit array that does not cover the whole mesh,
// reads as not selected.
bool Na3DViewTPolyMesh::isPartSelected(int element) {
    return element >= 0 && element < getTriangleCount() &&
           m_partSelection.size() >= static_cast<size_t>(getTriangleCount()) &&
           m_partSelection[static_cast<size_t>(element)];
}

void Na3DViewTPolyMesh::getPartPoints(int element, std::vector<Na3DPoint>& out) {
    if (element < 0 || element >= getTriangleCount()) return;
    Na3DTriangle t;
    getSolid()->getTriangle(t, element);
    out.push_back(t.getPoint0());
    out.push_back(t.getPoint1());
    out.push_back(t.getPoint2());
}

// ---- construction and copying -------------------------------------------------------------

void Na3DViewTPolyMesh::copyFrom(const Na3DViewTPolyMesh& other) {
    if (&other == this) return;
    assignBase(const_cast<Na3DViewTPolyMesh*>(&other));
    m_smoothDrawing = other.m_smoothDrawing;
    m_smoothingAngle = other.m_smoothingAngle;
    m_drawingMethod = other.m_drawingMethod;
    m_partSelection = other.m_partSelection;
    for (int c = 0; c < kChannels; ++c) {
        // The old channel is freed even when the other figure has none, so no records of the
        // previous mesh remain.
        deleteChannel(c);
        if (other.m_texCoords[c]) m_texCoords[c] = copyTexList(*other.m_texCoords[c]);
    }
    delete m_subMaterials;
    // Only the list is copied; both figures then point to the same materials.
    m_subMaterials = other.m_subMaterials ? new MaterialList(*other.m_subMaterials) : nullptr;
    m_changeInProgress = false;
}

// ---- smooth drawing and normals -------------------------------------------------------------

void Na3DViewTPolyMesh::setSmoothDrawing(bool on) {
    const bool was = m_smoothDrawing;
    m_smoothDrawing = on;
    // Only the step from off to on goes further. Switching off leaves the cached normals in place.
    if (!on || was) return;
    if (meshDrawObject()->getNormalCount() == 9 * getTriangleCount()) return;
    updateNormals();
}

void Na3DViewTPolyMesh::updateNormals() {
    if (m_smoothDrawing && getSolid()) meshDrawObject()->recalcNormals();
}

// Smooth drawing is switched off together with the cache, since a smoothly drawn figure needs
// normals for every triangle. The test avoids creating a draw object just to empty it.
void Na3DViewTPolyMesh::clearNormals() {
    m_smoothDrawing = false;
    if (m_drawObject) meshDrawObject()->clearNormalCache();
}

// ---- texture channels ---------------------------------------------------------------------

NaTriangleTexCoords* Na3DViewTPolyMesh::getTexCoords(int triangle, int channel) const {
    if (channel < 0 || channel >= kChannels || triangle >= getTriangleCount()) return nullptr;
    return entry(m_texCoords[channel], triangle);
}

NaTriangleTexCoords* Na3DViewTPolyMesh::getDisplayedTexCoords(int triangle) const {
    return getTexCoords(triangle, displayedChannel());
}

// Takes ownership of the list and its records, in every case: with a channel out of range they are
// deleted at once. A null list removes the channel.
void Na3DViewTPolyMesh::setTexCoords(TexList* list, int channel) {
    if (channel < 0 || channel >= kChannels) {
        if (list) {
            for (NaTriangleTexCoords* r : *list) delete r;
            delete list;
        }
        return;
    }
    // Passing the channel's own list must change nothing; deleteChannel would otherwise free the
    // list about to be stored.
    if (list == m_texCoords[channel]) return;
    deleteChannel(channel);
    m_texCoords[channel] = list;
}

void Na3DViewTPolyMesh::setTriangleTexCoords(NaTriangleTexCoords* record, int triangle,
                                             int channel) {
    if (channel < 0 || channel >= kChannels || triangle < 0 || triangle >= getTriangleCount())
        return;
    TexList*& list = m_texCoords[channel];
    if (!list) {
        // Clearing an entry in a channel that does not exist creates no list, so hasAnyTexCoords
        // does not begin to report one.
        if (!record) return;
        list = new TexList(static_cast<size_t>(getTriangleCount()), nullptr);
    }
    if (static_cast<size_t>(triangle) >= list->size())
        list->resize(static_cast<size_t>(triangle) + 1, nullptr);
    (*list)[static_cast<size_t>(triangle)] = record;
}

void Na3DViewTPolyMesh::clearTexCoords() {
    for (int c = 0; c < kChannels; ++c) deleteChannel(c);
}

bool Na3DViewTPolyMesh::hasAnyTexCoords() const {
    for (const TexList* l : m_texCoords)
        if (l) return true;
    return false;
}

// ---- sub-materials ----------------------------------------------------------------------

Na3DViewMaterial* Na3DViewTPolyMesh::getSubMaterial(int triangle) const {
    if (triangle >= getTriangleCount()) return nullptr;
    return entry(m_subMaterials, triangle);
}

// Creates the list on first use, with null for every triangle. A null entry means that the
// triangle uses the figure material, so passing null takes an override away.
bool Na3DViewTPolyMesh::setSubMaterial(int triangle, Na3DViewMaterial* material) {
    if (triangle < 0 || triangle >= getTriangleCount()) return false;
    if (!m_subMaterials)
        m_subMaterials = new MaterialList(static_cast<size_t>(getTriangleCount()), nullptr);
    // The list may date from a smaller mesh: with 4 entries and triangle 6, it grows to 7 and
    // entries 4 and 5 become null.
    if (static_cast<size_t>(triangle) >= m_subMaterials->size())
        m_subMaterials->resize(static_cast<size_t>(triangle) + 1, nullptr);
    (*m_subMaterials)[static_cast<size_t>(triangle)] = material;
    return true;
}

bool Na3DViewTPolyMesh::getSubMaterials(MaterialList& out) const {
    if (!m_subMaterials) return false;
    out = *m_subMaterials;
    return true;
}

void Na3DViewTPolyMesh::setSubMaterials(const MaterialList& list) {
    if (!m_subMaterials) m_subMaterials = new MaterialList;
    *m_subMaterials = list;
}

void Na3DViewTPolyMesh::clearSubMaterials() {
    delete m_subMaterials;
    m_subMaterials = nullptr;
}

// The triangle's own material comes first, then the figure's. A missing list, an index outside it
// and a null entry all lead to the figure material.
Na3DViewMaterial* Na3DViewTPolyMesh::getEffectiveMaterial(int triangle) const {
    Na3DViewMaterial* m = entry(m_subMaterials, triangle);
    return m ? m : m_material;
}

// ---- part selection ---------------------------------------------------------------------

bool Na3DViewTPolyMesh::selectPart(int triangle, bool on) {
    if (m_group && m_group->isSelectionLocked()) return false;
    const int n = getTriangleCount();
    if (triangle < 0 || triangle >= n) return false;
    // Grown to the full triangle count, not just to this triangle, because hasPartSelection and
    // isPartSelected ignore a shorter array.
    if (m_partSelection.size() < static_cast<size_t>(n))
        m_partSelection.resize(static_cast<size_t>(n), false);
    m_partSelection[static_cast<size_t>(triangle)] = on;
    return true;
}

// Works from the corners of the selected triangles, not from the solid's own box. On false the six
// outputs keep their old values.
bool Na3DViewTPolyMesh::getPartSelectionBoundingBox(double& maxX, double& minX, double& maxY,
                                                    double& minY, double& maxZ,
                                                    double& minZ) const {
    const int n = getTriangleCount();
    if (n == 0 || m_partSelection.size() < static_cast<size_t>(n)) return false;
    // Order is maximum, minimum for x, y and z. The maxima start at the lowest value and the
    // minima at the highest, so the first corner replaces both: corners at x = 1, 4 and 2 end with
    // box[0] = 4 and box[1] = 1.
    double box[6] = {-NaHugeValue, NaHugeValue,  -NaHugeValue,
                     NaHugeValue,  -NaHugeValue, NaHugeValue};
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (!m_partSelection[static_cast<size_t>(i)]) continue;
        any = true;
        Na3DTriangle t;
        getSolid()->getTriangle(t, i);
        for (const Na3DPoint* p : {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()}) {
            box[0] = std::max(box[0], p->x);
            box[1] = std::min(box[1], p->x);
            box[2] = std::max(box[2], p->y);
            box[3] = std::min(box[3], p->y);
            box[4] = std::max(box[4], p->z);
            box[5] = std::min(box[5], p->z);
        }
    }
    // With no selected triangle the box still holds its inverted starting values, which must not
    // reach the caller.
    if (!any) return false;
    maxX = box[0];
    minX = box[1];
    maxY = box[2];
    minY = box[3];
    maxZ = box[4];
    minZ = box[5];
    return true;
}
