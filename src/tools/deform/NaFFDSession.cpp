/*
 * Keeps the lattice, its selection and the records of the deformation now applied to the figures.
 * Each change of the lattice first undoes and drops the previous records, then moves the vertices
 * and deforms the figures again from their starting points, so deformations never pile up. Moves
 * arrive as totals: m_dragOffsets holds what the present drag has applied and m_heldOffsets what
 * came before it, both parallel to m_selection. A drag has to be ended before commit files or
 * undoes the records.
 */
#include "tools/deform/NaFFDSession.h"

#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaChangeMoveCPointJointPathCommand.h"
#include "document/NaMoveCPointCommand.h"
#include "foundation/NaConstants.h"
#include "tools/NaMovePathKeys.h"
#include "tools/deform/NaExactMoves.h"
#include "view/Na3DVVertexDrawObject.h"

NaFFDSession::NaFFDSession(CTalvixDoc* document, bool animated)
    : m_document(document), m_animated(animated) {}

// Records still held are deleted without being undone; commit decides what becomes of the figures
// and leaves the list empty.
NaFFDSession::~NaFFDSession() {
    for (NaCommandBase* c : m_recorded) delete c;
    for (auto& list : m_controlPoints)
        for (NaVertexMarker* m : list) delete m;
    for (Na3DVVertexDrawObject* m : m_latticeMarkers) delete m;
}

bool NaFFDSession::setupLattice(const std::vector<Na3DViewFigureBase*>& figures,
                                const double angles[3], unsigned l, unsigned m, unsigned n) {
    // A session is fitted once; a later call is refused and leaves the present lattice alone.
    if (!m_latticeMarkers.empty()) return false;
    std::vector<std::vector<NaVertexMarker*>> lists;
    size_t pointCount = 0;
    for (Na3DViewFigureBase* f : figures) {
        NaVertexMarkerList list;
        f->appendVertexDrawObjectsIfSelected(list, false);
        pointCount += list.size();
        // A figure without selected points still adds its empty list, so that m_controlPoints[t]
        // keeps belonging to m_targets[t].
        lists.push_back(std::move(list));
    }
    // The box of the control points in the tilted frame; its centre turned back to world.
    Na3DTMatrix unrotate, rotate;
    // The inverse of the tilt: negated angles, applied in the reverse axis order.
    setRotateZYXMatrix(unrotate, -angles[0], -angles[1], -angles[2]);
    setRotateXYZMatrix(rotate, angles[0], angles[1], angles[2]);
    // Reversed extremes, so that the first point sets both ends. Points at -1 and 3 along an axis
    // then give size 4 and centre 1.
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    for (const auto& list : lists)
        for (NaVertexMarker* marker : list) {
            Na3DPoint q;
            unrotate.transformPoint(q, marker->getPosition());
            const double v[3] = {q.x, q.y, q.z};
            for (int a = 0; a < 3; ++a) {
                max[a] = std::max(max[a], v[a]);
                min[a] = std::min(min[a], v[a]);
            }
        }
    const double size[3] = {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
    Na3DPoint centre;
    rotate.transformPoint(
        centre, Na3DPoint((max[0] + min[0]) / 2, (max[1] + min[1]) / 2, (max[2] + min[2]) / 2));
    const unsigned counts[3] = {l, m, n};
    // Without control points there is no box to fit.
    if (pointCount == 0 || !m_mapping.setFrame(angles, centre, size, counts)) {
        // The lists have not been handed to m_controlPoints yet, so the destructor would not free
        // these markers.
        for (auto& list : lists)
            for (NaVertexMarker* marker : list) delete marker;
        return false;
    }
    m_targets = figures;
    m_controlPoints = std::move(lists);
    m_counts[0] = l;
    m_counts[1] = m;
    m_counts[2] = n;
    m_positions = m_mapping.vertices();
    // The undeformed lattice, kept for commit to compare with.
    m_regular = m_positions;
    m_latticeMarkers.reserve(m_positions.size());
    // Each marker is given the address of its entry in m_positions, so that vector must not be
    // resized afterwards; moveVertex writes into it in place.
    for (size_t i = 0; i < m_positions.size(); ++i)
        m_latticeMarkers.push_back(
            new Na3DVVertexDrawObject(static_cast<int>(i), nullptr, 0, &m_positions[i]));
    return true;
}

// m_changing keeps the bracket single however often this is called. endChange closes in the
// opposite order: the figures first, then the document's deferred update.
void NaFFDSession::beginChange() {
    if (m_changing) return;
    m_changing = true;
    if (m_document) m_document->DeferImplicitSurfaceUpdate();
    for (Na3DViewFigureBase* f : m_targets) f->beginChange();
}

void NaFFDSession::endChange() {
    if (!m_changing) return;
    m_changing = false;
    for (Na3DViewFigureBase* f : m_targets) f->endChange();
    if (m_document) m_document->FlushImplicitSurfaceUpdate();
}

// Makes the present positions the new zero for totals. It has to run after each change of the
// selection, because the offset lists are read by selection position.
void NaFFDSession::resetOffsets() {
    m_dragOffsets.assign(m_selection.size(), Na3DPoint(0, 0, 0));
    m_heldOffsets.assign(m_selection.size(), Na3DPoint(0, 0, 0));
    for (unsigned v : m_selection) m_latticeMarkers[v]->m_selected = true;
}

void NaFFDSession::pressOnVertices(const std::vector<unsigned>& hits, bool shift) {
    std::vector<unsigned> valid;
    for (unsigned h : hits)
        if (h < m_latticeMarkers.size()) valid.push_back(h);
    if (valid.empty()) return;
    auto selected = [this](unsigned v) {
        return std::find(m_selection.begin(), m_selection.end(), v) != m_selection.end();
    };
    if (shift) {
        for (unsigned h : valid)
            if (!selected(h)) m_selection.push_back(h);
    } else if (!std::all_of(valid.begin(), valid.end(), selected)) {
        // Reached only when some hit is not yet selected. A press on vertices that are all
        // selected keeps the whole selection, so a group can be dragged by one of its members.
        for (unsigned v : m_selection) m_latticeMarkers[v]->m_selected = false;
        m_selection.clear();
        for (unsigned h : valid)
            if (!selected(h)) m_selection.push_back(h);
    }
    m_dragging = true;
    beginChange();
    resetOffsets();
}

void NaFFDSession::beginSelectionDrag() {
    if (m_selection.empty()) return;
    m_dragging = true;
    m_dragOffsets.assign(m_selection.size(), Na3DPoint(0, 0, 0));
    beginChange();
}

Na3DPoint NaFFDSession::dragReference() const {
    if (m_selection.empty()) return Na3DPoint(0, 0, 0);
    // Taking off the applied drag offset gives the vertex's position at the press, whatever dragTo
    // has done since.
    return m_positions[m_selection.front()] - m_dragOffsets.front();
}

void NaFFDSession::moveVertex(unsigned index, const Na3DPoint& to) {
    m_positions[index] = to;
    const unsigned l = m_counts[0], m = m_counts[1];
    // With l = 3 and m = 2, index 10 gives k = 1, r = 4, j = 1 and i = 1.
    const unsigned k = index / (l * m);
    const unsigned r = index - k * l * m;
    const unsigned j = r / l;
    m_mapping.setFrameVertex(to, r - j * l, j, k);
}

// Puts the control points back to their starting positions, which redeform relies on.
void NaFFDSession::undoAndDropRecords() {
    for (NaCommandBase* c : m_recorded) c->undo();
    for (NaCommandBase* c : m_recorded) delete c;
    m_recorded.clear();
}

// Expects the earlier records to have been undone: the marker positions read here are taken as the
// undeformed points, and deforming moved ones would apply the lattice twice. It adds one record
// for each figure, and a second for the move paths in the animated form.
void NaFFDSession::redeform() {
    std::vector<Na3DPoint> starts, mapped;
    std::vector<int> indices;
    for (size_t t = 0; t < m_targets.size(); ++t) {
        const auto& markers = m_controlPoints[t];
        starts.resize(markers.size());
        indices.resize(markers.size());
        for (size_t i = 0; i < markers.size(); ++i) {
            starts[i] = markers[i]->getPosition();
            indices[i] = markers[i]->getVertexIndex();
        }
        mapped = starts;
        // The box encloses these positions; a point that rounding puts outside keeps its place.
        m_mapping.transferPoints(mapped);
        auto* record = new NaMoveCPointCommand;
        NaExactMoves::moveAndRecord(m_targets[t], indices, starts, mapped, *record);
        m_recorded.push_back(record);
        if (!m_animated) continue;
        // The keys are what the points really moved.
        for (size_t i = 0; i < markers.size(); ++i)
            mapped[i] = markers[i]->getPosition() - starts[i];
        auto* paths = new NaChangeMoveCPointJointPathCommand;
        NaMovePathKeys::record(*paths, m_targets[t], mapped, indices);
        m_recorded.push_back(paths);
    }
    if (m_document) m_document->m_sceneChanged = true;
}

Na3DPoint NaFFDSession::dragTo(const Na3DPoint& move) {
    if (!m_dragging || m_selection.empty()) return Na3DPoint(0, 0, 0);
    undoAndDropRecords();
    for (size_t s = 0; s < m_selection.size(); ++s) {
        const unsigned v = m_selection[s];
        // Only the part not yet applied is added: after a move of 2, a call with 5 shifts the
        // vertex by 3.
        moveVertex(v, m_positions[v] + (move - m_dragOffsets[s]));
        m_dragOffsets[s] = move;
    }
    redeform();
    // Held offsets are always set or advanced alike for the whole selection, so the first one
    // stands for all.
    return move + m_heldOffsets.front();
}

// Does nothing without a running drag, so it can be called again. The drag's move joins the held
// offsets: 5 held and 3 dragged become 8.
void NaFFDSession::endDrag() {
    if (!m_dragging) return;
    m_dragging = false;
    endChange();
    for (size_t s = 0; s < m_heldOffsets.size() && s < m_dragOffsets.size(); ++s)
        m_heldOffsets[s] += m_dragOffsets[s];
}

bool NaFFDSession::addToSelection(const std::vector<unsigned>& hits) {
    bool any = false;
    for (unsigned h : hits) {
        if (h >= m_latticeMarkers.size()) continue;
        any = true;
        if (std::find(m_selection.begin(), m_selection.end(), h) == m_selection.end())
            m_selection.push_back(h);
    }
    if (!any) return false;
    // Sorting makes the lowest index the first, which dragReference uses. The offsets can be reset
    // only after it, as they follow the selection's order.
    std::sort(m_selection.begin(), m_selection.end());
    resetOffsets();
    return true;
}

// Indices that are not selected are passed over, and the offsets restart only when something was
// removed.
bool NaFFDSession::removeFromSelection(const std::vector<unsigned>& hits) {
    bool any = false;
    for (unsigned h : hits) {
        const auto at = std::find(m_selection.begin(), m_selection.end(), h);
        if (at == m_selection.end()) continue;
        m_latticeMarkers[h]->m_selected = false;
        m_selection.erase(at);
        any = true;
    }
    if (any) resetOffsets();
    return any;
}

// The total counts from the last offset reset, not from the present position: with 8 held, typing
// 10 moves the vertices by 2, and typing 10 again moves nothing.
void NaFFDSession::applyMoveVector(const Na3DPoint& total) {
    if (m_selection.empty()) return;
    if (m_document) m_document->DeferImplicitSurfaceUpdate();
    undoAndDropRecords();
    for (size_t s = 0; s < m_selection.size(); ++s) {
        const unsigned v = m_selection[s];
        moveVertex(v, m_positions[v] + (total - m_heldOffsets[s]));
        m_heldOffsets[s] = total;
    }
    redeform();
    if (m_document) m_document->FlushImplicitSurfaceUpdate();
}

bool NaFFDSession::commit(const std::wstring& name) {
    // One displaced vertex is enough to keep the records; otherwise commitRecords undoes and
    // deletes them.
    bool changed = false;
    for (size_t i = 0; i < m_positions.size() && !changed; ++i)
        changed = m_positions[i] != m_regular[i];
    // A lattice standing where it started files nothing and leaves the document unmodified.
    return NaExactMoves::commitRecords(m_document, m_recorded, name, changed);
}
