/*
 * Holds the selected control points of the tool's figures and the undo records of the deformation
 * now shown. Points are collected once, after which each change runs undoRecordedMoves and then
 * applyDeformation between beginFigureChange and endFigureChange. commit finally hands over the
 * records together with whether anything moved.
 */
#include "tools/deform/NaGlobalCPointMoves.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaChangeMoveCPointJointPathCommand.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaVertexMarker.h"
#include "tools/NaMovePathKeys.h"
#include "tools/deform/NaExactMoves.h"

NaGlobalCPointMoves::NaGlobalCPointMoves(CTalvixDoc* document, bool animated)
    : m_document(document), m_animated(animated) {}

// The markers belong to this object. Records still held are deleted without being undone, so the
// figures keep their present shape.
NaGlobalCPointMoves::~NaGlobalCPointMoves() {
    deleteRecorded();
    for (auto& list : m_markers)
        for (NaVertexMarker* m : list) delete m;
}

void NaGlobalCPointMoves::deleteRecorded() {
    for (NaCommandBase* c : m_recorded) delete c;
    m_recorded.clear();
}

void NaGlobalCPointMoves::collectControlPoints(const std::vector<Na3DViewFigureBase*>& figures) {
    for (Na3DViewFigureBase* f : figures) {
        NaVertexMarkerList list;
        f->appendVertexDrawObjectsIfSelected(list, false);
        // A figure that yields no points still gets its empty list, because m_figures and
        // m_markers are matched by index.
        m_figures.push_back(f);
        m_markers.push_back(std::move(list));
    }
}

std::vector<Na3DPoint> NaGlobalCPointMoves::positions() const {
    std::vector<Na3DPoint> out;
    out.reserve(pointCount());
    for (const auto& list : m_markers)
        for (NaVertexMarker* m : list) out.push_back(m->getPosition());
    return out;
}

size_t NaGlobalCPointMoves::pointCount() const {
    size_t n = 0;
    for (const auto& list : m_markers) n += list.size();
    return n;
}

void NaGlobalCPointMoves::undoRecordedMoves() {
    // Last record first, so in the animated form a figure's paths are restored before its points.
    // The records stay until the next application deletes them.
    for (size_t i = m_recorded.size(); i-- > 0;) m_recorded[i]->undo();
}

void NaGlobalCPointMoves::applyDeformation(const std::function<void(Na3DPoint&)>& deform) {
    // The old records must already be undone: once deleted, they can no longer bring back the
    // starting shape.
    deleteRecorded();
    m_moved = false;
    // Buffers kept as members, so their memory is reused from one mouse move to the next.
    std::vector<Na3DPoint>& starts = m_starts;
    std::vector<Na3DPoint>& targets = m_targets;
    std::vector<int>& indices = m_indices;
    for (size_t i = 0; i < m_figures.size(); ++i) {
        const auto& list = m_markers[i];
        starts.resize(list.size());
        targets.resize(list.size());
        indices.resize(list.size());
        for (size_t k = 0; k < list.size(); ++k) {
            starts[k] = list[k]->getPosition();
            targets[k] = starts[k];
            deform(targets[k]);
            indices[k] = list[k]->getVertexIndex();
        }
        auto* record = new NaMoveCPointCommand;
        if (NaExactMoves::moveAndRecord(m_figures[i], indices, starts, targets, *record))
            m_moved = true;
        // Filed even if no point moved; m_moved alone tells whether any figure changed.
        m_recorded.push_back(record);
        if (!m_animated) continue;
        // The keys are what the points really moved (the exact moves may differ from the
        // targets by a rounding step).
        m_reached.resize(list.size());
        for (size_t k = 0; k < list.size(); ++k) m_reached[k] = list[k]->getPosition() - starts[k];
        auto* paths = new NaChangeMoveCPointJointPathCommand;
        NaMovePathKeys::record(*paths, m_figures[i], m_reached, indices);
        m_recorded.push_back(paths);
    }
    if (m_document) m_document->m_sceneChanged = true;
}

void NaGlobalCPointMoves::beginFigureChange() {
    // Deferred before the first figure opens its change and flushed after the last one closes, so
    // each begin needs its matching end.
    if (m_document) m_document->DeferImplicitSurfaceUpdate();
    for (Na3DViewFigureBase* f : m_figures) f->beginChange();
}

void NaGlobalCPointMoves::endFigureChange() {
    for (Na3DViewFigureBase* f : m_figures) f->endChange();
    if (m_document) m_document->FlushImplicitSurfaceUpdate();
}

bool NaGlobalCPointMoves::commit(const std::wstring& name, bool changed) {
    // Nothing the user would call a change (the identity, up to rounding) files no step and
    // leaves the document unmodified.
    return NaExactMoves::commitRecords(m_document, m_recorded, name, changed && m_moved);
}
