#pragma once

#include <vector>

#include "document/NaCommandBase.h"
#include "foundation/Na3DPoint.h"

class Na3DViewFigureBase;

// Control points moved by offsets, per figure. Made after the move; undo restores the figures
// last to first, redo moves them again first to last (passing the kind's "redone" flag).
class NaMoveCPointCommand : public NaCommandBase {
public:
    NaMoveCPointCommand() = default;

    void getName(std::wstring& name) const override { name = L"制御点の移動"; }
    // Appends the figure and copies of the two lists (entry i of one belongs to entry i of the
    // other).
    void addMove(Na3DViewFigureBase* figure, const std::vector<Na3DPoint>& offsets,
                 const std::vector<int>& indices);
    // The same, taking the lists over (large moves need not be copied).
    void addMove(Na3DViewFigureBase* figure, std::vector<Na3DPoint>&& offsets,
                 std::vector<int>&& indices);
    // The same with the listed points' positions before and after the move: undo and redo then
    // put every point back on exactly those positions (a move by offsets alone can be off by a
    // rounding step when it is taken back).
    void addExactMove(Na3DViewFigureBase* figure, const std::vector<Na3DPoint>& offsets,
                      const std::vector<int>& indices, std::vector<Na3DPoint> before,
                      std::vector<Na3DPoint> after);

    std::vector<std::vector<Na3DPoint>> m_offsetLists;
    std::vector<std::vector<int>> m_indexLists;
    std::vector<Na3DViewFigureBase*> m_figures;
    // Per figure the listed points' positions before and after the move; empty when not known.
    std::vector<std::vector<Na3DPoint>> m_before;
    std::vector<std::vector<Na3DPoint>> m_after;

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    // Moves the listed points of figure i by what separates them from `target` (a rounding
    // step at most after the offsets were applied).
    void settle(size_t i, const std::vector<Na3DPoint>& target);
};
