#pragma once

#include <string>
#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;

// Erasing many group nodes in one record ("グループ削除"): for each node what an erasing
// NaMEGroupCommand records (its place in the group list and in the tree, its joint figure and
// that figure's place in the figure list), with one pass over the group list and one over the
// figure list for all of them, where a record per node searched and moved the figure list once
// a node. Undo puts every node and joint figure back at its place and re-links the nodes in the
// reverse of the order they left the tree; redo takes them out again in that order.
//
// While the nodes are out of the document the record owns them with their joint figures.
class NaEraseGroupsCommand : public NaCommandBase {
public:
    explicit NaEraseGroupsCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaEraseGroupsCommand() override;

    void getName(std::wstring& name) const override { name = L"グループ削除"; }

    // Erases `nodes` (groups of the document's list, each once) in this order: each leaves the
    // tree (its children pass to its parent), the group list, and a joint its joint figure (the
    // first figure of the joint kind whose group it is) leaves the figure list. Costs one pass
    // over the groups and one over the figures, plus the tree links of each node.
    void erase(const std::vector<Na3DViewFigureGroup*>& nodes);

    size_t nodeCount() const { return m_nodes.size(); }

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    // A node's place in the tree when it left it.
    struct TreePlace {
        Na3DViewFigureGroup* node = nullptr;
        Na3DViewFigureGroup* parent = nullptr;
        int childPosition = -1;
        std::vector<Na3DViewFigureGroup*>* children = nullptr;  // owned while the node is out
    };
    void takeOut();
    void putBack();

    CTalvixDoc* m_document;
    // In the order the nodes leave the tree.
    std::vector<TreePlace> m_nodes;
    // The nodes and joint figures in list order, with their ascending places in the lists they
    // leave (as those stood before the erase).
    std::vector<int> m_groupIndices, m_jointFigureIndices;
    std::vector<Na3DViewFigureGroup*> m_groups;
    std::vector<Na3DViewFigureBase*> m_jointFigures;
    bool m_held = false;  // the nodes and joint figures are out of the document
};
