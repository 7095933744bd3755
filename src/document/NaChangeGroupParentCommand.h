#pragma once

#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"

class CTalvixDoc;

// Swap record of the parents of nodes moved in the tree ("グループの親の変更"). The caller
// records every moved node, re-links the nodes, then snapshots the member records of the old
// parents; undo and redo exchange the parent links with the present ones.
class NaChangeGroupParentCommand : public NaCommandBase {
public:
    explicit NaChangeGroupParentCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaChangeGroupParentCommand() override;

    void getName(std::wstring& name) const override { name = L"グループの親の変更"; }
    // The node and its present parent (null for a root).
    void recordNode(Na3DViewFigureGroup* node);
    // Member-record snapshots of the distinct saved parents, in recording order.
    void recordParentData();

    std::vector<Na3DViewFigureGroup*> m_nodes;
    std::vector<Na3DViewFigureGroup*> m_parents;
    std::vector<Na3DViewFigureGroup*> m_dataGroups;
    std::vector<std::vector<Na3DViewFigureGroup::OneFigData*>*> m_parentData;  // owned
    CTalvixDoc* m_document;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    void dropParentData();
};
