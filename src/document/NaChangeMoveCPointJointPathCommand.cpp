#include "document/NaChangeMoveCPointJointPathCommand.h"

#include <algorithm>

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

// Copies of the listed points' paths, or null when the record holds no path list.
Paths* copyListed(const Na3DViewFigureGroup::OneFigData& record,
                  const std::vector<unsigned>& indices) {
    if (!record.m_movePaths) return nullptr;
    auto* out = new Paths();
    for (unsigned i : indices) {
        const Na3DNurbsCurve* c = i < record.m_movePaths->size() ? (*record.m_movePaths)[i] : nullptr;
        out->push_back(c ? new Na3DNurbsCurve(*c) : nullptr);
    }
    return out;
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
    Na3DViewFigureGroup::OneFigData record;
    g->getFigureData(figure, record);
    m_saved.push_back(copyListed(record, indices));
}

bool NaChangeMoveCPointJointPathCommand::doUndo() {
    for (size_t f = 0; f < m_figures.size(); ++f) {
        Na3DViewFigureBase* figure = m_figures[f];
        Na3DViewFigureGroup* g = figure->getGroup();
        if (!g) continue;
        Na3DViewFigureGroup::OneFigData record;
        g->getFigureData(figure, record);
        Paths* present = copyListed(record, m_indices[f]);
        Paths* saved = m_saved[f];
        if (!record.m_movePaths) {
            if (!saved) continue;
            record.m_movePaths =
                new Paths(static_cast<size_t>(std::max(figure->getVertexCount(), 0)), nullptr);
        }
        Paths& paths = *record.m_movePaths;
        const std::vector<unsigned>& indices = m_indices[f];
        for (size_t k = 0; k < indices.size(); ++k) {
            const unsigned i = indices[k];
            if (i >= paths.size()) continue;
            Na3DNurbsCurve* s = saved ? (*saved)[k] : nullptr;
            Na3DNurbsCurve*& c = paths[i];
            if (!s) {
                delete c;
                c = nullptr;
            } else if (!c) {
                c = new Na3DNurbsCurve(*s);
            } else {
                *c = *s;
            }
        }
        bool any = false;
        for (Na3DNurbsCurve* c : paths) any = any || c;
        if (!any) record.clearMovePaths();
        g->setFigureData(record, figure);
        deletePaths(saved);
        m_saved[f] = present;
    }
    return true;
}
