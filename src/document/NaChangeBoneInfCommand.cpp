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

bool NaChangeBoneInfCommand::doUndo() {
    for (size_t i = 0; i < m_groups.size(); ++i) {
        auto* present = m_groups[i]->cloneAllFigureData();
        m_groups[i]->restoreAllFigureData(*m_saved[i]);
        delete m_saved[i];
        m_saved[i] = present;
    }
    return true;
}
