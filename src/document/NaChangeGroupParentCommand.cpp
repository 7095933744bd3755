#include "document/NaChangeGroupParentCommand.h"

#include <algorithm>

#include "document/CTalvixDoc.h"

NaChangeGroupParentCommand::~NaChangeGroupParentCommand() {
    dropParentData();
}

void NaChangeGroupParentCommand::dropParentData() {
    for (auto* list : m_parentData) {
        if (!list) continue;
        for (auto* d : *list) delete d;
        delete list;
    }
    m_parentData.clear();
    m_dataGroups.clear();
}

void NaChangeGroupParentCommand::recordNode(Na3DViewFigureGroup* node) {
    m_nodes.push_back(node);
    m_parents.push_back(node->m_parent);
}

void NaChangeGroupParentCommand::recordParentData() {
    dropParentData();
    for (Na3DViewFigureGroup* p : m_parents) {
        if (!p || std::find(m_dataGroups.begin(), m_dataGroups.end(), p) != m_dataGroups.end())
            continue;
        m_dataGroups.push_back(p);
        m_parentData.push_back(p->cloneAllFigureData());
    }
}

bool NaChangeGroupParentCommand::doUndo() {
    std::vector<Na3DViewFigureGroup*> present;
    present.reserve(m_nodes.size());
    for (Na3DViewFigureGroup* n : m_nodes) present.push_back(n->m_parent);
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Na3DViewFigureGroup* n = m_nodes[i];
        Na3DViewFigureGroup* p = m_parents[i];
        Na3DViewFigureGroup* q = n->m_parent;
        n->m_parent = p;
        if (p) p->addChild(n);
        if (q && q != p) q->removeChild(n);
    }
    m_parents = present;
    // Member records are not changed by a re-link (the tree pane detaches skins separately with
    // a membership record); the snapshots follow the parents now saved.
    recordParentData();
    if (m_document) m_document->m_groupsChanged = true;
    return true;
}
