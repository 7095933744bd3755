#pragma once

#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewFigureBase;

// Figures erased from the document. While in effect the record owns the erased figures and
// copies of their group data; undo gives the very same objects back at their former indices.
class NaEraseCommand : public NaCommandBase {
public:
    explicit NaEraseCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaEraseCommand() override;

    void getName(std::wstring& name) const override { name = L"図形の削除"; }
    // Records a figure with its former index (ascending), its group and a copy of its group
    // data, and announces `onErased`; false once undone. The caller takes the figure out of the
    // list and out of its group.
    bool eraseFigure(Na3DViewFigureBase* figure, int index);

    CTalvixDoc* m_document;
    std::vector<Na3DViewFigureBase*> m_heldFigures;
    std::vector<int> m_indices;
    std::vector<Na3DViewFigureGroup*> m_heldGroups;
    std::vector<Na3DViewFigureGroup::OneFigData*> m_heldGroupData;

protected:
    bool doUndo() override;
    bool doRedo() override;
};
