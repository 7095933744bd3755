#pragma once

#include <vector>

#include "document/NaMakeEraseCommand.h"

class Na3DViewFigureBase;
class Na3DViewFigureGroup;

// Making ("グループ作成") or erasing ("グループ削除") a group node. While the node is out of
// the document's group list the record owns it, together with its joint figure.
class NaMEGroupCommand : public NaMakeEraseCommand {
public:
    NaMEGroupCommand(CTalvixDoc* document, bool makes)
        : NaMakeEraseCommand(document, makes, L"グループ作成", L"グループ削除") {}
    ~NaMEGroupCommand() override;

    // Making: the caller appended `group` at `index`; a joint gets its joint figure appended to
    // the figure list. Erasing: the caller took `group` out of the list from `index` and will
    // unlink it from the tree; a joint's figure leaves the figure list into the record.
    void setGroup(Na3DViewFigureGroup* group, int index);

    Na3DViewFigureGroup* m_heldGroup = nullptr;
    Na3DViewFigureBase* m_heldJointFigure = nullptr;
    int m_jointFigureIndex = -1;
    Na3DViewFigureGroup* m_formerParent = nullptr;
    // The node's place among its parent's children, so that it returns to the same place.
    int m_formerChildPosition = -1;
    std::vector<Na3DViewFigureGroup*>* m_formerChildren = nullptr;

private:
    void takeOut() override;
    void putBack() override;
};
