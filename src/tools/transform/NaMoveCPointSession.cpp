/*
 * Edits control points through numbered markers and holds the current change in one pending record
 * until it is filed or taken back. Drags, typed moves, scaling and arranging first undo that
 * record and then fill a fresh one through applyRuns, so they work from the points' starting
 * places and never add up by accident. commitCommand hands the record to the document's history;
 * dropPendingCommand undoes and deletes it. A change of selection goes through clearSelection,
 * which settles the record, and then restoreSelection, which sorts the markers so that one
 * figure's points lie side by side.
 */
#include "tools/transform/NaMoveCPointSession.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeMoveCPointJointPathCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "document/NaVertexMarker.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/NaMovePathKeys.h"
#include "view/Na3DVVertexDrawObject.h"

namespace {

// Tests each axis on its own and includes the limit itself: with t = 0.1 a move of (0.1, 0.1, 0.1)
// still counts as zero although its length is about 0.17.
bool isZero(const Na3DPoint& m, double t) {
    return std::abs(m.x) <= t && std::abs(m.y) <= t && std::abs(m.z) <= t;
}

// Whether the record moves any point at all (an entry of zero offsets changes nothing).
bool movesSomething(const NaMoveCPointCommand* c) {
    // The comparison with 0 below is exact, so callers that want rounding ignored must zero such
    // offsets first, as withoutNoise does. A null record counts as moving nothing, which lets
    // commitCommand run with nothing pending.
    if (!c) return false;
    for (const auto& list : c->m_offsetLists)
        for (const Na3DPoint& o : list)
            if (o.x != 0 || o.y != 0 || o.z != 0) return true;
    return false;
}

// Offsets of rounding size (a point already on the line or plane) move nothing, so that
// arranging points that are in place files no step.
std::vector<Na3DPoint> withoutNoise(std::vector<Na3DPoint> offsets, double t) {
    for (Na3DPoint& o : offsets)
        if (isZero(o, t)) o = Na3DPoint(0, 0, 0);
    return offsets;
}

}  // namespace

// Collects the markers figure by figure, so a figure's markers get consecutive numbers; applyRuns
// and beginChanges rely on that. The session owns the markers and deletes them in its destructor,
// where each beginControlPointEdit is also matched by its endControlPointEdit.
NaMoveCPointSession::NaMoveCPointSession(CTalvixDoc* document,
                                         const std::vector<int>& figureIndices, bool animated)
    : m_document(document), m_figureIndices(figureIndices), m_animated(animated) {
    for (int i : figureIndices) {
        Na3DViewFigureBase* f = m_document->m_figures[i];
        f->beginControlPointEdit();
        std::vector<NaVertexMarker*> list;
        f->appendVertexDrawObjectsIfSelected(list, true);
        for (NaVertexMarker* m : list) {
            // The mode is set before the push, so it equals the index the marker is about to get:
            // the first marker gets 0, the next 1.
            m->setMode(static_cast<int>(m_markers.size()));
            m_markers.push_back(m);
        }
    }
    // Called only to store the first counts; the result means nothing here because there is no
    // earlier list to compare with.
    elementCountsChanged();
    m_document->SetHistoryLock(true);
    m_document->SetHistoryEnabled(false);
}

// The order matters: the history is unlocked and switched on before clearSelection files the last
// move, and the markers are deleted only afterwards because clearSelection still reads their
// positions and flags.
NaMoveCPointSession::~NaMoveCPointSession() {
    endChanges();
    m_document->SetHistoryLock(false);
    m_document->SetHistoryEnabled(true);
    if (!m_selection.empty()) clearSelection();
    for (NaVertexMarker* m : m_markers) delete m;
    for (int i : m_figureIndices) m_document->m_figures[i]->endControlPointEdit();
    // A record still pending here moves nothing worth a step (a scaling its owner dropped):
    // taken back rather than left unrecorded.
    dropPendingCommand();
}

// Gives the origin when there is no anchor, so a caller that must tell this from a point at the
// origin has to look at anchor() as well.
Na3DPoint NaMoveCPointSession::anchorPosition() const {
    if (m_anchor < 0 || m_anchor >= static_cast<int>(m_markers.size())) return Na3DPoint(0, 0, 0);
    return m_markers[m_anchor]->getPosition();
}

std::vector<Na3DPoint> NaMoveCPointSession::positions(const std::vector<int>& markers) const {
    std::vector<Na3DPoint> out;
    out.reserve(markers.size());
    for (int n : markers) out.push_back(m_markers[n]->getPosition());
    return out;
}

// Measures the box of all markers at their present places, not just the selected ones, so the
// limit does not depend on what is selected but can shift slightly as points move.
double NaMoveCPointSession::modelLimit(double limit) const {
    const NaPointBounds box =
        NaPointBounds::of(m_markers, [](NaVertexMarker* m) { return m->getPosition(); });
    return naLengthTolerance(limit, box.extent(), box.largestMagnitude());
}

NaTransformMath::Box NaMoveCPointSession::selectionBounds() const {
    NaTransformMath::Box box;
    // Taken by value because PointWorldToUCS converts the point in place.
    for (Na3DPoint p : positions(m_selection)) {
        m_document->PointWorldToUCS(p);
        box.add(p);
    }
    return box;
}

// An empty selection returns the zero sum before the division by the count.
Na3DPoint NaMoveCPointSession::selectionMean(bool userSystem) const {
    Na3DPoint sum(0, 0, 0);
    for (Na3DPoint p : positions(m_selection)) {
        if (userSystem) m_document->PointWorldToUCS(p);
        sum += p;
    }
    if (m_selection.empty()) return sum;
    return sum * (1.0 / static_cast<double>(m_selection.size()));
}

void NaMoveCPointSession::setFlags(bool on) {
    for (int n : m_selection)
        if (auto* v = dynamic_cast<Na3DVVertexDrawObject*>(m_markers[n])) v->m_selected = on;
}

// The composite goes first because it contains m_pending; undoing or deleting m_pending alone in
// the animated form would leave the composite with a dangling member.
NaCommandBase* NaMoveCPointSession::pendingRecord() const {
    if (m_pendingComposite) return m_pendingComposite;
    return m_pending;
}

void NaMoveCPointSession::dropPendingCommand() {
    NaCommandBase* record = pendingRecord();
    if (!record) return;
    // Taken back before it goes, so that no change is left behind without its record (the
    // composite puts the paths back, then the points).
    record->undo();
    // One delete is enough in both forms, since the composite owns the move and the path record.
    // All three pointers are then cleared together so that none outlives it.
    delete record;
    m_pending = nullptr;
    m_pendingComposite = nullptr;
    m_pendingPaths = nullptr;
}

// Dropping the old record is what puts the points back at their starting places, so any offsets
// applied next must be measured from there.
void NaMoveCPointSession::newPending() {
    dropPendingCommand();
    m_pending = new NaMoveCPointCommand;
    if (!m_animated) return;
    m_pendingPaths = new NaChangeMoveCPointJointPathCommand;
    m_pendingComposite = new NaCommandComposite(L"制御点の移動(アニメーション)");
    // The move is added before the paths because the composite undoes in reverse, paths first and
    // then points.
    m_pendingComposite->add(m_pending);
    m_pendingComposite->add(m_pendingPaths);
}

// Files or discards whatever is pending and leaves the selection, m_currentMove and m_baseMove
// alone; a caller that keeps the selection must zero the two moves itself, as beforeUndo does.
void NaMoveCPointSession::commitCommand() {
    m_historyPending = false;
    // In sub-modes 1 to 3 the history stays off; with m_historyPending now false, setSubmode(0)
    // switches it on later.
    if (m_submode == 0) m_document->SetHistoryEnabled(true);
    // A step that moved nothing neither enters the history nor marks the document changed.
    if (movesSomething(m_pending)) {
        m_document->AddCommand(pendingRecord());
        m_document->m_modified = true;
        // The pointers are forgotten without a delete: the record now belongs to the history, and
        // a later dropPendingCommand must not undo a filed step.
        m_pending = nullptr;
        m_pendingComposite = nullptr;
        m_pendingPaths = nullptr;
    } else {
        dropPendingCommand();
    }
}

// Closes an open drag even when nothing is selected, then settles the pending record by the size
// of m_currentMove. The flags are switched off before the list is emptied because setFlags walks
// m_selection.
void NaMoveCPointSession::clearSelection() {
    endChanges();
    if (m_selection.empty()) return;
    setFlags(false);
    if (isZero(m_currentMove, modelLimit(0.1 * NaEpsilon))) {
        // Points moved back to within rounding of where they were: the rest of that move is
        // taken back too, so that no unrecorded change is left behind.
        dropPendingCommand();
    } else {
        commitCommand();
    }
    m_selection.clear();
    m_baseMove = m_currentMove = Na3DPoint(0, 0, 0);
}

// Sorting brings each figure's markers together and removing duplicates keeps a point from being
// moved twice: {7, 2, 2} becomes {2, 7} with anchor 2. The moves start at zero because the points'
// present places are the start of the new step.
void NaMoveCPointSession::restoreSelection(const std::vector<int>& kept) {
    m_selection = kept;
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
    m_anchor = m_selection.empty() ? -1 : m_selection.front();
    m_baseMove = m_currentMove = Na3DPoint(0, 0, 0);
    setFlags(true);
}

// The old selection is copied first because clearSelection empties it. Whichever branch is taken,
// the clicked marker ends up as the anchor, replacing the lowest number that restoreSelection
// picks.
void NaMoveCPointSession::click(const std::vector<int>& hits, bool shift) {
    if (hits.empty()) return;
    const int h = hits.front();
    const std::vector<int> old = m_selection;
    clearSelection();
    if (std::find(old.begin(), old.end(), h) != old.end()) {
        m_selection = old;
    } else {
        std::vector<int> candidates{h};
        const Na3DPoint p = m_markers[h]->getPosition();
        // A single hit has nothing to be compared with, so the walk over all markers in modelLimit
        // is spared.
        const double same = hits.size() > 1 ? modelLimit(1e-7) : 0;
        for (size_t k = 1; k < hits.size(); ++k) {
            NaVertexMarker* m = m_markers[hits[k]];
            const Na3DPoint q = m->getPosition();
            if (std::abs(q.x - p.x) > same || std::abs(q.y - p.y) > same ||
                std::abs(q.z - p.z) > same)
                continue;
            // A figure's neighbouring hits give only one candidate: with coincident hits from
            // figures A, A, B, the first A and the B are taken.
            if (m->getFigure() == m_markers[candidates.back()]->getFigure()) continue;
            candidates.push_back(hits[k]);
        }
        if (shift) {
            m_selection.clear();
            // Candidates already selected are left out here since the whole old selection is
            // appended next.
            for (int c : candidates)
                if (std::find(old.begin(), old.end(), c) == old.end()) m_selection.push_back(c);
            m_selection.insert(m_selection.end(), old.begin(), old.end());
        } else {
            m_selection = candidates;
        }
    }
    restoreSelection(m_selection);
    m_anchor = h;
}

// The selection is copied before clearSelection settles its move, then extended. Even when every
// hit was already selected, a new step begins for the same points.
void NaMoveCPointSession::selectRect(const std::vector<int>& hits) {
    if (hits.empty()) return;
    std::vector<int> kept = m_selection;
    clearSelection();
    for (int h : hits)
        if (std::find(kept.begin(), kept.end(), h) == kept.end()) kept.push_back(h);
    restoreSelection(kept);
}

// The points that drop out keep the move made so far, because clearSelection settles it for the
// whole old selection before the list is thinned.
void NaMoveCPointSession::deselectRect(const std::vector<int>& hits) {
    if (hits.empty()) return;
    const std::vector<int> old = m_selection;
    clearSelection();
    std::vector<int> kept;
    for (int n : old)
        if (std::find(hits.begin(), hits.end(), n) == hits.end()) kept.push_back(n);
    restoreSelection(kept);
}

// Only leaving sub-mode 0 settles the pending record. A change from 1, 2 or 3 leaves it as it is,
// so a scaling still pending has to be filed or dropped by the caller.
bool NaMoveCPointSession::setSubmode(int n) {
    if (n == m_submode || n < 0 || n > 3) return false;
    if (m_submode == 0) {
        if (m_selection.empty()) return false;
        const std::vector<int> kept = m_selection;
        clearSelection();
        restoreSelection(kept);
    }
    m_submode = n;
    if (n == 0) {
        if (!m_historyPending) m_document->SetHistoryEnabled(true);
    } else {
        m_document->SetHistoryEnabled(false);
    }
    return true;
}

bool NaMoveCPointSession::elementCountsChanged() {
    std::vector<int> counts;
    counts.reserve(m_figureIndices.size() + 1);
    for (int i : m_figureIndices) {
        NaOpenGLFrame_DrawObject* d = m_document->m_figures[i]->getDrawObject();
        counts.push_back(d ? d->getElementCount() : 0);
    }
    // The last entry is the document's implicit polygon count, so a change there is noticed even
    // when every figure's own count is the same.
    counts.push_back(m_document->GetImplicitPolygonCount());
    const bool changed = counts != m_elementCounts;
    m_elementCounts.swap(counts);
    return changed;
}

// Splits the markers into runs of one figure and makes one move call and one record entry per run:
// markers 2 and 3 on one figure and 7 on another give two runs. m_pending must exist, so
// newPending has to come first, and both lists must be equally long.
void NaMoveCPointSession::applyRuns(const std::vector<int>& markers,
                                    const std::vector<Na3DPoint>& offsets,
                                    NaPointTransfer* transfer, bool adjustDependents) {
    std::vector<Na3DPoint> runOffsets;
    std::vector<int> indices;
    size_t k = 0;
    while (k < markers.size()) {
        Na3DViewFigureBase* f = m_markers[markers[k]]->getFigure();
        runOffsets.clear();
        indices.clear();
        while (k < markers.size() && m_markers[markers[k]]->getFigure() == f) {
            runOffsets.push_back(offsets[k]);
            indices.push_back(m_markers[markers[k]]->getVertexIndex());
            ++k;
        }
        if (transfer)
            f->moveControlPointsAll(runOffsets, indices, *transfer);
        else
            f->moveControlPoints(runOffsets, indices, adjustDependents);
        // A run starts with at least one marker, so the list can be empty here only if the
        // figure's move call emptied it; then there is nothing to record.
        if (indices.empty()) continue;
        m_pending->addMove(f, runOffsets, indices);
        if (m_pendingPaths) NaMovePathKeys::record(*m_pendingPaths, f, runOffsets, indices);
    }
}

// `total` counts from the start of the step, not from the last call: after a move of 3, a call
// with 5 undoes the 3 and leaves the points at 5, not 8.
void NaMoveCPointSession::moveTo(const Na3DPoint& total, NaPointTransfer* transfer,
                                 bool adjustDependents) {
    newPending();
    applyRuns(m_selection, std::vector<Na3DPoint>(m_selection.size(), total), transfer,
              adjustDependents);
    m_currentMove = total;
}

// Lists of unequal length move nothing, but the old record is already taken back and an empty one
// stands in its place, which commitCommand discards. m_currentMove is not touched.
void NaMoveCPointSession::applyOffsets(const std::vector<int>& markers,
                                       const std::vector<Na3DPoint>& offsets) {
    newPending();
    if (offsets.size() != markers.size()) return;
    applyRuns(markers, offsets, nullptr, !m_ctrlDown);
}

// The earlier move is settled first, so gathering is a step of its own. Points at x = 0 and x = 4
// have their mean at 2 and get the offsets 2 and -2.
void NaMoveCPointSession::gather() {
    const std::vector<int> kept = m_selection;
    clearSelection();
    if (kept.empty()) return;
    const std::vector<Na3DPoint> at = positions(kept);
    Na3DPoint c(0, 0, 0);
    for (const Na3DPoint& p : at) c += p;
    c = c * (1.0 / static_cast<double>(at.size()));
    std::vector<Na3DPoint> offsets;
    offsets.reserve(at.size());
    for (const Na3DPoint& p : at) offsets.push_back(c - p);
    m_document->DeferImplicitSurfaceUpdate();
    applyOffsets(kept, offsets);
    m_document->FlushImplicitSurfaceUpdate();
    commitCommand();
    m_document->SetHistoryEnabled(true);
}

// The old record is dropped before the positions are read; otherwise each new factor would scale
// points already scaled. The result stays pending while m_currentMove stays zero, so
// clearSelection would take it back: commitCommand must be called to keep it.
void NaMoveCPointSession::scaleSelection(const std::array<double, 3>& factors,
                                         const Na3DPoint& centre) {
    dropPendingCommand();
    std::array<double, 3> f;
    for (int k = 0; k < 3; ++k) f[k] = NaTransformMath::clampScaleFactor(factors[k]);
    std::vector<Na3DPoint> offsets;
    offsets.reserve(m_selection.size());
    for (Na3DPoint p : positions(m_selection)) {
        m_document->PointWorldToUCS(p);
        Na3DPoint o = NaTransformMath::scaleOffset(p, centre, f);
        // The offset is a direction, so it is converted as a vector; converting it as a point
        // would bring in the origin of the user system.
        m_document->VectorUCSToWorld(o);
        offsets.push_back(o);
    }
    applyOffsets(m_selection, offsets);
}

bool NaMoveCPointSession::arrangeOnLine(const Na3DPoint& a, const Na3DPoint& b) {
    // Two points closer than the point tolerance (at the figures' size) define no line.
    const double same = modelLimit(NaPointEqualLimit);
    if (std::abs(a.x - b.x) < same && std::abs(a.y - b.y) < same && std::abs(a.z - b.z) < same)
        return false;
    dropPendingCommand();
    m_document->DeferImplicitSurfaceUpdate();
    // The feet are computed after the drop, from the same places applyOffsets starts from. Noise
    // is set to exact zero so that commitCommand can recognise a step that moves nothing.
    applyOffsets(m_selection,
                 withoutNoise(NaTransformMath::offsetsOntoLine(positions(m_selection), a, b),
                              modelLimit(1e-9)));
    m_document->FlushImplicitSurfaceUpdate();
    commitCommand();
    return true;
}

bool NaMoveCPointSession::arrangeOnPlane(const Na3DPoint& p1, const Na3DPoint& p2,
                                         const Na3DPoint& p3) {
    std::vector<Na3DPoint> offsets;
    dropPendingCommand();
    if (!NaTransformMath::offsetsOntoPlane(positions(m_selection), p1, p2, p3, offsets))
        return false;
    m_document->DeferImplicitSurfaceUpdate();
    applyOffsets(m_selection, withoutNoise(offsets, modelLimit(1e-9)));
    m_document->FlushImplicitSurfaceUpdate();
    commitCommand();
    return true;
}

void NaMoveCPointSession::beginDrag() {
    m_baseMove = m_currentMove;
}

// Opens the bracket only once, so dragTo can call it on every mouse step. Comparing with the last
// figure is enough because the sorted selection keeps a figure's markers together. The deferred
// implicit surface update lasts until endChanges flushes it.
void NaMoveCPointSession::beginChanges() {
    if (!m_changing.empty() || m_selection.empty()) return;
    m_document->DeferImplicitSurfaceUpdate();
    for (int n : m_selection) {
        Na3DViewFigureBase* f = m_markers[n]->getFigure();
        if (m_changing.empty() || m_changing.back() != f) {
            f->beginChange();
            m_changing.push_back(f);
        }
    }
}

// With a move of 2 made before the drag, a displacement of 3 gives a total of 5; the next call
// with 4 gives 6, because m_baseMove stays fixed during the drag.
void NaMoveCPointSession::dragTo(const Na3DPoint& displacement, NaPointTransfer* transfer,
                                 bool adjustDependents) {
    if (m_selection.empty()) return;
    m_ctrlDown = !adjustDependents;
    beginChanges();
    moveTo(displacement + m_baseMove, transfer, adjustDependents);
}

void NaMoveCPointSession::endChanges() {
    if (m_changing.empty()) return;
    for (Na3DViewFigureBase* f : m_changing) f->endChange();
    m_changing.clear();
    m_document->FlushImplicitSurfaceUpdate();
}

// Leaves the record pending, so several drags of one selection grow into a single step.
void NaMoveCPointSession::endDrag() {
    endChanges();
    m_baseMove = m_currentMove;
}

void NaMoveCPointSession::applyMove(const Na3DPoint& total, NaPointTransfer* transfer) {
    applyMove(total, transfer, true);
}

// Replaces the selection's whole move, and m_baseMove follows so that a later drag continues from
// the typed value. Ctrl's state is kept in m_ctrlDown for applyOffsets and moveByPaths, which take
// no such argument.
void NaMoveCPointSession::applyMove(const Na3DPoint& total, NaPointTransfer* transfer,
                                    bool adjustDependents) {
    if (m_selection.empty()) return;
    m_document->DeferImplicitSurfaceUpdate();
    m_ctrlDown = !adjustDependents;
    const double t = modelLimit(NaEpsilon);
    const bool zero = std::abs(total.x) < t && std::abs(total.y) < t && std::abs(total.z) < t;
    if (zero) {
        dropPendingCommand();
        m_currentMove = Na3DPoint(0, 0, 0);
    } else {
        moveTo(total, transfer, adjustDependents);
    }
    m_baseMove = m_currentMove;
    m_document->FlushImplicitSurfaceUpdate();
}

// The selection survives, but its moves return to zero, so a following drag starts a new step from
// the places just filed.
void NaMoveCPointSession::beforeUndo() {
    if (m_selection.empty() || isZero(m_currentMove, modelLimit(0.1 * NaEpsilon))) return;
    endChanges();
    commitCommand();
    m_baseMove = m_currentMove = Na3DPoint(0, 0, 0);
    m_anchor = m_selection.front();
}

// ---- the animated form ----

bool NaMoveCPointSession::selectionHasMovePaths() const {
    for (int n : m_selection) {
        const NaVertexMarker* m = m_markers[n];
        if (NaMovePathKeys::hasPath(m->getFigure(), m->getVertexIndex())) return true;
    }
    return false;
}

// Settles the selection's own move first, then gathers the offsets of all runs before any point
// moves. applyRuns is called directly because newPending has already made the record.
void NaMoveCPointSession::moveByPaths() {
    const std::vector<int> kept = m_selection;
    clearSelection();
    m_document->DeferImplicitSurfaceUpdate();
    newPending();
    // Per figure run, what the paths give the points now; runs whose paths give nothing stay.
    std::vector<int> moving;
    std::vector<Na3DPoint> offsets, runOffsets;
    std::vector<int> indices;
    const double t = modelLimit(1e-7);
    size_t k = 0;
    while (k < kept.size()) {
        Na3DViewFigureBase* f = m_markers[kept[k]]->getFigure();
        const size_t first = k;
        indices.clear();
        while (k < kept.size() && m_markers[kept[k]]->getFigure() == f)
            indices.push_back(m_markers[kept[k++]]->getVertexIndex());
        Na3DViewFigureGroup* group = f->getGroup();
        // k already stands past this run, so skipping it still moves the loop on.
        if (!group) continue;
        group->evaluateMovePaths(f, runOffsets, indices);
        bool any = false;
        for (const Na3DPoint& o : runOffsets)
            any = any || std::abs(o.x) > t || std::abs(o.y) > t || std::abs(o.z) > t;
        if (!any || runOffsets.size() != indices.size()) continue;
        moving.insert(moving.end(), kept.begin() + static_cast<long>(first),
                      kept.begin() + static_cast<long>(k));
        offsets.insert(offsets.end(), runOffsets.begin(), runOffsets.end());
    }
    if (!moving.empty()) applyRuns(moving, offsets, nullptr, !m_ctrlDown);
    m_document->FlushImplicitSurfaceUpdate();
    // Nothing moved: nothing is filed (and the document stays unmodified).
    commitCommand();
}

// Works on a copy of the selection, since clearSelection settles the move and empties the list. It
// returns before making a record when no point has a path, so no empty step is filed.
bool NaMoveCPointSession::deleteMovePaths() {
    const std::vector<int> kept = m_selection;
    clearSelection();
    bool any = false;
    for (int n : kept)
        any = any ||
              NaMovePathKeys::hasPath(m_markers[n]->getFigure(), m_markers[n]->getVertexIndex());
    if (!any) return false;
    // The record keeps the paths as they are now and swaps them back on undo, so it is filed
    // before they go.
    auto* paths = new NaChangeMoveCPointJointPathCommand;
    std::vector<std::pair<Na3DViewFigureBase*, std::vector<unsigned>>> runs;
    size_t k = 0;
    while (k < kept.size()) {
        Na3DViewFigureBase* f = m_markers[kept[k]]->getFigure();
        std::vector<unsigned> indices;
        while (k < kept.size() && m_markers[kept[k]]->getFigure() == f)
            indices.push_back(static_cast<unsigned>(m_markers[kept[k++]]->getVertexIndex()));
        paths->addFigure(f, indices);
        runs.emplace_back(f, std::move(indices));
    }
    auto* step = new NaCommandComposite(L"制御点の移動経路の削除");
    step->add(paths);
    m_document->AddCommand(step);
    for (const auto& [f, indices] : runs) {
        Na3DViewFigureGroup* group = f->getGroup();
        Na3DViewFigureGroup::OneFigData data;
        if (!group || !group->getFigureData(f, data) || !data.m_movePaths) continue;
        std::vector<Na3DNurbsCurve*>& list = *data.m_movePaths;
        for (unsigned i : indices) {
            if (i >= list.size()) continue;
            delete list[i];
            // The slot is emptied rather than erased because a path is found by its point's index;
            // erasing would shift the paths of the points behind it.
            list[i] = nullptr;
        }
        // A record without any path keeps no list, as the path record's undo leaves it.
        bool left = false;
        for (Na3DNurbsCurve* c : list) left = left || c;
        if (!left) data.clearMovePaths();
        group->setFigureData(data, f);
    }
    m_document->m_modified = true;
    // The step bypasses commitCommand because it is not the pending record, so the history state
    // is updated here in the same way.
    m_historyPending = false;
    if (m_submode == 0) m_document->SetHistoryEnabled(true);
    return true;
}

void NaMoveCPointSession::animationTimeChanging() {
    clearSelection();
    // Needed besides clearSelection, which leaves the history alone when nothing moved and does
    // not switch it on in sub-modes 1 to 3.
    if (!m_historyPending) m_document->SetHistoryEnabled(true);
}
