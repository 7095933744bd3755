#include "document/NaChangeBoneInfCommand.h"

NaChangeBoneInfCommand::~NaChangeBoneInfCommand() {
    for (auto* list : m_saved) {
        for (auto* d : *list) delete d;
        delete list;
    }
}

void NaChangeBoneInfCommand::addGroup(Na3DViewFigureGroup* group) {
    m_groups.push_back(group);
    m_saved.push_back(group->cloneAllFigureData());
}

void NaChangeBoneInfCommand::addBindMatrices(Na3DViewFigureGroup* group) {
    m_bindGroups.push_back(group);
    std::vector<Na3DViewFigureBase*> members;
    group->getFigures(members);
    std::vector<BindList>& saved = m_savedBinds.emplace_back();
    saved.reserve(members.size());
    for (Na3DViewFigureBase* f : members) {
        const Na3DViewFigureGroup::OneFigData* d = group->figureData(f);
        saved.push_back(d ? d->m_bindMatrices : BindList());
    }
}

bool NaChangeBoneInfCommand::doUndo() {
    // The saved records and the present ones change places.
    for (size_t i = 0; i < m_groups.size(); ++i) m_groups[i]->swapAllFigureData(*m_saved[i]);
    for (size_t i = 0; i < m_bindGroups.size(); ++i) {
        std::vector<Na3DViewFigureBase*> members;
        m_bindGroups[i]->getFigures(members);
        std::vector<BindList>& saved = m_savedBinds[i];
        for (size_t k = 0; k < members.size() && k < saved.size(); ++k) {
            Na3DViewFigureGroup::OneFigData* d = nullptr;
            if (m_bindGroups[i]->findFigureData(members[k], d) && d) std::swap(d->m_bindMatrices, saved[k]);
        }
    }
    return true;
}
