#pragma once

#include <vector>

#include "document/NaMakeEraseCommand.h"

class Na3DViewFigureBase;
class Na3DViewFigureBlock;

// Making ("パーツ作成") or erasing ("パーツ削除") a part definition. While the part is out of
// the document's part list the record owns it; an erasing record also owns figures it took out
// of other parts that referred to the erased one.
class NaMEBlockCommand : public NaMakeEraseCommand {
public:
    NaMEBlockCommand(CTalvixDoc* document, bool makes)
        : NaMakeEraseCommand(document, makes, L"パーツ作成", L"パーツ削除") {}
    ~NaMEBlockCommand() override;

    // Making: the caller appended the part at `index` (part may be null). Erasing: the caller
    // took `part` out of the list from `index`.
    void setPart(Na3DViewFigureBlock* part, int index);
    // Erasing only: takes the figures at `positions` out of `part`.
    void recordPartFigureRemoval(Na3DViewFigureBlock* part, const std::vector<int>& positions);

    std::vector<Na3DViewFigureBlock*> m_changedParts;
    std::vector<std::vector<int>> m_removedIndexLists;
    std::vector<std::vector<Na3DViewFigureBase*>> m_removedFigureLists;
    Na3DViewFigureBlock* m_heldPart = nullptr;

private:
    void takeOut() override;
    void putBack() override;
};
