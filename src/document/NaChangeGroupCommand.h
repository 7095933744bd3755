#pragma once

#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewFigureBase;

// Swap record of group memberships: per recorded figure its group and a copy of its group data,
// exchanged with the present membership on every undo and redo. Figures are recorded before
// their membership changes. Document figures are addressed by index; part figures by their list
// and index.
class NaChangeGroupCommand : public NaCommandBase {
public:
    explicit NaChangeGroupCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaChangeGroupCommand() override;

    void getName(std::wstring& name) const override { name = L"図形のグループの変更"; }
    void recordFigure(int index);
    void recordPartFigure(std::vector<Na3DViewFigureBase*>* list, int index);
    size_t recordedCount() const { return m_indices.size() + m_partIndices.size(); }

    CTalvixDoc* m_document;
    std::vector<int> m_indices;
    std::vector<Na3DViewFigureGroup*> m_groups;
    std::vector<Na3DViewFigureGroup::OneFigData*> m_groupData;  // owned
    std::vector<std::vector<Na3DViewFigureBase*>*> m_partLists;
    std::vector<int> m_partIndices;
    std::vector<Na3DViewFigureGroup*> m_partGroups;
    std::vector<Na3DViewFigureGroup::OneFigData*> m_partGroupData;  // owned

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
