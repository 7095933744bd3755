/*
 * Saves copies of member records and bind matrices in lists parallel to the node lists, so entry i
 * of one belongs to entry i of the other.
 */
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
    // Held by value, so the destructor has nothing to free for it.
    m_savedBinds.push_back(group->copyBindMatrices());
}

bool NaChangeBoneInfCommand::doUndo() {
    // The saved records and the present ones change places.
    for (size_t i = 0; i < m_groups.size(); ++i) m_groups[i]->swapAllFigureData(*m_saved[i]);
    // Independent of the record swap above: these nodes exchange bind matrices alone.
    for (size_t i = 0; i < m_bindGroups.size(); ++i) m_bindGroups[i]->swapBindMatrices(m_savedBinds[i]);
    return true;
}
