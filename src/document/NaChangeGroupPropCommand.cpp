/*
 * Exchanges the properties of recorded group nodes with saved copies in place, so one body serves
 * both undo and redo. Recording fills parallel vectors, one entry per node, which the exchange
 * walks by index; the member-data flags must therefore have the same values at both times. Once
 * all nodes are exchanged, the document's metaball surface is rebuilt if a fusion value differed.
 */
#include "document/NaChangeGroupPropCommand.h"

#include "document/CTalvixDoc.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaImplicitSurfaceHost.h"

NaChangeGroupPropCommand::NaChangeGroupPropCommand(CTalvixDoc* document, bool groupsChanged,
                                                   bool withMemberData)
    : m_document(document), m_groupsChanged(groupsChanged), m_withMemberData(withMemberData) {}

// The recorded nodes are not owned and stay; bind matrix lists are held by value and free
// themselves.
NaChangeGroupPropCommand::~NaChangeGroupPropCommand() {
    for (Na3DViewFigureGroup* g : m_saved) delete g;
    for (auto* list : m_savedData) {
        if (!list) continue;
        for (auto* d : *list) delete d;
        delete list;
    }
}

void NaChangeGroupPropCommand::record(Na3DViewFigureGroup* node) {
    auto* copy = new Na3DViewFigureGroup();
    node->copyPropertiesTo(*copy);
    m_nodes.push_back(node);
    m_saved.push_back(copy);
    if (m_withMemberData && m_bindMatricesOnly)
        m_savedBinds.push_back(node->copyBindMatrices());
    else if (m_withMemberData)
        m_savedData.push_back(node->cloneAllFigureData());
}

bool NaChangeGroupPropCommand::doUndo() {
    Na3DViewFigureGroup scratch;
    bool fusionChanged = false;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Na3DViewFigureGroup* n = m_nodes[i];
        Na3DViewFigureGroup* s = m_saved[i];
        if (s->m_metaballFusion != n->m_metaballFusion) fusionChanged = true;
        // With state 1 in the node and 2 in the copy, scratch takes 1, the node 2 and the copy 1,
        // ready for the opposite step.
        n->copyPropertiesTo(scratch);
        s->copyPropertiesTo(*n);
        scratch.copyPropertiesTo(*s);
        n->refreshJointFigure();
        // The saved records and the present ones change places.
        if (m_withMemberData && m_bindMatricesOnly)
            n->swapBindMatrices(m_savedBinds[i]);
        else if (m_withMemberData)
            n->swapAllFigureData(*m_savedData[i]);
    }
    if (!m_document) return true;
    NaImplicitSurfaceHost* host = m_document->GetImplicitSurfaceHost();
    if (m_watchesFusion && fusionChanged && host && host->hasPolygoniser() &&
        host->factorCount() > 0) {
        // Without hooks the surface is still rebuilt, only without the view bracket and redraw.
        NaDocumentViewHooks* hooks = m_document->getViewHooks();
        if (hooks) hooks->beginUpdate();
        host->polygonizeAll();
        m_document->m_sceneChanged = true;
        if (hooks) {
            hooks->endUpdate();
            hooks->redrawViews(0);
        }
    }
    if (m_groupsChanged) m_document->m_groupsChanged = true;
    return true;
}
