#include "tools/transform/NaMoveCPointSession.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaVertexMarker.h"
#include "foundation/NaConstants.h"
#include "view/Na3DVVertexDrawObject.h"

namespace {

bool isZero(const Na3DPoint& m) {
    const double t = 0.1 * NaEpsilon;
    return std::abs(m.x) <= t && std::abs(m.y) <= t && std::abs(m.z) <= t;
}

}  // namespace

NaMoveCPointSession::NaMoveCPointSession(CTalvixDoc* document,
                                         const std::vector<int>& figureIndices)
    : m_document(document), m_figureIndices(figureIndices) {
    for (int i : figureIndices) {
        Na3DViewFigureBase* f = m_document->m_figures[i];
        f->beginControlPointEdit();
        std::vector<NaVertexMarker*> list;
        f->appendVertexDrawObjectsIfSelected(list, true);
        for (NaVertexMarker* m : list) {
            m->setMode(static_cast<int>(m_markers.size()));
            m_markers.push_back(m);
        }
    }
    m_document->SetHistoryLock(true);
    m_document->SetHistoryEnabled(false);
}

NaMoveCPointSession::~NaMoveCPointSession() {
    endChanges();
    m_document->SetHistoryLock(false);
    m_document->SetHistoryEnabled(true);
    if (!m_selection.empty()) clearSelection();
    for (NaVertexMarker* m : m_markers) delete m;
    for (int i : m_figureIndices) m_document->m_figures[i]->endControlPointEdit();
    delete m_pending;
}

Na3DPoint NaMoveCPointSession::anchorPosition() const {
    if (m_anchor < 0 || m_anchor >= static_cast<int>(m_markers.size())) return Na3DPoint(0, 0, 0);
    return m_markers[m_anchor]->getPosition();
}

void NaMoveCPointSession::setFlags(bool on) {
    for (int n : m_selection)
        if (auto* v = dynamic_cast<Na3DVVertexDrawObject*>(m_markers[n])) v->m_selected = on;
}

void NaMoveCPointSession::dropPending(bool undoFirst) {
    if (!m_pending) return;
    if (undoFirst) m_pending->undo();
    delete m_pending;
    m_pending = nullptr;
}

void NaMoveCPointSession::newPending() {
    dropPending(true);
    m_pending = new NaMoveCPointCommand;
}

void NaMoveCPointSession::commit() {
    if (m_historyPending) m_historyPending = false;
    m_document->SetHistoryEnabled(true);
    // A step that moved nothing neither enters the history nor marks the document changed.
    if (m_pending && !m_pending->m_figures.empty()) {
        m_document->AddCommand(m_pending);
        m_document->m_modified = true;
    } else {
        delete m_pending;
    }
    m_pending = nullptr;
}

void NaMoveCPointSession::clearSelection() {
    endChanges();
    if (m_selection.empty()) return;
    setFlags(false);
    if (isZero(m_currentMove)) {
        // Points moved back to within rounding of where they were: undo the rest of that move
        // too, so that no unrecorded change is left behind.
        dropPending(true);
    } else {
        commit();
    }
    m_selection.clear();
    m_baseMove = m_currentMove = Na3DPoint(0, 0, 0);
}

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
        for (size_t k = 1; k < hits.size(); ++k) {
            NaVertexMarker* m = m_markers[hits[k]];
            const Na3DPoint q = m->getPosition();
            if (std::abs(q.x - p.x) > 1e-7 || std::abs(q.y - p.y) > 1e-7 ||
                std::abs(q.z - p.z) > 1e-7)
                continue;
            if (m->getFigure() == m_markers[candidates.back()]->getFigure()) continue;
            candidates.push_back(hits[k]);
        }
        if (shift) {
            m_selection.clear();
            for (int c : candidates)
                if (std::find(old.begin(), old.end(), c) == old.end()) m_selection.push_back(c);
            m_selection.insert(m_selection.end(), old.begin(), old.end());
        } else {
            m_selection = candidates;
        }
    }
    m_anchor = h;
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
    m_baseMove = m_currentMove = Na3DPoint(0, 0, 0);
    setFlags(true);
}

void NaMoveCPointSession::selectRect(const std::vector<int>& hits) {
    if (hits.empty()) return;
    const std::vector<int> old = m_selection;
    clearSelection();
    m_selection = old;
    for (int h : hits)
        if (std::find(old.begin(), old.end(), h) == old.end()) m_selection.push_back(h);
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
    m_anchor = m_selection.front();
    m_baseMove = m_currentMove = Na3DPoint(0, 0, 0);
    setFlags(true);
}

void NaMoveCPointSession::deselectRect(const std::vector<int>& hits) {
    if (hits.empty()) return;
    const std::vector<int> old = m_selection;
    clearSelection();
    for (int n : old)
        if (std::find(hits.begin(), hits.end(), n) == hits.end()) m_selection.push_back(n);
    m_baseMove = m_currentMove = Na3DPoint(0, 0, 0);
    setFlags(true);
    m_anchor = m_selection.empty() ? -1 : m_selection.front();
}

void NaMoveCPointSession::moveTo(const Na3DPoint& total, NaPointTransfer* transfer,
                                 bool adjustDependents) {
    newPending();
    size_t k = 0;
    while (k < m_selection.size()) {
        Na3DViewFigureBase* f = m_markers[m_selection[k]]->getFigure();
        std::vector<Na3DPoint> offsets;
        std::vector<int> indices;
        while (k < m_selection.size() && m_markers[m_selection[k]]->getFigure() == f) {
            offsets.push_back(total);
            indices.push_back(m_markers[m_selection[k]]->getVertexIndex());
            ++k;
        }
        if (transfer)
            f->moveControlPointsAll(offsets, indices, *transfer);
        else
            f->moveControlPoints(offsets, indices, adjustDependents);
        if (!indices.empty()) m_pending->addMove(f, offsets, indices);
    }
    m_currentMove = total;
    m_document->m_sceneChanged = true;
}

void NaMoveCPointSession::beginDrag() {
    m_baseMove = m_currentMove;
}

void NaMoveCPointSession::dragTo(const Na3DPoint& displacement, NaPointTransfer* transfer,
                                 bool adjustDependents) {
    if (m_selection.empty()) return;
    if (m_changing.empty()) {
        m_document->DeferImplicitSurfaceUpdate();
        for (int n : m_selection) {
            Na3DViewFigureBase* f = m_markers[n]->getFigure();
            if (m_changing.empty() || m_changing.back() != f) {
                f->beginChange();
                m_changing.push_back(f);
            }
        }
    }
    moveTo(displacement + m_baseMove, transfer, adjustDependents);
}

void NaMoveCPointSession::endChanges() {
    if (m_changing.empty()) return;
    for (Na3DViewFigureBase* f : m_changing) f->endChange();
    m_changing.clear();
    m_document->FlushImplicitSurfaceUpdate();
}

void NaMoveCPointSession::endDrag() {
    endChanges();
    m_baseMove = m_currentMove;
}

void NaMoveCPointSession::applyMove(const Na3DPoint& total, NaPointTransfer* transfer) {
    if (m_selection.empty()) return;
    moveTo(total, transfer, true);
    m_baseMove = m_currentMove;
}

void NaMoveCPointSession::beforeUndo() {
    if (m_selection.empty() || isZero(m_currentMove)) return;
    endChanges();
    commit();
    m_baseMove = m_currentMove = Na3DPoint(0, 0, 0);
    m_anchor = m_selection.front();
}
