// Bodies of the records that move whole figures in and out of the document's list.
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaAddCommand.h"
#include "document/NaEraseCommand.h"

#include <algorithm>

namespace {
// Puts held figures back so that figure i ends at position indices[i]; `place` is called for
// each returning figure after it is back in the list. Positions before the first index keep
// their figures where they are, so putting back the last figures of a long list moves nothing
// else.
template <typename Place>
void mergeBack(std::vector<Na3DViewFigureBase*>& list, const std::vector<Na3DViewFigureBase*>& held,
               const std::vector<int>& indices, Place place) {
    const size_t kept =
        held.empty() ? list.size()
                     : std::min(list.size(), static_cast<size_t>(std::max(0, indices.front())));
    std::vector<Na3DViewFigureBase*> present(list.begin() + static_cast<long>(kept), list.end());
    list.resize(kept);
    list.reserve(kept + present.size() + held.size());
    size_t next = 0, fromPresent = 0;
    const size_t total = kept + present.size() + held.size();
    for (size_t k = kept; k < total; ++k) {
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

// Takes the figures at the listed positions out of `list`, keeping the order of the others;
// `take` is called for each in list order, after the figures before it have been settled. Only
// the list from the first listed position on is touched.
template <typename Take>
void takeListed(std::vector<Na3DViewFigureBase*>& list, const std::vector<int>& indices,
                Take take) {
    const size_t size = list.size();
    // The figure added last, taken back: nothing else moves.
    if (indices.size() == 1 && indices.front() >= 0 &&
        static_cast<size_t>(indices.front()) + 1 == size) {
        Na3DViewFigureBase* f = list.back();
        list.pop_back();
        take(f);
        return;
    }
    size_t first = size;
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < size) first = std::min(first, static_cast<size_t>(i));
    if (first == size) return;
    std::vector<bool> marked(size - first, false);
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < size) marked[static_cast<size_t>(i) - first] = true;
    std::vector<Na3DViewFigureBase*> rest(list.begin() + static_cast<long>(first), list.end());
    list.resize(first);
    for (size_t i = 0; i < rest.size(); ++i) {
        if (marked[i])
            take(rest[i]);
        else
            list.push_back(rest[i]);
    }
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
    takeListed(m_document->m_figures, m_indices, [this](Na3DViewFigureBase* f) {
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
    });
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
    takeListed(m_document->m_figures, m_indices, [this](Na3DViewFigureBase* f) {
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
    });
    return true;
}
