/*
 * Undo and redo work in two stages for each figure: the recorded offsets are applied first, then
 * settle compares the result with the recorded positions and moves the points that differ. The
 * five lists run in parallel, so every way of adding a figure must append to all of them. Without
 * known positions the second stage is skipped.
 */
#include "document/NaMoveCPointCommand.h"

#include <utility>

#include "document/Na3DViewFigureBase.h"

void NaMoveCPointCommand::addMove(Na3DViewFigureBase* figure, const std::vector<Na3DPoint>& offsets,
                                  const std::vector<int>& indices) {
    addExactMove(figure, offsets, indices, {}, {});
}

void NaMoveCPointCommand::addExactMove(Na3DViewFigureBase* figure,
                                       const std::vector<Na3DPoint>& offsets,
                                       const std::vector<int>& indices, std::vector<Na3DPoint> before,
                                       std::vector<Na3DPoint> after) {
    m_figures.push_back(figure);
    m_offsetLists.push_back(offsets);
    m_indexLists.push_back(indices);
    // Positions count only if both lists match the indices one to one, because settle reads
    // target[k] for indices[k].
    const bool known = before.size() == indices.size() && after.size() == indices.size();
    m_before.push_back(known ? std::move(before) : std::vector<Na3DPoint>());
    m_after.push_back(known ? std::move(after) : std::vector<Na3DPoint>());
}

void NaMoveCPointCommand::settle(size_t i, const std::vector<Na3DPoint>& target) {
    if (target.empty()) return;
    std::vector<Na3DPoint> now;
    m_figures[i]->getVertices(now);
    const std::vector<int>& indices = m_indexLists[i];
    std::vector<Na3DPoint> residuals;
    std::vector<int> which;
    for (size_t k = 0; k < indices.size(); ++k) {
        const int v = indices[k];
        // An index outside the figure's present points is skipped, while k still keeps target and
        // index paired.
        if (v < 0 || static_cast<size_t>(v) >= now.size()) continue;
        const Na3DPoint& p = now[v];
        const Na3DPoint& t = target[k];
        if (p.x == t.x && p.y == t.y && p.z == t.z) continue;
        // The two differ by a rounding step, so the difference is exact and so is the move.
        residuals.emplace_back(t.x - p.x, t.y - p.y, t.z - p.z);
        which.push_back(v);
    }
    // All corrections go in one call, and a figure already in place is not moved again.
    if (!which.empty()) m_figures[i]->moveControlPoints(residuals, which, true);
}

void NaMoveCPointCommand::addMove(Na3DViewFigureBase* figure, std::vector<Na3DPoint>&& offsets,
                                  std::vector<int>&& indices) {
    m_figures.push_back(figure);
    m_offsetLists.push_back(std::move(offsets));
    m_indexLists.push_back(std::move(indices));
    // Empty entries keep the lists aligned and tell settle to do nothing.
    m_before.emplace_back();
    m_after.emplace_back();
}

bool NaMoveCPointCommand::doUndo() {
    // Reverse order matters when one figure was added twice: its later move must be taken back
    // first.
    for (size_t i = m_figures.size(); i-- > 0;) {
        m_figures[i]->restoreControlPoints(m_offsetLists[i], m_indexLists[i]);
        settle(i, m_before[i]);
    }
    return true;
}

bool NaMoveCPointCommand::doRedo() {
    for (size_t i = 0; i < m_figures.size(); ++i) {
        m_figures[i]->moveControlPoints(m_offsetLists[i], m_indexLists[i], true);
        settle(i, m_after[i]);
    }
    return true;
}
