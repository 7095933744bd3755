#include "document/NaMoveCPointCommand.h"

#include <utility>

#include "document/Na3DViewFigureBase.h"

void NaMoveCPointCommand::addMove(Na3DViewFigureBase* figure, const std::vector<Na3DPoint>& offsets,
                                  const std::vector<int>& indices) {
    m_figures.push_back(figure);
    m_offsetLists.push_back(offsets);
    m_indexLists.push_back(indices);
}

void NaMoveCPointCommand::addMove(Na3DViewFigureBase* figure, std::vector<Na3DPoint>&& offsets,
                                  std::vector<int>&& indices) {
    m_figures.push_back(figure);
    m_offsetLists.push_back(std::move(offsets));
    m_indexLists.push_back(std::move(indices));
}

bool NaMoveCPointCommand::doUndo() {
    for (size_t i = m_figures.size(); i-- > 0;)
        m_figures[i]->restoreControlPoints(m_offsetLists[i], m_indexLists[i]);
    return true;
}

bool NaMoveCPointCommand::doRedo() {
    for (size_t i = 0; i < m_figures.size(); ++i)
        m_figures[i]->moveControlPoints(m_offsetLists[i], m_indexLists[i], true);
    return true;
}
