// Bodies of the records that move whole figures in and out of the document's list.
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaAddCommand.h"
#include "document/NaEraseCommand.h"

namespace {
// Puts held figures back so that figure i ends at position indices[i]; `place` is called for
// each returning figure after it is back in the list.
template <typename Place>
void mergeBack(std::vector<Na3DViewFigureBase*>& list, const std::vector<Na3DViewFigureBase*>& held,
               const std::vector<int>& indices, Place place) {
    std::vector<Na3DViewFigureBase*> present;
    present.swap(list);
    list.reserve(present.size() + held.size());
    size_t next = 0, fromPresent = 0;
    const size_t total = present.size() + held.size();
    for (size_t k = 0; k < total; ++k) {
        if (next < held.size() && indices[next] == static_cast<int>(k)) {
            list.push_back(held[next]);
            place(next);
            ++next;
        } else if (fromPresent < present.size()) {
            list.push_back(present[fromPresent++]);
        } else if (next < held.size()) {
            // An index beyond the list (broken caller contract): keep the figure, at the end.
            list.push_back(held[next]);
            place(next);
            ++next;
        }
    }
}

std::vector<bool> marks(size_t size, const std::vector<int>& indices) {
    std::vector<bool> m(size, false);
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < size) m[i] = true;
    return m;
}
}  // namespace

// ---- NaAddCommand -----------------------------------------------------------------------------

NaAddCommand::~NaAddCommand() {
    for (Na3DViewFigureBase* f : m_heldFigures) delete f;
    for (auto* d : m_heldGroupData) delete d;
}

bool NaAddCommand::addFigure(int index) {
    if (m_undone) return false;
    if (index < 0 || static_cast<size_t>(index) >= m_document->m_figures.size()) return false;
    m_indices.push_back(index);
    m_document->m_figures[index]->onAdded(m_document);
    return true;
}

bool NaAddCommand::doUndo() {
    std::vector<Na3DViewFigureBase*>& figures = m_document->m_figures;
    const std::vector<bool> marked = marks(figures.size(), m_indices);
    std::vector<Na3DViewFigureBase*> present;
    present.swap(figures);
    for (size_t i = 0; i < present.size(); ++i) {
        Na3DViewFigureBase* f = present[i];
        if (!marked[i]) {
            figures.push_back(f);
            continue;
        }
        m_heldFigures.push_back(f);
        f->onErased(m_document);
        Na3DViewFigureGroup* g = f->getGroup();
        m_heldGroups.push_back(g);
        Na3DViewFigureGroup::OneFigData* data = nullptr;
        if (g) {
            data = g->copyFigureData(f);
            g->removeFigure(f);
        }
        m_heldGroupData.push_back(data);
    }
    return true;
}

bool NaAddCommand::doRedo() {
    mergeBack(m_document->m_figures, m_heldFigures, m_indices, [this](size_t i) {
        Na3DViewFigureBase* f = m_heldFigures[i];
        f->onAdded(m_document);
        if (m_heldGroups[i]) {
            m_heldGroups[i]->addFigure(f, m_heldGroupData[i]);
            m_heldGroupData[i] = nullptr;
        }
    });
    for (auto* d : m_heldGroupData) delete d;  // only data of figures without a group
    m_heldFigures.clear();
    m_heldGroups.clear();
    m_heldGroupData.clear();
    return true;
}

// ---- NaEraseCommand ---------------------------------------------------------------------------

NaEraseCommand::~NaEraseCommand() {
    for (Na3DViewFigureBase* f : m_heldFigures) delete f;
    for (auto* d : m_heldGroupData) delete d;
}

bool NaEraseCommand::eraseFigure(Na3DViewFigureBase* figure, int index) {
    if (m_undone) return false;
    Na3DViewFigureGroup* g = figure->getGroup();
    m_heldFigures.push_back(figure);
    m_indices.push_back(index);
    m_heldGroups.push_back(g);
    m_heldGroupData.push_back(g ? g->copyFigureData(figure) : nullptr);
    figure->onErased(m_document);
    return true;
}

bool NaEraseCommand::doUndo() {
    mergeBack(m_document->m_figures, m_heldFigures, m_indices, [this](size_t i) {
        Na3DViewFigureBase* f = m_heldFigures[i];
        if (m_heldGroups[i]) {
            m_heldGroups[i]->addFigure(f, m_heldGroupData[i]);
            m_heldGroupData[i] = nullptr;
        }
        f->onAdded(m_document);
    });
    for (auto* d : m_heldGroupData) delete d;
    m_heldFigures.clear();
    m_heldGroups.clear();
    m_heldGroupData.clear();
    return true;
}

bool NaEraseCommand::doRedo() {
    std::vector<Na3DViewFigureBase*>& figures = m_document->m_figures;
    const std::vector<bool> marked = marks(figures.size(), m_indices);
    std::vector<Na3DViewFigureBase*> present;
    present.swap(figures);
    for (size_t i = 0; i < present.size(); ++i) {
        Na3DViewFigureBase* f = present[i];
        if (!marked[i]) {
            figures.push_back(f);
            continue;
        }
        Na3DViewFigureGroup* g = f->getGroup();
        Na3DViewFigureGroup::OneFigData* data = nullptr;
        if (g) {
            data = g->copyFigureData(f);
            g->removeFigure(f);
        }
        m_heldGroupData.push_back(data);
        m_heldGroups.push_back(g);
        m_heldFigures.push_back(f);
        f->onErased(m_document);
    }
    return true;
}
