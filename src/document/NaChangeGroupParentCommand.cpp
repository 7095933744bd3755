#include "document/NaChangeGroupParentCommand.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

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
    std::unordered_set<const Na3DViewFigureGroup*> seen;
    for (Na3DViewFigureGroup* p : m_parents) {
        if (!p || !seen.insert(p).second) continue;
        m_dataGroups.push_back(p);
        m_parentData.push_back(p->cloneAllFigureData());
    }
}

bool NaChangeGroupParentCommand::doUndo() {
    std::vector<Na3DViewFigureGroup*> present;
    present.reserve(m_nodes.size());
    for (Na3DViewFigureGroup* n : m_nodes) present.push_back(n->m_parent);
    // Each parent gains and loses its nodes in one pass over its children list (a drop of
    // thousands of groups onto one would otherwise search that list once a node). A node is only
    // ever added to one parent and taken from another, so the lists end as one node at a time
    // would leave them.
    std::unordered_map<Na3DViewFigureGroup*, std::vector<Na3DViewFigureGroup*>> gained;
    std::unordered_map<Na3DViewFigureGroup*, std::unordered_set<const Na3DViewFigureGroup*>> lost;
    std::vector<Na3DViewFigureGroup*> order;  // the parents in the order they are first met
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Na3DViewFigureGroup* n = m_nodes[i];
        Na3DViewFigureGroup* p = m_parents[i];
        Na3DViewFigureGroup* q = n->m_parent;
        n->m_parent = p;
        if (p) {
            if (!gained.count(p) && !lost.count(p)) order.push_back(p);
            gained[p].push_back(n);
        }
        if (q && q != p) {
            if (!gained.count(q) && !lost.count(q)) order.push_back(q);
            lost[q].insert(n);
        }
    }
    for (Na3DViewFigureGroup* parent : order) {
        if (const auto it = lost.find(parent); it != lost.end()) parent->removeChildren(it->second);
        if (const auto it = gained.find(parent); it != gained.end())
            parent->addChildren(it->second);
    }
    m_parents = present;
    // Member records are not changed by a re-link (the tree pane detaches skins separately with
    // a membership record); the snapshots follow the parents now saved.
    recordParentData();
    if (m_document) m_document->m_groupsChanged = true;
    return true;
}
