#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewFigureBase;

// Swap record of the shown and selected flags of document figures and of the shown flags of
// figures inside part definitions. Filled before the visibility changes.
class NaFigureShowHideCommand : public NaCommandBase {
public:
    explicit NaFigureShowHideCommand(CTalvixDoc* document) : m_document(document) {}

    void getName(std::wstring& name) const override { name = L"図形の表示/非表示"; }
    void addFigure(int index);
    void addPartFigure(int index, std::vector<Na3DViewFigureBase*>* figureList);

    CTalvixDoc* m_document;
    std::vector<int> m_indices;
    std::vector<bool> m_selectedFlags;
    std::vector<bool> m_shownFlags;
    std::vector<int> m_partFigureIndices;
    std::vector<bool> m_partShownFlags;
    std::vector<std::vector<Na3DViewFigureBase*>*> m_partFigureLists;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
