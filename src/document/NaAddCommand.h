#pragma once

#include <string>
#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewFigureBase;

// Figures appended to the document. While undone the record holds (and owns) the figures with
// their groups and group data; while in effect it holds nothing. The recorded indices must be
// ascending final positions: append a figure, `addFigure(size - 1)`, next figure.
class NaAddCommand : public NaCommandBase {
public:
    explicit NaAddCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaAddCommand() override;

    void getName(std::wstring& name) const override { name = m_name; }
    // Records a figure the caller has appended and announces it (`onAdded`); false once undone.
    bool addFigure(int index);

    CTalvixDoc* m_document;
    std::vector<Na3DViewFigureBase*> m_heldFigures;
    std::vector<Na3DViewFigureGroup*> m_heldGroups;
    std::vector<int> m_indices;
    std::vector<Na3DViewFigureGroup::OneFigData*> m_heldGroupData;
    std::wstring m_name = L"図形の追加";

protected:
    bool doUndo() override;
    bool doRedo() override;
};
