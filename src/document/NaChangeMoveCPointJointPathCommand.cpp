#include "document/NaChangeMoveCPointJointPathCommand.h"

#include <algorithm>
#include <utility>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

using Paths = std::vector<Na3DNurbsCurve*>;

void deletePaths(Paths* list) {
    if (!list) return;
    for (Na3DNurbsCurve* c : *list) delete c;
    delete list;
}

}  // namespace

NaChangeMoveCPointJointPathCommand::~NaChangeMoveCPointJointPathCommand() {
    for (Paths* p : m_saved) deletePaths(p);
}

void NaChangeMoveCPointJointPathCommand::addFigure(Na3DViewFigureBase* figure,
                                                   const std::vector<unsigned>& indices) {
    Na3DViewFigureGroup* g = figure->getGroup();
    if (!g) return;
    m_figures.push_back(figure);
    m_indices.push_back(indices);
    // Copies of the listed points' paths only: a member may hold a path for every point of a
    // large mesh, and a drag records its figures at every mouse move.
    Na3DViewFigureGroup::OneFigData* record = nullptr;
    g->findFigureData(figure, record);
    Paths* saved = nullptr;
    if (record && record->m_movePaths) {
        const Paths& paths = *record->m_movePaths;
        saved = new Paths();
        saved->reserve(indices.size());
        for (unsigned i : indices) {
            const Na3DNurbsCurve* c = i < paths.size() ? paths[i] : nullptr;
            saved->push_back(c ? new Na3DNurbsCurve(*c) : nullptr);
        }
    }
    m_saved.push_back(saved);
}

bool NaChangeMoveCPointJointPathCommand::doUndo() {
    // The saved curves and the group's present ones change places (pointers only, no copies); the
    // indices of one figure are distinct, so every entry is exchanged once.
    for (size_t f = 0; f < m_figures.size(); ++f) {
        Na3DViewFigureBase* figure = m_figures[f];
        Na3DViewFigureGroup* g = figure->getGroup();
        if (!g) continue;
        Na3DViewFigureGroup::OneFigData* record = nullptr;
        if (!g->findFigureData(figure, record)) continue;
        Paths*& saved = m_saved[f];
        if (!saved && (!record || !record->m_movePaths)) continue;
        if (!record) {
            record = new Na3DViewFigureGroup::OneFigData();
            g->replaceFigureData(figure, record);
        }
        // The record had no path list: the saved paths go into a new one, and what is saved in
        // exchange is "no list".
        const bool hadList = record->m_movePaths != nullptr;
        if (!hadList)
            record->m_movePaths =
                new Paths(static_cast<size_t>(std::max(figure->getVertexCount(), 0)), nullptr);
        Paths& paths = *record->m_movePaths;
        const std::vector<unsigned>& indices = m_indices[f];
        if (!saved) saved = new Paths(indices.size(), nullptr);
        for (size_t k = 0; k < indices.size(); ++k) {
            const unsigned i = indices[k];
            if (i >= paths.size()) continue;
            std::swap(paths[i], (*saved)[k]);
        }
        if (!hadList) {
            deletePaths(saved);
            saved = nullptr;
        }
        // A record that ends with no path keeps no list.
        if (std::none_of(paths.begin(), paths.end(), [](Na3DNurbsCurve* c) { return c; }))
            record->clearMovePaths();
    }
    return true;
}
