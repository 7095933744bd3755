#pragma once

#include <string>

#include "document/NaCommandBase.h"

class Na3DViewFigureBlock;

// Swap record of a part's name; always inside a named composite ("パーツ名の変更").
class NaEditBlockCommand : public NaCommandBase {
public:
    explicit NaEditBlockCommand(Na3DViewFigureBlock* part);

    Na3DViewFigureBlock* m_part;
    std::wstring m_savedName;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};
