#pragma once

#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"

class CTalvixDoc;

// Swap record of every property of joint and group nodes ("グループの属性変更"), optionally
// with their member records (skin data). Nodes are recorded before they change; the first undo
// stores what it replaces, so undo and redo are one and the same exchange.
//
// When a recorded node's metaball fusion changes on undo or redo, the metaball surface is
// rebuilt; with `groupsChanged` the document's groups-changed flag is set after each swap.
class NaChangeGroupPropCommand : public NaCommandBase {
public:
    NaChangeGroupPropCommand(CTalvixDoc* document, bool groupsChanged, bool withMemberData);
    ~NaChangeGroupPropCommand() override;

    void getName(std::wstring& name) const override { name = L"グループの属性変更"; }
    // A property copy of the node (and a copy of its member records when kept).
    void record(Na3DViewFigureGroup* node);
    size_t recordedCount() const { return m_nodes.size(); }

    std::vector<Na3DViewFigureGroup*> m_nodes;
    std::vector<Na3DViewFigureGroup*> m_saved;  // owned, unnamed property copies
    CTalvixDoc* m_document;
    bool m_groupsChanged;
    bool m_withMemberData;
    std::vector<std::vector<Na3DViewFigureGroup::OneFigData*>*> m_savedData;  // owned
    std::vector<std::vector<Na3DViewFigureGroup::BindList>> m_savedBinds;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
    // Whether a change of the metaball fusion rebuilds the surface.
    bool m_watchesFusion = true;
    // With member data: only the bind matrices are kept (a pose change alters nothing else of
    // the records, and a large skin is not copied at every step).
    bool m_bindMatricesOnly = false;
};
