#pragma once

#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"

class CTalvixDoc;

// Swap record of the member records (skin data and move paths) of every member of several joint
// nodes. Undo and redo exchange the saved records with the nodes' present ones; nothing is
// redrawn.
class NaChangeBoneInfCommand : public NaCommandBase {
public:
    explicit NaChangeBoneInfCommand(CTalvixDoc* document = nullptr) : m_document(document) {}
    ~NaChangeBoneInfCommand() override;

    // Appends the node with a copy of all its member records (in member order).
    void addGroup(Na3DViewFigureGroup* group);
    // Appends the node with a copy of its members' bind matrices only: for a pose change, which
    // moves no bone point (cheap for large skins).
    void addBindMatrices(Na3DViewFigureGroup* group);

    std::vector<Na3DViewFigureGroup*> m_groups;
    std::vector<std::vector<Na3DViewFigureGroup::OneFigData*>*> m_saved;  // owned
    std::vector<Na3DViewFigureGroup*> m_bindGroups;
    std::vector<std::vector<Na3DViewFigureGroup::BindList>> m_savedBinds;  // per node, per member
    CTalvixDoc* m_document;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
